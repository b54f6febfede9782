// The program killed with SIGKILL in the middle of its long writes: an import, a server delete
// and Select "<All>", each run by the task program (crash_task) on a copy of one catalogue and
// killed at several moments. Afterwards the program opens the file as at start-up, SQLite finds
// it whole, it holds whole committed work only, and every list's stored count equals its "Y"
// flags or the count it had before the task.
#include "CrashTask.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include "store/DatabaseConnection.h"
#include "store/DatabaseOpening.h"
#include "store/GridStatements.h"
#include "store/GroupStatements.h"
#include "StoreShortcuts.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <signal.h>

namespace {

// The catalogue: server 1 with many groups and two lists, server 2 with a few groups and a
// list, server 3 without groups (the import's).
constexpr int kGroups = 100000;
constexpr int kOtherGroups = 1000;
constexpr int kImported = 100000;
// Uncut runs first, then kills at this many moments spread over the uncut run's time.
constexpr int kKills = 4;

const QString kJudge = QStringLiteral("judge");

// What the file holds of one server.
struct ServerState {
    bool present = false;
    int groups = 0;
    QList<int> counts;  // stored counts of lists 1..3 (-1: no value)
    QList<int> flagged; // "Y" flags of lists 1..3
};

QList<ServerState> readState(QSqlDatabase& db)
{
    QList<ServerState> states;
    for (int server = 1; server <= 3; ++server) {
        ServerState s;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT List1Count, List2Count, List3Count FROM tblServers "
                                 "WHERE ServerID = ?"));
        q.addBindValue(server);
        if (q.exec() && q.next()) {
            s.present = true;
            for (int i = 0; i < 3; ++i)
                s.counts << (q.value(i).isNull() ? -1 : q.value(i).toInt());
        }
        GroupStatements::countGroups(db, server, s.groups);
        for (int slot = 1; slot <= 3; ++slot) {
            int count = 0;
            GroupStatements::countSelected(db, server, slot, count);
            s.flagged << count;
        }
        states << s;
    }
    return states;
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT

    TempProgramDir catalogue_;
    QList<ServerState> before_;

    // A program folder holding a copy of the catalogue.
    bool copyCatalogue(const TempProgramDir& to)
    {
        return QFile::copy(catalogue_.paths().databaseFile(), to.paths().databaseFile());
    }

    // Runs the task on `dir`; with `killAfterMs` >= 0, kills it that long after it said
    // "busy". `busyMs` gets how long it was busy (to "done", or to the kill).
    bool runTask(const TempProgramDir& dir, const QStringList& task, int killAfterMs,
                 bool& finished, qint64& busyMs)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args = task;
        args.insert(1, dir.paths().programDir);
        args.insert(2, dir.paths().userDir);
        p.start(QStringLiteral(RW_CRASH_TASK), args);
        if (!p.waitForStarted(10000))
            return false;
        QByteArray said;
        QElapsedTimer busy;
        for (int guard = 0; !said.contains("busy\n") && guard < 600; ++guard) {
            p.waitForReadyRead(100);
            said += p.readAllStandardOutput();
            if (p.state() == QProcess::NotRunning)
                break;
        }
        if (!said.contains("busy\n"))
            return false;
        busy.start();
        if (killAfterMs >= 0) {
            QThread::msleep(ulong(killAfterMs));
            ::kill(pid_t(p.processId()), SIGKILL);
        }
        if (!p.waitForFinished(120000))
            return false;
        busyMs = busy.elapsed();
        said += p.readAllStandardOutput();
        finished = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                   && said.contains("done\n");
        return finished || p.exitStatus() == QProcess::CrashExit;
    }

    // Opens the file as the program does at start-up and checks what a crash may leave.
    void judge(const TempProgramDir& dir, const QString& task, bool finished)
    {
        ScriptedPrompter prompter;
        QVERIFY(openDatabaseAtStartup(dir.paths(), prompter, kJudge));
        QVERIFY(prompter.calls.isEmpty());
        QSqlDatabase db = QSqlDatabase::database(kJudge);
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        }
        const QList<ServerState> after = readState(db);
        for (int s = 0; s < after.size(); ++s) {
            if (!after[s].present)
                continue;
            for (int slot = 0; slot < 3; ++slot)
                QVERIFY2(after[s].counts[slot] == after[s].flagged[slot]
                             || after[s].counts[slot] == before_[s].counts[slot],
                         qPrintable(QStringLiteral("server %1 list %2: count %3, flags %4")
                                        .arg(s + 1)
                                        .arg(slot + 1)
                                        .arg(after[s].counts[slot])
                                        .arg(after[s].flagged[slot])));
        }
        // The servers the task did not touch are as they were.
        const int touched = task == QLatin1String("import") ? 2 : 0;
        for (int s = 0; s < after.size(); ++s) {
            if (s == touched)
                continue;
            if (task == QLatin1String("selectall") || task == QLatin1String("delete")) {
                if (s == 0)
                    continue;
            }
            QCOMPARE(after[s].present, before_[s].present);
            QCOMPARE(after[s].groups, before_[s].groups);
            QCOMPARE(after[s].flagged, before_[s].flagged);
            QCOMPARE(after[s].counts, before_[s].counts);
        }
        if (task == QLatin1String("import")) {
            // The groups stored are the first of the list, in its order: whole batches.
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT Details FROM tblMaster WHERE ServerID = 3 "
                                          "ORDER BY ID")));
            int i = 0;
            while (q.next()) {
                QCOMPARE(q.value(0).toString(), crashGroupName(i));
                ++i;
            }
            if (finished)
                QCOMPARE(i, kImported);
        } else if (task == QLatin1String("delete")) {
            // All or nothing.
            if (after[0].present) {
                QVERIFY(!finished);
                QCOMPARE(after[0].groups, before_[0].groups);
                QCOMPARE(after[0].flagged, before_[0].flagged);
            } else {
                QCOMPARE(after[0].groups, 0);
            }
        } else {
            // Every group flagged with its count, or the list as it was.
            QCOMPARE(after[0].groups, before_[0].groups);
            const bool done = after[0].flagged[0] == kGroups;
            if (done) {
                QCOMPARE(after[0].counts[0], kGroups);
            } else {
                QVERIFY(!finished);
                QCOMPARE(after[0].flagged[0], before_[0].flagged[0]);
                QCOMPARE(after[0].counts[0], before_[0].counts[0]);
            }
            QCOMPARE(after[0].flagged.mid(1), before_[0].flagged.mid(1));
        }
        db = QSqlDatabase();
        closeConnection(kJudge);
    }

