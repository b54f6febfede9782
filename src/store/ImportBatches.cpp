#include "store/ImportBatches.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// The engine's own words for the last error of the connection.
QString engineWords(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}
} // namespace

ImportBatches::ImportBatches(QSqlDatabase& db, int serverID) : db_(db), appender_(db, serverID)
{
    // A commit every hundred rows would otherwise wait for the disk a thousand times in a big
    // list. In WAL mode a commit without that wait still survives a crash of the program and
    // never leaves the file damaged; only a power cut could take back the last batches, which
    // the next download brings again.
    QSqlQuery(db_).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

bool ImportBatches::begin()
{
    if (db_.transaction())
        return true;
    return refused(engineWords(db_.lastError()));
}

bool ImportBatches::commit(const QList<QByteArray>& names, qint32& stored)
{
    stored = 0;
    if (!appender_.appendAll(names, stored))
        return refused(appender_.errorText());
    if (!db_.commit())
        return refused(engineWords(db_.lastError()));
    return true;
}

bool ImportBatches::refused(const QString& cause)
{
    error_ = cause;
    db_.rollback();
    return false;
}
