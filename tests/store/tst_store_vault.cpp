// Server passwords at rest: sealed in the database file, opened only on reading.
#include "store/DatabaseConnection.h"
#include "store/DatabaseOpening.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"

#include "LayoutFiles.h"
#include "ScriptedPrompter.h"
#include "FreshDatabase.h"
#include "StoreShortcuts.h"
#include "TempProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kConnection = QStringLiteral("tst-vault");
const QString kSecret = QStringLiteral("Tr0ub4dor&3-horse");

QString storedPassword(QSqlDatabase& db, int serverID)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Password FROM tblServers WHERE ServerID = ?"));
    q.addBindValue(serverID);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
}

// The bytes of rw.mdb, rw.mdb-wal and rw.mdb-shm, each as it is on the disk now.
QList<QByteArray> databaseFileBytes(const QString& path)
{
    QList<QByteArray> out;
    for (const QString& name : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        QFile file(name);
        out << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return out;
}

} // namespace

class TestStoreVault : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramDir> dir_;
    QSqlDatabase db_;

    int addServer(PasswordVault& vault, const QString& password)
    {
        int id = 0;
        if (!ServerStatements::insertServer(db_, vault, QStringLiteral("News"),
                                            QStringLiteral("news.example"), QStringLiteral("joe"),
                                            password, QStringLiteral(" "), &id))
            return 0;
        return id;
    }

