#pragma once
// The steps a posting run shares between its forms (one connection in lock step, or several at
// once): the log-on, what is made ready before the first post, a post's content and headers,
// the arrival check after the last post and the end of the run.
#include "engine/MimeMarking.h"
#include "engine/PostingRun.h"
#include "engine/ServerAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ArticleWriter;
class NntpConversation;
struct AttachmentState;
struct NntpSession;
struct PostedFile;
struct PostingSettings;
struct ProgramPaths;

// Seconds a run waits for the reply to one exchange of a post.
inline constexpr int kReplyWait = 45;
inline const QString kConnectionClosed = QStringLiteral(
    "WARNING [CONNECTION CLOSED]: the server closed the connection; posting stopped");
inline const QString kNotConnectedAgain =
    QStringLiteral("WARNING [NOT CONNECTED]: connecting again failed; posting stopped");

enum class Reply {
    Arrived, // a reply ended the wait (a failing one has been counted by the reply handler)
    Missing, // no reply within the wait, the connection still open: its state is unknown now
    Lost,    // the connection closed before a reply came
    Aborted  // the run was stopped meanwhile
};

// One post's content, taken once for its article and its attachment articles.
struct Post {
    QByteArray fromLine;   // with its CR LF
    QByteArray newsgroups; // with its CR LF
    QString subject;
    QByteArray body;      // as it is; the CR LF after it goes out with it
    QByteArray mimeLines; // the MIME lines of the body, with their CR LF; usually none
    QByteArray messageIdDomain; // empty: the articles get no Message-ID of the program's own
};

// Where an article's part is kept for the NZB file: its file and segment in postedFiles, or
// -1 for an article that is no yEnc part.
struct PostedRef {
    int file = -1;
    int segment = -1;
};

// One article's exchange, from POST to the answer to its text, with the Message-ID `id` (none
// when empty). `again` is set when it goes out again after the arrival check.
using ArticleSend = std::function<Reply(ArticleWriter& out, const QByteArray& id, bool again)>;

// An article the server took, kept for the arrival check.
struct LedgerEntry {
    QByteArray messageId;
    ArticleSend send;
    PostedRef ref;
};
using ArrivalLedger = QList<LedgerEntry>;

// How the log-on sequence of a run ended.
enum class LogOn {
    Ready,             // connected, logged on, posting allowed, MODE READER sent and waited for
    AbortedConnecting, // stopped while waiting for the connection: the run ends at once
    NotConnected,      // network down, or No to the question after every third attempt
    Refused,           // the log-on failed or posting is not allowed (message shown unless aborted)
    Aborted            // stopped while waiting for the reply to MODE READER
};

// Connects, logs on, waits for a greeting that allows posting and sends MODE READER.
// `connection` keeps a certificate the user trusts during the run for the run's later
// connections. Without `awaitModeReader` it returns once MODE READER has gone out, and the
// caller takes its answer.
LogOn logOn(NntpConversation& conv, const PostingSettings& settings, ServerConnection& connection,
            bool awaitModeReader = true);

// Everything before the first post: the window, the first log-on, the list's groups, the
// attachment files, the subjects and the bodies. False when the run has ended there (each end
// cleaned up as it requires).
bool startRun(NntpConversation& conv, const PostingSettings& settings, const ProgramPaths& paths,
              GroupCursor& rs, ServerConnection& connection);

// The next post of the run in the rotation: its groups (the cursor left on the last one
// used, extra groups of a cross-post added to postCount), From, subject and body. `groups` gets
// the Newsgroups value as the log shows it.
Post takeNextPost(NntpSession& s, const PostingSettings& settings, GroupCursor& rs,
                  const MimeMarking& mime, const QByteArray& idDomain, QByteArray& groups);

// The end of the subject of article `number` (from 1, the post's own) of a post with
// attachments: "   [2/3]", the number zero-padded to the width of the total in a yEnc run.
QByteArray articleTag(const AttachmentState& attachments, int number);
// The end of the subject of a yEnc part: the file's article tag, its name and the part.
QByteArray yencPartTail(const QByteArray& fileTag, const QString& fileName, int part, int parts);
// What the run's NZB file keeps of an attachment of the post, before its parts.
PostedFile postedFileOf(const Post& post);
// The header lines an article of the post starts with: its Message-ID when it has one, From,
// Newsgroups and `subjectLine` (which ends the headers the caller wants).
QByteArray articleHeaders(const Post& post, const QByteArray& subjectLine,
                          const QByteArray& messageId = {});
// A server that refuses an article because it holds one of the same Message-ID already says
// so in its reply; the log names the article.
void reportRefusedId(NntpConversation& conv, Reply reply, const QByteArray& messageId);
QString postedCaption(const NntpSession& s, qsizetype recordCount);

// After the last post: the server is asked for every article it took; those it does not hold
// go out again with new Message-IDs, up to `tries` rounds.
ArrivalCounts checkArrival(NntpConversation& conv, ArrivalLedger& ledger, int tries,
                           const QByteArray& domain, int timeout);

// The end of a run that posted: the completion message unless it was stopped, the summary,
// and the connection closed.
void endRun(NntpConversation& conv, GroupCursor& rs, const QString& stopped,
            std::optional<ArrivalCounts> arrival, const std::function<void()>& summaryWritten);
