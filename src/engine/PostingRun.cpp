#include "engine/PostingRun.h"

#include "common/Clock.h"
#include "common/EventPump.h"
#include "common/FolderChecks.h"
#include "common/ProgramPaths.h"
#include "common/Prompter.h"
#include "engine/ArticleContent.h"
#include "engine/ArticleWriter.h"
#include "engine/Attachments.h"
#include "engine/MessageIds.h"
#include "engine/MimeMarking.h"
#include "engine/NntpConversation.h"
#include "engine/NntpDisplay.h"
#include "engine/PostingPool.h"
#include "engine/PostingRunSteps.h"
#include "engine/PostingSettings.h"
#include "engine/YencEncoder.h"
#include "store/DatabaseConnection.h"
#include "store/GroupName.h"
#include "store/GroupStatements.h"
#include "store/ServerStatements.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QtMath>

#include <functional>
#include <numeric>

namespace {
const QString kTitle = QStringLiteral("Ravenwire");
const QString kPostDB = QStringLiteral("rwPostDB");
// Waits until `answered` is set: the reply that ends one exchange of the post. A reply that
// never comes fails the post (counted once per group it names, however many replies it misses).
Reply awaitReply(NntpConversation& conv, const bool& answered)
{
    NntpSession& s = conv.s;
    conv.waitFor(answered, kReplyWait);
    if (s.aborted)
        return Reply::Aborted;
    if (answered)
        return Reply::Arrived;
    const bool connected = conv.isConnected();
    s.countPostFailure();
    conv.display().addLogLine(
        connected ? QStringLiteral("WARNING [NO REPLY]: the server did not answer within ")
                        + QString::number(kReplyWait) + QStringLiteral(" seconds")
                  : QStringLiteral("WARNING [NO REPLY]: the connection closed before the "
                                   "server answered"));
    return connected ? Reply::Missing : Reply::Lost;
}

// Sends POST and waits for the server to ask for the article. True when it did. Any other
// answer refuses the article: a failing reply has been counted by the reply handler, a missing
// reply by awaitReply, and a reply the table does not count (such as "240 " or "200 ") is
// counted here.
bool requestPost(NntpConversation& conv, ArticleWriter& out, Reply& reply)
{
    NntpSession& s = conv.s;
    s.post.articleWanted = false;
    s.post.articleAnswered = false;
    s.replyReceived = false;
    out.sendRaw("POST \r\n");
    out.flush();
    reply = awaitReply(conv, s.replyReceived);
    if (reply != Reply::Arrived)
        return false;
    if (s.post.articleWanted)
        return true;
    if (!s.post.replyFailed)
        conv.display().addLogLine(
            QStringLiteral("WARNING [POST NOT ACCEPTED]: the server did not ask for the article"));
    s.countPostFailure();
    return false;
}

// Sends the line that ends an article and waits for the server's answer to it. An answer that
// came while the text was still going out ends the wait at once. A server that stopped taking
// the text fails the post as a missing reply does.
Reply endArticle(NntpConversation& conv, ArticleWriter& out, const QList<QByteArray>& endLines)
{
    for (const QByteArray& piece : endLines)
        out.sendRaw(piece);
    out.flush();
    if (out.stalled() && !conv.s.aborted) {
        conv.s.countPostFailure();
        conv.display().addLogLine(
            QStringLiteral("WARNING [NOT READING]: the server took no byte of the article for ")
            + QString::number(out.stallSeconds()) + QStringLiteral(" seconds"));
        return Reply::Missing;
    }
    return awaitReply(conv, conv.s.post.articleAnswered);
}

} // namespace

QString postedCaption(const NntpSession& s, qsizetype recordCount)
{
    return QString::number(s.postCount) + QStringLiteral(" of ") + QString::number(recordCount)
           + QStringLiteral(" groups posted.");
}

namespace {
// `number` zero-padded to the width of `total`, so that readers sort the parts right.
QByteArray padded(int number, int total)
{
    return QByteArray::number(number).rightJustified(QByteArray::number(total).size(), '0');
}

// A new Message-ID for an article of the post, or nothing when the run gives none.
QByteArray articleMessageId(const Post& post)
{
    return post.messageIdDomain.isEmpty() ? QByteArray() : newMessageId(post.messageIdDomain);
}
} // namespace

