#pragma once
// The posting run: one article per lot of groups of a list, with rotating subjects and bodies,
// optional attachment articles after each post, a delay between posts and a summary at the end.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

class NntpConversation;
struct NntpSession;
struct PostingSettings;
struct ProgramPaths;

// The list's groups with a cursor on the current one; each name the bytes the server listed.
struct GroupCursor {
    QList<QByteArray> rows;
    qsizetype pos = 0;
    bool pastEnd() const { return pos >= rows.size(); }
};

// The run. It returns when the run has ended; the progress window may still be open then.
// `summaryWritten`, when given, is called after the summary lines, before a stopped run closes
// its window, so that what it logs is seen.
void doPosts(NntpConversation& conv, const PostingSettings& settings, const ProgramPaths& paths,
             const std::function<void()>& summaryWritten = {});

// The Newsgroups value of the next article: the current group and, when xPost is 2 or more, up
// to xPost - 1 following ones, joined by ",". Adds the extra groups to postCount, stores the
// value in groupLine and leaves the cursor on the last group used (or past the end).
QByteArray getGroup(NntpSession& s, GroupCursor& rs, int xPost);

// The pause between posts, with a countdown caption; ends early when the run is aborted.
void delayPost(NntpConversation& conv, int waitTime);

// What the arrival check after a run did: articles posted again, and those the server still
// does not hold.
struct ArrivalCounts {
    int reposted = 0;
    int stillMissing = 0;
};

// The summary lines written at the end of a run; with the arrival check, its two counts too.
QStringList summaryLines(qint32 postCount, qint32 failCount,
                         std::optional<ArrivalCounts> arrival = std::nullopt);
// The text of the completion message.
QString completionMessage(qint32 postCount);
