#include "store/DatabaseConnection.h"

#include "store/SchemaSql.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

QSqlDatabase openConnection(const QString& path, const QString& name)
{
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (!QFile::exists(path))
        return db; // not open; SQLite would create an empty file otherwise
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return db;
    QSqlQuery q(db);
    // A file that is not a database fails here rather than at open().
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
        db.close();
        return db;
    }
    return db;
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
        const QStringList statements = QString::fromUtf8(kSchemaSql).split(';');
        for (const QString& raw : statements) {
            QStringList lines;
            for (const QString& line : raw.split('\n'))
                if (!line.trimmed().startsWith(QStringLiteral("--")))
                    lines << line;
            const QString sql = lines.join('\n').trimmed();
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
