#pragma once
// The writing side of a group import: the server's new group rows go in in batches, one
// transaction a batch, each batch's rows appended together just before its commit. A batch the
// database refuses is rolled back; every batch committed before it stays.
#include "store/GroupStatements.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class ImportBatches {
public:
    // Sets the connection up for many commits in a row (see the constructor).
    ImportBatches(QSqlDatabase& db, int serverID);

    // Opens the next batch's transaction.
    bool begin();
    // Appends the batch's names (known ones are dropped; `stored` gets the rows added) and
    // commits the batch.
    bool commit(const QList<QByteArray>& names, qint32& stored);
    // After a false from begin or commit: the engine's words for the refusal (the batch has
    // been rolled back).
    QString errorText() const { return error_; }

private:
    bool refused(const QString& cause);

    QSqlDatabase& db_;
    GroupAppender appender_;
    QString error_;
};