QByteArray articleTag(const AttachmentState& attachments, int number)
{
    const int total = attachments.attachmentsPerPost + 1;
    return "   ["
           + (attachments.yencParts ? padded(number, total) : QByteArray::number(number)) + "/"
           + QByteArray::number(total) + "]";
}

QByteArray yencPartTail(const QByteArray& fileTag, const QString& fileName, int part, int parts)
{
    return fileTag + " - \"" + fileName.toUtf8() + "\" yEnc (" + padded(part, parts) + "/"
           + QByteArray::number(parts) + ")";
}

PostedFile postedFileOf(const Post& post)
{
    PostedFile posted;
    posted.poster = QString::fromUtf8(post.fromLine.chopped(2));
    posted.date = QDateTime::currentSecsSinceEpoch();
    posted.groups = QString::fromUtf8(post.newsgroups.chopped(2)).split(QLatin1Char(','));
    return posted;
}

QByteArray articleHeaders(const Post& post, const QByteArray& subjectLine,
                          const QByteArray& messageId)
{
    QByteArray headers;
    if (!messageId.isEmpty())
        headers += "Message-ID: " + messageId + "\r\n";
    return headers + "From: " + post.fromLine + "Newsgroups: " + post.newsgroups + subjectLine;
}

namespace {

void writeHeaders(ArticleWriter& out, const Post& post, const QByteArray& subjectLine,
                  const QByteArray& messageId = {})
{
    out.beginArticle();
    out.write(articleHeaders(post, subjectLine, messageId));
}

} // namespace

// A server that refuses an article because it holds one of the same Message-ID already says
// so in its reply; the log names the article.
void reportRefusedId(NntpConversation& conv, Reply reply, const QByteArray& messageId)
{
    const NntpSession& s = conv.s;
    if (messageId.isEmpty() || reply != Reply::Arrived || !s.post.replyFailed)
        return;
    const QByteArray line = s.post.lastReply.toLower();
    if (line.startsWith("435") || line.contains("duplicate"))
        conv.display().addLogLine(QStringLiteral("WARNING [DUPLICATE MESSAGE-ID]: the server "
                                                 "holds an article ")
                                  + QString::fromLatin1(messageId)
                                  + QStringLiteral(" already and refused this one"));
}

