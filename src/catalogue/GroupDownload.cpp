#include "catalogue/GroupDownload.h"

#include "common/EventPump.h"
#include "common/Prompter.h"
#include "engine/NntpConversation.h"
#include "engine/NntpDisplay.h"
#include "store/ServerStatements.h"

#include <QDir>
#include <QFile>
#include <QtMath>

namespace {
const QString kTitle = QStringLiteral("Ravenwire");
const QString kUnableToRetrieve = QStringLiteral(
    "Ravenwire was unable to retrieve the groups from the specified news server.");
// A server that never ends its line is not buffered without end: that much is judged as a line.
constexpr qsizetype kLongestReplyLine = 64 * 1024;

// Starts with the reply code, or with a double quote and the reply code.
bool startsWithCode(QByteArrayView line, const char* code)
{
    return line.startsWith(code) || (line.startsWith('"') && line.sliced(1).startsWith(code));
}
} // namespace

GroupDownload::GroupDownload(NntpConversation& conv, NntpDisplay& display, Prompter& prompter,
                             EventPump& pump, const ProgramPaths& paths, QObject* parent)
    : QObject(parent), conv_(conv), display_(display), prompter_(prompter), pump_(pump),
      paths_(paths), import_(conv, display, prompter, pump, paths, listFile_)
{
    conv_.groupDataHandler = [this](const QByteArray& data) { dataArrival(data); };
}

void GroupDownload::downloadGroups(const QString& host, const ServerConnection& connection,
                                   const QString& user, const QString& pass, qint16 theServerID,
                                   qint16 timeout, NntpConversation::TrustKeeper keepTrust)
{
    display_.showWindow();
    NntpSession& s = conv_.s;
    s.download.importing = false;
    s.passRequested = false;
    s.download.listAccepted = false;
    s.aborted = false;
    s.download.listComplete = false;
    // Cleared too, so that replies before this download's own list request are never taken
    // for list data, and a greeting is this connection's own.
    s.download.listRequested = false;
    s.greeted = false;
    closeListFile();
    replyLines_.clear();
    listStarted_ = false;
    listEndArrived_ = false;
    receiving_ = false;
    connect(&conv_.ws(), &QAbstractSocket::disconnected, this, &GroupDownload::ws_Close,
            Qt::UniqueConnection);
    display_.stopAnimation();
    display_.clearLog();
    s.gettingGroups = true;
    s.download.serverID = theServerID;
    display_.setTitle(QStringLiteral("Downloading groups..."));
    pump_.pump();
    display_.addLogLine(QStringLiteral("Max timeout...") + QStringLiteral(" ")
                        + QString::number(timeout) + QStringLiteral(" seconds."));
    pump_.pump();

    ServerConnection reached = connection;
    if (keepTrust)
        conv_.trustCertificate = std::move(keepTrust);
    else
        conv_.trustCertificate = [paths = paths_, theServerID](const QString& fingerprint,
                                                               QString& error) {
            return ServerStatements::storeTrustedCertificate(paths, theServerID, fingerprint,
                                                             error);
        };
    switch (conv_.connectAndLogOn(host, reached, user, pass, timeout,
                                  NntpConversation::LogOnKind::Download)) {
    case NntpConversation::LogOnOutcome::LoggedOn:
        break;
    case NntpConversation::LogOnOutcome::Aborted:
        return;
    case NntpConversation::LogOnOutcome::NetworkDown:
    case NntpConversation::LogOnOutcome::GaveUp:
        display_.closeWindow();
        return;
    case NntpConversation::LogOnOutcome::LogOnFailed:
        conv_.failureCleanup(4);
        return;
    }

    display_.setStatus(QStringLiteral("Connected"));
    display_.addLogLine(QStringLiteral("Requesting list from ") + host + QStringLiteral("..."));
    // The first command waits for the server's greeting.
    conv_.waitFor(s.greeted, timeout);
    // A greeting that refused (502) has ended the download: nothing is requested then.
    if (!s.greeted || s.aborted) {
        if (!s.aborted)
            prompter_.info(kTitle, kUnableToRetrieve);
        conv_.failureCleanup(2);
        return;
    }
    if (!listFile_.create(paths_.listFile())) {
        listFileFailed(QStringLiteral("Ravenwire was unable to create the group list file ")
                       + QDir::toNativeSeparators(paths_.listFile()) + QStringLiteral(" (")
                       + listFile_.errorString() + QStringLiteral(")."));
        return;
    }
    s.download.listFileNo = 1;
    freeSpaceCheckedAt_ = -1;
    pump_.pump();
    conv_.send("MODE READER\r\n");
    pump_.pump();
    pump_.pump();

    s.download.listAccepted = false;
    display_.setStatus(QStringLiteral("Requesting List"));
    s.download.listRequested = true;
    listFile_.resetListEnd();
    conv_.send("list \r\n");

    // A connection that has closed cannot accept the request any more.
    conv_.waitShowingSeconds(
        QStringLiteral("Requesting List... "),
        [this] { return conv_.s.download.listAccepted || !conv_.isConnected(); }, timeout);
    if (!s.download.listAccepted) {
        if (!s.aborted)
            prompter_.info(kTitle, kUnableToRetrieve);
        conv_.failureCleanup(2);
        return;
    }
    display_.setStatus(QStringLiteral("0 Groups"));
    receiving_ = true;
    // The list may have come, in part, with a connection that has closed since.
    checkListConnection();
}

