// The statements on tblServers and tblMaster, run on a real database file.
#include "store/DatabaseConnection.h"
#include "store/GroupName.h"
#include "store/GroupStatements.h"
#include "store/ServerStatements.h"

#include "FreshDatabase.h"
#include "StoreShortcuts.h"
#include "TempProgramDir.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>

#include <functional>
#include <memory>

using namespace GroupStatements;
using namespace ServerStatements;

namespace {

// Name of the connection behind db_. init and cleanup must pass the same one, and a second
// connection open at the same time needs another name, such as the "other" of
// findBeyondFirstFetch.
const QString kConnection = QStringLiteral("tst-statements");

// The groups of server 1 used by the keyword cases; server 2 holds one group of its own that
// no statement on server 1 may touch.
const QStringList kGroups = {
    QStringLiteral("alt.binaries.test"), QStringLiteral("comp.bin.misc"),
    QStringLiteral("rec.arts_misc"),     QStringLiteral("alt.100%pure"),
    QStringLiteral("misc.test"),         QStringLiteral("comp.lang.c"),
};

// Takes its list by value, so the caller's stays as it was. The order is QString's case-sensitive
// one, capitals before small letters: "alt.CAFE.plain" comes before "alt.caf" followed by é.
// Expected and actual lists must both go through it, or be written in that order, to compare
// equal.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Names beyond ASCII: valid UTF-8 (é, Cyrillic) and a Latin-1 byte (\xE9).
const QByteArray kUtf8Cafe = "alt.caf\xC3\xA9";
// The last byte, \xE9, opens a longer UTF-8 sequence that never follows, so the name as a whole is
// not valid UTF-8 and has to take the blob path in namesBeyondAscii.
const QByteArray kLatin1Cafe = "fr.caf\xE9";
// Small letters throughout; the capitals that should find this name are spelled out as bytes in
// namesBeyondAscii_data.
const QByteArray kCyrillicNews = "ru.\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8";

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each data row, so
// a test starts from two servers, seven groups and no flags set. The tests set up flags and read
// them back with plain SQL of their own (setFlag, groupsFlagged), so that a statement is not
// judged by another statement. Most of them also look at a second server or a neighbouring slot,
// to catch a write whose WHERE clause is too wide.
class TestStoreStatements : public QObject {
    Q_OBJECT

    std::unique_ptr<TempProgramDir> dir_;
    // Built on the paths of dir_, so it is made after the directory and released before it.
    std::unique_ptr<PasswordVault> vault_;
    QSqlDatabase db_;
    // Keys given out by the database in init. 0 stands for no server, since addServer returns it
    // on failure.
    int server1_ = 0;
    int server2_ = 0;

    // Adds a server through the short form of insertServer, which takes no port, security or
    // number of connections, so those columns get their defaults. Returns the new key, or 0 if the
    // insert failed. The single blanks are stored values: serverRowsRoundTrip expects to read " "
    // back, not an empty string.
    int addServer(const QString& description)
    {
        int id = 0;
        if (!insertServer(db_, *vault_, description, QStringLiteral("news.example"),
                          QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), &id))
            return 0;
        return id;
    }

    // Stores names as UTF-8 bytes and expects each one to be new to the server; a name already
    // there gives Known and fails the test. A failed check returns from this helper only, so the
    // calling test function still runs on.
    void addGroups(int serverID, const QStringList& names)
    {
        GroupAppender appender(db_, serverID);
        for (const QString& name : names)
            QVERIFY2(appender.append(name.toUtf8()) == GroupAppender::Outcome::Stored,
                     qPrintable(name));
    }

    // Writes a flag directly, without the statements under test. The column name is pasted in
    // because SQL can bind values but not names; slot 3 gives the column List3. Details is
    // compared with bound text, so this finds names stored as text, not one stored as a blob.
    void setFlag(int serverID, const QString& details, int slot, const QVariant& flag)
    {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("UPDATE tblMaster SET %1 = ? WHERE ServerID = ? AND Details = ?")
                      .arg(slotColumn(slot, "")));
        q.addBindValue(flag);
        q.addBindValue(serverID);
        q.addBindValue(details);
        QVERIFY(q.exec());
        // Exactly one row must change: a misspelt group would match none, and the test would then
        // go on without the flag it relies on.
        QCOMPARE(q.numRowsAffected(), 1);
    }

    // The server's groups whose flag of `slot` is `flag` (null: no value), sorted by name.
    QStringList groupsFlagged(int serverID, int slot, const QVariant& flag)
    {
        QSqlQuery q(db_);
        const QString column = slotColumn(slot, "");
        // SQL needs two forms here, because "= NULL" is true for no row; groups without a value
        // are found only with IS NULL. The cast to BLOB returns the stored bytes for text and blob
        // names alike, so groupNameText decodes both the same way.
        q.prepare(flag.isNull()
                      ? QStringLiteral("SELECT CAST(Details AS BLOB) FROM tblMaster WHERE "
                                       "ServerID = ? AND %1 IS NULL ORDER BY Details").arg(column)
                      : QStringLiteral("SELECT CAST(Details AS BLOB) FROM tblMaster WHERE "
                                       "ServerID = ? AND %1 = ? ORDER BY Details").arg(column));
        q.addBindValue(serverID);
        // The IS NULL form has a single placeholder, so the flag is bound only for the other one.
        if (!flag.isNull())
            q.addBindValue(flag);
        QStringList out;
        if (q.exec())
            while (q.next())
                out << groupNameText(q.value(0).toByteArray());
        // Sorted again, since the database's order is not QString's: SQLite puts every blob after
        // every text, so a Latin-1 name would come last whatever its letters.
        return sorted(out);
    }


