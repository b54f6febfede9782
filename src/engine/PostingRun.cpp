#include "engine/PostingRun.h"

#include "common/Clock.h"
#include "common/EventPump.h"
#include "common/ProgramPaths.h"
#include "common/Prompter.h"
#include "engine/ArticleContent.h"
#include "engine/ArticleWriter.h"
#include "engine/Attachments.h"
#include "engine/NntpConversation.h"
#include "engine/NntpDisplay.h"
#include "engine/PostingSettings.h"
#include "store/DatabaseConnection.h"
#include "store/GroupName.h"
#include "store/GroupStatements.h"

#include <QtMath>

namespace {
const QString kTitle = QStringLiteral("Ravenwire");
const QString kPostDB = QStringLiteral("rwPostDB");
constexpr int kReplyWait = 45;

enum class Reply {
    Arrived, // a reply ended the wait (the handler has counted it when it was a failure)
    Failed,  // no reply within the wait; counted as a failure of the article
    Lost,    // the connection closed before a reply came; counted as a failure
    Aborted  // the run was stopped meanwhile
};

// Waits for the reply that ends one exchange of an article. A reply that never comes is a
// failure of the article, counted once per group it names, unless a failing reply (such as
// "411 ", which does not end the wait) was counted meanwhile.
Reply awaitReply(NntpConversation& conv)
{
    NntpSession& s = conv.s;
    const qint32 failsBefore = s.failCount;
    conv.wait(kReplyWait);
    if (s.aborted)
        return Reply::Aborted;
    if (s.replyReceived)
        return Reply::Arrived;
    const bool connected = conv.isConnected();
    if (s.failCount == failsBefore) {
        s.failCount += s.articleGroups;
        conv.display().addLogLine(
            connected ? QStringLiteral("WARNING [NO REPLY]: the server did not answer within ")
                            + QString::number(kReplyWait) + QStringLiteral(" seconds")
                      : QStringLiteral("WARNING [NO REPLY]: the connection closed before the "
                                       "server answered"));
    }
    return connected ? Reply::Failed : Reply::Lost;
}

// Sends POST and waits for the server to ask for the article. True when it did. Any other
// answer refuses the article: a failing reply was counted by the reply handler, a missing reply
// by awaitReply, and a reply the table does not count (such as "240 " or "200 ") is counted here.
bool requestPost(NntpConversation& conv, ArticleWriter& out, Reply& reply)
{
    NntpSession& s = conv.s;
    s.articleWanted = false;
    const qint32 failsBefore = s.failCount;
    out.sendRaw("POST \r\n");
    reply = awaitReply(conv);
    if (reply != Reply::Arrived)
        return false;
    if (s.articleWanted)
        return true;
    if (s.failCount == failsBefore) {
        s.failCount += s.articleGroups;
        conv.display().addLogLine(
            QStringLiteral("WARNING [POST NOT ACCEPTED]: the server did not ask for the article"));
    }
    return false;
}

QString postedCaption(const NntpSession& s, qsizetype recordCount)
{
    return QString::number(s.postCount) + QStringLiteral(" of ") + QString::number(recordCount)
           + QStringLiteral(" groups posted.");
}

// One post's content, taken once for its article and its attachment articles.
struct Post {
    QByteArray fromLine;   // with its CR LF
    QByteArray newsgroups; // with its CR LF
    QString subject;
    QByteArray body; // with its CR LF
};

void writeHeaders(ArticleWriter& out, const Post& post, const QByteArray& subjectLine)
{
    out.beginArticle();
    out.write("From: " + post.fromLine);
    out.write("Newsgroups: " + post.newsgroups);
    out.write(subjectLine);
}

// The post's own article. POST is answered before the text goes out: a server that refuses
// would otherwise read the article's lines as commands.
Reply postArticle(NntpConversation& conv, ArticleWriter& out, const Post& post,
                  bool withAttachments, qsizetype recordCount)
{
    NntpSession& s = conv.s;
    const QByteArray partTag = withAttachments
                                   ? "   [1/" + QByteArray::number(s.attachmentsPerPost + 1) + "]"
                                   : QByteArray();
    Reply reply;
    const bool sent = requestPost(conv, out, reply);
    if (sent) {
        writeHeaders(out, post, "Subject: " + post.subject.toUtf8() + partTag + "\r\n\r\n");
        out.write(post.body);
    }
    conv.display().addLogLine(QStringLiteral("    Subject: ") + post.subject);
    conv.display().setStatus(postedCaption(s, recordCount));
    if (!sent)
        return reply;
    if (withAttachments) {
        out.sendRaw("\r\n");
        out.sendRaw(".\r\n");
    } else {
        out.sendRaw("\r\n.\r\n");
    }
    return awaitReply(conv);
}

// The attachment articles of a post, the files taken in turn from index `att` on.
Reply postAttachments(NntpConversation& conv, ArticleWriter& out, const Post& post, int& att,
                      qsizetype recordCount)
{
    NntpSession& s = conv.s;
    const QByteArray total = QByteArray::number(s.attachmentsPerPost + 1);
    for (int k = 1; k <= s.attachmentsPerPost; ++k) {
        if (att > s.attachmentCount)
            att = 1;
        conv.display().setStatus(postedCaption(s, recordCount));
        conv.display().addLogLine(QStringLiteral(" > Posting Attachment: ")
                                  + s.attachmentPaths.value(att));
        Reply reply;
        if (requestPost(conv, out, reply)) {
            writeHeaders(out, post,
                         "Subject: " + post.subject.toUtf8() + "   [" + QByteArray::number(k + 1)
                             + "/" + total + "]\r\n");
            out.write("\r\n");
            sendAttachment(conv, out, att);
            out.sendRaw("\r\n");
            out.sendRaw("\r\n");
            out.sendRaw(".\r\n");
            reply = awaitReply(conv);
        }
        ++att;
        if (reply == Reply::Lost || reply == Reply::Aborted)
            return reply;
    }
    conv.pump().pump();
    conv.pump().pump();
    return Reply::Arrived;
}

void finalCleanup(NntpConversation& conv, GroupCursor& rs)
{
    NntpSession& s = conv.s;
    s.inPostLoop = false;
    s.articleGroups = 1;
    rs.rows.clear();
    rs.pos = 0;
    s.postNews = false;
    conv.send("QUIT\r\n");
    conv.pump().pump();
    conv.pump().pump();
    conv.ws().close();
    conv.display().stopAnimation();
    if (s.aborted) {
        conv.display().showWizard();
        conv.display().closeWindow();
    }
}
// Opens the run's own database connection (it stays open until the window's button closes it)
// and reads the list's groups. A database that cannot be read gives a run without groups.
void readListGroups(NntpSession& s, const PostingSettings& settings, const ProgramPaths& paths,
                    GroupCursor& rs)
{
    closeConnection(kPostDB);
    QSqlDatabase db = openConnection(paths.databaseFile(), kPostDB);
    s.postDB = kPostDB;
    if (db.isOpen())
        GroupStatements::readListGroups(db, settings.serverID, settings.listID, rs.rows);
}

// Connects, logs on, waits for a greeting that allows posting and sends MODE READER. False
// when the run has ended there (each end cleaned up as it requires).
bool logOnForPosting(NntpConversation& conv, const PostingSettings& settings, GroupCursor& rs)
{
    NntpSession& s = conv.s;
    switch (conv.connectAndLogOn(settings.host, settings.user, settings.pass, settings.timeout,
                                 NntpConversation::LogOnKind::Posting)) {
    case NntpConversation::LogOnOutcome::Aborted:
        return false;
    case NntpConversation::LogOnOutcome::NetworkDown:
    case NntpConversation::LogOnOutcome::GaveUp:
        finalCleanup(conv, rs);
        return false;
    case NntpConversation::LogOnOutcome::LogOnFailed:
        conv.failureCleanup();
        return false;
    case NntpConversation::LogOnOutcome::LoggedOn:
        break;
    }

    // The greeting (or a later 200 reply) must allow posting.
    conv.waitFor(s.postingAllowed, settings.timeout);
    if (s.aborted) {
        conv.failureCleanup();
        return false;
    }
    if (!s.postingAllowed) {
        conv.prompter().info(kTitle, QStringLiteral("Server does not allow postings."));
        conv.failureCleanup();
        return false;
    }
    conv.send("MODE READER \r\n");
    conv.wait(kReplyWait);
    // Cancel during the log-on.
    if (s.aborted) {
        finalCleanup(conv, rs);
        return false;
    }
    return true;
}
} // namespace

