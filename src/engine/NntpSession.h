#pragma once
// The one shared state of the conversation with a news server. The posting run, the download
// and the import communicate with the reply handler only through these fields, grouped by what
// uses them: the mode and reply flags and the counters everyone reads, then the post in flight,
// the article content and the attachments of a run, and the group download.
#include "engine/PostedArticles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The post in flight (its article and its attachment articles) and how its exchanges went.
struct PostExchange {
    // Groups the post names: its failure counts once per group.
    qint32 articleGroups = 1;
    // The post's exchanges are under way: only replies that arrive now count as failures.
    bool inExchange = false;
    // The post has been counted as failed; nothing it brings later counts again.
    bool postFailed = false;
    // A "340 " reply arrived since POST was sent: the server waits for the article's text.
    bool articleWanted = false;
    // After the "340 ", a reply ended the article's exchange (it may arrive while the text is
    // still being sent).
    bool articleAnswered = false;
    // The reply that set replyReceived last was a failing one.
    bool replyFailed = false;
    // That reply's line.
    QByteArray lastReply;
};

// The subjects and bodies of a run and their rotation. subjects keeps its 1-based indexes
// (subjects[0] is unused), bodies its 0-based ones.
struct ArticleContentState {
    QList<QString> subjects;
    qint16 subjectCount = 0;
    qint16 subjectIndex = 0; // lives as long as the program
    QList<QByteArray> bodies;
    qint16 lastBody = -1;
    qint16 bodyIndex = 0; // lives as long as the program
    QByteArray headerText;
    QByteArray groupLine; // the Newsgroups value, the names as the server listed them
};

// The attachment files of a run; attachmentPaths[0] is unused.
struct AttachmentState {
    QList<QString> attachmentPaths;
    qint16 attachmentCount = 0;
    qint16 attachmentsPerPost = 1;
    bool haveAttachments = false;
    bool attachOptionSet = false;
    bool encodeAttachments = false;
    // Binary attachments go out as yEnc parts of yencPartSize bytes.
    bool yencParts = false;
    qint64 yencPartSize = 716800;
    // The attachments sent as yEnc parts in this run, for its NZB file.
    QList<PostedFile> postedFiles;
};

// The arrival check after a run: the replies to one batch of STAT commands, taken aside from
// the reply table while it waits for them.
struct ArrivalCheckState {
    bool active = false;
    qsizetype expected = 0;
    QList<QByteArray> replies;
    bool answered = false; // every reply of the batch has come
};

// The group download and its import.
struct GroupDownloadState {
    qint32 serverID = 0; // the server whose catalogue is fetched
    bool listRequested = false;
    bool listAccepted = false;
    qint16 listFileNo = -9999; // -9999: no list file open
    bool listComplete = false;
    qint32 groupCount = 0; // the lines of rw.txt, the total of the progress bar
    int firstChar = 0;
    bool importing = false;
};

struct NntpSession {
    // Mode and stop flags.
    bool postNews = false;      // a posting run is in progress
    bool gettingGroups = false; // a group-list download is in progress
    bool aborted = false;       // the current work must stop now
    bool stoppedByServer = false; // aborted was set by the server's reply, not by the user
    bool inPostLoop = false;    // the posting loop runs: an unrecognised reply is a failure

    // Reply flags, set by the reply handler and read by the waiting procedure.
    bool postingAllowed = false;
    bool passRequested = false;
    bool authAccepted = false;
    bool authRefused = false; // 481 or 482: the server refused the user name or password
    bool replyReceived = false;
    bool greeted = false; // the server's greeting (its first complete reply line) has arrived
    // Reply text that arrived without its line end yet; completed by the next arrival.
    QByteArray partialReply;
    // A reply line grew past the longest judged: it has been judged by its start, and what
    // follows up to its line end is discarded.
    bool discardingLongReply = false;

    // The counters of a run.
    qint32 postCount = 0; // groups posted to in this run
    qint32 failCount = 0; // failing groups counted in this run
    // Over several connections: the groups of the posts handed out that the server has not
    // answered yet and that have not failed.
    qint32 groupsInFlight = 0;

    // The run's own database connection (a Qt SQL connection name; empty when none is open).
    QString postDB;

    PostExchange post;
    ArticleContentState content;
    AttachmentState attachments;
    ArrivalCheckState arrival;
    GroupDownloadState download;

    // The groups of the posts the server has answered: a post still in flight is left out
    // unless it has failed already.
    qint32 answeredPostCount() const
    {
        return (post.inExchange && !post.postFailed ? postCount - post.articleGroups : postCount)
               - groupsInFlight;
    }

    // Counts the post in flight as failed in every group it names, once however many failing
    // or missing replies its exchanges bring; outside a post's exchanges nothing counts. True
    // when this call counted it.
    bool countPostFailure()
    {
        if (!post.inExchange || post.postFailed)
            return false;
        post.postFailed = true;
        failCount += post.articleGroups;
        return true;
    }
};
