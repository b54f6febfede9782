#include "catalogue/ServerWork.h"

#include "common/EventPump.h"
#include "common/FolderChecks.h"
#include "common/Prompter.h"
#include "engine/NntpDisplay.h"
#include "engine/NzbWriter.h"
#include "engine/PostingRun.h"
#include "engine/PostingSettings.h"
#include "store/DatabaseConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kTitle = QStringLiteral("Ravenwire");
} // namespace

ServerWork::ServerWork(NntpDisplay& display, Prompter& prompter, EventPump& pump,
                       const Clock& clock, const ProgramPaths& paths)
    : display_(display), prompter_(prompter), pump_(pump), paths_(paths),
      conv_(display, prompter, pump, clock), download_(conv_, display, prompter, pump, paths)
{
}

ServerWork::~ServerWork()
{
    download_.closeListFile();
}

void ServerWork::doPosts(const PostingSettings& settings)
{
    // Opened before the run starts: the opening resets fields (postNews, gettingGroups) that
    // the run then sets. A window still open from earlier work is reset the same way.
    display_.showWindowAfresh();
    const QDateTime started = QDateTime::currentDateTime();
    nzbRunGoing_ = settings.withMessageIds();
    closeAfterRun_ = false;
    ::doPosts(conv_, settings, paths_, [this, &settings, &started] {
        // After Cancel too: an NZB of what the server took is still of use.
        if (settings.withMessageIds() && !conv_.s.attachments.postedFiles.isEmpty())
            writeRunNzb(settings, started);
    });
    nzbRunGoing_ = false;
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        if (display_.isOpen()) {
            display_.showWizard();
            display_.closeWindow();
        }
    }
}

bool ServerWork::nzbFolderIsAttachmentFolder(const PostingSettings& settings) const
{
    return !settings.nzbFolder.trimmed().isEmpty()
           && sameFolder(settings.nzbFolder, settings.attachmentDirectory);
}

QString ServerWork::nzbFolder(const PostingSettings& settings) const
{
    // The next run would post a file written into the attachment folder.
    if (settings.nzbFolder.trimmed().isEmpty() || nzbFolderIsAttachmentFolder(settings))
        return QFileInfo(paths_.databaseFile()).absoluteDir().filePath(QStringLiteral("nzb"));
    return settings.nzbFolder.trimmed();
}

void ServerWork::writeRunNzb(const PostingSettings& settings, const QDateTime& started)
{
    if (nzbFolderIsAttachmentFolder(settings))
        display_.addLogLine(QStringLiteral("WARNING [NZB FOLDER]: the NZB folder is the "
                                           "attachment folder, which the next run would post; "
                                           "the NZB goes to the folder beside the database"));
    QString error;
    const QString path =
        writeNzbFile(nzbFolder(settings), conv_.s.attachments.postedFiles, started, error);
    if (path.isEmpty())
        display_.addLogLine(QStringLiteral("WARNING [NZB NOT WRITTEN]: ") + error);
    else
        display_.addLogLine(QStringLiteral("NZB file: ") + QDir::toNativeSeparators(path));
}

void ServerWork::showWindowForDownload()
{
    if (display_.isOpen())
        display_.closeWindow();
    display_.showWindow();
    pump_.pump();
}

void ServerWork::downloadGroups(const QString& host, const ServerConnection& connection,
                                const QString& user, const QString& pass, qint16 theServerID,
                                qint16 timeout, NntpConversation::TrustKeeper keepTrust)
{
    download_.downloadGroups(host, connection, user, pass, theServerID, timeout,
                             std::move(keepTrust));
}

bool ServerWork::hasWorkInProgress() const
{
    const NntpSession& s = conv_.s;
    return display_.isOpen() && !s.aborted
           && (s.gettingGroups || s.download.importing || s.postNews);
}

void ServerWork::tellBusy()
{
    prompter_.plain(kTitle,
                    QStringLiteral("Ravenwire is busy.  Please wait until the work in the progress "
                                   "window has finished, or cancel it there."));
}

bool ServerWork::refusedWhileBusy()
{
    if (!hasWorkInProgress())
        return false;
    tellBusy();
    return true;
}

bool ServerWork::refusedWhileFetching(int serverID)
{
    const NntpSession& s = conv_.s;
    if (!hasWorkInProgress() || !s.gettingGroups || s.download.serverID != serverID)
        return false;
    tellBusy();
    return true;
}

void ServerWork::cancel()
{
    if (closeAfterRun_)
        return; // cancelled already; the run is closing its window
    NntpSession& s = conv_.s;
    // The work stops at once: the server's answer to QUIT, or its close after it, is no answer to
    // the work in hand (it would cut a download's list off, or fail the post in flight).
    s.aborted = true;
    if (conv_.stopCompanions)
        conv_.stopCompanions();
    conv_.send("QUIT\r\n");
    for (int i = 0; i < 4; ++i)
        pump_.pump();
    if (!s.postDB.isEmpty()) {
        closeConnection(s.postDB);
        s.postDB.clear();
    }
    conv_.ws().close();
    s.aborted = true;
    if (s.postNews)
        prompter_.info(kTitle, QStringLiteral("Posting Cancelled By User.  A total of ")
                                   + QStringLiteral(" ") + QString::number(s.answeredPostCount())
                                   + QStringLiteral(" were posted."));
    if (nzbRunGoing_) {
        closeAfterRun_ = true;
        return;
    }
    display_.showWizard();
    display_.closeWindow();
}

void ServerWork::windowOpening()
{
    NntpSession& s = conv_.s;
    download_.closeListFile();
    s.postCount = 0;
    s.download.groupCount = 0;
    s.gettingGroups = false;
    s.postNews = false;
}

void ServerWork::windowClosing()
{
    download_.closeListFile();
    conv_.s.aborted = true;
    if (conv_.stopCompanions)
        conv_.stopCompanions();
    conv_.ws().close();
}