private slots:
    void init()
    {
        QVERIFY(makeFreshDatabase(dir_, db_, kConnection));
    }

    void cleanup() { dropFreshDatabase(dir_, db_, kConnection); }

    // Neither the database file nor its log holds the clear password; reading gives it back.
    void fileNeverHoldsClearPassword()
    {
        PasswordVault vault(dir_->paths());
        const int id = addServer(vault, kSecret);
        QVERIFY(id > 0);
        ServerRow row;
        QVERIFY(ServerStatements::readServer(db_, vault, id, row));
        QCOMPARE(row.password, kSecret);
        QVERIFY(row.passwordRead);
        row.password = kSecret + QStringLiteral("2");
        QVERIFY(ServerStatements::saveServer(db_, vault, row));
        QVERIFY(storedPassword(db_, id).startsWith(PasswordVault::kMarker));

        db_ = QSqlDatabase();
        closeConnection(kConnection);
        QByteArray bytes;
        const QDir program(dir_->paths().programDir);
        for (const QString& name : program.entryList(QDir::Files)) {
            QFile file(program.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes += file.readAll();
        }
        QVERIFY(bytes.contains("news.example")); // the rest of the row is there in clear
        QVERIFY(!bytes.contains(kSecret.toUtf8()));
        QVERIFY(!bytes.contains(kSecret.left(8).toUtf8()));
    }

    // A file written by an older build holds clear passwords: in a server's row, in the free
    // space a deleted server left (its SQLite did not zero what it deleted) and in the log
    // frames that build wrote last. The first opening seals them, and then no byte of the
    // clear passwords is left in rw.mdb, rw.mdb-wal or rw.mdb-shm, during the run or after.
    void clearPasswordsSealedOnOpening_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::newRow("first layout") << "rw-layout-0.sql";
        QTest::newRow("layout before ports") << "rw-layout-1.sql";
        QTest::newRow("current layout") << "";
    }
    void clearPasswordsSealedOnOpening()
    {
        QFETCH(QString, schema);
        cleanup();
        dir_ = std::make_unique<TempProgramDir>();
        const QString path = dir_->paths().databaseFile();
        QVERIFY(schema.isEmpty() ? createDatabaseFile(path) : makeLayoutFile(path, schema));
        const QString gone = QStringLiteral("Gone-pa55word-of-old");
        const QString older = QStringLiteral("oldConnection");
        QSqlDatabase old = openConnection(path, older);
        QVERIFY(old.isOpen());
        {
            QSqlQuery q(old);
            QVERIFY(q.exec(QStringLiteral("PRAGMA secure_delete = OFF")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO tblServers (Description, address, "
                                             "Username, Password) VALUES (?, 'h', 'u', ?)")));
            // Enough deleted servers to leave whole pages free, not only gaps in a page.
            QStringList passwords = {kSecret, QStringLiteral(" ")};
            for (int i = 0; i < 200; ++i)
                passwords << gone;
            for (const QString& password : passwords) {
                q.addBindValue(QStringLiteral("Server"));
                q.addBindValue(password);
                QVERIFY(q.exec());
            }
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM tblServers WHERE ServerID > 2")));
            QVERIFY(q.exec(QStringLiteral("UPDATE tblServers SET address = 'news.example'")));
        }
        const QList<QByteArray> before = databaseFileBytes(path);
        QVERIFY(before[0].contains(gone.toUtf8()) && before[1].contains(kSecret.toUtf8()));

        ScriptedPrompter prompter;
        QVERIFY(openDatabaseAtStartup(dir_->paths(), prompter, kConnection));
        QVERIFY(prompter.calls.isEmpty());
        old = QSqlDatabase();
        closeConnection(older);
        db_ = QSqlDatabase::database(kConnection);
        PasswordVault vault(dir_->paths());
        ServerRow row;
        QVERIFY(ServerStatements::readServer(db_, vault, 1, row));
        QCOMPARE(row.password, kSecret);
        QVERIFY(PasswordVault::isProtected(storedPassword(db_, 1)));
        QCOMPARE(storedPassword(db_, 2), QStringLiteral(" "));
        QCOMPARE(row.address, QStringLiteral("news.example"));

        auto checkNoTrace = [&](const char* when) {
            const QList<QByteArray> files = databaseFileBytes(path);
            for (const QByteArray& bytes : files)
                for (const QString& password : {kSecret, gone})
                    QVERIFY2(!bytes.contains(password.left(10).toUtf8()), when);
            QVERIFY2(files[0].contains("news.example"), when);
        };
        checkNoTrace("while open");
        db_ = QSqlDatabase();
        closeConnection(kConnection);
        checkNoTrace("after closing");
    }

    // A password stored before protection existed is read as it stands.
    void oldUnprotectedValueRead()
    {
        PasswordVault vault(dir_->paths());
        const int id = addServer(vault, QStringLiteral(" "));
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("UPDATE tblServers SET Password = ? WHERE ServerID = ?"));
        q.addBindValue(QStringLiteral("oldPlain"));
        q.addBindValue(id);
        QVERIFY(q.exec());
        ServerRow row;
        QVERIFY(ServerStatements::readServer(db_, vault, id, row));
        QCOMPARE(row.password, QStringLiteral("oldPlain"));
        QVERIFY(row.passwordRead);
        // Saved again, it is protected from then on.
        QVERIFY(ServerStatements::saveServer(db_, vault, row));
        QVERIFY(storedPassword(db_, id).startsWith(PasswordVault::kMarker));
    }

    // "No password" stays a single blank; each sealing of a password differs (random nonce).
    void blankAndNonce()
    {
        PasswordVault vault(dir_->paths());
        QString stored;
        QVERIFY(vault.protect(QStringLiteral(" "), stored));
        QCOMPARE(stored, QStringLiteral(" "));
        QString first, second, clear;
        QVERIFY(vault.protect(kSecret, first));
        QVERIFY(vault.protect(kSecret, second));
        QVERIFY(first != second);
        QVERIFY(vault.reveal(second, clear));
        QCOMPARE(clear, kSecret);
        QVERIFY(vault.protect(QStringLiteral("pässwört ✓"), stored));
        QVERIFY(vault.reveal(stored, clear));
        QCOMPARE(clear, QStringLiteral("pässwört ✓"));
    }

    // Sealed values that cannot be opened give an empty password and a false status.
    void unreadableValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("marker alone") << "rwv1:";
        QTest::newRow("not base64") << "rwv1:@@@@not*base64@@@@";
        QTest::newRow("too short") << "rwv1:AAAA";
        QTest::newRow("random bytes")
            << "rwv1:" + QString::fromLatin1(QByteArray(60, '\x5a').toBase64());
    }
    void unreadableValues()
    {
        QFETCH(QString, stored);
        PasswordVault vault(dir_->paths());
        QString clear = QStringLiteral("left over");
        QVERIFY(!vault.reveal(stored, clear));
        QVERIFY(clear.isEmpty());

        const int id = addServer(vault, QStringLiteral(" "));
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("UPDATE tblServers SET Password = ? WHERE ServerID = ?"));
        q.addBindValue(stored);
        q.addBindValue(id);
        QVERIFY(q.exec());
        ServerRow row;
        QVERIFY(ServerStatements::readServer(db_, vault, id, row));
        QVERIFY(!row.passwordRead);
        QVERIFY(row.password.isEmpty());
        QCOMPARE(row.username, QStringLiteral("joe"));
    }

    // A value sealed under another key (the key file lost) does not open.
    void otherKey()
    {
        QString stored;
        {
            PasswordVault vault(dir_->paths());
            QVERIFY(vault.protect(kSecret, stored));
        }
        QVERIFY(QFile::remove(dir_->paths().keyFile()));
        PasswordVault vault(dir_->paths());
        QString clear;
        QVERIFY(!vault.reveal(stored, clear));
        QVERIFY(clear.isEmpty());
    }

    // The key file: made on first use in a folder made for it, 32 bytes, owner-only, kept.
    void keyFile()
    {
        ProgramPaths paths = dir_->paths();
        paths.userDir = dir_->root() + QStringLiteral("/user/not/yet/there");
        QString stored;
        {
            PasswordVault vault(paths);
            QVERIFY(!QFile::exists(paths.keyFile()));
            QVERIFY(vault.protect(kSecret, stored));
        }
        const QFileInfo info(paths.keyFile());
        QVERIFY(info.exists());
        QCOMPARE(info.size(), 32);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(paths.keyFile()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QFile file(paths.keyFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray key = file.readAll();
        file.close();
        PasswordVault again(paths);
        QString clear;
        QVERIFY(again.reveal(stored, clear));
        QCOMPARE(clear, kSecret);
        QVERIFY(again.protect(kSecret, stored));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), key);
    }

    // A key file that another user may read or write, or that another user owns, is secret no
    // more: it is refused with its path and the command that mends it, and nothing is sealed or
    // opened with it. The command given mends it.
    void exposedKeyFileRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<QString>("mend");
        QTest::newRow("readable by all") << 0644 << false << "chmod 600 %1";
        QTest::newRow("readable by the group") << 0640 << false << "chmod 600 %1";
        QTest::newRow("writable by others") << 0602 << false << "chmod 600 %1";
        QTest::newRow("group execute bit") << 0610 << false << "chmod 600 %1";
        QTest::newRow("owned by another user") << 0600 << true << "sudo chown root %1";
    }
    void exposedKeyFileRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(QString, mend);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const QString path = dir_->paths().keyFile();
        QString sealed;
        {
            PasswordVault vault(dir_->paths());
            QVERIFY(vault.protect(kSecret, sealed));
        }
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        if (otherOwner)
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        const QByteArray key = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        PasswordVault vault(dir_->paths());
        QString clear = QStringLiteral("left over");
        QVERIFY(!vault.reveal(sealed, clear));
        QVERIFY(clear.isEmpty());
        QVERIFY2(vault.problem().contains(path), qPrintable(vault.problem()));
        QVERIFY2(vault.problem().contains(QLatin1Char('"') + mend.arg(path) + QLatin1Char('"')),
                 qPrintable(vault.problem()));
        QString stored = QStringLiteral("left over");
        QVERIFY(!vault.protect(kSecret, stored));
        QVERIFY(stored.isEmpty());
        // Saving a server says why, and stores nothing.
        QString error;
        int id = 0;
        ServerRow row;
        row.password = kSecret;
        QVERIFY(!ServerStatements::insertServer(db_, vault, row, id, error));
        QCOMPARE(error, vault.problem());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), key); // neither replaced nor changed

        if (otherOwner)
            QCOMPARE(::chown(name.constData(), 0, 0), 0);
        else
            QCOMPARE(::chmod(name.constData(), 0600), 0);
        PasswordVault mended(dir_->paths());
        QVERIFY(mended.reveal(sealed, clear));
        QCOMPARE(clear, kSecret);
    }

    // A key file shorter than a key was cut off while it was being made: nothing was sealed
    // with it, so sealing makes it anew; a longer one is not ours to replace.
    void keyFileOfTheWrongSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("madeAnew");
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("one byte short") << 31 << true;
        QTest::newRow("one byte long") << 33 << false;
    }
    void keyFileOfTheWrongSize()
    {
        QFETCH(int, size);
        QFETCH(bool, madeAnew);
        const QString path = dir_->paths().keyFile();
        const QByteArray bytes(size, '\x11');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        PasswordVault vault(dir_->paths());
        QString stored;
        QCOMPARE(vault.protect(kSecret, stored), madeAnew);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        if (!madeAnew) {
            QCOMPARE(now, bytes);
            QVERIFY2(vault.problem().contains(path), qPrintable(vault.problem()));
            return;
        }
        QCOMPARE(now.size(), 32);
        PasswordVault again(dir_->paths());
        QString clear;
        QVERIFY(again.reveal(stored, clear));
        QCOMPARE(clear, kSecret);
    }

    // Without a usable key nothing is stored: no row with a clear or unopenable password.
    void noKeyNoWrite()
    {
        ProgramPaths paths = dir_->paths();
        paths.userDir = dir_->root() + QStringLiteral("/blocker");
        QFile blocker(paths.userDir);
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        PasswordVault vault(paths);
        QCOMPARE(addServer(vault, kSecret), 0);
        QSqlQuery q(db_);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM tblServers")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // A server without a password needs no key.
        QVERIFY(addServer(vault, QStringLiteral(" ")) > 0);
    }
};

QTEST_GUILESS_MAIN(TestStoreVault)
#include "tst_store_vault.moc"
