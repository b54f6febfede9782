#pragma once
// The network work of the program: the one conversation with a news server, the group
// download over it, the posting run, the rules that keep the two apart (busy), and what Cancel
// does to the work. It shows what it does only through an NntpDisplay (the progress window);
// the windows that start work hand it their choices.
#include "catalogue/GroupDownload.h"
#include "common/ProgramPaths.h"
#include "engine/NntpConversation.h"

class Clock;
class QDateTime;
class EventPump;
class NntpDisplay;
class Prompter;
struct PostingSettings;

class ServerWork {
public:
    ServerWork(NntpDisplay& display, Prompter& prompter, EventPump& pump, const Clock& clock,
               const ProgramPaths& paths);
    ~ServerWork();
    ServerWork(const ServerWork&) = delete;
    ServerWork& operator=(const ServerWork&) = delete;

    NntpConversation& conversation() { return conv_; }
    NntpSession& session() { return conv_.s; }
    const NntpSession& session() const { return conv_.s; }

    // A posting run: shows the window (afresh) and runs it.
    void doPosts(const PostingSettings& settings);
    // Shows the window for a download: a window left open by finished work starts afresh.
    void showWindowForDownload();
    // Fetches the server's list of groups into rw.txt and imports it (GroupDownload). The
    // caller shows the window first.
    void downloadGroups(const QString& host, const ServerConnection& connection,
                        const QString& user, const QString& pass, qint16 theServerID,
                        qint16 timeout, NntpConversation::TrustKeeper keepTrust = {});
    // Imports rw.txt into the server's group rows (GroupImport).
    void loadlist() { download_.loadlist(); }

    // True while a download, an import or a posting run is under way (the window and the
    // socket must not be taken for other work then).
    bool hasWorkInProgress() const;
    // True (and the user told that Ravenwire is busy) while any work is under way.
    bool refusedWhileBusy();
    // True (and the user told) while the catalogue of server `serverID` is being downloaded or
    // imported.
    bool refusedWhileFetching(int serverID);

    // Cancel, or Close after a finished run: the work stops, the server is sent QUIT, the run's
    // database connection closes, the wizard comes back and the window closes.
    void cancel();
    // The window opens: the fields every opening resets.
    void windowOpening();
    // The window closes, whoever closes it: the list file closed, the work stopped, the socket
    // closed.
    void windowClosing();

    // Where a run with these settings writes its NZB file: the chosen folder, or an "nzb"
    // folder beside the database when none is chosen or the chosen one is the attachment folder.
    QString nzbFolder(const PostingSettings& settings) const;

    // Cancel stopped a run that closes its window once its NZB file is written.
    bool closesAfterRun() const { return closeAfterRun_; }

private:
    void tellBusy();
    // The folder chosen for the NZB files is the attachment folder (and so not used).
    bool nzbFolderIsAttachmentFolder(const PostingSettings& settings) const;
    void writeRunNzb(const PostingSettings& settings, const QDateTime& started);

    NntpDisplay& display_;
    Prompter& prompter_;
    EventPump& pump_;
    ProgramPaths paths_;
    NntpConversation conv_;
    GroupDownload download_;
    // A run that writes an NZB file is going: Cancel leaves the window open until the file is
    // written and its line is in the log, and the run then closes it.
    bool nzbRunGoing_ = false;
    bool closeAfterRun_ = false;
};
