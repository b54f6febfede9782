// The group download of the progress window: the log-on, the LIST request, and the
// group-download branch of the reply handler that writes the list into rw.txt.
#include "catalogue/frmWS.h"

#include "common/Clock.h"
#include "common/EventPump.h"
#include "common/Prompter.h"

#include <QDir>
#include <QtMath>

namespace {
const QString kTitle = QStringLiteral("Ravenwire");

// Starts with the reply code, or with a double quote and the reply code.
bool startsWithCode(const QByteArray& text, const char* code)
{
    return text.startsWith(code) || (text.startsWith('"') && text.mid(1).startsWith(code));
}
} // namespace

void frmWS::downloadGroups(const QString& host, const QString& user, const QString& pass,
                           qint16 theServerID, qint16 timeout)
{
    if (!isVisible())
        showWindow();
    NntpSession& s = conv_.s;
    s.importing = false;
    s.passRequested = false;
    s.listAccepted = false;
    s.aborted = false;
    s.listComplete = false;
    // Cleared too, so that replies before this download's own list request are never taken
    // for list data.
    s.listRequested = false;
    closeListFile();
    skippingReplyLine_ = false;
    pendingReply_.clear();
    listStarted_ = false;
    listTail_.clear();
    stopAnimation();
    clearLog();
    s.gettingGroups = true;
    s.serverID = theServerID;
    setTitle(QStringLiteral("Downloading groups..."));
    pump_.pump();
    addLogLine(QStringLiteral("Max timeout...") + QStringLiteral(" ") + QString::number(timeout)
               + QStringLiteral(" seconds."));
    pump_.pump();

    switch (conv_.connectAndLogOn(host, user, pass, timeout,
                                  NntpConversation::LogOnKind::Download)) {
    case NntpConversation::LogOnOutcome::LoggedOn:
        break;
    case NntpConversation::LogOnOutcome::Aborted:
        return;
    case NntpConversation::LogOnOutcome::NetworkDown:
    case NntpConversation::LogOnOutcome::GaveUp:
        closeWindow();
        return;
    case NntpConversation::LogOnOutcome::LogOnFailed:
        downloadFailureCleanup(4);
        return;
    }

    setStatus(QStringLiteral("Connected"));
    addLogLine(QStringLiteral("Requesting list from ") + host + QStringLiteral("..."));
    if (!listFile_.create(paths_.listFile())) {
        listFileFailed(QStringLiteral("Ravenwire was unable to create the group list file ")
                       + QDir::toNativeSeparators(paths_.listFile()) + QStringLiteral(" (")
                       + listFile_.errorString() + QStringLiteral(")."));
        return;
    }
    s.listFileNo = 1;
    pump_.pump();
    conv_.send("MODE READER\r\n");
    pump_.pump();
    pump_.pump();

    s.listAccepted = false;
    setStatus(QStringLiteral("Requesting List"));
    s.listRequested = true;
    listFile_.resetListEnd();
    conv_.send("list \r\n");

    const Clock& clock = conv_.clock();
    const qint64 start = clock.nowMs();
    for (;;) {
        const qint64 elapsed = clock.nowMs() - start;
        if (s.aborted || elapsed >= qint64(timeout) * 1000 || s.listAccepted)
            break;
        const qint64 secs = qRound64(elapsed / 1000.0);
        setStatus(QStringLiteral("Requesting List... ") + (secs ? QString::number(secs) : QString())
                  + QStringLiteral(" seconds"));
        pump_.idle();
    }
    if (!s.listAccepted) {
        if (!s.aborted)
            prompter_.info(kTitle, QStringLiteral("Ravenwire was unable to retrieve the groups "
                                                  "from the specified news server."));
        downloadFailureCleanup(2);
        return;
    }
    setStatus(QStringLiteral("0 Groups"));
}

void frmWS::downloadFailureCleanup(int pumps)
{
    conv_.failureCleanup(pumps);
}

