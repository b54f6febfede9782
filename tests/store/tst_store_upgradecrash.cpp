// The upgrade of a large file of the first layout, killed with SIGKILL at several moments: a
// helper process (this program, started again) opens the file as the program does and is
// killed while it works. Afterwards the file is sound, holds the old or the new layout whole,
// and the next opening brings it up to date.
#include "store/DatabaseConnection.h"
#include "store/DatabaseOpening.h"
#include "store/DatabaseUpgrade.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"

#include "LayoutFiles.h"
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>

namespace {

const char* kHelperVariable = "RW_UPGRADE_CRASH_DIR";
const QString kMain = QStringLiteral("db");
const QString kSecret = QStringLiteral("clear-secret-of-old");
constexpr int kGroups = 200000;
constexpr int kLatin1Every = 4; // every fourth name was read as Latin-1 by the first builds

// The helper and the test keep the key file in the program folder, so both use the same.
ProgramPaths pathsIn(const QString& programDir)
{
    ProgramPaths paths;
    paths.programDir = programDir;
    paths.userDir = programDir;
    return paths;
}

// The helper: opens the file of the given program folder as the program does at start-up.
int runHelper(const QString& programDir)
{
    const ProgramPaths paths = pathsIn(programDir);
    ScriptedPrompter prompter;
    std::printf("opening\n");
    std::fflush(stdout);
    const bool opened = openDatabaseAtStartup(paths, prompter, kMain);
    std::printf("opened=%d\n", int(opened));
    return opened ? 0 : 1;
}

// What a file holds, in the few facts that tell one layout from the other.
struct Content {
    QString integrity;
    int version = -1;
    bool portColumn = false;
    QString keyCollation;
    int groups = 0;
    int blobs = 0;
    int flagged = 0;
    QString password;
};

QString firstValue(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : q.lastError().text();
}

Content contentOf(const QString& path)
{
    Content c;
    const QString name = QStringLiteral("inspect");
    {
        QSqlDatabase db = openConnection(path, name);
        c.integrity = firstValue(db, QStringLiteral("PRAGMA integrity_check"));
        c.version = layoutVersion(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA table_info(tblServers)"));
        while (q.next())
            c.portColumn = c.portColumn || q.value(1).toString() == QLatin1String("Port");
        q.exec(QStringLiteral("PRAGMA index_xinfo(ixMasterServerDetails)"));
        while (q.next())
            if (q.value(2).toString() == QLatin1String("Details"))
                c.keyCollation = q.value(4).toString().toUpper();
        q.finish();
        c.groups = firstValue(db, QStringLiteral("SELECT count(*) FROM tblMaster")).toInt();
        c.blobs = firstValue(db, QStringLiteral("SELECT count(*) FROM tblMaster WHERE "
                                                "typeof(Details) = 'blob'"))
                      .toInt();
        c.flagged = firstValue(db, QStringLiteral("SELECT count(*) FROM tblMaster WHERE "
                                                  "List1 = 'Y'"))
                        .toInt();
        c.password = firstValue(db, QStringLiteral("SELECT Password FROM tblServers"));
    }
    closeConnection(name);
    return c;
}

QString describe(const Content& c)
{
    return QStringLiteral("integrity %1, layout %2, port column %3, key %4, %5 groups, %6 blobs, "
                          "%7 flagged")
        .arg(c.integrity)
        .arg(c.version)
        .arg(int(c.portColumn))
        .arg(c.keyCollation)
        .arg(c.groups)
        .arg(c.blobs)
        .arg(c.flagged);
}

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

class TestStoreUpgradeCrash : public QObject {
    Q_OBJECT

    TempProgramDir template_;
    QString templateFile_;

    // Starts the helper on `dir`; returns once it says it is opening the file.
    static bool startHelper(QProcess& helper, const TempProgramDir& dir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHelperVariable), dir.paths().programDir);
        helper.setProcessEnvironment(env);
        helper.start(QCoreApplication::applicationFilePath(), {});
        if (!helper.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!helper.canReadLine() && waited.elapsed() < 30000)
            helper.waitForReadyRead(100);
        return helper.readLine().trimmed() == "opening";
    }

