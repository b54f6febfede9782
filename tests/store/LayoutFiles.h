#pragma once
// Database files of earlier layouts, made from their schemas kept beside the store tests
// (rw-layout-0.sql as the first builds made it, rw-layout-1.sql before servers had ports,
// rw-layout-2.sql before groups had their folded names, rw-layout-3.sql before servers had a
// number of connections).
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

// Makes the file at `path` from `schemaFile`; false when it cannot be made.
inline bool makeLayoutFile(const QString& path, const QString& schemaFile)
{
    QFile schema(QFINDTESTDATA(schemaFile));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    QStringList lines;
    for (const QString& line : QString::fromUtf8(schema.readAll()).split('\n'))
        if (!line.trimmed().startsWith(QStringLiteral("--")))
            lines << line;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "layout0");
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString& statement : lines.join('\n').split(';'))
            if (ok && !statement.trimmed().isEmpty())
                ok = QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("layout0"));
    return ok;
}

inline bool makeFirstLayoutFile(const QString& path)
{
    return makeLayoutFile(path, QStringLiteral("rw-layout-0.sql"));
}
