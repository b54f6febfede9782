// Opening rw.mdb at start-up and compacting it, on real files.
#include "store/DatabaseConnection.h"
#include "store/DatabaseOpening.h"
#include "store/DatabaseUpgrade.h"
#include "store/GroupStatements.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"

#include "LayoutFiles.h"
#include "ScriptedPrompter.h"
#include "StoreShortcuts.h"
#include "TempProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const QString kMain = QStringLiteral("db");
const QString kLocate = QStringLiteral(
    "Unable to locate the Ravenwire database.   Please reinstall Ravenwire.");
const QString kUnable = QStringLiteral(
    "Unable to open the Ravenwire database.   Please reinstall Ravenwire.");
const QString kOldPrefix =
    QStringLiteral("An old version of the Ravenwire DB has been detected.  ");
const char* kProbeVariable = "RW_OPENING_PROBE_DIR";

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int countRows(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Every row of tblMaster as text.
QString groupDump(QSqlDatabase db)
{
    QSqlQuery q(db);
    QString out;
    if (q.exec(QStringLiteral("SELECT ID, Details, ServerID, List1 FROM tblMaster ORDER BY ID")))
        while (q.next())
            out += QStringLiteral("%1|%2|%3|%4\n").arg(q.value(0).toString(), q.value(1).toString(),
                                                      q.value(2).toString(), q.value(3).toString());
    return out;
}

// Group rows as any layout holds them (the names are their own folded form).
void addGroups(QSqlDatabase db, int serverID, int count)
{
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO tblMaster (Details, ServerID) VALUES (?, ?)"));
    for (int i = 0; i < count; ++i) {
        insert.addBindValue(QStringLiteral("alt.group.number%1").arg(i));
        insert.addBindValue(serverID);
        insert.exec();
    }
    db.commit();
}

// The names of the columns of tblServers.
QStringList serverColumns(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA table_info(tblServers)"));
    while (q.next())
        out << q.value(1).toString();
    return out;
}

// Every row of tblServers, each value as quote() gives it, in the order of `columns`.
QStringList serverDump(QSqlDatabase db, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted << QStringLiteral("quote(%1)").arg(column);
    QStringList out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT %1 FROM tblServers ORDER BY ServerID").arg(quoted.join(',')));
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < columns.size(); ++i)
            fields << q.value(i).toString();
        out << fields.join('|');
    }
    return out;
}

// Every row of tblMaster with its name as stored (type and bytes) and all its flags.
QStringList storedRows(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT ID, ServerID, typeof(Details), hex(CAST(Details AS BLOB)), "
                          "List1, List2, List15 FROM tblMaster ORDER BY ID"));
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < 7; ++i)
            fields << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        out << fields.join('|');
    }
    return out;
}

// Opens the file at `path` as any SQLite program would (without this program's functions),
// finds it whole, and hands `work` a query on it.
void checkAndChange(const QString& path, const std::function<void(QSqlQuery&)>& work)
{
    QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "plain");
    plain.setDatabaseName(path);
    QVERIFY(plain.open());
    QSqlQuery q(plain);
    QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
    work(q);
}

// checkAndChange; the connection goes afterwards, whether its checks held or not.
void withPlainSqlite(const QString& path, const std::function<void(QSqlQuery&)>& work)
{
    checkAndChange(path, work);
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
}

// Run in a child process as another user: opens the database of the given program folder and
// prints what happened, one fact a line.
int runProbe(const QString& programDir)
{
    ProgramPaths paths;
    paths.programDir = programDir;
    paths.userDir = programDir;
    ScriptedPrompter prompter;
    const bool opened = openDatabaseAtStartup(paths, prompter, kMain);
    std::printf("opened=%d\n", int(opened));
    for (const auto& call : prompter.calls)
        std::printf("%s|%s|%s\n", qPrintable(call.kind), qPrintable(call.title),
                    qPrintable(call.text));
    if (opened) {
        QSqlDatabase db = QSqlDatabase::database(kMain);
        std::printf("servers=%d\n", countRows(db, QStringLiteral("tblServers")));
        QSqlQuery q(db);
        const bool written =
            q.exec(QStringLiteral("INSERT INTO tblServers (Description) VALUES ('x')"));
        std::printf("write=%d\n", int(written));
    }
    return 0;
}

} // namespace

