#include "store/DatabaseOpening.h"

#include "store/ClearPasswords.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseUpgrade.h"
#include "store/PasswordVault.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("Ravenwire");
const QString kUnableToOpen =
    QStringLiteral("Unable to open the Ravenwire database.   Please reinstall Ravenwire.");

// Flushes a file (or a folder's entry list) to the disk, so a rename that follows it cannot
// leave a half-written database behind after a crash.
void syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the compacted copy of `source` into `target`, and then makes sure that no other
// connection has the file open: leaving WAL mode needs the file to itself, so the engine
// refuses it ("database is locked") while any other connection is open. Renaming over a file
// that another connection still uses would split that connection from its write-ahead log.
// Returns the engine's description of a failure, or an empty text.
QString writeCompactedCopy(const QString& source, const QString& target)
{
    const QString name = QStringLiteral("rw-shrink");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(source);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open()) {
            failure = db.lastError().databaseText();
        } else {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(target);
            if (!q.exec())
                failure = q.lastError().databaseText();
            q.finish();
            // Only now, so that a failed copy leaves rw.mdb exactly as it was.
            if (failure.isEmpty() && !q.exec(QStringLiteral("PRAGMA journal_mode = DELETE")))
                failure = q.lastError().databaseText();
            else if (failure.isEmpty() && q.next()
                     && q.value(0).toString().toLower() != QStringLiteral("delete"))
                failure = QStringLiteral("database is locked");
            q.finish();
            db.close();
        }
        if (failure.isEmpty() && !QFile::exists(target))
            failure = QStringLiteral("the compacted copy was not written");
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

enum class Layout { Unreadable, Old, Current };

// Whether SQLite's quick check of the whole file finds it sound. A damaged file would
// otherwise open and read as holding fewer rows than it does, without a word.
bool passesQuickCheck(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("PRAGMA quick_check")) && q.next()
        && q.value(0).toString() == QStringLiteral("ok"))
        return true;
    qWarning().noquote() << "rw.mdb is damaged:"
                         << (q.isValid() ? q.value(0).toString() : q.lastError().text());
    return false;
}

// Opens the file read-only, asks for tblListMain and checks the file of the current layout.
Layout inspectLayout(const QString& path)
{
    const QString name = QStringLiteral("rw-inspect");
    Layout layout = Layout::Unreadable;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            bool asked = false;
            const bool current = hasListMainTable(db, &asked);
            if (asked)
                layout = !current ? Layout::Old
                         : passesQuickCheck(db) ? Layout::Current
                                                : Layout::Unreadable;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return layout;
}

} // namespace

bool hasListMainTable(QSqlDatabase& db, bool* ok)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
    q.addBindValue(QStringLiteral("tblListMain"));
    const bool ran = q.exec();
    if (ok)
        *ok = ran;
    return ran && q.next();
}

bool openDatabaseAtStartup(const ProgramPaths& paths, Prompter& prompter,
                           const QString& connectionName)
{
    const QString path = paths.databaseFile();
    if (!QFile::exists(path)) {
        prompter.info(kTitle, QStringLiteral("Unable to locate the Ravenwire database.   "
                                             "Please reinstall Ravenwire."));
        return false;
    }
    // The connection must be read-write. SQLite opens a file it may not write read-only without
    // a word, and every later change would then fail unseen, so such a file is refused here.
    if (!QFileInfo(path).isWritable()) {
        prompter.info(kTitle, kUnableToOpen);
        return false;
    }
    // The file is looked at read-only first, so a file that is refused is never changed (an
    // empty file would otherwise become a database in WAL mode).
    const Layout layout = inspectLayout(path);
    QSqlDatabase db;
    if (layout == Layout::Current)
        db = openConnection(path, connectionName);
    if (layout == Layout::Unreadable || (layout == Layout::Current && !db.isOpen())) {
        db = QSqlDatabase();
        closeConnection(connectionName);
        prompter.info(kTitle, kUnableToOpen);
        return false;
    }
    if (layout == Layout::Old) {
        prompter.info(kTitle, QStringLiteral("An old version of the Ravenwire DB has been "
                                             "detected.  Please download the complete "
                                             "installation of Ravenwire from its maker's web "
                                             "site."));
        return false;
    }
    // A file of an earlier layout keeps working when the upgrade fails (another program holds
    // it locked, say); the next start tries again.
    QString why;
    if (!upgradeDatabase(db, &why))
        qWarning().noquote() << "rw.mdb could not be brought up to the current layout:" << why;
    PasswordVault vault(paths);
    if (sealClearPasswords(db, vault, why) < 0)
        qWarning().noquote() << "The clear passwords in rw.mdb could not be sealed:" << why;
    return true;
}

void ShrinkDB(const ProgramPaths& paths, Prompter& prompter, const QString& connectionName,
              EventPump& pump)
{
    const QString path = paths.databaseFile();
    const QString work = paths.compactionFile();
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
    if (!QFile::exists(path))
        return;
    if (QFile::exists(work))
        QFile::remove(work);

    QString failure = writeCompactedCopy(path, work);
    if (failure.isEmpty()) {
        syncPath(work, false);
        // rename() replaces rw.mdb in one step; QFile::rename would refuse an existing target.
        if (std::rename(QFile::encodeName(work).constData(),
                        QFile::encodeName(path).constData()) != 0)
            failure = QString::fromLocal8Bit(std::strerror(errno));
        else
            syncPath(paths.programDir, true);
    }
    if (!failure.isEmpty()) {
        QFile::remove(work);
        prompter.info(kTitle, QStringLiteral("Unable to Shrink DB.") + failure);
    }
    reopenConnection(path, connectionName);
    pump.pump();
    pump.pump();
}
