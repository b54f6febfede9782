#pragma once
// The group download: it logs on like a posting run, sends LIST, and writes the server's reply,
// as it arrives, into rw.txt beside the program (the group-download branch of the reply
// handler); when the list's terminating line has come it hands over to the import.
#include "catalogue/GroupImport.h"
#include "catalogue/ListFileLimits.h"
#include "catalogue/ListFileWriter.h"
#include "common/ProgramPaths.h"
#include "engine/NntpConversation.h"
#include "engine/ServerAddress.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class EventPump;
class NntpConversation;
class NntpDisplay;
class Prompter;

class GroupDownload : public QObject {
    Q_OBJECT
public:
    GroupDownload(NntpConversation& conv, NntpDisplay& display, Prompter& prompter,
                  EventPump& pump, const ProgramPaths& paths, QObject* parent = nullptr);

    // Fetches the server's list of groups into rw.txt; returns once the server has accepted the
    // list request (or the download failed or was cancelled). The list arrives afterwards and is
    // imported when complete. The caller shows the progress window first. A certificate the
    // user chooses to trust goes to `keepTrust`; without one it is kept with the server
    // theServerID.
    void downloadGroups(const QString& host, const ServerConnection& connection,
                        const QString& user, const QString& pass, qint16 theServerID,
                        qint16 timeout, NntpConversation::TrustKeeper keepTrust = {});
    // Closes rw.txt and imports it into the server's group rows (once the list is complete).
    void loadlist();
    // How far rw.txt may grow (tests set small limits).
    void setListFileLimits(const ListFileLimits& limits) { limits_ = limits; }
    // Closes rw.txt when it is open (every opening and closing of the window closes the files).
    void closeListFile();

private slots:
    // The connection ended; while a list arrives, that cuts the list off.
    void ws_Close();

private:
    // The group-download branch of the reply handler.
    void dataArrival(const QByteArray& text);
    void handleData(const QByteArray& text);
    // Judges the complete reply lines that came before the list; false when the download has
    // ended there.
    bool judgeReplyLines();
    void writeListData(const QByteArray& data);
    // After the list request was accepted: a connection that has closed before the whole list
    // arrived ends the download (data still unread is taken first).
    void checkListConnection();
    void listFileFailed(const QString& text);
    // Why the list must stop when rw.txt has passed one of its limits; empty while it has not.
    QString reasonToStopList();
    // Ends a download whose list cannot be taken: nothing is imported, rw.txt is removed.
    void dropList(const QString& text);

    NntpConversation& conv_;
    NntpDisplay& display_;
    Prompter& prompter_;
    EventPump& pump_;
    ProgramPaths paths_;
    ListFileWriter listFile_;
    ListFileLimits limits_;
    qint64 freeSpaceCheckedAt_ = -1; // the file's length at the last look at the disk
    GroupImport import_;
    QByteArray replyLines_;       // arrived before the list, not yet a complete line
    bool listStarted_ = false;    // the "215 " line has come: everything from it is list data
    bool listEndArrived_ = false; // the terminating line has been written; the import follows
    bool receiving_ = false;      // the list request was accepted; the list is arriving
    int handlerDepth_ = 0;        // the download branch is running (it pumps)
};