namespace {

// Sends an article with a new Message-ID; with the arrival check on, an article the server took
// is kept in `ledger` with the means to send it again. True when the server took it.
bool sendWithLedger(NntpConversation& conv, ArticleWriter& out, const Post& post,
                    ArrivalLedger* ledger, const ArticleSend& send, Reply& reply,
                    QByteArray* idSent = nullptr, PostedRef ref = {})
{
    const QByteArray id = articleMessageId(post);
    reply = send(out, id, false);
    reportRefusedId(conv, reply, id);
    if (idSent)
        *idSent = id;
    const bool accepted = reply == Reply::Arrived && !conv.s.post.replyFailed;
    if (accepted && ledger)
        ledger->append({id, send, ref});
    return accepted;
}

// The post's own article. POST is answered before the text goes out: a server that refuses
// would otherwise read the article's lines as commands.
Reply postArticle(NntpConversation& conv, ArticleWriter& out, const MimeMarking& mime,
                  const Post& post, bool withAttachments, qsizetype recordCount,
                  ArrivalLedger* ledger)
{
    const QByteArray partTag = withAttachments ? articleTag(conv.s.attachments, 1) : QByteArray();
    const ArticleSend send = [&conv, &mime, post, partTag, withAttachments,
                              recordCount](ArticleWriter& out, const QByteArray& id, bool again) {
        NntpSession& s = conv.s;
        Reply reply;
        const bool sent = requestPost(conv, out, reply);
        if (sent) {
            writeHeaders(out, post,
                         mime.subjectLine(post.subject, partTag) + post.mimeLines + "\r\n", id);
            out.write(post.body);
            out.write("\r\n");
        }
        if (!again) {
            conv.display().addLogLine(QStringLiteral("    Subject: ") + post.subject);
            conv.display().setStatus(postedCaption(s, recordCount));
        }
        if (!sent)
            return reply;
        return withAttachments ? endArticle(conv, out, {"\r\n", ".\r\n"})
                               : endArticle(conv, out, {"\r\n.\r\n"});
    };
    Reply reply;
    sendWithLedger(conv, out, post, ledger, send, reply);
    return reply;
}

// Sends the file at index `att` as yEnc parts, one article each, and keeps what went out for
// the run's NZB file. A missing reply ends the file there.
Reply postYencFile(NntpConversation& conv, ArticleWriter& out, const MimeMarking& mime,
                   const Post& post, int att, const QByteArray& fileTag, ArrivalLedger* ledger)
{
    NntpSession& s = conv.s;
    const QString path = s.attachments.attachmentPaths.value(att);
    const QFileInfo info(path);
    const qint64 size = info.size();
    const qint64 partSize = s.attachments.yencPartSize;
    const int parts = yencPartCount(size, partSize);
    // A file of one part gets its CRC from the encoding of that part.
    const std::optional<quint32> fileCrc =
        parts > 1 ? yencFileCrc(path) : std::optional<quint32>();
    const PostedRef fileRef{int(s.attachments.postedFiles.size()), -1};
    s.attachments.postedFiles.append(postedFileOf(post));
    Reply reply = Reply::Arrived;
    for (int p = 1; p <= parts && reply == Reply::Arrived; ++p) {
        const QByteArray tail = yencPartTail(fileTag, info.fileName(), p, parts);
        if (p == 1)
            s.attachments.postedFiles[fileRef.file].subject =
                mime.subjectAsSent(post.subject, tail);
        const YencPart part = yencPart(size, p, partSize);
        const ArticleSend send = [&conv, &mime, post, tail, path, part, fileCrc](
                                     ArticleWriter& out, const QByteArray& id, bool) {
            Reply reply;
            if (!requestPost(conv, out, reply))
                return reply;
            writeHeaders(out, post, mime.subjectLine(post.subject, tail) + "\r\n", id);
            sendYencPart(conv, out, path, part, fileCrc);
            return endArticle(conv, out, {".\r\n"});
        };
        PostedSegment segment;
        segment.number = p;
        segment.accepted = sendWithLedger(conv, out, post, ledger, send, reply,
                                          &segment.messageId, {fileRef.file, p - 1});
        if (segment.accepted)
            segment.bytes = out.written();
        s.attachments.postedFiles[fileRef.file].segments.append(segment);
    }
    return reply;
}

// The attachment articles of a post, the files taken in turn from index `att` on. A missing
// reply ends the post there.
Reply postAttachments(NntpConversation& conv, ArticleWriter& out, MimeMarking& mime,
                      const Post& post, int& att, qsizetype recordCount, ArrivalLedger* ledger)
{
    NntpSession& s = conv.s;
    for (int k = 1; k <= s.attachments.attachmentsPerPost; ++k) {
        if (att > s.attachments.attachmentCount)
            att = 1;
        conv.display().setStatus(postedCaption(s, recordCount));
        conv.display().addLogLine(QStringLiteral(" > Posting Attachment: ")
                                  + s.attachments.attachmentPaths.value(att));
        Reply reply;
        const QByteArray tail = articleTag(s.attachments, k + 1);
        if (s.attachments.yencParts) {
            reply = postYencFile(conv, out, mime, post, att, tail, ledger);
        } else {
            const ArticleSend send = [&conv, &mime, post, tail, att](
                                         ArticleWriter& out, const QByteArray& id, bool) {
                NntpSession& s = conv.s;
                Reply reply;
                if (!requestPost(conv, out, reply))
                    return reply;
                const QByteArray mimeLines =
                    s.attachments.encodeAttachments
                        ? QByteArray()
                        : mime.textAttachmentLines(s.attachments.attachmentPaths.value(att),
                                                   [&conv] { conv.pump().pump(); });
                writeHeaders(out, post, mime.subjectLine(post.subject, tail) + mimeLines, id);
                out.write("\r\n");
                sendAttachment(conv, out, att);
                return endArticle(conv, out, {"\r\n", "\r\n", ".\r\n"});
            };
            sendWithLedger(conv, out, post, ledger, send, reply);
        }
        ++att;
        if (reply != Reply::Arrived)
            return reply;
    }
    // Every article of the post has been answered.
    s.post.inExchange = false;
    conv.pump().pump();
    conv.pump().pump();
    return Reply::Arrived;
}

void finalCleanup(NntpConversation& conv, GroupCursor& rs)
{
    NntpSession& s = conv.s;
    s.inPostLoop = false;
    s.post.inExchange = false;
    s.post.postFailed = false;
    s.post.articleGroups = 1;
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
// and reads the list's groups. False, with the cause in `error`, when they cannot be read.
bool readListGroups(NntpSession& s, const PostingSettings& settings, const ProgramPaths& paths,
                    GroupCursor& rs, QString& error)
{
    closeConnection(kPostDB);
    QSqlDatabase db = openConnection(paths.databaseFile(), kPostDB);
    s.postDB = kPostDB;
    if (!db.isOpen()) {
        error = db.lastError().text();
        return false;
    }
    return GroupStatements::readListGroups(db, settings.serverID, settings.listID, rs.rows, &error);
}

// The folders may have changed since their checks at Next: the run judges them as the checks
// do and refuses in the check's own words, rather than send blank bodies or one file several
// times in a post. False when it refused (the message has been shown).
bool foldersStillServe(NntpConversation& conv, const PostingSettings& settings)
{
    FolderVerdict verdict;
    if (settings.bodiesFromFiles)
        verdict = judgeBodyFolder(settings.bodyDirectory);
    int fileCount = 0;
    if (verdict.ok() && settings.attachFromDirectory)
        verdict = judgeAttachmentFolder(settings.attachmentDirectory,
                                        settings.attachmentsPerPostChoice, fileCount);
    if (verdict.ok())
        return true;
    conv.prompter().info(kTitle, verdict.text);
    return false;
}

} // namespace

// Connects, logs on, waits for a greeting that allows posting and sends MODE READER.
// `connection` keeps a certificate the user trusts during the run for the run's later
// connections.
LogOn logOn(NntpConversation& conv, const PostingSettings& settings, ServerConnection& connection,
            bool awaitModeReader)
{
    NntpSession& s = conv.s;
    switch (conv.connectAndLogOn(settings.host, connection, settings.user, settings.pass,
                                 settings.timeout, NntpConversation::LogOnKind::Posting)) {
    case NntpConversation::LogOnOutcome::Aborted:
        return LogOn::AbortedConnecting;
    case NntpConversation::LogOnOutcome::NetworkDown:
    case NntpConversation::LogOnOutcome::GaveUp:
        return LogOn::NotConnected;
    case NntpConversation::LogOnOutcome::LogOnFailed:
        return LogOn::Refused;
    case NntpConversation::LogOnOutcome::LoggedOn:
        break;
    }

    // The greeting (or a later 200 reply) must allow posting.
    conv.waitFor(s.postingAllowed, settings.timeout);
    if (s.aborted)
        return LogOn::Refused;
    if (!s.postingAllowed) {
        conv.prompter().info(kTitle, QStringLiteral("Server does not allow postings."));
        return LogOn::Refused;
    }
    if (!awaitModeReader) {
        s.replyReceived = false;
        conv.send("MODE READER \r\n");
        return LogOn::Ready;
    }
    conv.send("MODE READER \r\n");
    conv.wait(kReplyWait);
    return s.aborted ? LogOn::Aborted : LogOn::Ready;
}

namespace {

// The run's first log-on. False when the run has ended there, each end cleaned up as it
// requires.
bool logOnForPosting(NntpConversation& conv, const PostingSettings& settings,
                     ServerConnection& connection, GroupCursor& rs)
{
    switch (logOn(conv, settings, connection)) {
    case LogOn::Ready:
        return true;
    case LogOn::AbortedConnecting:
        return false;
    case LogOn::NotConnected:
    case LogOn::Aborted: // Cancel during the log-on
        finalCleanup(conv, rs);
        return false;
    case LogOn::Refused:
        conv.failureCleanup();
        return false;
    }
    return false;
}

// After a reply that never came the server may still send it, and it would be taken for the
// answer to the next POST: every exchange after it would be out of step. The connection is
// made afresh instead. False when that failed (the run then ends with its summary, as when the
// connection is lost) or the run was stopped meanwhile.
bool connectAgain(NntpConversation& conv, const PostingSettings& settings,
                  ServerConnection& connection)
{
    NntpSession& s = conv.s;
    conv.display().addLogLine(QStringLiteral("WARNING [CONNECTING AGAIN]: a reply did not come; "
                                             "the connection is made afresh for the next post"));
    conv.ws().abort();
    s.passRequested = false;
    s.postingAllowed = false;
    return logOn(conv, settings, connection) == LogOn::Ready && !s.aborted;
}

// STAT commands go out this many at a time, each batch answered before the next goes.
constexpr qsizetype kStatBatch = 100;
// The pause before the server is asked again for the articles posted again.
constexpr int kCheckPauseSeconds = 10;

// Asks the server for the articles `wanted` (indexes into `ledger`) by their Message-IDs, a
// pipelined batch of STAT commands at a time. Those it does not hold; false in `answered` (and
// nothing more asked) when a batch was not answered in time or the run was stopped, the
// missing ones of the batches answered before it still returned. `checked`: how many of
// `wanted` were answered.
QList<qsizetype> missingArticles(NntpConversation& conv, const ArrivalLedger& ledger,
                                 const QList<qsizetype>& wanted, bool& answered,
                                 qsizetype& checked)
{
    NntpSession& s = conv.s;
    QList<qsizetype> missing;
    answered = true;
    checked = 0;
    for (qsizetype from = 0; from < wanted.size(); from += kStatBatch) {
        if (s.aborted) {
            answered = false;
            return missing;
        }
        const qsizetype n = qMin(kStatBatch, wanted.size() - from);
        QByteArray commands;
        for (qsizetype i = from; i < from + n; ++i)
            commands += "STAT " + ledger.at(wanted.at(i)).messageId + "\r\n";
        s.arrival = {true, n, {}, false};
        conv.send(commands);
        conv.waitFor(s.arrival.answered, kReplyWait);
        s.arrival.active = false;
        if (!s.arrival.answered) {
            answered = false;
            return s.aborted ? missing : QList<qsizetype>{};
        }
        for (qsizetype i = 0; i < n; ++i)
            if (!s.arrival.replies.at(i).startsWith("223"))
                missing.append(wanted.at(from + i));
        checked += n;
    }
    return missing;
}

// The articles the server was found not to hold count as still missing and are left out of
// the NZB.
void settleMissing(NntpSession& s, const ArrivalLedger& ledger, const QList<qsizetype>& missing,
                   ArrivalCounts& counts)
{
    counts.stillMissing = int(missing.size());
    for (qsizetype i : missing) {
        const PostedRef ref = ledger.at(i).ref;
        if (ref.file >= 0)
            s.attachments.postedFiles[ref.file].segments[ref.segment].accepted = false;
    }
}

// Cancel cut the check short: those found missing and not posted again since are still
// missing; `unchecked` articles the server took were not asked for (again).
ArrivalCounts checkCancelled(NntpConversation& conv, const ArrivalLedger& ledger,
                             const QList<qsizetype>& missing, qsizetype unchecked,
                             ArrivalCounts counts)
{
    conv.display().addLogLine(QStringLiteral("WARNING [CANCELLED]: the arrival check was cut "
                                             "off; ")
                              + QString::number(unchecked)
                              + QStringLiteral(" articles were not checked"));
    settleMissing(conv.s, ledger, missing, counts);
    return counts;
}

} // namespace

// After the last post: the server is asked for every article it took; those it does not hold
// go out again with new Message-IDs, up to `tries` rounds, and after a pause the server is
// asked for those again. The NZB keeps the Message-IDs that arrived. Re-posts count in no total of the run.
ArrivalCounts checkArrival(NntpConversation& conv, ArrivalLedger& ledger, int tries,
                           const QByteArray& domain, int timeout)
{
    NntpSession& s = conv.s;
    NntpDisplay& display = conv.display();
    ArrivalCounts counts;
    display.addLogLine(QStringLiteral("Checking that the server holds the ")
                       + QString::number(ledger.size()) + QStringLiteral(" articles posted..."));
    display.setStatus(QStringLiteral("Checking arrival..."));
    QList<qsizetype> missing(ledger.size());
    std::iota(missing.begin(), missing.end(), qsizetype(0));
    for (int round = 0;; ++round) {
        const qsizetype asked = missing.size();
        bool answered = true;
        qsizetype checked = 0;
        const QList<qsizetype> found = missingArticles(conv, ledger, missing, answered, checked);
        if (s.aborted)
            return checkCancelled(conv, ledger, found, asked - checked, counts);
        missing = found;
        if (!answered) {
            display.addLogLine(QStringLiteral("WARNING [NO REPLY]: the server did not answer the "
                                              "check within ")
                               + QString::number(kReplyWait) + QStringLiteral(" seconds"));
            counts.stillMissing = int(asked);
            return counts;
        }
        display.addLogLine(QStringLiteral("The server holds ")
                           + QString::number(asked - missing.size()) + QStringLiteral(" of ")
                           + QString::number(asked)
                           + (round ? QStringLiteral(" articles posted again.")
                                    : QStringLiteral(" articles.")));
        for (qsizetype i : missing)
            display.addLogLine(QStringLiteral("    Missing: ")
                               + QString::fromLatin1(ledger.at(i).messageId));
        if (missing.isEmpty() || round >= tries)
            break;
        QList<qsizetype> refused; // posted again, and refused again
        for (qsizetype k = 0; k < missing.size(); ++k) {
            const qsizetype i = missing.at(k);
            ArticleWriter out(conv, timeout);
            const QByteArray id = newMessageId(domain);
            display.addLogLine(QStringLiteral(" > Posting again as ") + QString::fromLatin1(id));
            const Reply reply = ledger[i].send(out, id, true);
            reportRefusedId(conv, reply, id);
            ++counts.reposted;
            if (reply == Reply::Arrived && !s.post.replyFailed) {
                ledger[i].messageId = id;
                const PostedRef ref = ledger.at(i).ref;
                if (ref.file >= 0)
                    s.attachments.postedFiles[ref.file].segments[ref.segment].messageId = id;
            } else if (reply == Reply::Arrived) {
                refused.append(i);
            } else if (s.aborted) {
                // This one was cut off: it and those after it did not go out again.
                --counts.reposted;
                const qsizetype postedAgain = k - refused.size();
                refused += missing.mid(k);
                return checkCancelled(conv, ledger, refused, postedAgain, counts);
            } else {
                // No answer: the exchanges are out of step, and nothing more is asked.
                counts.stillMissing = int(missing.size());
                return counts;
            }
        }
        delayPost(conv, kCheckPauseSeconds);
        if (s.aborted)
            return checkCancelled(conv, ledger, refused, missing.size() - refused.size(), counts);
    }
    settleMissing(s, ledger, missing, counts);
    return counts;
}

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
    s.content.groupLine = line;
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

QStringList summaryLines(qint32 postCount, qint32 failCount, std::optional<ArrivalCounts> arrival)
{
    const QString rule(128, QLatin1Char('-'));
    QStringList lines{QString(),
            rule,
            QStringLiteral("POSTING COMPLETE"),
            QStringLiteral("   Total Posting Attempts  :    ") + QLatin1Char(' ')
                + QString::number(postCount),
            QStringLiteral("   Total Posting Successes : ")
                + QString::number(postCount - failCount),
            QStringLiteral("   Total Posting Failures  :    ") + QLatin1Char(' ')
                + QString::number(failCount)};
    if (arrival) {
        lines << QStringLiteral("   Re-posted: ") + QString::number(arrival->reposted)
              << QStringLiteral("   Still missing: ") + QString::number(arrival->stillMissing);
    }
    lines << rule << QString();
    return lines;
}

QString completionMessage(qint32 postCount)
{
    return QStringLiteral("Posting complete!  Articles posted to a total of ") + QLatin1Char(' ')
           + QString::number(postCount) + QStringLiteral(" groups.") + QStringLiteral("\r\r")
           + QStringLiteral("After viewing the summary information, press close button when done");
}

bool startRun(NntpConversation& conv, const PostingSettings& settings, const ProgramPaths& paths,
              GroupCursor& rs, ServerConnection& connection)
{
    NntpSession& s = conv.s;
    NntpDisplay& display = conv.display();
    EventPump& pump = conv.pump();

    s.passRequested = false;
    s.postingAllowed = false;
    s.postNews = true;
    s.failCount = 0;
    s.groupsInFlight = 0;
    s.post.articleGroups = 1;

    display.showWindow();
    display.setTitle(QStringLiteral("Ravenwire Status"));
    display.clearLog();
    display.addLogLine(QStringLiteral("Max timeout... ") + QString::number(settings.timeout)
                       + QStringLiteral(" seconds."));
    display.addLogLine(QStringLiteral("Connecting to host..."));
    display.setStatus(QStringLiteral("Connecting to host..."));
    pump.pump();

    conv.trustCertificate = [paths, serverID = settings.serverID](const QString& fingerprint,
                                                                  QString& error) {
        return ServerStatements::storeTrustedCertificate(paths, serverID, fingerprint, error);
    };
    if (!logOnForPosting(conv, settings, connection, rs))
        return false;

    display.addLogLine(QStringLiteral("Accessing RW Database..."));
    QString unreadable;
    if (!readListGroups(s, settings, paths, rs, unreadable)) {
        // Not a run of no groups: the list is there, and the user must hear that it was not read.
        conv.prompter().info(kTitle, QStringLiteral("Ravenwire was unable to read the groups of "
                                                    "the list from the database.")
                                         + QStringLiteral("\r\r") + unreadable);
        closeConnection(s.postDB);
        s.postDB.clear();
        conv.failureCleanup();
        return false;
    }

    if (!setupAttachments(conv, settings) || !foldersStillServe(conv, settings)) {
        // The message has been shown; the run ends here.
        closeConnection(s.postDB);
        s.postDB.clear();
        s.postNews = false;
        conv.send("QUIT\r\n");
        pump.pump();
        conv.ws().close();
        display.showWizard();
        display.closeWindow();
        return false;
    }
    setupSubjects(s, display, settings);
    setupBody(s, display, settings);
    return true;
}

Post takeNextPost(NntpSession& s, const PostingSettings& settings, GroupCursor& rs,
                  const MimeMarking& mime, const QByteArray& idDomain, QByteArray& groups)
{
    Post post;
    post.fromLine = oneLine(getEmail(settings.email, settings.scrambleUserName)).toUtf8() + "\r\n";
    groups = getGroup(s, rs, settings.crossPostLot);
    // The names go out as the server listed them, on one line and without a NUL.
    QByteArray names = groups.trimmed();
    post.newsgroups =
        names.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ').replace('\0', ' ')
        + "\r\n";
    post.subject = oneLine(getSubject(s));
    const MimeMarking::Body body = mime.body(getBody(s));
    post.body = body.text;
    post.mimeLines = body.headerLines;
    post.messageIdDomain = idDomain;
    return post;
}

void endRun(NntpConversation& conv, GroupCursor& rs, const QString& stopped,
            std::optional<ArrivalCounts> arrival, const std::function<void()>& summaryWritten)
{
    NntpSession& s = conv.s;
    NntpDisplay& display = conv.display();
    s.inPostLoop = false;
    s.post.inExchange = false;
    s.post.articleGroups = 1;
    s.groupsInFlight = 0;
    display.setCancelCaption(QStringLiteral("&Close"));
    if (!s.aborted && stopped.isEmpty())
        conv.prompter().info(kTitle, completionMessage(s.postCount));
    display.maximise();
    for (const QString& line : summaryLines(s.postCount, s.failCount, arrival))
        display.addLogLine(line);
    display.setTitle(QStringLiteral("Posting Summary"));
    if (summaryWritten)
        summaryWritten();
    finalCleanup(conv, rs);
}

void doPosts(NntpConversation& conv, const PostingSettings& settings, const ProgramPaths& paths,
             const std::function<void()>& summaryWritten)
{
    NntpSession& s = conv.s;
    NntpDisplay& display = conv.display();
    EventPump& pump = conv.pump();
    GroupCursor rs;
    ServerConnection connection = settings.connection;
    if (!startRun(conv, settings, paths, rs, connection))
        return;
    MimeMarking mime(settings);
    mime.reportLongLines(s.content.bodies, display);
    pump.pump();
    display.setStatus(QStringLiteral("Posting Articles..."));
    if (settings.connections > 1) {
        postOverConnections(conv, settings, rs, connection, mime, summaryWritten);
        return;
    }

    const int delay = settings.delaySeconds;
    const bool withAttachments = s.attachments.haveAttachments && s.attachments.attachOptionSet;
    // The domain of the run's Message-IDs; empty when its articles carry none.
    const QByteArray idDomain =
        settings.withMessageIds() ? messageIdDomain(settings.email) : QByteArray();
    ArrivalLedger arrivalLedger;
    ArrivalLedger* ledger = settings.checkArrival ? &arrivalLedger : nullptr;
    s.inPostLoop = true;
    s.replyReceived = true;
    s.postCount = 0;
    int att = 1;

    const qsizetype recordCount = rs.rows.size();
    rs.pos = 0;

    // Why posting stopped before the end of the list; empty when it did not.
    QString stopped;
    bool outOfStep = false; // a reply did not come: connect afresh before the next post
    while (!rs.pastEnd()) {
        if (outOfStep) {
            if (!connectAgain(conv, settings, connection)) {
                if (!s.aborted)
                    stopped = kNotConnectedAgain;
                break;
            }
            outOfStep = false;
        } else if (!conv.isConnected()) {
            stopped = kConnectionClosed;
            break;
        }
        // A writer a post: one that stalled goes with the connection it stalled on.
        ArticleWriter out(conv, settings.timeout);
        const qint32 countBefore = s.postCount;
        QByteArray groups;
        Post post = takeNextPost(s, settings, rs, mime, idDomain, groups);
        if (display.logLineCount() > 999)
            display.clearLog();
        display.addLogLine(QStringLiteral("Posting to : ") + groupLineText(groups));
        ++s.postCount;
        s.post.articleGroups = s.postCount - countBefore;
        s.post.postFailed = false;
        s.post.inExchange = true;

        Reply reply = postArticle(conv, out, mime, post, withAttachments, recordCount, ledger);
        // The attachment articles follow even when the post's own article was refused; after a
        // missing reply the post ends (it has failed in all its groups) and the connection is
        // made afresh for the next post.
        if (withAttachments && reply == Reply::Arrived)
            reply = postAttachments(conv, out, mime, post, att, recordCount, ledger);
        // A post the user stopped before the server answered it is neither a success nor a
        // failure.
        if (reply == Reply::Aborted && !s.stoppedByServer && !s.post.postFailed) {
            display.addLogLine(QStringLiteral("WARNING [CANCELLED]: the article to ")
                               + groupLineText(groups) + QStringLiteral(" was cut off"));
            s.postCount -= s.post.articleGroups;
        }
        s.post.inExchange = false;
        if (reply == Reply::Lost) {
            stopped = kConnectionClosed;
            break;
        }
        outOfStep = reply == Reply::Missing;

        pump.pump();
        if (!rs.pastEnd())
            ++rs.pos;
        delayPost(conv, delay);
        if (s.aborted)
            break;
    }
    if (!stopped.isEmpty())
        display.addLogLine(stopped);

    std::optional<ArrivalCounts> arrival;
    // After a reply that never came the exchanges are out of step: no check then.
    if (ledger && !s.aborted && stopped.isEmpty() && !outOfStep && !ledger->isEmpty()
        && conv.isConnected()) {
        s.post.inExchange = false;
        arrival = checkArrival(conv, *ledger, settings.checkTries, idDomain, settings.timeout);
    }
    endRun(conv, rs, stopped, arrival, summaryWritten);
}