void GroupDownload::loadlist()
{
    closeListFile();
    import_.loadlist();
}

void GroupDownload::closeListFile()
{
    listFile_.close();
    conv_.s.download.listFileNo = -9999;
}

void GroupDownload::listFileFailed(const QString& text)
{
    closeListFile();
    conv_.s.aborted = true; // later arrivals stay unread while the message is up
    prompter_.info(kTitle, text);
    conv_.failureCleanup(4);
}

void GroupDownload::dataArrival(const QByteArray& text)
{
    ++handlerDepth_;
    handleData(text);
    // Data that arrived while this handler pumped events raised no arrival event of its own
    // (the socket does not signal again from inside its own signal): take it now, in order.
    while (!conv_.s.aborted && conv_.s.gettingGroups && conv_.ws().bytesAvailable() > 0)
        handleData(conv_.ws().readAll());
    --handlerDepth_;
    // A close noticed while the handler ran is judged now that every byte has been handled.
    if (handlerDepth_ == 0)
        checkListConnection();
}

void GroupDownload::ws_Close()
{
    if (handlerDepth_ == 0)
        checkListConnection();
}

void GroupDownload::checkListConnection()
{
    NntpSession& s = conv_.s;
    if (!receiving_ || !s.gettingGroups || s.aborted || listEndArrived_ || s.download.importing
        || conv_.isConnected())
        return;
    if (conv_.ws().bytesAvailable() > 0) {
        dataArrival(conv_.ws().readAll()); // judges the connection again at its end
        return;
    }
    // The list was cut off: nothing of it is imported, and no half-written list file stays.
    dropList(QStringLiteral("The news server closed the connection before the whole list of "
                            "groups had arrived.  No groups were imported."));
}

void GroupDownload::dropList(const QString& text)
{
    receiving_ = false;
    closeListFile();
    QFile::remove(paths_.listFile());
    conv_.s.aborted = true; // later arrivals stay unread while the message is up
    prompter_.info(kTitle, text);
    conv_.failureCleanup(4);
}

QString GroupDownload::reasonToStopList()
{
    const QString file = QDir::toNativeSeparators(paths_.listFile());
    if (listFile_.length() > limits_.largestFile)
        return QStringLiteral("Ravenwire stopped the download: the group list file ") + file
               + QStringLiteral(" has grown past ") + QString::number(limits_.largestFile >> 20)
               + QStringLiteral(" MB and the server's list has not ended.  No groups were "
                                "imported.");
    if (freeSpaceCheckedAt_ >= 0
        && listFile_.length() - freeSpaceCheckedAt_ < limits_.freeSpaceCheckEvery)
        return {};
    freeSpaceCheckedAt_ = listFile_.length();
    const qint64 available = limits_.freeSpace(paths_.listFile());
    if (available >= 0 && available < limits_.leastFreeSpace)
        return QStringLiteral("Ravenwire stopped the download: the disk that holds the group "
                              "list file ")
               + file + QStringLiteral(" has less than ")
               + QString::number(limits_.leastFreeSpace >> 20)
               + QStringLiteral(" MB free.  No groups were imported.");
    return {};
}