class TestStoreOpening : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramDir> dir_;
    ScriptedPrompter prompter_;
    EventPump pump_;

    const ProgramPaths& paths() const { return dir_->paths(); }

    // Opens the file as the program does, without a word; it then has the current layout with
    // each server column once.
    void openAtCurrentLayout()
    {
        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QVERIFY(prompter_.calls.isEmpty());
        QSqlDatabase db = QSqlDatabase::database(kMain);
        QCOMPARE(layoutVersion(db), kLayoutVersion);
        const QStringList columns = serverColumns(db);
        for (const char* column : {"Port", "Security", "TrustedCertificate", "Connections"})
            QVERIFY2(columns.count(QLatin1String(column)) == 1, column);
    }

    // Makes the file from `schemaFile` and opens it as the program does while another
    // connection holds it locked, with a server row waiting in its transaction: it opens without
    // a word and keeps its layout number `layout`. The row is committed afterwards.
    void openWhileLocked(const QString& schemaFile, int layout)
    {
        const QString path = paths().databaseFile();
        QVERIFY(makeLayoutFile(path, schemaFile));
        {
            QSqlDatabase other = openConnection(path, QStringLiteral("other"));
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(lock.exec(QStringLiteral("INSERT INTO tblServers (Description) VALUES ('x')")));

            QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
            QVERIFY(prompter_.calls.isEmpty());
            QCOMPARE(layoutVersion(QSqlDatabase::database(kMain)), layout);
            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
        }
        closeConnection(QStringLiteral("other"));
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<TempProgramDir>();
        prompter_ = ScriptedPrompter();
    }

    void cleanup()
    {
        closeConnection(kMain);
        closeConnection(QStringLiteral("other"));
        dir_.reset();
    }

    // The three refusals, each with its message, and the file that opens.
    void startup_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing" << false << kLocate;
        QTest::newRow("not a database") << "garbage" << false << kUnable;
        QTest::newRow("empty file") << "empty" << false << kOldPrefix;
        QTest::newRow("no tblListMain") << "old" << false << kOldPrefix;
        QTest::newRow("damaged pages") << "damaged" << false << kUnable;
        QTest::newRow("tblListMain without rows") << "norows" << true << QString();
        QTest::newRow("good file") << "good" << true << QString();
    }
    void startup()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        const QString path = paths().databaseFile();
        if (kind == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray jet("Standard Jet DB\0\0 not an SQLite file at all", 44);
            file.write(jet.repeated(100));
        } else if (kind == QLatin1String("empty")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind != QLatin1String("missing")) {
            QVERIFY(createDatabaseFile(path));
            QSqlDatabase db = openConnection(path, QStringLiteral("other"));
            QSqlQuery q(db);
            if (kind == QLatin1String("old"))
                QVERIFY(q.exec(QStringLiteral("DROP TABLE tblListMain")));
            if (kind == QLatin1String("norows"))
                QVERIFY(q.exec(QStringLiteral("DELETE FROM TBLLISTMAIN")));
            q.finish();
            if (kind == QLatin1String("damaged"))
                addGroups(db, 1, 20000);
            db = QSqlDatabase();
            closeConnection(QStringLiteral("other"));
        }
        if (kind == QLatin1String("damaged")) {
            // A few pages in the middle of the groups overwritten, as a failing disk leaves
            // them; the first page (the file's header and its tables) stays sound.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 page = 4096;
            const qint64 pages = file.size() / page;
            QVERIFY(pages > 100);
            for (const qint64 at : {pages / 3, pages / 2, 2 * pages / 3}) {
                QVERIFY(file.seek(at * page));
                file.write(QByteArray("\x5a\xc3\x17\x88 not a page ").repeated(int(page / 16)));
            }
        }
        const QByteArray before = fileBytes(path);

        QCOMPARE(openDatabaseAtStartup(paths(), prompter_, kMain), opens);
        if (opens) {
            QVERIFY(prompter_.calls.isEmpty());
            QVERIFY(QSqlDatabase::database(kMain, false).isOpen());
            return;
        }
        QCOMPARE(prompter_.calls.size(), 1);
        QCOMPARE(prompter_.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(prompter_.calls[0].title, QStringLiteral("Ravenwire"));
        QVERIFY2(prompter_.calls[0].text.startsWith(message), qPrintable(prompter_.calls[0].text));
        if (message != kOldPrefix) {
            QCOMPARE(prompter_.calls[0].text, message);
        } else {
            // Exactly two blanks, then one sentence of our own.
            const QString rest = prompter_.calls[0].text.mid(kOldPrefix.size());
            QVERIFY(rest.size() > 10);
            QVERIFY(!rest.startsWith(QLatin1Char(' ')));
            QVERIFY(rest.endsWith(QLatin1Char('.')));
            static const QRegularExpression sentenceEnd(QStringLiteral("[.!?](\\s|$)"));
            QCOMPARE(rest.count(sentenceEnd), 1);
        }
        QVERIFY(!QSqlDatabase::contains(kMain) || !QSqlDatabase::database(kMain, false).isOpen());
        // A refused file is never created, changed or repaired.
        QCOMPARE(QFile::exists(path), kind != QLatin1String("missing"));
        QCOMPARE(fileBytes(path), before);
    }

    // A program folder the user may not write: SQLite needs the folder for the write-ahead
    // log's side files, so the file cannot be opened and the open message is shown. A file the
    // user may only read would open read-only without a word, and every change would then
    // fail unseen: it is refused with the same message.
    void readOnlyPlace_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("fileWritable");
        QTest::newRow("read-only program folder") << false << true;
        QTest::newRow("read-only database file") << true << false;
    }
    void readOnlyPlace()
    {
        QFETCH(bool, folderWritable);
        QFETCH(bool, fileWritable);
        QVERIFY(createDatabaseFile(paths().databaseFile()));
        const bool root = ::geteuid() == 0;
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (root && setpriv.isEmpty())
            QSKIP("running as root without setpriv: no user to lose write access");
        // The other user must reach the folder; only the folder or the file is read-only.
        const auto readAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadOther | QFileDevice::ExeOther;
        const auto everyoneWrites = QFileDevice::WriteOwner | QFileDevice::WriteOther;
        QFile::setPermissions(dir_->root(), readAndEnter | QFileDevice::WriteOwner);
        QFile::setPermissions(paths().databaseFile(),
                              QFileDevice::ReadOwner | QFileDevice::ReadOther
                                  | (fileWritable ? everyoneWrites : QFileDevice::Permissions()));
        QFile::setPermissions(paths().programDir,
                              readAndEnter
                                  | (folderWritable ? everyoneWrites : QFileDevice::Permissions()));
        const QByteArray before = fileBytes(paths().databaseFile());

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kProbeVariable), paths().programDir);
        probe.setProcessEnvironment(env);
        const QString self = QCoreApplication::applicationFilePath();
        if (root)
            probe.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), self});
        else
            probe.start(self, {});
        QVERIFY(probe.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(probe.readAllStandardOutput());
        QFile::setPermissions(paths().programDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner);
        QFile::setPermissions(paths().databaseFile(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qInfo().noquote() << QTest::currentDataTag() << out.trimmed().replace('\n', "; ");
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("opened=0")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("info|Ravenwire|") + kUnable), qPrintable(out));
        QCOMPARE(fileBytes(paths().databaseFile()), before);
        QVERIFY(!QFile::exists(paths().databaseFile() + QStringLiteral("-wal")));
    }

    // Compaction frees the space of deleted rows and keeps the rest, on the same handle.
    void shrinkCompacts()
    {
        QVERIFY(createDatabaseFile(paths().databaseFile()));
        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QSqlDatabase db = QSqlDatabase::database(kMain);
        addGroups(db, 1, 20000);
        addGroups(db, 2, 10);
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const qint64 big = QFileInfo(paths().databaseFile()).size();
        QVERIFY(GroupStatements::deleteServerGroups(db, 1));

        ShrinkDB(paths(), prompter_, kMain, pump_);

        QVERIFY(prompter_.calls.isEmpty());
        QVERIFY(db.isOpen());
        QCOMPARE(countRows(db, QStringLiteral("tblMaster")), 10);
        QVERIFY(QFileInfo(paths().databaseFile()).size() < big / 4);
        QVERIFY(!QFile::exists(paths().compactionFile()));
        QCOMPARE(GroupAppender(db, 2).append("after.shrink"), GroupAppender::Outcome::Stored);
        QVERIFY(hasListMainTable(db));
    }

    // A "$rw.mdb" left from an earlier attempt is removed first.
    void shrinkRemovesLeftover()
    {
        QVERIFY(createDatabaseFile(paths().databaseFile()));
        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QSqlDatabase db = QSqlDatabase::database(kMain);
        addGroups(db, 1, 100);
        QFile leftover(paths().compactionFile());
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("half a copy");
        leftover.close();

        ShrinkDB(paths(), prompter_, kMain, pump_);

        QVERIFY(prompter_.calls.isEmpty());
        QVERIFY(!QFile::exists(paths().compactionFile()));
        QCOMPARE(countRows(db, QStringLiteral("tblMaster")), 100);
        QVERIFY(hasListMainTable(db));
    }

    // A compaction that fails leaves rw.mdb as it was and working, with the engine's words.
    void shrinkFailure_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("description");
        QTest::newRow("another connection open") << "connection" << "database is locked";
        QTest::newRow("another connection reading") << "reader" << "database is locked";
        QTest::newRow("work file cannot be written") << "blocked" << "unable to open database";
    }
    void shrinkFailure()
    {
        QFETCH(QString, cause);
        QFETCH(QString, description);
        QVERIFY(createDatabaseFile(paths().databaseFile()));
        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QSqlDatabase db = QSqlDatabase::database(kMain);
        addGroups(db, 1, 500);

        QSqlDatabase other;
        QSqlQuery reading;
        if (cause == QLatin1String("blocked")) {
            // A folder in the work file's place can be neither removed nor written over.
            QVERIFY(QDir(paths().programDir).mkpath(QStringLiteral("$rw.mdb/inside")));
        } else {
            other = openConnection(paths().databaseFile(), QStringLiteral("other"));
            QVERIFY(other.isOpen());
            if (cause == QLatin1String("reader")) {
                reading = QSqlQuery(other);
                QVERIFY(reading.exec(QStringLiteral("SELECT Details FROM tblMaster")));
                QVERIFY(reading.next());
            }
        }
        const QString before = groupDump(db);

        ShrinkDB(paths(), prompter_, kMain, pump_);

        QCOMPARE(prompter_.calls.size(), 1);
        QCOMPARE(prompter_.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(prompter_.calls[0].title, QStringLiteral("Ravenwire"));
        const QString text = prompter_.calls[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Unable to Shrink DB.") + description),
                 qPrintable(text));
        // Closing the main connection moves its log into the file; the rows stay as they were.
        QCOMPARE(groupDump(db), before);
        QVERIFY(hasListMainTable(db));
        // Later statements work on the untouched file, through both connections.
        QVERIFY(db.isOpen());
        QCOMPARE(countRows(db, QStringLiteral("tblMaster")), 500);
        QCOMPARE(GroupAppender(db, 1).append("after.failure"), GroupAppender::Outcome::Stored);
        if (other.isOpen()) {
            reading.finish();
            QCOMPARE(countRows(other, QStringLiteral("tblMaster")), 501);
            QCOMPARE(GroupAppender(other, 1).append("from.other"), GroupAppender::Outcome::Stored);
            QCOMPARE(countRows(db, QStringLiteral("tblMaster")), 502);
        }
        if (cause != QLatin1String("blocked"))
            QVERIFY(!QFile::exists(paths().compactionFile()));
    }

    // A database that has vanished: nothing to compact, no message.
    void shrinkWithoutFile()
    {
        QVERIFY(createDatabaseFile(paths().databaseFile()));
        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QSqlDatabase::database(kMain).close();
        QVERIFY(QFile::remove(paths().databaseFile()));
        QFile::remove(paths().databaseFile() + QStringLiteral("-wal"));
        QFile::remove(paths().databaseFile() + QStringLiteral("-shm"));

        ShrinkDB(paths(), prompter_, kMain, pump_);

        QVERIFY(prompter_.calls.isEmpty());
        QVERIFY(!QFile::exists(paths().databaseFile()));
        QVERIFY(!QFile::exists(paths().compactionFile()));
    }

    // A database the first builds made, with their data: the first opening brings it up to the
    // current layout once. The key then compares names exactly, each name the earlier import
    // had decoded as Latin-1 is the server's bytes again, and every row keeps its key and flags.
    void firstLayoutUpgradedOnce()
    {
        const QString path = paths().databaseFile();
        QVERIFY(makeFirstLayoutFile(path));
        {
            // What the earlier build stored: server bytes decoded as Latin-1, kept as text.
            QSqlDatabase db = openConnection(path, QStringLiteral("other"));
            QSqlQuery q(db);
            QVERIFY(q.exec("INSERT INTO tblServers (Description) VALUES ('One'), ('Two')"));
            QVERIFY(q.prepare("INSERT INTO tblMaster (Details, ServerID, List1, List2, List15) "
                              "VALUES (?, ?, ?, ?, ?)"));
            const QList<QVariantList> rows = {
                {QString::fromLatin1("alt.Case.test"), 1, "Y", "N", QVariant()},
                {QString::fromLatin1("alt.caf\xE9"), 1, "Y", QVariant(), "Y"},         // Latin-1
                {QString::fromLatin1("alt.caf\xC3\xA9"), 1, "N", "Y", QVariant()},     // UTF-8
                {QString::fromLatin1("misc.test"), 1, QVariant(), QVariant(), "Y"},
                {QString::fromLatin1("alt.caf\xE9"), 2, "Y", "Y", "Y"},
            };
            for (const QVariantList& row : rows) {
                for (int i = 0; i < row.size(); ++i)
                    q.bindValue(i, row[i]);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            // The first layout's key compares names without regard to case.
            q.bindValue(0, QStringLiteral("alt.case.test"));
            q.bindValue(1, 1);
            QVERIFY(!q.exec());
            q.finish();
            QCOMPARE(layoutVersion(db), 0);
            db = QSqlDatabase();
            closeConnection(QStringLiteral("other"));
        }

        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QVERIFY(prompter_.calls.isEmpty());
        QSqlDatabase db = QSqlDatabase::database(kMain);
        QCOMPARE(layoutVersion(db), kLayoutVersion);
        const QStringList upgraded = {
            "1|1|text|" + QByteArray("alt.Case.test").toHex().toUpper() + "|Y|N|NULL",
            "2|1|blob|" + QByteArray("alt.caf\xE9").toHex().toUpper() + "|Y|NULL|Y",
            "3|1|text|" + QByteArray("alt.caf\xC3\xA9").toHex().toUpper() + "|N|Y|NULL",
            "4|1|text|" + QByteArray("misc.test").toHex().toUpper() + "|NULL|NULL|Y",
            "5|2|blob|" + QByteArray("alt.caf\xE9").toHex().toUpper() + "|Y|Y|Y",
        };
        QCOMPARE(storedRows(db), upgraded);
        QList<QByteArray> list1;
        QVERIFY(GroupStatements::readListGroups(db, 1, 1, list1));
        QCOMPARE(list1, (QList<QByteArray>{"alt.Case.test", "alt.caf\xE9"}));

        // A refreshed download now adds the case-distinct group and finds the known ones.
        {
            // (Its statements go before the connection closes.)
            using Outcome = GroupAppender::Outcome;
            GroupAppender appender(db, 1);
            QCOMPARE(appender.append("alt.case.test"), Outcome::Stored);
            QCOMPARE(appender.append("alt.Case.test"), Outcome::Known);
            QCOMPARE(appender.append("alt.caf\xE9"), Outcome::Known);
            QCOMPARE(appender.append("alt.caf\xC3\xA9"), Outcome::Known);
        }

        // The next start finds the current layout and changes nothing, not even a text name
        // that the upgrade would have read as Latin-1.
        QSqlQuery q(db);
        const QString summer = QStringLiteral("alt.\u00e9t\u00e9");
        QVERIFY(q.prepare(QStringLiteral("UPDATE tblMaster SET Details = ? WHERE ID = 4")));
        q.addBindValue(summer);
        QVERIFY(q.exec());
        q.finish();
        const QStringList before = storedRows(db);
        db = QSqlDatabase();
        closeConnection(kMain);
        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QCOMPARE(storedRows(QSqlDatabase::database(kMain)), before);
        QVERIFY(before.contains("4|1|text|" + summer.toUtf8().toHex().toUpper() + "|NULL|NULL|Y"));
    }

    // A database made before servers had a port and a security opens, gains the columns, and
    // keeps its servers, their sealed passwords, their lists and their groups: every server is
    // reached as before, on port 119 in the clear, with no trusted certificate.
    void secondLayoutGainsServerConnections()
    {
        const QString path = paths().databaseFile();
        QVERIFY(makeLayoutFile(path, QStringLiteral("rw-layout-1.sql")));
        PasswordVault vault(paths());
        {
            QSqlDatabase db = openConnection(path, QStringLiteral("other"));
            QCOMPARE(layoutVersion(db), 1);
            QVERIFY(!serverColumns(db).contains(QStringLiteral("Port")));
            QString sealed;
            QVERIFY(vault.protect(QStringLiteral("secret"), sealed));
            QSqlQuery q(db);
            QVERIFY(q.prepare("INSERT INTO tblServers (Description, address, Username, Password, "
                              "Email, List1Name, List1Email, List1Count) "
                              "VALUES (?, ?, ?, ?, ' ', ?, ?, ?)"));
            q.addBindValue(QStringLiteral("Mine"));
            q.addBindValue(QStringLiteral("news.example"));
            q.addBindValue(QStringLiteral("joe"));
            q.addBindValue(sealed);
            q.addBindValue(QStringLiteral("Friends"));
            q.addBindValue(QStringLiteral("me@example.org"));
            q.addBindValue(2);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QVERIFY(q.exec("INSERT INTO tblServers (Description, address) VALUES ('Other', 'b')"));
            q.finish();
            db = QSqlDatabase();
            closeConnection(QStringLiteral("other"));
        }
        addGroups(openConnection(path, QStringLiteral("groups")), 1, 2);
        closeConnection(QStringLiteral("groups"));

        openAtCurrentLayout();
        if (QTest::currentTestFailed())
            return;
        QSqlDatabase db = QSqlDatabase::database(kMain);
        QList<ServerListEntry> servers;
        QVERIFY(ServerStatements::readServerList(db, servers));
        QCOMPARE(servers.size(), 2);
        ServerRow row;
        QVERIFY(ServerStatements::readServer(db, vault, 1, row));
        QCOMPARE(row.description, QStringLiteral("Mine"));
        QCOMPARE(row.address, QStringLiteral("news.example"));
        QCOMPARE(row.username, QStringLiteral("joe"));
        QCOMPARE(row.password, QStringLiteral("secret"));
        QCOMPARE(row.list(1).name, QStringLiteral("Friends"));
        QCOMPARE(row.list(1).email, QStringLiteral("me@example.org"));
        QCOMPARE(row.list(1).count, QVariant(2));
        QCOMPARE(row.port, 119);
        QCOMPARE(row.security, QStringLiteral("None"));
        QCOMPARE(row.trustedCertificate, QString());
        QVERIFY(ServerStatements::readServer(db, vault, 2, row));
        QCOMPARE(row.port, 119);
        QCOMPARE(row.security, QStringLiteral("None"));
        QCOMPARE(countRows(db, QStringLiteral("tblMaster")), 2);
    }

    // A database made before the folded names opens and gains them: each name that is not its
    // own folded form gets it, every row keeps its key and flags, and the grid's statement lists
    // the groups in folded order. The upgraded file is still one that SQLite alone reads and
    // changes: a connection without this program's functions finds it whole and can add a group.
    void thirdLayoutGainsFoldedNames()
    {
        const QString path = paths().databaseFile();
        QVERIFY(makeLayoutFile(path, QStringLiteral("rw-layout-2.sql")));
        {
            QSqlDatabase db = openConnection(path, QStringLiteral("other"));
            QCOMPARE(layoutVersion(db), 2);
            QSqlQuery q(db);
            QVERIFY(q.exec("INSERT INTO tblServers (Description) VALUES ('One')"));
            QVERIFY(q.prepare("INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, ?)"));
            const QList<QVariantList> rows = {
                {QStringLiteral("comp.x"), "Y"},
                {QStringLiteral("ALT.E"), QVariant()},
                {QByteArray("alt.\xc9t\xe9"), QVariant()}, // not UTF-8: a blob
                {QStringLiteral("alt.b"), "N"},
                {QStringLiteral("Alt.C"), QVariant()},
            };
            for (const QVariantList& row : rows) {
                for (int i = 0; i < row.size(); ++i)
                    q.bindValue(i, row[i]);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            q.finish();
            db = QSqlDatabase();
            closeConnection(QStringLiteral("other"));
        }

        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QVERIFY(prompter_.calls.isEmpty());
        {
            QSqlDatabase db = QSqlDatabase::database(kMain);
            QCOMPARE(layoutVersion(db), kLayoutVersion);
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT ID, quote(NameKey), ifnull(List1, '-') FROM tblMaster "
                           "ORDER BY ID"));
            QStringList keys;
            while (q.next())
                keys << q.value(0).toString() + "|" + q.value(1).toString() + "|"
                            + q.value(2).toString();
            QCOMPARE(keys, QStringList({"1|NULL|Y", "2|'alt.e'|-",
                                        QStringLiteral("3|'alt.été'|-"), "4|NULL|N",
                                        "5|'alt.c'|-"}));
            QSqlQueryModel grid;
            QVERIFY(GroupStatements::setupSelectionModel(grid, db, 1, 2));
            QStringList names;
            for (int row = 0; row < grid.rowCount(); ++row)
                names << grid.data(grid.index(row, GroupStatements::kGroupNameColumn)).toString();
            QCOMPARE(names, QStringList({"alt.b", "Alt.C", "ALT.E", QStringLiteral("alt.Été"),
                                         "comp.x"}));
        }
        closeConnection(kMain);

        withPlainSqlite(path, [](QSqlQuery& q) {
            QVERIFY2(q.exec("INSERT INTO tblMaster (Details, ServerID, NameKey) "
                            "VALUES ('Alt.D', 1, 'alt.d')"),
                     qPrintable(q.lastError().text()));
            QVERIFY(q.exec("SELECT Details FROM tblMaster WHERE ServerID = 1 ORDER BY "
                           "coalesce(NameKey, Details) COLLATE BINARY, Details COLLATE BINARY"));
            QStringList names;
            while (q.next())
                names << q.value(0).toString();
            QCOMPARE(names.mid(0, 4), QStringList({"alt.b", "Alt.C", "Alt.D", "ALT.E"}));
        });
    }

    // A database made before servers had a number of connections opens and gains it: every
    // server keeps each value it had and is reached over one connection, every group keeps its
    // row. The upgraded file is one that SQLite alone reads and changes.
    void fourthLayoutGainsConnectionCounts()
    {
        const QString path = paths().databaseFile();
        QVERIFY(makeLayoutFile(path, QStringLiteral("rw-layout-3.sql")));
        PasswordVault vault(paths());
        QStringList columns;
        QStringList servers;
        QStringList groups;
        {
            QSqlDatabase db = openConnection(path, QStringLiteral("other"));
            QCOMPARE(layoutVersion(db), 3);
            columns = serverColumns(db);
            QVERIFY(!columns.contains(QStringLiteral("Connections")));
            QString sealed;
            QVERIFY(vault.protect(QStringLiteral("secret"), sealed));
            QSqlQuery q(db);
            QVERIFY(q.prepare("INSERT INTO tblServers (Description, address, Username, Password, "
                              "Email, List2Name, List2Email, List2Count, Port, Security, "
                              "TrustedCertificate) VALUES ('Mine', 'news.example', 'joe', ?, ' ', "
                              "'Friends', 'me@example.org', 2, 563, 'TLS', 'AB:CD')"));
            q.addBindValue(sealed);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            QVERIFY(q.exec("INSERT INTO tblServers (Description, address) VALUES ('Other', 'b')"));
            QVERIFY(q.exec("INSERT INTO tblMaster (Details, ServerID, List2, NameKey) "
                           "VALUES ('Alt.A', 1, 'Y', 'alt.a'), ('alt.b', 1, 'N', NULL), "
                           "('alt.c', 2, NULL, NULL)"));
            servers = serverDump(db, columns);
            groups = storedRows(db);
            q.finish();
            db = QSqlDatabase();
            closeConnection(QStringLiteral("other"));
        }
        QCOMPARE(servers.size(), 2);
        QCOMPARE(groups.size(), 3);

        openAtCurrentLayout();
        if (QTest::currentTestFailed())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(kMain);
            QCOMPARE(serverDump(db, columns), servers);
            QCOMPARE(storedRows(db), groups);
            QCOMPARE(serverDump(db, {QStringLiteral("Connections")}), QStringList({"1", "1"}));
            ServerRow row;
            QVERIFY(ServerStatements::readServer(db, vault, 1, row));
            QCOMPARE(row.password, QStringLiteral("secret"));
            QCOMPARE(row.port, 563);
            QCOMPARE(row.list(2).name, QStringLiteral("Friends"));
            QCOMPARE(row.connections, 1);
        }
        closeConnection(kMain);

        withPlainSqlite(path, [](QSqlQuery& q) {
            QVERIFY(q.exec("UPDATE tblServers SET Connections = 8 WHERE ServerID = 2"));
            QVERIFY(q.exec("INSERT INTO tblServers (Description) VALUES ('Third')"));
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QSqlDatabase db = QSqlDatabase::database(kMain);
        QList<int> counts;
        for (int id : {1, 2, 3}) {
            ServerRow row;
            QVERIFY(ServerStatements::readServer(db, vault, id, row));
            counts << row.connections;
        }
        QCOMPARE(counts, QList<int>({1, 8, 1}));
    }

    // A file of the layout before the number of connections that another program holds locked
    // opens without the upgrade; its servers read as reached over one connection, and an
    // edited or a new server is saved all the same. The next start upgrades it.
    void lockedFourthLayoutStillSavesServers()
    {
        openWhileLocked(QStringLiteral("rw-layout-3.sql"), 3);
        if (QTest::currentTestFailed())
            return;
        PasswordVault vault(paths());
        QSqlDatabase main = QSqlDatabase::database(kMain);
        ServerRow row;
        QVERIFY(ServerStatements::readServer(main, vault, 1, row));
        QCOMPARE(row.connections, 1);
        row.description = QStringLiteral("renamed");
        QString error;
        QVERIFY2(ServerStatements::saveServer(main, vault, row, error), qPrintable(error));
        int id = 0;
        QVERIFY2(ServerStatements::insertServer(main, vault, row, id, error), qPrintable(error));
        main = QSqlDatabase();
        closeConnection(kMain);

        openAtCurrentLayout();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(serverDump(QSqlDatabase::database(kMain),
                            {QStringLiteral("Description"), QStringLiteral("Connections")}),
                 QStringList({"'renamed'|1", "'renamed'|1"}));
    }

    // A file of the layout before ports already holds names as the server's bytes: its
    // upgrade adds the server columns and leaves every name byte for byte as it was, non-ASCII
    // text included (read as Latin-1 it would become other bytes).
    void secondLayoutKeepsNamesByteForByte()
    {
        const QString path = paths().databaseFile();
        QVERIFY(makeLayoutFile(path, QStringLiteral("rw-layout-1.sql")));
        {
            QSqlDatabase db = openConnection(path, QStringLiteral("other"));
            QSqlQuery q(db);
            QVERIFY(q.exec("INSERT INTO tblServers (Description) VALUES ('One')"));
            QVERIFY(q.prepare("INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, ?)"));
            const QVariantList names = {QStringLiteral("alt.\u00e9t\u00e9"),
                                        QStringLiteral("alt.caf\u00c3\u00a9"),
                                        QByteArray("alt.caf\xE9"), QStringLiteral("misc.test")};
            for (const QVariant& name : names) {
                q.addBindValue(name);
                q.addBindValue(QStringLiteral("Y"));
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            q.finish();
            db = QSqlDatabase();
            closeConnection(QStringLiteral("other"));
        }
        const QStringList before = [&] {
            QSqlDatabase db = openConnection(path, QStringLiteral("other"));
            const QStringList rows = storedRows(db);
            db = QSqlDatabase();
            closeConnection(QStringLiteral("other"));
            return rows;
        }();
        QVERIFY(before.contains("1|1|text|" + QByteArray("alt.\xC3\xA9t\xC3\xA9").toHex().toUpper()
                                + "|Y|NULL|NULL"));

        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QVERIFY(prompter_.calls.isEmpty());
        QSqlDatabase db = QSqlDatabase::database(kMain);
        QCOMPARE(layoutVersion(db), kLayoutVersion);
        QVERIFY(serverColumns(db).contains(QStringLiteral("Port")));
        QCOMPARE(storedRows(db), before);
    }

    // A file whose layout number does not tell what it holds is judged by its content: the
    // key's collation and the columns. Whatever its label, it gets what it lacks, never a step
    // it has had, and carries the current number afterwards.
    void mislabelledFileJudgedByContent_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<int>("label");
        QTest::addColumn<bool>("withoutKey");
        QTest::newRow("first layout labelled 1") << "rw-layout-0.sql" << 1 << false;
        QTest::newRow("first layout labelled 2") << "rw-layout-0.sql" << 2 << false;
        QTest::newRow("layout before ports labelled 0") << "rw-layout-1.sql" << 0 << false;
        QTest::newRow("layout before ports labelled 2") << "rw-layout-1.sql" << 2 << false;
        QTest::newRow("current layout labelled 1") << "" << 1 << false;
        // Without a key nothing shows how its names were read: they are left as they are.
        QTest::newRow("layout before ports without its key, labelled 0")
            << "rw-layout-1.sql" << 0 << true;
    }
    void mislabelledFileJudgedByContent()
    {
        QFETCH(QString, schema);
        QFETCH(int, label);
        QFETCH(bool, withoutKey);
        const QString path = paths().databaseFile();
        QVERIFY(schema.isEmpty() ? createDatabaseFile(path) : makeLayoutFile(path, schema));
        // The first layout read names as Latin-1; later ones keep the server's UTF-8.
        const bool latin1Names = schema == QLatin1String("rw-layout-0.sql");
        const QByteArray server = "alt.\xC3\xA9t\xC3\xA9";
        const QString stored = latin1Names ? QString::fromLatin1(server) : QString::fromUtf8(server);
        {
            QSqlDatabase db = openConnection(path, QStringLiteral("other"));
            QSqlQuery q(db);
            QVERIFY(q.exec("INSERT INTO tblServers (Description) VALUES ('One')"));
            QVERIFY(q.prepare("INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, 'Y')"));
            for (const QString& name : {stored, QStringLiteral("alt.Case.test")}) {
                q.addBindValue(name);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(label)));
            if (withoutKey)
                QVERIFY(q.exec(QStringLiteral("DROP INDEX ixMasterServerDetails")));
            q.finish();
            db = QSqlDatabase();
            closeConnection(QStringLiteral("other"));
        }

        openAtCurrentLayout();
        if (QTest::currentTestFailed())
            return;
        QSqlDatabase db = QSqlDatabase::database(kMain);
        // Every name is the server's bytes, as UTF-8 text.
        QCOMPARE(storedRows(db),
                 (QStringList{"1|1|text|" + server.toHex().toUpper() + "|Y|NULL|NULL",
                              "2|1|text|" + QByteArray("alt.Case.test").toHex().toUpper()
                                  + "|Y|NULL|NULL"}));
        // The key compares names exactly.
        GroupAppender appender(db, 1);
        QCOMPARE(appender.append("alt.case.test"), GroupAppender::Outcome::Stored);
        QCOMPARE(appender.append(server), GroupAppender::Outcome::Known);
        PasswordVault vault(paths());
        ServerRow row;
        QVERIFY(ServerStatements::readServer(db, vault, 1, row));
        QCOMPARE(row.port, 119);
        QCOMPARE(row.security, QStringLiteral("None"));
    }

    // A database of the first layout that another program holds locked still opens; the upgrade
    // waits for the next start, and the file stays as it was.
    void upgradeWaitsForALockedFile()
    {
        openWhileLocked(QStringLiteral("rw-layout-0.sql"), 0);
        if (QTest::currentTestFailed())
            return;
        // Until the upgrade its servers are read as reached on port 119 in the clear.
        PasswordVault vault(paths());
        ServerRow row;
        QSqlDatabase main = QSqlDatabase::database(kMain);
        QVERIFY(ServerStatements::readServer(main, vault, 1, row));
        main = QSqlDatabase();
        QCOMPARE(row.description, QStringLiteral("x"));
        QCOMPARE(row.port, 119);
        QCOMPARE(row.security, QStringLiteral("None"));
        closeConnection(kMain);
        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        QCOMPARE(layoutVersion(QSqlDatabase::database(kMain)), kLayoutVersion);
    }

    // The maker of the empty file never replaces a file that is there.
    void createRefusesExistingFile()
    {
        QVERIFY(createDatabaseFile(paths().databaseFile()));
        QVERIFY(openDatabaseAtStartup(paths(), prompter_, kMain));
        addGroups(QSqlDatabase::database(kMain), 1, 3);
        QString error;
        QVERIFY(!createDatabaseFile(paths().databaseFile(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(countRows(QSqlDatabase::database(kMain), QStringLiteral("tblMaster")), 3);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kProbeVariable))
        return runProbe(qEnvironmentVariable(kProbeVariable));
    TestStoreOpening test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store_opening.moc"
