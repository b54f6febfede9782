#pragma once
// Everything a posting run takes from the wizard: the arguments of doPosts and the values of
// the step controls, taken once when the run starts.
#include "engine/ServerAddress.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct PostingSettings {
    // The arguments of doPosts.
    QString host;
    QString user;
    QString pass;
    qint32 listID = 1;     // list slot 1..15
    QString email;         // the From address
    qint16 timeout = 30;   // seconds, every log-on step
    qint16 serverID = 0;
    // How the server is reached: port, security and the certificate trusted for it.
    ServerConnection connection;
    // Connections the run opens to the server together (1..50); 1 is the lock-step run.
    int connections = 1;

    // The step controls.
    qint16 delaySeconds = 0;
    qint16 crossPostLot = 0; // 0 and 1 both mean one group per article
    bool scrambleUserName = false;
    QStringList subjectList;
    bool bodiesFromFiles = false;
    QString bodyDirectory;
    QString messageText;
    bool attachFromDirectory = false;
    QString attachmentDirectory;
    qint16 attachmentsPerPostChoice = 1; // 1..6
    bool binaryAttachments = true;
    // Binary attachments go out yEnc-encoded in parts of yencPartSize bytes, one article each.
    bool yencAttachments = false;
    qint64 yencPartSize = 716800;
    // After the last post, the server is asked for every article by its Message-ID; those it
    // does not hold go out again, up to checkTries rounds.
    bool checkArrival = false;
    int checkTries = 2;
    // Where the run's NZB file goes; empty: an "nzb" folder beside the database.
    QString nzbFolder;
    // Non-ASCII text gets MIME headers naming its character set, and subjects encoded-words.
    bool markCharset = false;
    // With markCharset: a body with a line over 998 bytes goes out as quoted-printable.
    bool longLinesQuotedPrintable = false;

    // Every article gets a Message-ID of the program's own making.
    bool withMessageIds() const { return yencAttachments || checkArrival; }
};
