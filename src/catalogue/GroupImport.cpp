#include "catalogue/GroupImport.h"

#include "catalogue/GroupListParser.h"
#include "catalogue/ListFileWriter.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "common/Prompter.h"
#include "engine/NntpConversation.h"
#include "engine/NntpDisplay.h"
#include "store/DatabaseConnection.h"
#include "store/ImportBatches.h"
#include "store/WalCheckpointer.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

namespace {
const QString kImportConnection = QStringLiteral("rw-import");
constexpr int kBatchSize = 100; // a commit when the batch counter passes this
constexpr int kProgressEvery = 100;
// Pending events (Cancel, the animation, the bar's repaint) run after a line whenever this much
// time has passed since they last ran: running them after every line cost more than storing the
// rows. A batch's rows are appended together just before its commit, so the import holds the
// database's write lock only for those moments; meanwhile another program may use it.
constexpr qint64 kPumpIntervalMs = 5;

bool hasTable(const QSqlDatabase& db, const QString& name)
{
    return db.tables().contains(name, Qt::CaseInsensitive);
}
} // namespace

GroupImport::GroupImport(NntpConversation& conv, NntpDisplay& display, Prompter& prompter,
                         EventPump& pump, const ProgramPaths& paths, ListFileWriter& listFile)
    : conv_(conv), display_(display), prompter_(prompter), pump_(pump), paths_(paths),
      listFile_(listFile)
{
}

void GroupImport::loadlist()
{
    NntpSession& s = conv_.s;
    s.download.importing = true;
    display_.setTitle(QStringLiteral("Importing Groups into DB..."));
    pump_.pump();
    display_.showProgressBar();

    QString failure;
    Result result;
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
            result = importRows(db, file);
    }
    closeConnection(kImportConnection);
    // The import is over: the window's next work (a posting run) shows the network animation.
    s.download.importing = false;
    if (failure.isEmpty() && !result.failure.isEmpty())
        failure = result.failure + QStringLiteral("  The import stopped with ")
                  + QStringLiteral(" ") + QString::number(result.stored)
                  + QStringLiteral(" news groups stored.");
    if (!failure.isEmpty()) {
        s.aborted = true;
        prompter_.info(QStringLiteral("Ravenwire"), failure);
        conv_.failureCleanup(4);
        return;
    }
    display_.closeWindow();
    prompter_.info(QStringLiteral("Ravenwire."),
                   QStringLiteral("Done updating the RW Database with ") + QStringLiteral(" ")
                       + QString::number(result.imported) + QStringLiteral(" news groups."));
}

GroupImport::Result GroupImport::importRows(QSqlDatabase& db, QFile& file)
{
    NntpSession& s = conv_.s;
    Result result;
    // The copies of the log into the file (and their waits for the disk) run beside the import.
    const WalCheckpointer checkpointer(paths_.databaseFile(), db);
    ImportBatches batches(db, s.download.serverID);
    // A batch the database refuses (locked by another program, a full disk) stops the import:
    // the rows of that batch are not kept, every batch committed before it is.
    auto refused = [&] {
        result.failure = QStringLiteral("Ravenwire was unable to store the news groups in the RW "
                                        "Database (")
                         + batches.errorText() + QStringLiteral(").");
    };
    if (!batches.begin()) {
        refused();
        return result;
    }

    qint32 linesHandled = 0;
    qint32 batch = 0;
    // The names of the batch in hand: appended together just before its commit.
    QList<QByteArray> names;
    names.reserve(kBatchSize + 1);
    auto commitBatch = [&] {
        qint32 stored = 0;
        if (!batches.commit(names, stored)) {
            refused();
            return false;
        }
        names.clear();
        result.stored += stored;
        return true;
    };
    // The file's lines, counted by the writer as it wrote them (the file is read once).
    s.download.groupCount = listFile_.lineCount();

    display_.addLogLine(QStringLiteral("Done downloading news groups from server."));
    display_.addLogLine(QString(48, QLatin1Char('-')));
    display_.addLogLine(QStringLiteral(" Importing groups into RW DB..."));

    const Clock& clock = conv_.clock();
    qint64 lastPump = clock.nowMs();
    auto pumpWhenDue = [&] {
        if (clock.nowMs() - lastPump < kPumpIntervalMs)
            return;
        pump_.pump();
        lastPump = clock.nowMs();
    };

    GroupListParser parser(file, listFile_.recordSizes());
    QByteArrayView line;
    parser.nextLine(line); // the status line of the server's reply
    while (parser.nextLine(line)) {
        ++linesHandled;
        ++batch;
        if (linesHandled % kProgressEvery == 0)
            display_.setProgress(
                s.download.groupCount > 0 ? double(linesHandled) / s.download.groupCount : 1.0);
        const QByteArray name = GroupListParser::groupName(line, &s.download.firstChar);
        if (batch > kBatchSize) {
            batch = 0;
            display_.setTitle(QStringLiteral("Importing Groups (") + QString::number(linesHandled)
                     + QStringLiteral(")"));
            if (!commitBatch())
                return result;
            if (!batches.begin()) {
                refused();
                return result;
            }
        }
        if (!name.isEmpty()) {
            ++result.imported; // a group the server has already counts as well
            names.append(name);
        }
        pumpWhenDue();
        if (s.aborted)
            break;
    }
    if (!commitBatch())
        return result;
    if (listFile_.cutLines() > 0)
        display_.addLogLine(QStringLiteral("Skipped ") + QStringLiteral(" ")
                            + QString::number(listFile_.cutLines())
                            + QStringLiteral(" lines of the list longer than ")
                            + QString::number(kLongestListLine)
                            + QStringLiteral(" bytes (not imported)."));
    if (!parser.intact())
        result.failure = QStringLiteral("Ravenwire was unable to read the group list file ")
                         + QDir::toNativeSeparators(paths_.listFile())
                         + QStringLiteral(" (it is not the list this download wrote).");
    return result;
}
