// The group import of the progress window: rw.txt becomes group rows of the server, appended in
// batches inside transactions while the progress bar grows.
#include "catalogue/GroupListParser.h"
#include "catalogue/frmWS.h"

#include "common/EventPump.h"
#include "common/Prompter.h"
#include "store/DatabaseConnection.h"
#include "store/GroupStatements.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
const QString kImportConnection = QStringLiteral("rw-import");
constexpr int kBatchSize = 100; // a commit when the batch counter passes this
constexpr int kProgressEvery = 100;

bool hasTable(const QSqlDatabase& db, const QString& name)
{
    return db.tables().contains(name, Qt::CaseInsensitive);
}
} // namespace

void frmWS::loadlist()
{
    NntpSession& s = conv_.s;
    s.importing = true;
    setTitle(QStringLiteral("Importing Groups into DB..."));
    pump_.pump();
    closeListFile();
    showProgressBar();

    QString failure;
    qint32 imported = 0;
    {
        QSqlDatabase db = openConnection(paths_.databaseFile(), kImportConnection);
        QFile file(paths_.listFile());
        if (!db.isOpen() || !hasTable(db, QStringLiteral("tblMaster")))
            failure = QStringLiteral("Ravenwire was unable to open the RW Database ")
                      + QDir::toNativeSeparators(paths_.databaseFile())
                      + QStringLiteral(" to import the news groups.");
        else if (!file.open(QIODevice::ReadOnly))
            failure = QStringLiteral("Ravenwire was unable to read the group list file ")
                      + QDir::toNativeSeparators(paths_.listFile()) + QStringLiteral(" (")
                      + file.errorString() + QStringLiteral(").");
        else
            imported = importRows(db, file);
    }
    closeConnection(kImportConnection);
    // The import is over: the window's next work (a posting run) shows the network animation.
    s.importing = false;
    if (!failure.isEmpty()) {
        s.aborted = true;
        prompter_.info(QStringLiteral("Ravenwire"), failure);
        downloadFailureCleanup(4);
        return;
    }
    closeListFile();
    closeWindow();
    prompter_.info(QStringLiteral("Ravenwire."),
                   QStringLiteral("Done updating the RW Database with ") + QStringLiteral(" ")
                       + QString::number(imported) + QStringLiteral(" news groups."));
}

qint32 frmWS::importRows(QSqlDatabase& db, QFile& file)
{
    NntpSession& s = conv_.s;
    // A commit every hundred rows would otherwise wait for the disk a thousand times in a big
    // list. In WAL mode a commit without that wait still survives a crash of the program and
    // never leaves the file damaged; only a power cut could take back the last batches, which
    // the next download brings again.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    GroupAppender appender(db, s.serverID);
    db.transaction();

    qint32 linesHandled = 0;
    qint32 batch = 0;
    qint32 imported = 0;
    s.groupCount = GroupListParser::countLines(file);
    file.seek(0);

    addLogLine(QStringLiteral("Done downloading news groups from server."));
    addLogLine(QString(48, QLatin1Char('-')));
    addLogLine(QStringLiteral(" Importing groups into RW DB..."));

    GroupListParser parser(file);
    QByteArray line;
    parser.nextLine(line); // the status line of the server's reply
    while (parser.nextLine(line)) {
        ++linesHandled;
        ++batch;
        if (linesHandled % kProgressEvery == 0) {
            setProgress(s.groupCount > 0 ? double(linesHandled) / s.groupCount : 1.0);
            pump_.pump();
        }
        const QByteArray name = GroupListParser::groupName(line, &s.firstChar);
        if (batch > kBatchSize) {
            batch = 0;
            setTitle(QStringLiteral("Importing Groups (") + QString::number(linesHandled)
                     + QStringLiteral(")"));
            db.commit();
            db.transaction();
            pump_.pump();
            pump_.pump();
        }
        if (!name.isEmpty()) {
            appender.append(name); // a refused row is dropped
            ++imported;
        }
        pump_.pump();
        if (s.aborted)
            break;
    }
    db.commit(); // a failing commit is ignored
    return imported;
}
