#pragma once
// What every catalogue test starts from: a temporary program folder with an empty rw.mdb, the
// scripted prompter, a fast event pump and a clock; and readers of what the folder then holds.
#include "common/Clock.h"
#include "common/EventPump.h"
#include "store/DatabaseConnection.h"
#include "store/GroupName.h"

#include "ScriptedPrompter.h"
#include "TempProgramDir.h"
#include "TestClock.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>

class ProgramFolderFixture {
public:
    // stepMs 0: real time (SteadyClock); otherwise a TestClock moving on by stepMs a reading.
    explicit ProgramFolderFixture(qint64 stepMs = 0)
        : testClock(stepMs), clock(stepMs ? static_cast<const Clock&>(testClock) : steadyClock)
    {
        createDatabaseFile(dir.paths().databaseFile());
    }

    const ProgramPaths& paths() const { return dir.paths(); }

    // The Details of the server's rows as stored, byte for byte, sorted.
    QList<QByteArray> storedNames(int serverID) const
    {
        QList<QByteArray> out;
        {
            QSqlDatabase db = openConnection(paths().databaseFile(), QStringLiteral("check"));
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT CAST(Details AS BLOB) FROM tblMaster "
                                     "WHERE ServerID = ?"));
            q.addBindValue(serverID);
            q.exec();
            while (q.next())
                out << q.value(0).toByteArray();
        }
        closeConnection(QStringLiteral("check"));
        std::sort(out.begin(), out.end());
        return out;
    }

    // The Details of the server's rows as the program shows them, sorted.
    QStringList storedGroups(int serverID) const
    {
        QStringList out;
        for (const QByteArray& name : storedNames(serverID))
            out << groupNameText(name);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Runs one statement on rw.mdb (for setting flags and checking them).
    QVariant sql(const QString& statement, const QVariantList& values = {}) const
    {
        QVariant result;
        {
            QSqlDatabase db = openConnection(paths().databaseFile(), QStringLiteral("check"));
            QSqlQuery q(db);
            q.prepare(statement);
            for (const QVariant& v : values)
                q.addBindValue(v);
            q.exec();
            if (q.next())
                result = q.value(0);
        }
        closeConnection(QStringLiteral("check"));
        return result;
    }

    QByteArray listFile() const
    {
        QFile f(paths().listFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The texts of the messages shown with this title.
    QStringList messages(const QString& title) const
    {
        QStringList out;
        for (const auto& c : prompter.calls)
            if (c.title == title)
                out << c.text;
        return out;
    }

    TempProgramDir dir;
    ScriptedPrompter prompter;
    EventPump pump{1};
    TestClock testClock;
    SteadyClock steadyClock;
    const Clock& clock;
};

inline QStringList groupNames(int n, const QString& prefix = QStringLiteral("alt.test.g"))
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << prefix + QString::number(i);
    return out;
}

inline QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}
