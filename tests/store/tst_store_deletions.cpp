// Deleting a server with its groups, and a list with its flags, each in one transaction, on a
// real database file. A trigger that refuses the second statement shows that the first one is
// taken back with it.
#include "store/DatabaseConnection.h"
#include "store/GroupStatements.h"
#include "store/ServerStatements.h"

#include "FreshDatabase.h"
#include "StoreShortcuts.h"
#include "TempProgramDir.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace ServerStatements;

namespace {
const QString kConnection = QStringLiteral("tst-deletions");
} // namespace

class TestStoreDeletions : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramDir> dir_;
    QSqlDatabase db_;
    int server_ = 0;
    int other_ = 0;

    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(db_);
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(db_);
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }

    int groupCount(int serverID)
    {
        return value(QStringLiteral("SELECT count(*) FROM tblMaster WHERE ServerID = ?"),
                     {serverID}).toInt();
    }

    int flaggedCount(int serverID, int slot)
    {
        return value(QStringLiteral("SELECT count(*) FROM tblMaster WHERE ServerID = ? AND %1 = "
                                    "'Y'").arg(slotColumn(slot, "")), {serverID}).toInt();
    }

private slots:
    void init()
    {
        QVERIFY(makeFreshDatabase(dir_, db_, kConnection));
        PasswordVault vault(dir_->paths());
        QVERIFY(insertServer(db_, vault, QStringLiteral("News"), QStringLiteral("news.example"),
                             QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                             &server_));
        QVERIFY(insertServer(db_, vault, QStringLiteral("Other"), QStringLiteral("other.example"),
                             QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                             &other_));
        for (int id : {server_, other_}) {
            GroupAppender appender(db_, id);
            for (const char* name : {"alt.test", "misc.test", "comp.lang.c"})
                QVERIFY(appender.append(QByteArrayView(name)) == GroupAppender::Outcome::Stored);
        }
        QVERIFY(setListNameAndEmail(db_, server_, 3, QStringLiteral("Sports"),
                                    QStringLiteral("me@example.org")));
        QVERIFY(setListCount(db_, server_, 3, 2));
        exec(QStringLiteral("UPDATE tblMaster SET List3 = 'Y' WHERE Details <> 'alt.test'"));
    }

    void cleanup() { dropFreshDatabase(dir_, db_, kConnection); }

    void serverGoesWithItsGroups()
    {
        QString error;
        int stepsSeen = 0;
        QVERIFY(deleteServerWithGroups(db_, server_, error, [&] {
            ++stepsSeen;
            // Between the two statements the groups are gone and the row is still there.
            QCOMPARE(groupCount(server_), 0);
            QCOMPARE(value(QStringLiteral("SELECT count(*) FROM tblServers WHERE ServerID = ?"),
                           {server_}).toInt(), 1);
        }));
        QCOMPARE(stepsSeen, 1);
        QVERIFY(error.isEmpty());
        QCOMPARE(groupCount(server_), 0);
        QVERIFY(!value(QStringLiteral("SELECT 1 FROM tblServers WHERE ServerID = ?"), {server_})
                     .isValid());
        QCOMPARE(groupCount(other_), 3);
        QVERIFY(!db_.rollback()); // no transaction is left open
    }

    // The call made while the groups are deleted comes during that statement only: not for
    // a small server's few rows, and never for a later statement of the connection.
    void callsMeanwhileOnlyWhileTheGroupsGo()
    {
        QList<QByteArray> many;
        for (int i = 0; i < 100000; ++i)
            many << QByteArray("alt.many.group") + QByteArray::number(i);
        qint32 stored = 0;
        QVERIFY(db_.transaction());
        QVERIFY(GroupAppender(db_, other_).appendAll(many, stored));
        QVERIFY(db_.commit());
        QString error;
        int calls = 0;
        QVERIFY(deleteServerWithGroups(db_, server_, error, {}, [&] { ++calls; }));
        QCOMPARE(calls, 0);
        QVERIFY(deleteServerWithGroups(db_, other_, error, {}, [&] { ++calls; }));
        QVERIFY(calls >= 2);
        QCOMPARE(groupCount(other_), 0);
        const int seen = calls;
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 1000000) SELECT count(*) FROM n"));
        QCOMPARE(calls, seen);
    }

    // The row refused after the groups were deleted: the groups come back.
    void refusedRowKeepsTheGroups()
    {
        exec(QStringLiteral("CREATE TRIGGER keepServers BEFORE DELETE ON tblServers BEGIN "
                            "SELECT RAISE(ABORT, 'servers are kept here'); END"));
        QString error;
        QVERIFY(!deleteServerWithGroups(db_, server_, error));
        QCOMPARE(error, QStringLiteral("servers are kept here"));
        QCOMPARE(groupCount(server_), 3);
        QCOMPARE(value(QStringLiteral("SELECT Description FROM tblServers WHERE ServerID = ?"),
                       {server_}).toString(), QStringLiteral("News"));
        QVERIFY(!db_.rollback());
    }

    void listGoesWithItsFlags()
    {
        QString error;
        QVERIFY(deleteList(db_, server_, 3, error));
        QCOMPARE(value(QStringLiteral("SELECT List3Name || '|' || List3Email || '|' || List3Count "
                                      "FROM tblServers WHERE ServerID = ?"), {server_}).toString(),
                 QStringLiteral(" | |0"));
        QCOMPARE(flaggedCount(server_, 3), 0);
        QVERIFY(!db_.rollback());
    }

    // The flags refused after the slot was cleared: the slot keeps its name, e-mail and count.
    void refusedFlagsKeepTheList()
    {
        exec(QStringLiteral("CREATE TRIGGER keepFlags BEFORE UPDATE OF List3 ON tblMaster BEGIN "
                            "SELECT RAISE(ABORT, 'flags are kept here'); END"));
        QString error;
        QVERIFY(!deleteList(db_, server_, 3, error));
        QCOMPARE(error, QStringLiteral("flags are kept here"));
        QCOMPARE(value(QStringLiteral("SELECT List3Name || '|' || List3Email || '|' || List3Count "
                                      "FROM tblServers WHERE ServerID = ?"), {server_}).toString(),
                 QStringLiteral("Sports|me@example.org|2"));
        QCOMPARE(flaggedCount(server_, 3), 2);
        QVERIFY(!db_.rollback());
    }

    void missingServerOrSlotIsNamed()
    {
        QString error;
        QVERIFY(!deleteList(db_, 999, 3, error));
        QCOMPARE(error, QStringLiteral("the news server is no longer in the database"));
        error.clear();
        QVERIFY(!deleteList(db_, server_, 16, error));
        QCOMPARE(error, QStringLiteral("there is no list 16"));
        QCOMPARE(flaggedCount(server_, 3), 2);
    }

    // A refused insert names its cause and keeps nothing.
    void refusedInsertIsNamed()
    {
        exec(QStringLiteral("CREATE TRIGGER noServers BEFORE INSERT ON tblServers BEGIN "
                            "SELECT RAISE(ABORT, 'no room for servers'); END"));
        PasswordVault vault(dir_->paths());
        int id = -1;
        QString error;
        QVERIFY(!insertServer(db_, vault, QStringLiteral("New"), QStringLiteral("new.example"),
                              QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), id,
                              error));
        QCOMPARE(id, 0);
        QCOMPARE(error, QStringLiteral("no room for servers"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM tblServers")).toInt(), 2);
    }
};

QTEST_MAIN(TestStoreDeletions)
#include "tst_store_deletions.moc"