private slots:
    void initTestCase()
    {
        const QString path = catalogue_.paths().databaseFile();
        QVERIFY(createDatabaseFile(path));
        {
            QSqlDatabase db = openConnection(path, QStringLiteral("make"));
            PasswordVault vault(catalogue_.paths());
            for (const char* name : {"Big", "Small", "Empty"}) {
                int id = 0;
                QVERIFY(ServerStatements::insertServer(db, vault, name, "news.example", " ", " ",
                                                       " ", &id));
            }
            for (const auto& [server, groups] : {qMakePair(1, kGroups), qMakePair(2, kOtherGroups)}) {
                QList<QByteArray> names;
                for (int i = 0; i < groups; ++i)
                    names << QByteArray("alt.Group") + QByteArray::number(i * 7919 % groups);
                QVERIFY(db.transaction());
                qint32 stored = 0;
                {
                    GroupAppender appender(db, server);
                    QVERIFY(appender.appendAll(names, stored));
                }
                QVERIFY(db.commit());
                QCOMPARE(stored, groups);
            }
            // Lists 1 and 2 of server 1 and list 1 of server 2 hold some groups, counted; list 3
            // of server 1 has lagged behind single toggles.
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("UPDATE tblMaster SET List1 = 'Y' WHERE ID % 10 = 3")));
            QVERIFY(q.exec(QStringLiteral("UPDATE tblMaster SET List2 = 'Y' WHERE ID % 13 = 1")));
            QVERIFY(q.exec(QStringLiteral("UPDATE tblMaster SET List3 = 'Y' WHERE ID % 17 = 1")));
            for (int server : {1, 2})
                for (int slot : {1, 2}) {
                    int count = 0;
                    QVERIFY(GroupStatements::countSelected(db, server, slot, count));
                    QVERIFY(ServerStatements::setListCount(db, server, slot, count));
                }
            QVERIFY(ServerStatements::setListCount(db, 1, 3, 5));
            before_ = readState(db);
        }
        closeConnection(QStringLiteral("make"));
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    void killed_data()
    {
        QTest::addColumn<QStringList>("task");
        QTest::newRow("import") << QStringList{"import", "3", QString::number(kImported)};
        QTest::newRow("server delete") << QStringList{"delete", "1"};
        QTest::newRow("Select <All>") << QStringList{"selectall", "1", "1"};
    }
    void killed()
    {
        QFETCH(QStringList, task);
        qint64 uncutMs = 0;
        {
            TempProgramDir dir;
            QVERIFY(copyCatalogue(dir));
            bool finished = false;
            QVERIFY(runTask(dir, task, -1, finished, uncutMs));
            QVERIFY(finished);
            judge(dir, task[0], true);
            if (QTest::currentTestFailed())
                return;
        }
        for (int k = 1; k <= kKills; ++k) {
            TempProgramDir dir;
            QVERIFY(copyCatalogue(dir));
            bool finished = false;
            qint64 busyMs = 0;
            const int killAfter = int(uncutMs * k / (kKills + 1));
            QVERIFY(runTask(dir, task, killAfter, finished, busyMs));
            qInfo("%s killed %d ms into its %lld ms: %s", qPrintable(task[0]), killAfter, uncutMs,
                  finished ? "it had finished" : "cut");
            judge(dir, task[0], finished);
            if (QTest::currentTestFailed()) {
                qWarning("killed %d ms after the start of %s (uncut: %lld ms)", killAfter,
                         qPrintable(task[0]), uncutMs);
                return;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