QByteArray getGroup(NntpSession& s, GroupCursor& rs, int xPost)
{
    QByteArray line = rs.rows.value(rs.pos).trimmed();
    for (int i = 1; i < xPost; ++i) {
        ++rs.pos;
        if (rs.pastEnd())
            break;
        ++s.postCount;
        line += ',' + rs.rows.at(rs.pos).trimmed();
    }
    s.groupLine = line;
    return line;
}

void delayPost(NntpConversation& conv, int waitTime)
{
    if (waitTime <= 0)
        return;
    NntpDisplay& display = conv.display();
    const qint64 start = conv.clock().nowMs();
    display.setStatus(QStringLiteral("Waiting"));
    display.setStatus(QStringLiteral("Countdown...") + QString::number(waitTime));
    const qint64 total = qint64(waitTime) * 1000;
    for (;;) {
        const qint64 elapsed = conv.clock().nowMs() - start;
        if (elapsed >= total || conv.s.aborted)
            break;
        const qint64 remaining = qRound64((total - elapsed) / 1000.0);
        display.setStatus(QStringLiteral("Countdown... ")
                          + (remaining ? QString::number(remaining) : QString()));
        conv.pump().idle();
    }
}

QStringList summaryLines(qint32 postCount, qint32 failCount)
{
    const QString rule(128, QLatin1Char('-'));
    return {QString(),
            rule,
            QStringLiteral("POSTING COMPLETE"),
            QStringLiteral("   Total Posting Attempts  :    ") + QLatin1Char(' ')
                + QString::number(postCount),
            QStringLiteral("   Total Posting Successes : ")
                + QString::number(postCount - failCount),
            QStringLiteral("   Total Posting Failures  :    ") + QLatin1Char(' ')
                + QString::number(failCount),
            rule,
            QString()};
}