    // A server whose password an older build stored in the clear, and its groups of list 1.
    void fillTemplate()
    {
        QSqlDatabase db = openConnection(templateFile_, QStringLiteral("fill"));
        QSqlQuery q(db);
        QVERIFY(q.prepare("INSERT INTO tblServers (Description, address, Username, Password) "
                          "VALUES ('Old', 'news.example', 'joe', ?)"));
        q.addBindValue(kSecret);
        QVERIFY(q.exec());
        QVERIFY(db.transaction());
        QVERIFY(q.prepare("INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, ?)"));
        for (int i = 0; i < kGroups; ++i) {
            const QByteArray name = i % kLatin1Every == 0
                                        ? "alt.caf\xE9.number" + QByteArray::number(i)
                                        : "comp.misc.number" + QByteArray::number(i);
            q.addBindValue(QString::fromLatin1(name));
            q.addBindValue(i % 3 == 0 ? QVariant(QStringLiteral("Y")) : QVariant());
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
        q.finish();
        db = QSqlDatabase();
        closeConnection(QStringLiteral("fill"));
    }

    void verifyOldOrNewWhole(const Content& c)
    {
        QCOMPARE(c.integrity, QStringLiteral("ok"));
        QCOMPARE(c.groups, kGroups);
        QCOMPARE(c.flagged, (kGroups + 2) / 3);
        const bool upgraded = c.version == kLayoutVersion;
        if (!upgraded) {
            QCOMPARE(c.version, 0);
            QVERIFY(!c.portColumn);
            QCOMPARE(c.keyCollation, QStringLiteral("NOCASE"));
            QCOMPARE(c.blobs, 0);
            QCOMPARE(c.password, kSecret);
        } else {
            QVERIFY(c.portColumn);
            QCOMPARE(c.keyCollation, QStringLiteral("BINARY"));
            QCOMPARE(c.blobs, kGroups / kLatin1Every);
            // Sealing the password is a later step of its own: either is whole.
            QVERIFY(c.password == kSecret || PasswordVault::isProtected(c.password));
        }
    }

private slots:
    void initTestCase()
    {
        templateFile_ = template_.paths().databaseFile();
        QVERIFY(makeFirstLayoutFile(templateFile_));
        fillTemplate();
        verifyOldOrNewWhole(contentOf(templateFile_));
    }

    void cleanup() { closeConnection(kMain); }

    // The helper left alone brings the file up to date; then it is killed at moments spread
    // over the time that took.
    void killedDuringTheUpgrade()
    {
        qint64 full = 0;
        {
            TempProgramDir dir;
            QVERIFY(copyFile(templateFile_, dir.paths().databaseFile()));
            QProcess helper;
            QElapsedTimer timer;
            QVERIFY(startHelper(helper, dir));
            timer.start();
            QVERIFY(helper.waitForFinished(120000));
            full = timer.elapsed();
            QCOMPARE(helper.exitCode(), 0);
            const Content done = contentOf(dir.paths().databaseFile());
            verifyOldOrNewWhole(done);
            QCOMPARE(done.version, kLayoutVersion);
            QVERIFY(PasswordVault::isProtected(done.password));
        }
        qInfo("a whole upgrade took %lld ms", full);

        QStringList seen;
        for (const int percent : {5, 15, 25, 35, 45, 55, 60, 65, 70, 75, 80, 85, 90}) {
            TempProgramDir dir;
            const QString path = dir.paths().databaseFile();
            QVERIFY(copyFile(templateFile_, path));
            QProcess helper;
            QVERIFY(startHelper(helper, dir));
            const bool stillWorking = !helper.waitForFinished(int(full * percent / 100));
            if (stillWorking) {
                helper.kill();
                QVERIFY(helper.waitForFinished(10000));
            }

            const Content after = contentOf(path);
            verifyOldOrNewWhole(after);
            const char* state = after.version != kLayoutVersion ? "old"
                                : after.password == kSecret        ? "new, password clear"
                                                                   : "new, password sealed";
            seen << QStringLiteral("%1%: %2%3")
                        .arg(percent)
                        .arg(QLatin1String(state))
                        .arg(stillWorking ? "" : " (had finished)");

            // The next start opens it and brings it up to date, password sealed.
            const ProgramPaths paths = pathsIn(dir.paths().programDir);
            ScriptedPrompter prompter;
            QVERIFY(openDatabaseAtStartup(paths, prompter, kMain));
            QVERIFY(prompter.calls.isEmpty());
            {
                QSqlDatabase db = QSqlDatabase::database(kMain);
                PasswordVault vault(paths);
                ServerRow row;
                QVERIFY(ServerStatements::readServer(db, vault, 1, row));
                QCOMPARE(row.password, kSecret);
            }
            closeConnection(kMain);
            const Content reopened = contentOf(path);
            verifyOldOrNewWhole(reopened);
            QCOMPARE(reopened.version, kLayoutVersion);
            QVERIFY2(PasswordVault::isProtected(reopened.password), qPrintable(describe(reopened)));
        }
        qInfo().noquote() << "killed at:" << seen.join(QStringLiteral(", "));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kHelperVariable))
        return runHelper(qEnvironmentVariable(kHelperVariable));
    TestStoreUpgradeCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store_upgradecrash.moc"