void GroupDownload::handleData(const QByteArray& arrival)
{
    // Once the list has begun, every arrival is list data, even one that happens to begin like
    // a reply ("200 ", "480 ", ...) because an arrival boundary fell before such digits.
    if (listStarted_) {
        writeListData(arrival);
        return;
    }
    // Before the list, only complete lines are judged: a reply may come in pieces, and one
    // arrival may hold several replies (a late greeting and the reply to the next command).
    replyLines_ += arrival;
    if (!judgeReplyLines())
        replyLines_.clear();
}

bool GroupDownload::judgeReplyLines()
{
    NntpSession& s = conv_.s;
    qsizetype from = 0;
    for (;;) {
        qsizetype end = replyLines_.indexOf('\n', from);
        if (end < 0 && replyLines_.size() - from > kLongestReplyLine)
            end = replyLines_.size() - 1;
        if (end < 0)
            break;
        const QByteArrayView line = QByteArrayView(replyLines_).sliced(from, end + 1 - from);
        s.greeted = true;
        if (startsWithCode(line, "480 ")) {
            closeListFile();
            s.aborted = true;
            prompter_.info(kTitle, QStringLiteral("You must have a valid username and password "
                                                  "to download groups from this news server."));
            display_.closeWindow();
            return false;
        }
        if (!s.download.listRequested && line.startsWith("502 ")) {
            prompter_.info(kTitle, QString::fromLatin1(line));
            s.aborted = true;
            return false;
        }
        if (startsWithCode(line, "281 "))
            s.authAccepted = true;
        else if (startsWithCode(line, "381 "))
            s.passRequested = true;
        else if (startsWithCode(line, "481 ") || startsWithCode(line, "482 "))
            s.authRefused = true;
        else if (startsWithCode(line, "200 ") || startsWithCode(line, "201 "))
            s.download.listAccepted = true;
        else if (s.download.listRequested && startsWithCode(line, "215 ")) {
            // The list begins with its status line: rw.txt holds it and everything after it.
            s.download.listAccepted = true;
            listStarted_ = true;
            const QByteArray list = replyLines_.mid(from);
            replyLines_.clear();
            if (listFile_.isOpen())
                writeListData(list);
            return true;
        }
        // Any other reply before the list is neither list data nor an answer awaited here.
        from = end + 1;
    }
    replyLines_.remove(0, from);
    return true;
}

void GroupDownload::writeListData(const QByteArray& data)
{
    NntpSession& s = conv_.s;
    if (data.isEmpty() || !listFile_.isOpen())
        return;
    const bool listEnds = listFile_.seesListEnd(data);
    if (!listFile_.appendRecord(data)) {
        // The part written would keep the disk full: it goes, as a list cut off does.
        dropList(QStringLiteral("Ravenwire was unable to write the group list file ")
                 + QDir::toNativeSeparators(paths_.listFile()) + QStringLiteral(" (")
                 + listFile_.errorString() + QStringLiteral(")."));
        return;
    }
    if (const QString tooBig = reasonToStopList(); !tooBig.isEmpty()) {
        dropList(tooBig);
        return;
    }
    // From here on the import follows, unless a Cancel in the pump below stops it: the
    // connection may close meanwhile without cutting the list off.
    listEndArrived_ = listEnds;
    const qint64 estimate = qRound64(listFile_.length() / 35.0);
    display_.setStatus(estimate ? QString::number(estimate) : QString());
    pump_.pump();
    // A Cancel during that pump has ended the download: nothing is imported then.
    if (!listEnds || s.aborted)
        return;
    s.download.listComplete = true;
    loadlist();
}