QString completionMessage(qint32 postCount)
{
    return QStringLiteral("Posting complete!  Articles posted to a total of ") + QLatin1Char(' ')
           + QString::number(postCount) + QStringLiteral(" groups.") + QStringLiteral("\r\r")
           + QStringLiteral("After viewing the summary information, press close button when done");
}

void doPosts(NntpConversation& conv, const PostingSettings& settings, const ProgramPaths& paths)
{
    NntpSession& s = conv.s;
    NntpDisplay& display = conv.display();
    EventPump& pump = conv.pump();
    GroupCursor rs;

    s.passRequested = false;
    s.postingAllowed = false;
    s.postNews = true;
    s.failCount = 0;
    s.articleGroups = 1;

    display.showWindow();
    display.setTitle(QStringLiteral("Ravenwire Status"));
    display.clearLog();
    display.addLogLine(QStringLiteral("Max timeout... ") + QString::number(settings.timeout)
                       + QStringLiteral(" seconds."));
    display.addLogLine(QStringLiteral("Connecting to host..."));
    display.setStatus(QStringLiteral("Connecting to host..."));
    pump.pump();

    const int delay = settings.delaySeconds;

    if (!logOnForPosting(conv, settings, rs))
        return;

    display.addLogLine(QStringLiteral("Accessing RW Database..."));
    readListGroups(s, settings, paths, rs);

    if (!setupAttachments(conv, settings)) {
        // setupAttachments has shown its message; the run ends here.
        closeConnection(s.postDB);
        s.postDB.clear();
        s.postNews = false;
        conv.send("QUIT\r\n");
        pump.pump();
        conv.ws().close();
        display.showWizard();
        display.closeWindow();
        return;
    }
    setupSubjects(s, display, settings);
    setupBody(s, display, settings);
    pump.pump();
    display.setStatus(QStringLiteral("Posting Articles..."));

    const bool withAttachments = s.haveAttachments && s.attachOptionSet;
    s.inPostLoop = true;
    s.replyReceived = true;
    s.postCount = 0;
    int att = 1;

    const qsizetype recordCount = rs.rows.size();
    rs.pos = 0;

    ArticleWriter out(conv);
    bool lost = false;
    while (!rs.pastEnd()) {
        if (!conv.isConnected()) {
            lost = true;
            break;
        }
        Post post;
        post.fromLine =
            oneLine(getEmail(settings.email, settings.scrambleUserName)).toUtf8() + "\r\n";
        const qint32 countBefore = s.postCount;
        const QByteArray groups = getGroup(s, rs, settings.crossPostLot);
        if (display.logLineCount() > 999)
            display.clearLog();
        display.addLogLine(QStringLiteral("Posting to : ") + groupLineText(groups));
        // The names go out as the server listed them, on one line.
        QByteArray names = groups.trimmed();
        post.newsgroups = names.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ') + "\r\n";
        post.subject = oneLine(getSubject(s));
        post.body = getBody(s) + "\r\n";
        ++s.postCount;
        s.articleGroups = s.postCount - countBefore;

        Reply reply = postArticle(conv, out, post, withAttachments, recordCount);
        // The attachment articles follow even when the post's own article was refused.
        if (withAttachments && reply != Reply::Lost && reply != Reply::Aborted)
            reply = postAttachments(conv, out, post, att, recordCount);
        if (reply == Reply::Lost) {
            lost = true;
            break;
        }

        pump.pump();
        if (!rs.pastEnd())
            ++rs.pos;
        delayPost(conv, delay);
        if (s.aborted)
            break;
    }
    if (lost)
        display.addLogLine(QStringLiteral("WARNING [CONNECTION CLOSED]: the server closed the "
                                          "connection; posting stopped"));

    s.inPostLoop = false;
    s.articleGroups = 1;
    display.setCancelCaption(QStringLiteral("&Close"));
    if (!s.aborted && !lost)
        conv.prompter().info(kTitle, completionMessage(s.postCount));
    display.maximise();
    for (const QString& line : summaryLines(s.postCount, s.failCount))
        display.addLogLine(line);
    display.setTitle(QStringLiteral("Posting Summary"));
    finalCleanup(conv, rs);
}
