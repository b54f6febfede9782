// The maker of the empty rw.mdb that the build runs beside the program: it makes a database
// that opens at start-up, and never touches a file that is there already.
#include "store/DatabaseConnection.h"
#include "store/DatabaseOpening.h"
#include "store/DatabaseUpgrade.h"
#include "store/GroupStatements.h"

#include "ScriptedPrompter.h"
#include "TempProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

namespace {

const QString kMain = QStringLiteral("db");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStoreMakeDb : public QObject {
    Q_OBJECT

    QString maker_;

    // Runs the maker on `path`; its exit code, or -1 when it did not run.
    int runMaker(const QString& path)
    {
        QProcess maker;
        maker.start(maker_, {path});
        if (!maker.waitForFinished(30000))
            return -1;
        return maker.exitStatus() == QProcess::NormalExit ? maker.exitCode() : -1;
    }

private slots:
    void initTestCase()
    {
        // Test programs live in <build>/tests, the program and its maker in <build>/src/app.
        maker_ = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                 + QStringLiteral("/../src/app/rw_makedb"));
        if (!QFile::exists(maker_))
            QSKIP("rw_makedb is not built");
    }

    void cleanup() { closeConnection(kMain); }

    // A fresh folder gets a database of the current layout, with nothing left beside it.
    void makesAFreshDatabase()
    {
        TempProgramDir dir;
        QCOMPARE(runMaker(dir.paths().databaseFile()), 0);
        QCOMPARE(QDir(dir.paths().programDir).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("rw.mdb")}));
        ScriptedPrompter prompter;
        QVERIFY(openDatabaseAtStartup(dir.paths(), prompter, kMain));
        QVERIFY(prompter.calls.isEmpty());
        QSqlDatabase db = QSqlDatabase::database(kMain);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM tblServers")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        q.finish();
        // The current layout: nothing to upgrade, and group names compared exactly.
        QCOMPARE(layoutVersion(db), kLayoutVersion);
        GroupAppender appender(db, 1);
        QCOMPARE(appender.append("alt.Case.test"), GroupAppender::Outcome::Stored);
        QCOMPARE(appender.append("alt.case.test"), GroupAppender::Outcome::Stored);
        QCOMPARE(appender.append("alt.case.test"), GroupAppender::Outcome::Known);
    }

    // A rebuild runs the maker again: a user's database, or any other file there, stays as it is.
    void leavesAnExistingFileAlone_data()
    {
        QTest::addColumn<bool>("database");
        QTest::newRow("a database with the user's servers") << true;
        QTest::newRow("a file that is not a database") << false;
    }
    void leavesAnExistingFileAlone()
    {
        QFETCH(bool, database);
        TempProgramDir dir;
        const QString path = dir.paths().databaseFile();
        if (database) {
            QVERIFY(createDatabaseFile(path));
            QSqlDatabase db = openConnection(path, kMain);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO tblServers (Description) VALUES ('Mine')")));
            q.finish();
            db = QSqlDatabase();
            closeConnection(kMain);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database");
        }
        const QByteArray before = fileBytes(path);
        QVERIFY(!before.isEmpty());

        QCOMPARE(runMaker(path), 0);

        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(dir.paths().programDir).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("rw.mdb")}));
    }
};

QTEST_GUILESS_MAIN(TestStoreMakeDb)
#include "tst_store_makedb.moc"