private slots:
    void init()
    {
        // The order matters: the vault needs the paths of dir_, the servers need the open
        // database, and the groups need the server keys.
        QVERIFY(makeFreshDatabase(dir_, db_, kConnection));
        vault_ = std::make_unique<PasswordVault>(dir_->paths());
        server1_ = addServer(QStringLiteral("First"));
        server2_ = addServer(QStringLiteral("Second"));
        // Rejects the 0 of a failed addServer, and makes sure that the second server has the
        // higher key.
        QVERIFY(server1_ > 0 && server2_ > server1_);
        addGroups(server1_, kGroups);
        addGroups(server2_, {QStringLiteral("alt.binaries.other")});
    }

    void cleanup()
    {
        // The vault goes first, while the directory it was built on is still there. Qt Test calls
        // cleanup after a failed test too, so the next one does not inherit this database.
        vault_.reset();
        dropFreshDatabase(dir_, db_, kConnection);
    }

    // Statements 1, 2, 4, 5: the server list and a whole row, written back by its key.
    void serverRowsRoundTrip()
    {
        QList<ServerListEntry> servers;
        QVERIFY(readServerList(db_, servers));
        QCOMPARE(servers.size(), 2);
        QCOMPARE(servers[0].serverID, server1_);
        QCOMPARE(servers[0].description, QStringLiteral("First"));
        QCOMPARE(servers[1].serverID, server2_);

        ServerRow row;
        QVERIFY(readServer(db_, *vault_, server1_, row));
        QCOMPARE(row.serverID, server1_);
        QCOMPARE(row.address, QStringLiteral("news.example"));
        QCOMPARE(row.username, QStringLiteral(" "));
        QCOMPARE(row.password, QStringLiteral(" "));
        // A slot never used has no count at all (NULL). That differs from a cleared slot, whose
        // count is 0; see slotThreeCleared.
        QVERIFY(!row.list(1).inUse());
        QVERIFY(row.list(1).count.isNull());

        row.description = QStringLiteral("Renamed");
        row.address = QStringLiteral("news2.example");
        row.username = QStringLiteral("joe");
        row.password = QStringLiteral("s3cret");
        QVERIFY(saveServer(db_, *vault_, row));
        // Read into a new object, so that the values compared come from the database and not from
        // the row just edited.
        ServerRow again;
        QVERIFY(readServer(db_, *vault_, server1_, again));
        QCOMPARE(again.description, QStringLiteral("Renamed"));
        QCOMPARE(again.address, QStringLiteral("news2.example"));
        QCOMPARE(again.username, QStringLiteral("joe"));
        QCOMPARE(again.password, QStringLiteral("s3cret"));
        QVERIFY(again.passwordRead);

        // No server has the key 9999. Reading it fails, and so does saving to it: a save updates
        // an existing row and does not add one.
        QVERIFY(!readServer(db_, *vault_, 9999, again));
        ServerRow missing;
        missing.serverID = 9999;
        QVERIFY(!saveServer(db_, *vault_, missing));
    }

    // How a server is reached: a new server on port 119 in the clear unless it says otherwise;
    // its port and security saved with the row; its trusted certificate stored on its own, kept
    // by a save of a row read before it was stored, and forgotten only while it is still the
    // one the caller knew.
    void serverConnectionColumns()
    {
        // server1_ was added without a port or security, so this row shows the defaults.
        ServerRow plain;
        QVERIFY(readServer(db_, *vault_, server1_, plain));
        QCOMPARE(plain.port, 119);
        QCOMPARE(plain.security, QStringLiteral("None"));
        // QCOMPARE treats a null and an empty QString as equal, so this accepts either. Whether
        // the column itself holds NULL is asked separately, at the end of this test.
        QCOMPARE(plain.trustedCertificate, QString());

        ServerRow tls;
        tls.description = QStringLiteral("Secure");
        tls.address = QStringLiteral("news.example");
        tls.username = QStringLiteral("joe");
        tls.password = QStringLiteral("pw");
        tls.email = QStringLiteral(" ");
        // The form of insertServer that takes a whole row carries the port and security along, and
        // reports a failure as text in error.
        tls.port = 563;
        tls.security = QStringLiteral("TLS");
        int id = 0;
        QString error;
        QVERIFY2(insertServer(db_, *vault_, tls, id, error), qPrintable(error));
        ServerRow read;
        QVERIFY(readServer(db_, *vault_, id, read));
        QCOMPARE(read.port, 563);
        QCOMPARE(read.security, QStringLiteral("TLS"));
        QCOMPARE(read.password, QStringLiteral("pw"));

        const QString first = QStringLiteral("AA:BB");
        const QString second = QStringLiteral("CC:DD");
        // This call takes the program's paths, not db_. The object named read was filled earlier,
        // so it holds no certificate; if saveServer wrote that field as well, the save below would
        // wipe out the one stored here.
        QVERIFY(storeTrustedCertificate(dir_->paths(), id, first, error));
        // Saved from the row read before: the stored certificate stays.
        read.port = 8563;
        read.security = QStringLiteral("STARTTLS");
        QVERIFY(saveServer(db_, *vault_, read, error));
        ServerRow saved;
        QVERIFY(readServer(db_, *vault_, id, saved));
        QCOMPARE(saved.port, 8563);
        QCOMPARE(saved.security, QStringLiteral("STARTTLS"));
        QCOMPARE(saved.trustedCertificate, first);

        // Replaces first by second, so that the next call names a certificate that is no longer
        // the stored one.
        QVERIFY(setTrustedCertificate(db_, id, second, error));
        QVERIFY(forgetTrustedCertificate(db_, id, first, error)); // not the one there now
        QVERIFY(readServer(db_, *vault_, id, saved));
        QCOMPARE(saved.trustedCertificate, second);
        // Now the caller names the stored certificate, and it is removed. The call before returned
        // true as well although it removed nothing, so the return value does not tell the two
        // cases apart.
        QVERIFY(forgetTrustedCertificate(db_, id, second, error));
        QSqlQuery q(db_);
        QVERIFY(q.exec(QStringLiteral("SELECT TrustedCertificate FROM tblServers WHERE ServerID = %1")
                           .arg(id))
                && q.next());
        // Asks the column itself: a forgotten certificate is NULL, not an empty text, a difference
        // that comparing QStrings would not show.
        QVERIFY(q.isNull(0));
        // Only one row was fetched, so the SELECT is still open; finish ends it, leaving no read
        // pending on db_ for the next call.
        q.finish();

        // An unknown server is a failure with a message, unlike forgetting a certificate that has
        // since been replaced.
        QVERIFY(!storeTrustedCertificate(dir_->paths(), 9999, first, error));
        QVERIFY(!error.isEmpty());
    }

    // A server's number of connections: 1 unless it says otherwise, stored by insert and save.
    void connectionCountStored()
    {
        ServerRow row;
        QVERIFY(readServer(db_, *vault_, server1_, row));
        QCOMPARE(row.connections, 1);
        // The row read from server 1 serves as a template for a new server. It still carries
        // server 1's key, but insertServer gives the new row its own key and returns it in id.
        row.description = QStringLiteral("Many");
        row.connections = 8;
        int id = 0;
        QString error;
        QVERIFY2(insertServer(db_, *vault_, row, id, error), qPrintable(error));
        ServerRow read;
        QVERIFY(readServer(db_, *vault_, id, read));
        QCOMPARE(read.connections, 8);
        // 50 is the upper end of the accepted range, so it must be stored unchanged.
        read.connections = 50;
        QVERIFY2(saveServer(db_, *vault_, read, error), qPrintable(error));
        QSqlQuery q(db_);
        QVERIFY(q.exec(QStringLiteral("SELECT ServerID, Connections FROM tblServers ORDER BY 1")));
        QList<int> stored;
        while (q.next())
            stored << q.value(1).toInt();
        // In key order: server 1, server 2, the new one. Three rows with 1, 1 and 50 show that the
        // insert did not overwrite server 1 and that the save reached only its own row.
        QCOMPARE(stored, QList<int>({1, 1, 50}));
    }

    // A number of connections edited into the file by hand outside 1..50 reads as the nearest
    // number inside.
    void connectionCountEditedByHand_data()
    {
        // The column stored is what gets written to the table; read is what readServer must return
        // for it. Rows inside 1..50 come back unchanged, those outside move to the nearer end: -3
        // to 1, 51 to 50.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("one") << QVariant(1) << 1;
        QTest::newRow("fifty") << QVariant(50) << 50;
        QTest::newRow("none") << QVariant(0) << 1;
        QTest::newRow("below none") << QVariant(-3) << 1;
        QTest::newRow("fifty-one") << QVariant(51) << 50;
        // 4294967297 is 2^32 + 1. Cut down to 32 bits it would be 1, so the expected 50 holds only
        // if the limit is applied before the number is narrowed.
        QTest::newRow("beyond 32 bits") << QVariant(qint64(4294967297)) << 50;
        // SQLite keeps a text that is no number even in a numeric column, so a word can really
        // turn up here. It must read as 1, just as 0 does.
        QTest::newRow("a word") << QVariant(QStringLiteral("many")) << 1;
    }
    void connectionCountEditedByHand()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, read);
        // Plain SQL stands in for the edit by hand; going through saveServer would test the
        // writing side as well.
        QSqlQuery q(db_);
        QVERIFY(q.prepare(
            QStringLiteral("UPDATE tblServers SET Connections = ? WHERE ServerID = ?")));
        q.addBindValue(stored);
        q.addBindValue(server1_);
        QVERIFY(q.exec());
        ServerRow row;
        QVERIFY(readServer(db_, *vault_, server1_, row));
        QCOMPARE(row.connections, read);
    }

    // Server keys travel as 16-bit numbers: a key past 32767 is not handed out.
    void serverKeysStaySixteenBit()
    {
        // sqlite_sequence holds the last key SQLite gave out for an AUTOINCREMENT table. Its row
        // for tblServers exists because init has already added servers. With 32766 there, the next
        // key is 32767, the largest signed 16-bit number, and the one after would be 32768.
        QSqlQuery q(db_);
        QVERIFY(q.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 32766 "
                                      "WHERE name = 'tblServers'")));
        QCOMPARE(addServer(QStringLiteral("Last")), 32767);
        QCOMPARE(addServer(QStringLiteral("Too many")), 0);
        QList<ServerListEntry> servers;
        QVERIFY(readServerList(db_, servers));
        // Two servers from init plus "Last": the refused insert must leave no row behind.
        QCOMPARE(servers.size(), 3);
        QCOMPARE(servers.last().description, QStringLiteral("Last"));
    }

    // Statements 3, 6, 7, 8: a list slot named, renamed, counted and its address read.
    void listSlotWrites()
    {
        // Naming an empty slot is enough to put it in use; no group has to be flagged for that.
        QVERIFY(setListNameAndEmail(db_, server1_, 4, QStringLiteral("Tests"),
                                    QStringLiteral("me@example.org")));
        QString email;
        QVERIFY(readListEmail(db_, server1_, 4, email));
        QCOMPARE(email, QStringLiteral("me@example.org"));

        ServerRow row;
        QVERIFY(readServer(db_, *vault_, server1_, row));
        QVERIFY(row.list(4).inUse());
        // saveListSlot takes the name and address from the row's own slot, so the row is edited
        // first and the slot number says which part to write. The count is written by a call of
        // its own.
        row.list(4).name = QStringLiteral("Renamed");
        row.list(4).email = QStringLiteral("you@example.org");
        QVERIFY(saveListSlot(db_, row, 4));
        QVERIFY(setListCount(db_, server1_, 4, 12));

        QVERIFY(readServer(db_, *vault_, server1_, row));
        QCOMPARE(row.list(4).name, QStringLiteral("Renamed"));
        QCOMPARE(row.list(4).email, QStringLiteral("you@example.org"));
        QCOMPARE(row.list(4).count, QVariant(12));
        // The neighbouring slot of the same server and the same slot of the other server both stay
        // unused, so neither the column nor the row was chosen too widely.
        QVERIFY(!row.list(5).inUse());
        ServerRow other;
        QVERIFY(readServer(db_, *vault_, server2_, other));
        QVERIFY(!other.list(4).inUse());
    }

    // Statements 9 and 18: slot 3 cleared, then usable again by a new list.
    void slotThreeCleared()
    {
        // List 2 is there for comparison. comp.lang.c is in both lists and misc.test only in list
        // 3, so clearing the wrong column would show in the groups flagged for 2.
        QVERIFY(setListNameAndEmail(db_, server1_, 3, QStringLiteral("Three"),
                                    QStringLiteral("three@example.org")));
        QVERIFY(setListNameAndEmail(db_, server1_, 2, QStringLiteral("Two"),
                                    QStringLiteral("two@example.org")));
        QVERIFY(setListCount(db_, server1_, 3, 2));
        setFlag(server1_, QStringLiteral("misc.test"), 3, QStringLiteral("Y"));
        setFlag(server1_, QStringLiteral("comp.lang.c"), 3, QStringLiteral("Y"));
        setFlag(server1_, QStringLiteral("comp.lang.c"), 2, QStringLiteral("Y"));

        // Clearing a list takes two statements on two tables: this one resets name, address and
        // count in tblServers, the next one the members' flags in tblMaster. Neither does the
        // other's work.
        QVERIFY(clearListSlot(db_, server1_, 3));
        QVERIFY(clearListFlags(db_, server1_, 3));

        QSqlQuery q(db_);
        q.prepare(QStringLiteral("SELECT List3Name, List3Email, List3Count FROM tblServers "
                                 "WHERE ServerID = ?"));
        q.addBindValue(server1_);
        QVERIFY(q.exec() && q.next());
        // A cleared name or address is a single blank, not an empty text or NULL, and the count is
        // 0. Code that looks for a free slot has to accept this state as well as that of a slot
        // never used; inUse() is false for both.
        QCOMPARE(q.value(0).toString(), QStringLiteral(" "));
        QCOMPARE(q.value(1).toString(), QStringLiteral(" "));
        QCOMPARE(q.value(2), QVariant(0));
        QCOMPARE(groupsFlagged(server1_, 3, QStringLiteral("Y")), QStringList());
        // The two former members go from Y to N. The other four groups had no value and keep none,
        // or they would be listed here too.
        QCOMPARE(groupsFlagged(server1_, 3, QStringLiteral("N")),
                 QStringList({QStringLiteral("comp.lang.c"), QStringLiteral("misc.test")}));
        // The other list keeps its name and members.
        QCOMPARE(groupsFlagged(server1_, 2, QStringLiteral("Y")),
                 QStringList({QStringLiteral("comp.lang.c")}));
        ServerRow row;
        QVERIFY(readServer(db_, *vault_, server1_, row));
        QVERIFY(!row.list(3).inUse());
        QVERIFY(row.list(2).inUse());

        QVERIFY(setListNameAndEmail(db_, server1_, 3, QStringLiteral("Again"),
                                    QStringLiteral("again@example.org")));
        QVERIFY(readServer(db_, *vault_, server1_, row));
        QCOMPARE(row.list(3).name, QStringLiteral("Again"));
    }

    // Statements 10, 11 and 19: deleting a server, with and without group rows.
    void serverDeletion()
    {
        // Starts as the opposite of the first expected answer, so that the call must really write
        // it. The later checks expect false after a true for the same reason.
        bool any = false;
        QVERIFY(hasGroups(db_, server1_, any));
        QVERIFY(any);
        const int empty = addServer(QStringLiteral("No groups"));
        QVERIFY(hasGroups(db_, empty, any));
        QVERIFY(!any);
        // Deleting the groups of a server that has none counts as success, so a caller need not
        // ask hasGroups first.
        QVERIFY(deleteServerGroups(db_, empty));
        QVERIFY(deleteServer(db_, empty));

        QVERIFY(deleteServerGroups(db_, server1_));
        QVERIFY(deleteServer(db_, server1_));
        // Asking about a server that is gone is no error: the call succeeds and the answer is
        // false.
        QVERIFY(hasGroups(db_, server1_, any));
        QVERIFY(!any);
        QList<ServerListEntry> servers;
        QVERIFY(readServerList(db_, servers));
        QCOMPARE(servers.size(), 1);
        QCOMPARE(servers[0].serverID, server2_);
        QCOMPARE(groupsFlagged(server2_, 1, QVariant()),
                 QStringList({QStringLiteral("alt.binaries.other")}));
    }

    // Statement 12: one server's group once; a name that differs only in case is another group
    // (group names are case-sensitive on the wire).
    void appendRefusesKnownGroups()
    {
        using Outcome = GroupAppender::Outcome;
        // misc.test was stored in init by another GroupAppender, so a new one must recognise rows
        // that were there before it.
        GroupAppender appender(db_, server1_);
        QCOMPARE(appender.append("misc.test"), Outcome::Known);
        QCOMPARE(appender.append("MISC.Test"), Outcome::Stored);
        QCOMPARE(appender.append("misc.new"), Outcome::Stored);
        QCOMPARE(appender.append("MISC.Test"), Outcome::Known);
        // The same name under another server is a new group: the server is part of what makes a
        // row unique.
        GroupAppender other(db_, server2_);
        QCOMPARE(other.append("misc.test"), Outcome::Stored);
        // No group has a flag for slot 1, so asking for those without a value lists the whole
        // server: the 6 from init plus MISC.Test and misc.new make 8.
        QCOMPARE(groupsFlagged(server1_, 1, QVariant()).size(), kGroups.size() + 2);
    }

    // Statement 15: select by keyword.
    void selectByKeyword_data()
    {
        // Expected lists may be in any order here, as the test sorts them before comparing.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("<All>") << "<All>" << kGroups;
        // The word for all groups is recognised only in its exact spelling. In any other case it
        // is an ordinary keyword, and no group name contains "<all>".
        QTest::newRow("<all> is a keyword") << "<all>" << QStringList{};
        QTest::newRow("BIN, either case")
            << "BIN" << QStringList{"alt.binaries.test", "comp.bin.misc"};
        // In an SQL LIKE pattern "_" stands for any one character and "%" for any text, so
        // unescaped, each would select all six groups instead of the one that contains it.
        QTest::newRow("underscore literal") << "_" << QStringList{"rec.arts_misc"};
        QTest::newRow("percent literal") << "%" << QStringList{"alt.100%pure"};
        QTest::newRow("TEST") << "TEST" << QStringList{"alt.binaries.test", "misc.test"};
        QTest::newRow("no match") << "zzz" << QStringList{};
        QTest::newRow("apostrophe is data") << "x' OR '1'='1" << QStringList{};
    }
    void selectByKeyword()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, selected);
        // -1 cannot be a number of rows, so a count of 0 must have been written by the call. The
        // namespace is spelled out in the call because this test function has the same name and
        // hides the statement.
        int changed = -1;
        QVERIFY(GroupStatements::selectByKeyword(db_, server1_, 5, keyword, &changed));
        // No group had a flag before, so the number of rows changed equals the number selected.
        QCOMPARE(changed, selected.size());
        QCOMPARE(groupsFlagged(server1_, 5, QStringLiteral("Y")), sorted(selected));
        QCOMPARE(groupsFlagged(server2_, 5, QStringLiteral("Y")), QStringList());
        // The find of the selection grid matches the same way.
        for (const QString& group : kGroups)
            if (keyword != kAllKeyword)
                QCOMPARE(keywordMatches(group, keyword), selected.contains(group));
    }

    // Statement 16: unselect by keyword changes only flagged groups.
    void unselectByKeyword_data()
    {
        // These lists are compared as they stand, so they must be written in sorted order.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("stillSelected");
        QTest::newRow("bin") << "bin" << QStringList{"alt.100%pure", "misc.test"};
        QTest::newRow("<All>") << "<All>" << QStringList{};
        QTest::newRow("<ALL> is a keyword")
            << "<ALL>" << QStringList{"alt.100%pure", "alt.binaries.test", "misc.test"};
        QTest::newRow("percent literal") << "%" << QStringList{"alt.binaries.test", "misc.test"};
    }
    void unselectByKeyword()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, stillSelected);
        // Three groups start with Y, one with N and two with no value, which covers the three
        // states a flag can have here.
        setFlag(server1_, QStringLiteral("alt.binaries.test"), 6, QStringLiteral("Y"));
        setFlag(server1_, QStringLiteral("misc.test"), 6, QStringLiteral("Y"));
        setFlag(server1_, QStringLiteral("alt.100%pure"), 6, QStringLiteral("Y"));
        setFlag(server1_, QStringLiteral("rec.arts_misc"), 6, QStringLiteral("N"));
        // comp.bin.misc and comp.lang.c keep no value.
        QVERIFY(GroupStatements::unselectByKeyword(db_, server1_, 6, keyword));
        QCOMPARE(groupsFlagged(server1_, 6, QStringLiteral("Y")), stillSelected);
        // comp.bin.misc matches the keyword "bin" but was never flagged, so it must keep NULL and
        // not become N. The difference is visible to the user: the selection grid sorts groups
        // never flagged after those with N.
        QVERIFY(groupsFlagged(server1_, 6, QVariant()).contains(QStringLiteral("comp.bin.misc")));
        QVERIFY(groupsFlagged(server1_, 6, QVariant()).contains(QStringLiteral("comp.lang.c")));
    }

    // Names beyond ASCII, stored as the server's bytes: valid UTF-8 as text, other bytes (here
    // Latin-1) as a blob. The keyword statements and the find fold case for every letter and
    // match the same rows; the list reads back the exact bytes; the grid shows Latin-1 bytes
    // decoded as Latin-1.
    void namesBeyondAscii_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("selected");
        const QString utf8Cafe = groupNameText(kUtf8Cafe);
        // The expected name is the text as shown, not the stored bytes. The stored byte \xE9 is é
        // in Latin-1, and the same letter is written \xC3\xA9 in UTF-8.
        const QString latin1Cafe = QString::fromUtf8("fr.caf\xC3\xA9");
        const QString news = groupNameText(kCyrillicNews);
        // SQLite's own LIKE folds case for ASCII letters only, so É finds é only if the statement
        // does its own folding.
        QTest::newRow("CAFÉ") << QString::fromUtf8("CAF\xC3\x89")
                              << QStringList{utf8Cafe, latin1Cafe};
        QTest::newRow("é") << QString::fromUtf8("\xC3\xA9") << QStringList{utf8Cafe, latin1Cafe};
        // Folding byte by byte would not do: one small letter is D1 81 while its capital is D0 A1,
        // so even the first byte changes.
        QTest::newRow("Cyrillic capitals")
            << QString::fromUtf8("\xD0\x9D\xD0\x9E\xD0\x92\xD0\x9E\xD0\xA1\xD0\xA2\xD0\x98")
            << QStringList{news};
        // Case is folded but accents are not dropped: CAFE finds the plain name and neither of the
        // two ending in é.
        QTest::newRow("E is not É") << "CAFE" << QStringList{"alt.CAFE.plain"};
        // As text this keyword is é twice in a row, which none of the names contains.
        QTest::newRow("raw Latin-1 byte is no keyword") << QString::fromLatin1("\xE9\xE9")
                                                       << QStringList{};
    }
    void namesBeyondAscii()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, selected);
        const QList<QByteArray> names = {kUtf8Cafe, kLatin1Cafe, kCyrillicNews, "alt.CAFE.plain"};
        // A server of its own, so that the ASCII groups from init do not mix with the expected
        // lists.
        const int server = addServer(QStringLiteral("Beyond ASCII"));
        {
            GroupAppender appender(db_, server);
            for (const QByteArray& name : names)
                QCOMPARE(appender.append(name), GroupAppender::Outcome::Stored);
            // The same bytes again are the same group, as text and as a blob.
            QCOMPARE(appender.append(kLatin1Cafe), GroupAppender::Outcome::Known);
            QCOMPARE(appender.append(kUtf8Cafe), GroupAppender::Outcome::Known);
        }
        QSqlQuery types(db_);
        QVERIFY(types.exec(QStringLiteral("SELECT count(*) FROM tblMaster WHERE ServerID = %1 "
                                          "AND typeof(Details) = 'blob'").arg(server)));
        QVERIFY(types.next());
        // Only the Latin-1 name is a blob; the other three are valid UTF-8 and stored as text.
        // This matters to plain SQL, where a text never equals a blob, even one with the same
        // bytes.
        QCOMPARE(types.value(0).toInt(), 1);

        int changed = -1;
        QVERIFY(GroupStatements::selectByKeyword(db_, server, 2, keyword, &changed));
        QCOMPARE(groupsFlagged(server, 2, QStringLiteral("Y")), sorted(selected));
        QCOMPARE(changed, selected.size());
        QList<QByteArray> members;
        // readListGroups returns raw bytes, not decoded text, so the check against names would
        // fail if the Latin-1 byte had been turned into UTF-8 on the way.
        QVERIFY(readListGroups(db_, server, 2, members));
        for (const QByteArray& member : members)
            QVERIFY(names.contains(member));
        QCOMPARE(members.size(), selected.size());

        // The find over the grid's rows matches exactly the rows the statement flagged.
        QSqlQueryModel model;
        QVERIFY(setupSelectionModel(model, db_, server, 2));
        QStringList shown, found;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.data(model.index(row, kGroupNameColumn)).toString();
        // Each search starts one row after the last hit; starting at the hit itself would find it
        // again for ever. -1 ends the loop.
        for (int row = findGroupRow(model, keyword, 0); row >= 0;
             row = findGroupRow(model, keyword, row + 1))
            found << shown[row];
        QCOMPARE(sorted(found), sorted(selected));
        QCOMPARE(sorted(shown),
                 sorted(QStringList{"alt.CAFE.plain", groupNameText(kUtf8Cafe),
                                    QString::fromUtf8("fr.caf\xC3\xA9"),
                                    groupNameText(kCyrillicNews)}));

        // Unselect matches the same way.
        QVERIFY(GroupStatements::unselectByKeyword(db_, server, 2, keyword, &changed));
        // The keyword now meets exactly the rows it flagged before, so both counts are the same.
        QCOMPARE(changed, selected.size());
        QCOMPARE(groupsFlagged(server, 2, QStringLiteral("Y")), QStringList{});
    }

    // Statements 13 and 17: the members of a list, read and counted.
    void membersReadAndCounted()
    {
        // Slot 15 is the highest valid one. Of the four flags set, the N does not count, and the Y
        // of server 2 belongs to another server's list of the same number.
        setFlag(server1_, QStringLiteral("misc.test"), 15, QStringLiteral("Y"));
        setFlag(server1_, QStringLiteral("comp.lang.c"), 15, QStringLiteral("y"));
        setFlag(server1_, QStringLiteral("comp.bin.misc"), 15, QStringLiteral("N"));
        setFlag(server2_, QStringLiteral("alt.binaries.other"), 15, QStringLiteral("Y"));
        int count = -1;
        QVERIFY(countSelected(db_, server1_, 15, count));
        QCOMPARE(count, 2); // a lower-case flag counts as well
        QList<QByteArray> members;
        QVERIFY(readListGroups(db_, server1_, 15, members));
        // Sorted here so that the test does not depend on the order in which the members are read.
        std::sort(members.begin(), members.end());
        QCOMPARE(members, (QList<QByteArray>{"comp.lang.c", "misc.test"}));
    }

    // Statement 14: members first, then non-members, then groups never flagged; each by name.
    void selectionGridOrder()
    {
        // Flags are set out of name order, so that the order of the grid can come only from its
        // query.
        setFlag(server1_, QStringLiteral("misc.test"), 7, QStringLiteral("Y"));
        setFlag(server1_, QStringLiteral("alt.binaries.test"), 7, QStringLiteral("Y"));
        setFlag(server1_, QStringLiteral("rec.arts_misc"), 7, QStringLiteral("N"));
        setFlag(server1_, QStringLiteral("comp.bin.misc"), 7, QStringLiteral("N"));
        QSqlQueryModel model;
        QVERIFY(setupSelectionModel(model, db_, server1_, 7));
        QCOMPARE(model.headerData(kSelectedColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Selected"));
        QCOMPARE(model.headerData(kGroupNameColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Group Name"));
        QStringList order, flags;
        for (int row = 0; row < model.rowCount(); ++row) {
            order << model.data(model.index(row, kGroupNameColumn)).toString();
            flags << model.data(model.index(row, kSelectedColumn)).toString();
        }
        QCOMPARE(order, QStringList({"alt.binaries.test", "misc.test", "comp.bin.misc",
                                     "rec.arts_misc", "alt.100%pure", "comp.lang.c"}));
        // A flag without a value shows as an empty text, which tells the last two rows from those
        // with N.
        QCOMPARE(flags, QStringList({"Y", "Y", "N", "N", "", ""}));

        // One row's flag changed by its key; a new query shows it.
        const qint64 id = model.data(model.index(5, kRowIdColumn)).toLongLong();
        QVERIFY(setGroupFlag(db_, id, 7, QStringLiteral("Y")));
        // A model keeps the rows of the query it ran, so it must be set up again to show the
        // change. comp.lang.c then moves from row 5 to row 1, between the two members that were
        // there before.
        QVERIFY(setupSelectionModel(model, db_, server1_, 7));
        QCOMPARE(model.data(model.index(0, kGroupNameColumn)).toString(),
                 QStringLiteral("alt.binaries.test"));
        QCOMPARE(model.data(model.index(1, kGroupNameColumn)).toString(),
                 QStringLiteral("comp.lang.c"));
        // No row has this key, so nothing changes, and that is reported as a failure.
        QVERIFY(!setGroupFlag(db_, 987654, 7, QStringLiteral("Y")));

        // The find runs in the grid's order, from a given row on.
        QCOMPARE(findGroupRow(model, QStringLiteral("TEST"), 0), 0);
        // After the second query the rows are alt.binaries.test, comp.lang.c, misc.test,
        // comp.bin.misc, rec.arts_misc, alt.100%pure. From row 1 on, TEST is found at 2; from 3 on
        // there is none, and the search does not wrap round to row 0.
        QCOMPARE(findGroupRow(model, QStringLiteral("TEST"), 1), 2);
        QCOMPARE(findGroupRow(model, QStringLiteral("TEST"), 3), -1);
        QCOMPARE(findGroupRow(model, QStringLiteral("_"), 0), 4);
    }

    // The find fetches beyond the first rows a grid model holds.
    void findBeyondFirstFetch()
    {
        QStringList many;
        // Padded to four digits, so that the order by name is also the order by number:
        // bulk.group0000 to bulk.group0999.
        for (int i = 0; i < 1000; ++i)
            many << QStringLiteral("bulk.group%1").arg(i, 4, 10, QLatin1Char('0'));
        many << QStringLiteral("zz.last");
        // One transaction for all 1001 inserts; otherwise SQLite would commit each row to disk on
        // its own, which is far slower.
        QVERIFY(db_.transaction());
        addGroups(server1_, many);
        QVERIFY(db_.commit());
        QSqlQueryModel model;
        QVERIFY(setupSelectionModel(model, db_, server1_, 1));
        // QSqlQueryModel reads SQLite results in portions and rowCount() gives only the rows
        // fetched so far. This makes sure the grid really is half read; with everything loaded,
        // the rest of the test would prove nothing.
        QVERIFY(model.rowCount() < many.size());
        // A half-read grid does not stop a flag being saved, here or through another connection.
        const qint64 id = model.data(model.index(0, kRowIdColumn)).toLongLong();
        QVERIFY(setGroupFlag(db_, id, 1, QStringLiteral("Y")));
        {
            // The inner block ends the life of this handle before closeConnection runs, as Qt
            // wants no QSqlDatabase copy left when a connection is removed.
            QSqlDatabase other = openConnection(dir_->paths().databaseFile(), "other");
            QVERIFY(GroupStatements::selectByKeyword(other, server1_, 1, "zz.last"));
        }
        closeConnection("other");
        // This connection reads from the grid's snapshot until the grid is queried again.
        int count = 0;
        // 1, not 2: the flag set through db_ is seen, the one for zz.last from the other
        // connection not yet.
        QVERIFY(countSelected(db_, server1_, 1, count));
        QCOMPARE(count, 1);
        QVERIFY(setupSelectionModel(model, db_, server1_, 1));
        QVERIFY(countSelected(db_, server1_, 1, count));
        QCOMPARE(count, 2);
        // The two members now lead the grid by name: alt.100%pure at row 0, zz.last at row 1.
        QCOMPARE(findGroupRow(model, QStringLiteral("ZZ.LAST"), 0), 1);
        // The grid has 1001 + 6 = 1007 rows. With zz.last moved to the top, rec.arts_misc is the
        // last by name, at row 1006, so the search has to fetch all the remaining portions to
        // reach it.
        QCOMPARE(findGroupRow(model, QStringLiteral("REC.ARTS"), 0),
                 many.size() + kGroups.size() - 1);
    }

    // Names and flags in another case reach the same columns and values.
    void otherCaseNames()
    {
        // Stored as a small y and asked for as 'Y' below: the column itself compares without
        // regard to case, since the query does no folding.
        setFlag(server1_, QStringLiteral("misc.test"), 3, QStringLiteral("y"));
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("SELECT details, SERVERID, list3 FROM TBLMASTER "
                                 "WHERE serverid = ? AND LIST3 = 'Y'"));
        q.addBindValue(server1_);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("misc.test"));
        // QSqlRecord looks up names without regard to case, so code asking for "Details" finds the
        // column even though the query spelled it otherwise.
        QCOMPARE(q.record().indexOf(QStringLiteral("Details")), 0);
        QVERIFY(!q.next());
        // There is no WHERE, so both servers get these values; reading one of them back is enough
        // to show that the names reached the right columns.
        QVERIFY(q.exec(QStringLiteral("UPDATE TBLSERVERS SET list3name = 'x', LIST3EMAIL = 'y'")));
        QString email;
        QVERIFY(readListEmail(db_, server1_, 3, email));
        QCOMPARE(email, QStringLiteral("y"));
    }

    // A slot outside 1..15 fails every statement that takes one, and changes nothing.
    void invalidSlotRefused_data()
    {
        // 0 and 16 lie directly outside the valid range 1..15 and catch a limit that is off by
        // one.
        QTest::addColumn<int>("slot");
        QTest::newRow("0") << 0;
        QTest::newRow("16") << 16;
        QTest::newRow("-1") << -1;
        QTest::newRow("large") << 100000;
    }
    void invalidSlotRefused()
    {
        QFETCH(int, slot);
        // Taken before the first call and compared after the last, so a write by any one of the
        // statements shows.
        const QString before = snapshot();
        ServerRow row;
        // saveListSlot needs a row that exists; with an unknown server it could fail for that
        // reason and not because of the slot.
        QVERIFY(readServer(db_, *vault_, server1_, row));
        QString email;
        QList<QByteArray> groups;
        int count = 0;
        QSqlQueryModel model;
        // Each entry pairs a label, printed if that call wrongly succeeds, with a call that is run
        // only in the loop below. The lambdas capture by reference, so slot and the output
        // variables must outlive the list. A new statement that takes a slot belongs in here too.
        const QList<std::pair<const char*, std::function<bool()>>> statements = {
            {"3", [&] { return readListEmail(db_, server1_, slot, email); }},
            {"6", [&] { return setListNameAndEmail(db_, server1_, slot, "n", "e"); }},
            {"7", [&] { return saveListSlot(db_, row, slot); }},
            {"8", [&] { return setListCount(db_, server1_, slot, 3); }},
            {"9", [&] { return clearListSlot(db_, server1_, slot); }},
            {"13", [&] { return readListGroups(db_, server1_, slot, groups); }},
            {"14", [&] { return setupSelectionModel(model, db_, server1_, slot); }},
            {"14 flag", [&] { return setGroupFlag(db_, 1, slot, "Y"); }},
            {"15", [&] { return GroupStatements::selectByKeyword(db_, server1_, slot, "<All>"); }},
            {"16", [&] { return GroupStatements::unselectByKeyword(db_, server1_, slot, "a"); }},
            {"17", [&] { return countSelected(db_, server1_, slot, count); }},
            {"18", [&] { return clearListFlags(db_, server1_, slot); }},
        };
        for (const auto& [name, statement] : statements)
            QVERIFY2(!statement(), name);
        QCOMPARE(snapshot(), before);
    }

private:
    // Every row of both tables as text, to show that nothing changed.
    QString snapshot()
    {
        // The rows are ordered by their first column, so that two snapshots of the same data give
        // the same text.
        QString out;
        for (const char* table : {"tblServers", "tblMaster"}) {
            QSqlQuery q(db_);
            q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            // The bar after each value keeps neighbours apart: without it, 1 and 23 would read the
            // same as 12 and 3.
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + QLatin1Char('|');
        }
        return out;
    }
};

// Runs with a QCoreApplication, so no display is needed; QSqlQueryModel works without one. The
// .moc file is included because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestStoreStatements)
#include "tst_store_statements.moc"