void frmWS::closeListFile()
{
    listFile_.close();
    conv_.s.listFileNo = -9999;
}

void frmWS::listFileFailed(const QString& text)
{
    closeListFile();
    conv_.s.aborted = true; // later arrivals stay unread while the message is up
    prompter_.info(kTitle, text);
    downloadFailureCleanup(4);
}

void frmWS::groupDataArrival(const QByteArray& text)
{
    handleGroupData(text);
    // Data that arrived while this handler pumped events raised no arrival event of its own
    // (the socket does not signal again from inside its own signal): take it now, in order.
    while (!conv_.s.aborted && conv_.s.gettingGroups && conv_.ws().bytesAvailable() > 0)
        handleGroupData(conv_.ws().readAll());
}

void frmWS::handleGroupData(const QByteArray& arrival)
{
    NntpSession& s = conv_.s;
    // Once the list has begun, every arrival is list data, even one that happens to begin like
    // a reply ("200 ", "480 ", ...) because an arrival boundary fell before such digits.
    if (listStarted_) {
        writeListData(arrival);
        return;
    }
    // Before the list, a reply code split across arrivals is judged once it is whole.
    QByteArray text = pendingReply_ + arrival;
    pendingReply_.clear();
    if (!text.contains("\r\n") && text.size() < 4) {
        pendingReply_ = text;
        return;
    }

    if (startsWithCode(text, "480 ") || text.contains("\r\n480 ")) {
        closeListFile();
        s.aborted = true;
        prompter_.info(kTitle, QStringLiteral("You must have a valid username and password to "
                                              "download groups from this news server."));
        closeWindow();
        return;
    }

    // One arrival may hold several replies (a late greeting and the reply to the next
    // command): each reply line at its start is judged on its own and never written.
    for (;;) {
        if (skippingReplyLine_) {
            // The rest of a reply line whose beginning came in an earlier arrival.
            const qsizetype end = text.indexOf("\r\n");
            skippingReplyLine_ = end < 0;
            text = end < 0 ? QByteArray() : text.mid(end + 2);
        }
        if (text.isEmpty())
            return;
        const bool auth = startsWithCode(text, "281 ");
        const bool pass = startsWithCode(text, "381 ");
        const bool status = startsWithCode(text, "200 ") || startsWithCode(text, "201 ");
        if (!s.listRequested && text.startsWith("502 ")) {
            prompter_.info(kTitle, QString::fromLatin1(text));
            s.aborted = true;
            return;
        }
        if (!auth && !pass && !status)
            break;
        if (auth)
            s.authAccepted = true;
        else if (pass)
            s.passRequested = true;
        else
            s.listAccepted = true;
        skippingReplyLine_ = true;
    }

    if (text.contains("215 "))
        s.listAccepted = true;
    if (s.listRequested && listFile_.isOpen())
        writeListData(text);
}

void frmWS::writeListData(const QByteArray& data)
{
    NntpSession& s = conv_.s;
    if (data.isEmpty() || !listFile_.isOpen())
        return;
    const bool listEnds = listFile_.seesListEnd(data);
    if (!listFile_.appendRecord(data)) {
        listFileFailed(QStringLiteral("Ravenwire was unable to write the group list file ")
                       + QDir::toNativeSeparators(paths_.listFile()) + QStringLiteral(" (")
                       + listFile_.errorString() + QStringLiteral(")."));
        return;
    }
    listStarted_ = true;
    if (!s.listAccepted) {
        // The status line "215 " may have come in pieces, or after a reply taken for data.
        const QByteArray seen = listTail_ + data;
        s.listAccepted = seen.contains("215 ");
        listTail_ = seen.right(3);
    }
    const qint64 estimate = qRound64(listFile_.length() / 35.0);
    setStatus(estimate ? QString::number(estimate) : QString());
    pump_.pump();
    // A Cancel during that pump has ended the download: nothing is imported then.
    if (!listEnds || s.aborted)
        return;
    s.listComplete = true;
    closeListFile();
    loadlist();
}
