#pragma once
// What a posting test needs: a temporary program folder with its own rw.mdb, the recording
// display, the scripted prompter, the event pump, a test clock and the conversation.
#include "common/EventPump.h"
#include "engine/NntpConversation.h"
#include "engine/PostingSettings.h"
#include "store/DatabaseConnection.h"

#include "RecordingDisplay.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"
#include "TestClock.h"
#include "TestPostingSettings.h"

#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

class PostingFixture {
public:
    // stepMs: how far each clock reading moves on; the waits of the run read the clock once a
    // round, so a 45-second wait ends after 45000 / stepMs rounds. 0: the real steady clock.
    explicit PostingFixture(qint64 stepMs = 1000)
        : clock(stepMs), runClock(stepMs ? static_cast<const Clock&>(clock) : steadyClock)
    {
    }

    // Adds these groups, in this order, to the list of `slot` of server `serverID` in rw.mdb,
    // making the file first when there is none.
    bool makeDatabase(const QStringList& groups, int serverID = 1, int slot = 1)
    {
        if (!QFile::exists(dir.paths().databaseFile())
            && !createDatabaseFile(dir.paths().databaseFile()))
            return false;
        bool ok = true;
        {
            QSqlDatabase db = openConnection(dir.paths().databaseFile(), QStringLiteral("fixture"));
            ok = db.isOpen();
            QSqlQuery q(db);
            ok = ok
                 && q.prepare(QStringLiteral("INSERT INTO tblMaster (Details, ServerID, List%1) "
                                             "VALUES (?, ?, 'Y')")
                                  .arg(slot));
            for (const QString& g : groups) {
                q.addBindValue(g);
                q.addBindValue(serverID);
                ok = ok && q.exec();
            }
        }
        closeConnection(QStringLiteral("fixture"));
        return ok;
    }

    static QStringList groupNames(int n, const QString& prefix = QStringLiteral("rw.test.g"))
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << prefix + QString::number(i);
        return out;
    }

    TempProgramDir dir;
    RecordingDisplay display;
    ScriptedPrompter prompter;
    EventPump pump;
    TestClock clock;
    SteadyClock steadyClock;
    const Clock& runClock; // the clock the conversation reads
    NntpConversation conv{display, prompter, pump, runClock};
    PostingSettings settings = testPostingSettings();
};
