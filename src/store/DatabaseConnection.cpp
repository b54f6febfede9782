#include "store/DatabaseConnection.h"

#include "store/SchemaSql.h"
#include "store/SqliteFunctions.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Opens `db` on the file at `path` in WAL mode; leaves it closed on any error.
void openInWalMode(QSqlDatabase& db, const QString& path)
{
    if (!QFile::exists(path))
        return; // not open; SQLite would create an empty file otherwise
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return;
    QSqlQuery q(db);
    // A file that is not a database fails here rather than at open(). Without the functions
    // on group names the keyword statements could not run.
    // secure_delete zeroes what is deleted or overwritten (an old password, a deleted server),
    // whatever default the system's SQLite was built with.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL"))
        || !q.exec(QStringLiteral("PRAGMA secure_delete = ON")) || !addGroupNameFunctions(db)) {
        q.finish();
        db.close();
    }
}

} // namespace

QSqlDatabase openConnection(const QString& path, const QString& name)
{
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    openInWalMode(db, path);
    return db;
}

bool reopenConnection(const QString& path, const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return openConnection(path, name).isOpen();
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.close();
    openInWalMode(db, path);
    return db.isOpen();
}

void closeConnection(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool createDatabaseFile(const QString& path, QString* error)
{
    if (QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 exists already").arg(path);
        return false;
    }
    const QString name = QStringLiteral("rw-create-") + path;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        if (!ok && error)
            *error = db.lastError().text();
        // Comment lines go first: a comment may hold a semicolon.
        QStringList lines;
        for (const QString& line : QString::fromUtf8(kSchemaSql).split('\n'))
            if (!line.trimmed().startsWith(QStringLiteral("--")))
                lines << line;
        const QStringList statements = lines.join('\n').split(';');
        for (const QString& raw : statements) {
            const QString sql = raw.trimmed();
            if (!ok || sql.isEmpty())
                continue;
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                ok = false;
                if (error)
                    *error = q.lastError().text() + QStringLiteral(": ") + sql;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(path);
    return ok;
}

QString slotColumn(int slot, const char* suffix)
{
    if (slot < 1 || slot > 15)
        return {};
    return QStringLiteral("List%1%2").arg(slot).arg(QString::fromLatin1(suffix));
}
