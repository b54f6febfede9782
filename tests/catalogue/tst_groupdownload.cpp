// The group download and import without a window, against the fake server (for the replies a
// real server cannot be made to give) or by handing arrivals to the handler. What the progress
// window would show is the recording display's record; the window itself has its own tests.
#include "DownloadFixture.h"
#include "engine/PostingRun.h"
#include "engine/PostingSettings.h"
#include "store/GroupStatements.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// A small disk for one test: a tmpfs of the given size mounted over a folder (root only), so
// that writes there run out of space as on a full disk. Unmounted when it goes.
class SmallDisk {
public:
    SmallDisk(const QString& dir, qint64 bytes) : dir_(dir)
    {
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                      QStringLiteral("-o"), QStringLiteral("size=%1").arg(bytes),
                                      QStringLiteral("tmpfs"), dir})
                   == 0;
    }
    ~SmallDisk()
    {
        if (mounted_ && QProcess::execute(QStringLiteral("umount"), {dir_}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir_});
    }
    bool mounted() const { return mounted_; }

    // Fills the disk with a file of its own, then gives `leave` bytes of it back.
    bool fillLeaving(qint64 leave)
    {
        QFile filler(dir_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        return filler.resize(qMax<qint64>(0, filler.size() - leave));
    }
    void removeFiller() { QFile::remove(dir_ + QStringLiteral("/filler")); }

private:
    QString dir_;
    bool mounted_ = false;
};

QList<QByteArray> randomPieces(const QByteArray& bytes, int maxSize, quint32 seed)
{
    QRandomGenerator rng(seed);
    QList<QByteArray> out;
    for (qsizetype i = 0; i < bytes.size();) {
        const int size = 1 + rng.bounded(maxSize);
        out << bytes.mid(i, size);
        i += size;
    }
    return out;
}

// The bytes of the lines over 1025 bytes long beyond their first 1025 (a line ends at CR LF
// or a lone CR).
qsizetype droppedBytes(const QByteArray& bytes)
{
    qsizetype dropped = 0;
    qsizetype length = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool lineEnd =
            bytes[i] == '\r' || (bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r');
        length = lineEnd ? 0 : length + 1;
        if (length > 1025)
            ++dropped;
    }
    return dropped;
}

const QString kUnableToRetrieve =
    QStringLiteral("Ravenwire was unable to retrieve the groups from the specified news server.");
} // namespace

class TestGroupDownload : public QObject {
    Q_OBJECT

    // The download closed the window once and left the wizard to the window's closing (the
    // import at its end, a refusal with 480).
    static void verifyWindowClosed(const DownloadFixture& f)
    {
        QCOMPARE(f.display.windowClosed, 1);
        QCOMPARE(f.display.wizardShown, 0);
    }
    // The failure clean-up ended the download: it showed the wizard and closed the window.
    static void verifyCleanedUp(const DownloadFixture& f)
    {
        QCOMPARE(f.display.wizardShown, 1);
        QCOMPARE(f.display.windowClosed, 1);
    }

private slots:
    // The whole list from the server in one go: the log, the file, the rows, the message.
    void downloadFromServer()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        fake.groups = {"alt.one", "alt.two", "comp.three"};
        int closedAtMessage = -1;
        f.prompter.onCall = [&](const PromptCall&) { closedAtMessage = f.display.windowClosed; };
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 20000);

        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(3)});
        QCOMPARE(closedAtMessage, 1); // the window closes first
        QCOMPARE(f.display.windowShown, 1);
        verifyWindowClosed(f);
        QCOMPARE(f.storedGroups(7), (QStringList{"alt.one", "alt.two", "comp.three"}));
        QCOMPARE(f.display.log, wholeDownloadLog());
        QCOMPARE(f.display.titles,
                 (QStringList{"Downloading groups...", "Importing Groups into DB..."}));
        for (const QByteArray& c : fake.commands)
            QVERIFY(!c.toUpper().startsWith("AUTHINFO"));
        QVERIFY(fake.commands.contains("MODE READER"));
        QVERIFY(fake.commands.contains("list "));
        QVERIFY(f.conv.s.download.listComplete);
        QVERIFY(!f.conv.s.download.importing);
        // Each arrival is one record; the file ends with the terminating line and a quote.
        const QByteArray file = f.listFile();
        QVERIFY(file.startsWith("\"215 "));
        QVERIFY(file.endsWith("\r\n.\r\n\"\r\n"));
    }

    // Lists of many shapes handed to the handler arrival by arrival: every group arrives whole.
    void listShapes_data()
    {
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("counted");

        const QByteArray end = ".\r\n";
        QTest::newRow("no groups") << QList<QByteArray>{end} << QStringList{} << 0;

        const QStringList many = groupNames(100000, QStringLiteral("comp.random.g"));
        const QByteArray manyBody = listReply(many).mid(32);
        QTest::newRow("100000 groups in random pieces up to 64 KiB")
            << randomPieces(manyBody, 64 * 1024, 4) << many << 100000;

        const QStringList thousand = groupNames(1000);
        QList<QByteArray> bytes;
        for (char c : listReply(thousand).mid(32))
            bytes << QByteArray(1, c);
        QTest::newRow("1000 groups one byte at a time") << bytes << thousand << 1000;

        QTest::newRow("lines without a blank")
            << QList<QByteArray>{"alt.a 1 1 y\r\nnoblank\r\n\r\nalt.b 1 1 y\r\n.\r\n"}
            << QStringList{"alt.a", "alt.b"} << 2;

        QTest::newRow("binary bytes")
            << QList<QByteArray>{QByteArray("alt.\x01\x7f\xe9\xff 1 1 y\r\nalt.\x00nul 1 1 y\r\n"
                                            "alt.b 1 1 y\r\n.\r\n",
                                            48)}
            << QStringList{QString::fromLatin1("alt.\x01\x7f\xe9\xff"),
                           QString::fromLatin1(QByteArray("alt.\x00nul", 8)), "alt.b"}
            << 3;

        QTest::newRow("terminating line split after its dot")
            << QList<QByteArray>{"alt.a 1 1 y\r\n.", "\r\n"} << QStringList{"alt.a"} << 1;
        QTest::newRow("terminating line split after its CR")
            << QList<QByteArray>{"alt.a 1 1 y\r\n.\r", "\n"} << QStringList{"alt.a"} << 1;
        QTest::newRow("a 502 reply after the list request is list data")
            << QList<QByteArray>{"502 x\r\nalt.a 1 1 y\r\n.\r\n"} << QStringList{"502", "alt.a"}
            << 2;
    }
    void listShapes()
    {
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(QStringList, expected);
        QFETCH(int, counted);
        DownloadFixture f;
        FakeNntpServer fake;
        answerListWithStatusOnly(fake);
        f.start(fake);
        QVERIFY(f.conv.s.download.listAccepted);
        QTRY_VERIFY_WITH_TIMEOUT(f.listFile().startsWith("\"215 "), 5000);

        f.feed(arrivals);

        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(counted)});
        // One record per arrival, each exactly as it came.
        QByteArray records = "\"215 list of newsgroups follows\r\n\"\r\n";
        for (const QByteArray& a : arrivals)
            records += '"' + a + "\"\r\n";
        QVERIFY(f.listFile() == records);
        QCOMPARE(f.storedGroups(7), sorted(expected));
        verifyWindowClosed(f);
    }

    // Lines longer than 1024 bytes are cut as they arrive and counted: rw.txt keeps only their
    // first 1025 bytes, no row is made of them, the count leaves them out and the import's last
    // log line tells how many there were. A line of 1024 bytes is a group like any other.
    void longLines_data()
    {
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("cut");
        auto line = [](const QByteArray& name) { return name + " 0000000010 0000000001 y\r\n"; };
        // A line of exactly `bytes` bytes, line end not counted.
        auto lineOf = [](qsizetype bytes) {
            const QByteArray fields = " 1 1 y";
            return "alt." + QByteArray(bytes - 4 - fields.size(), 'x') + fields + "\r\n";
        };
        const QByteArray name1024 = lineOf(1024).left(1024 - 6);
        QTest::newRow("1024 bytes: a group")
            << QList<QByteArray>{lineOf(1024) + ".\r\n"}
            << QStringList{QString::fromLatin1(name1024)} << 0;
        QTest::newRow("1025 bytes: cut")
            << QList<QByteArray>{line("alt.a") + lineOf(1025) + ".\r\n"} << QStringList{"alt.a"}
            << 1;
        QTest::newRow("a short name with 2000 bytes of fields")
            << QList<QByteArray>{"alt.long " + QByteArray(2000, 'f') + "\r\n" + line("alt.a")
                                 + ".\r\n"}
            << QStringList{"alt.a"} << 1;
        const QByteArray body = line("alt.before") + lineOf(100 * 1024) + line("alt.after")
                                + lineOf(5000) + ".\r\n";
        QTest::newRow("100 KiB and 5000 bytes, in pieces of up to 4 KiB")
            << randomPieces(body, 4096, 9) << QStringList{"alt.after", "alt.before"} << 2;
        QList<QByteArray> bytes;
        for (char c : QByteArray(line("alt.a") + lineOf(3000) + line("alt.b") + ".\r\n"))
            bytes << QByteArray(1, c);
        QTest::newRow("3000 bytes, one byte an arrival")
            << bytes << QStringList{"alt.a", "alt.b"} << 1;
        // A lone LF ends no line (the import reads it as a byte of the line): alt.b is part of
        // the line of z's.
        QTest::newRow("ended by a lone CR, and a lone LF")
            << QList<QByteArray>{line("alt.a") + QByteArray(2000, 'y') + "\r"
                                 + QByteArray(2000, 'z') + "\n" + line("alt.b") + line("alt.c")
                                 + ".\r\n"}
            << QStringList{"alt.a", "alt.c"} << 2;
    }
    void longLines()
    {
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(QStringList, expected);
        QFETCH(int, cut);
        DownloadFixture f;
        FakeNntpServer fake;
        answerListWithStatusOnly(fake);
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(f.listFile().startsWith("\"215 "), 5000);

        f.feed(arrivals);

        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(expected.size())});
        QCOMPARE(f.storedGroups(7), sorted(expected));
        QStringList log = wholeDownloadLog();
        if (cut > 0)
            log << QStringLiteral("Skipped  %1 lines of the list longer than 1024 bytes (not "
                                  "imported).")
                       .arg(cut);
        QCOMPARE(f.display.log, log);
        // One record per arrival; of each line only its first 1025 bytes are written.
        QByteArray all;
        for (const QByteArray& a : arrivals)
            all += a;
        QCOMPARE(f.listFile().size(),
                 qsizetype(36 + 4 * arrivals.size()) + all.size() - droppedBytes(all));
    }

    // A line of 100 MB from the server, between two groups: it is never held whole, rw.txt
    // gets 1025 bytes of it, and the groups around it are imported.
    void lineOf100MegabytesFromServer()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        answerList(fake, ModeReader::Answered, [](FakeNntpServer& s) {
            s.send("215 list follows\r\nalt.before 1 1 y\r\nalt.");
            s.send(QByteArray(100 * 1024 * 1024, 'x'));
            s.send(" 1 1 y\r\nalt.after 1 1 y\r\n.\r\n");
        });
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 60000);
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(2)});
        QCOMPARE(f.storedGroups(7), (QStringList{"alt.after", "alt.before"}));
        QCOMPARE(f.display.log.last(),
                 QStringLiteral("Skipped  1 lines of the list longer than 1024 bytes (not "
                                "imported)."));
        QVERIFY2(QFileInfo(f.paths().listFile()).size() < 1024 * 1024,
                 qPrintable(QString::number(QFileInfo(f.paths().listFile()).size())));
    }

    // A late reply to MODE READER and the beginning of the list in one arrival: only that
    // status line is dropped, the list lines after it are written and imported.
    void statusLineBeforeList_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        const QByteArray list = listReply({"alt.a", "alt.b"});
        QTest::newRow("one arrival") << QList<QByteArray>{"200 reader mode\r\n" + list};
        QTest::newRow("status line split")
            << QList<QByteArray>{"200 read", "er mode\r\n" + list};
        QTest::newRow("two status lines, then the list")
            << QList<QByteArray>{"200 greeting\r\n200 reader mode\r\n" + list};
    }
    void statusLineBeforeList()
    {
        QFETCH(QList<QByteArray>, pieces);
        DownloadFixture f;
        FakeNntpServer fake;
        // MODE READER is answered late, with the list.
        answerList(fake, ModeReader::Unanswered,
                   [pieces](FakeNntpServer& s) { s.sendInPieces(pieces, 100); });
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 10000);
        QVERIFY(pieces.size() == 1 || fake.splitsConfirmed());
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(2)});
        QCOMPARE(f.storedGroups(7), (QStringList{"alt.a", "alt.b"}));
        QVERIFY(f.listFile().startsWith("\"215 list of newsgroups follows\r\nalt.a "));
    }

    // The reply to MODE READER arrives only after the list request: it ends the wait for the
    // list at once, and the list that follows is still written and imported.
    void lateModeReaderReply()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        answerList(fake, ModeReader::Unanswered, [](FakeNntpServer& s) {
            s.sendInPieces({"200 reader mode\r\n", listReply({"alt.a", "alt.b"})}, 500);
        });
        f.start(fake);
        QVERIFY(f.conv.s.download.listAccepted);
        QCOMPARE(f.display.status, QStringLiteral("0 Groups"));
        QCOMPARE(f.listFile(), QByteArray()); // the status reply is not written
        QVERIFY(f.prompter.calls.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 10000);
        QVERIFY(fake.splitsConfirmed());
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(2)});
        QCOMPARE(f.storedGroups(7), (QStringList{"alt.a", "alt.b"}));
        QVERIFY(f.listFile().startsWith("\"215 "));
    }

    // The greeting comes late, in two arrivals: the user name goes out only after it.
    void greetingComesLate()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        fake.greetingPieces = {"200 news ", "server ready\r\n"};
        fake.groups = {"alt.one"};
        bool greetedFirst = false;
        fake.onCommand = [&](FakeNntpServer& s, const QByteArray& line) {
            if (line.toUpper().startsWith("AUTHINFO USER"))
                greetedFirst = s.splitsConfirmed();
            return false;
        };
        f.start(fake, QStringLiteral("user"), QStringLiteral("secret"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 10000);
        QVERIFY(greetedFirst);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.storedGroups(7), QStringList{"alt.one"});
    }

    // 100,000 groups over the socket in random pieces up to 64 KiB, some sent back to back.
    void manyGroupsOverTheSocket()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        const QStringList groups = groupNames(100000, QStringLiteral("comp.socket.g"));
        const QList<QByteArray> pieces = randomPieces(listReply(groups), 64 * 1024, 11);
        answerList(fake, ModeReader::Answered,
                   [pieces](FakeNntpServer& s) { s.sendInPieces(pieces, 2); });
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 60000);
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(100000)});
        QCOMPARE(f.storedGroups(7), sorted(groups));
    }

    // The whole reply, status line included, one byte an arrival: the request is accepted
    // and every group stored.
    void wholeReplyOneByteAtATime()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        const QByteArray reply = listReply(groupNames(1000));
        answerList(fake, ModeReader::Unanswered, [&f, reply](FakeNntpServer&) {
            QTimer::singleShot(0, &f.download, [&f, reply] {
                for (char c : reply)
                    f.conv.groupDataHandler(QByteArray(1, c));
            });
        });
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 20000);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(1000)});
        QCOMPARE(f.storedGroups(7), sorted(groupNames(1000)));
    }

    // Records keep the arrivals as they came; the status shows the length divided by 35.
    void recordsAndStatus()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        answerListWithStatusOnly(fake);
        f.start(fake);
        QCOMPARE(f.display.status, QStringLiteral("0 Groups"));
        QTRY_VERIFY_WITH_TIMEOUT(f.listFile().startsWith("\"215 "), 5000);
        f.feed({"alt.a 1 1 y\r\nalt.", "b 1 1 y\r\n"});
        const QByteArray expected = "\"215 list of newsgroups follows\r\n\"\r\n"
                                    "\"alt.a 1 1 y\r\nalt.\"\r\n\"b 1 1 y\r\n\"\r\n";
        QCOMPARE(f.listFile(), expected);
        QCOMPARE(f.display.status, QString::number(qRound(expected.size() / 35.0)));
        f.feed({".\r\n"});
        QCOMPARE(f.storedGroups(7), (QStringList{"alt.a", "alt.b"}));
    }

    // 1000 groups: a commit before the rows of lines 101, 202, ... 909 (the title then shows the
    // lines handled), the progress bar shown and at last at every file line's share of the
    // total, every file line in the total.
    void batchesAndProgress()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        answerListWithStatusOnly(fake);
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(f.listFile().startsWith("\"215 "), 5000);
        QStringList titles;
        QList<int> committed;
        bool importingShown = false;
        f.display.onTitle = [&](const QString& title) {
            if (title == QStringLiteral("Importing Groups into DB..."))
                importingShown = f.conv.s.download.importing;
            if (!title.startsWith(QStringLiteral("Importing Groups (")))
                return;
            titles << title;
            committed << f.sql("SELECT count(*) FROM tblMaster WHERE ServerID = 7").toInt();
        };

        // The file: the status line and a lone quote, then 1000 groups, "." and a lone quote.
        f.feed({listReply(groupNames(1000)).mid(32)});

        QVERIFY(importingShown);
        QStringList expectedTitles;
        QList<int> expectedCommitted;
        for (int lines = 101; lines <= 909; lines += 101) {
            expectedTitles << QStringLiteral("Importing Groups (%1)").arg(lines);
            // The rows of the lines before the previous commit's line.
            expectedCommitted << (lines == 101 ? 0 : lines - 101 - 1);
        }
        QCOMPARE(titles, expectedTitles);
        QCOMPARE(committed, expectedCommitted);
        QCOMPARE(f.storedGroups(7).size(), 1000);
        QCOMPARE(f.conv.s.download.groupCount, 1004);
        QVERIFY(f.display.progressBarShown);
        QCOMPARE(f.display.progress, 1000.0 / 1004); // lines handled 100, 200, ... 1000
    }

    // A second import of the same server adds only the new groups; known ones keep their flags.
    void secondImportKeepsFlags()
    {
        DownloadFixture f;
        {
            FakeNntpServer fake;
            fake.groups.clear();
            for (const QString& g : groupNames(500))
                fake.groups << g.toLatin1();
            f.start(fake);
            QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 20000);
        }
        f.sql("UPDATE tblMaster SET List3 = 'Y' WHERE Details = ?", {"alt.test.g7"});
        f.prompter.calls.clear();
        {
            FakeNntpServer fake;
            for (const QString& g : groupNames(600))
                fake.groups << g.toLatin1();
            f.start(fake);
            QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 20000);
        }
        QCOMPARE(f.messages(kDoneTitle), QStringList{doneText(600)});
        QCOMPARE(f.storedGroups(7), sorted(groupNames(600)));
        QCOMPARE(f.sql("SELECT List3 FROM tblMaster WHERE Details = ?", {"alt.test.g7"}).toString(),
                 QStringLiteral("Y"));
        QCOMPARE(f.sql("SELECT count(*) FROM tblMaster WHERE List3 = 'Y'").toInt(), 1);
    }

    // Replies before the list are judged only as complete lines, wherever the arrivals were
    // cut: a reply code cut in two is no list data, a cut between CR and LF swallows nothing,
    // and a "381 " reply in pieces logs on. rw.txt begins exactly at the "215 " line.
    void replyLinesCutAcrossArrivals_data()
    {
        QTest::addColumn<QList<QByteArray>>("listPieces");
        QTest::addColumn<QList<QByteArray>>("passPieces"); // the reply to AUTHINFO USER
        const QByteArray list = listReply({"alt.a", "alt.b"});
        const QList<QByteArray> whole = {"381 PASS required\r\n"};
        QTest::newRow("a 200 code cut after two digits")
            << QList<QByteArray>{"200 news server ready\r\n20", "0 reader mode\r\n" + list}
            << whole;
        QTest::newRow("CR and LF of the reply before the list cut apart")
            << QList<QByteArray>{"200 reader mode\r", "\n" + list} << whole;
        QTest::newRow("the status line of the list in pieces")
            << QList<QByteArray>{"200 reader mode\r\n21", "5 list of news", "groups follows\r",
                                 "\n" + list.mid(32)}
            << whole;
        QTest::newRow("a 381 reply cut between CR and LF")
            << QList<QByteArray>{"200 reader mode\r\n" + list}
            << QList<QByteArray>{"381 PASS required\r", "\n"};
        QTest::newRow("a 381 reply cut after its code")
            << QList<QByteArray>{"200 reader mode\r\n" + list}
            << QList<QByteArray>{"381", " PASS required\r\n"};
    }
    void replyLinesCutAcrossArrivals()
    {
        QFETCH(QList<QByteArray>, listPieces);
        QFETCH(QList<QByteArray>, passPieces);
        DownloadFixture f;
        FakeNntpServer fake;
        bool split = true;
        fake.onCommand = [&](FakeNntpServer& s, const QByteArray& line) {
            const QByteArray upper = line.toUpper();
            if (upper.startsWith("MODE"))
                return true; // answered with the list
            if (upper.startsWith("AUTHINFO USER") && passPieces.size() > 1) {
                s.sendInPieces(passPieces, 100);
                return true;
            }
            if (upper.startsWith("AUTHINFO PASS"))
                split = split && (passPieces.size() == 1 || s.splitsConfirmed());
            if (!upper.startsWith("LIST"))
                return false;
            s.sendInPieces(listPieces, 100);
            return true;
        };
        f.start(fake, QStringLiteral("user"), QStringLiteral("secret"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 10000);
        QCOMPARE(f.prompter.texts("info"), QStringList{doneText(2)});
        QVERIFY(split && (listPieces.size() == 1 || fake.splitsConfirmed()));
        QCOMPARE(f.storedNames(7), (QList<QByteArray>{"alt.a", "alt.b"}));
        QVERIFY2(f.listFile().startsWith("\"215 list of newsgroups follows\r\n"),
                 f.listFile().left(60).constData());
    }

    // INN's status line ends in a quote; an arrival that ends between its CR and LF, and names
    // that begin with neither a letter nor a digit: every name stored as INN listed it.
    void innStatusLineAndNames_data()
    {
        QTest::addColumn<int>("cut"); // where the first arrival ends, from the status line's end
        QTest::newRow("between CR and LF") << -1;
        QTest::newRow("after the status line") << 0;
        QTest::newRow("before the closing quote") << -3;
    }
    void innStatusLineAndNames()
    {
        QFETCH(int, cut);
        const QByteArray status = "215 Newsgroups in form \"group high low status\"\r\n";
        const QByteArray reply = status + "control 0000000000 0000000001 n\r\n"
                                 "_under.start 0000000000 0000000001 y\r\n"
                                 "+plus 0000000000 0000000001 y\r\n.\r\n";
        const int at = int(status.size()) + cut;
        DownloadFixture f;
        FakeNntpServer fake;
        answerList(fake, ModeReader::Answered, [reply, at](FakeNntpServer& s) {
            s.sendInPieces({reply.left(at), reply.mid(at)}, 100);
        });
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 10000);
        QVERIFY(fake.splitsConfirmed());
        QCOMPARE(f.prompter.texts("info"), QStringList{doneText(3)});
        QCOMPARE(f.storedNames(7), (QList<QByteArray>{"+plus", "_under.start", "control"}));
    }

    // Names as the server's bytes: case-distinct names are two groups, Latin-1 bytes and UTF-8
    // are stored exactly (and shown, Latin-1 decoded as Latin-1).
    void namesStoredAsBytes()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        const QList<QByteArray> names = {"alt.Case.test", "alt.case.test", "alt.caf\xE9",
                                         "alt.caf\xC3\xA9", "alt.\xFF\x01", "_under.start"};
        fake.groups = names;
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 10000);
        QCOMPARE(f.prompter.texts("info"), QStringList{doneText(6)});
        QList<QByteArray> expected = names;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(f.storedNames(7), expected);
        QVERIFY(f.storedGroups(7).contains(QString::fromLatin1("alt.caf\xE9")));
        QVERIFY(f.storedGroups(7).contains(QString::fromUtf8("alt.caf\xC3\xA9")));
    }

    // A list of those names, posted as one article: the Newsgroups line holds each name exactly
    // as the server listed it, and the log shows them as text.
    void namesPostedAsListed()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        const QList<QByteArray> names = {"alt.caf\xE9", "alt.caf\xC3\xA9", "alt.Case.test",
                                         "alt.case.test"};
        fake.groups = names;
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 10000);
        {
            QSqlDatabase db = openConnection(f.paths().databaseFile(), QStringLiteral("select"));
            QVERIFY(GroupStatements::selectByKeyword(db, 7, 2, GroupStatements::kAllKeyword));
        }
        closeConnection(QStringLiteral("select"));

        PostingSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.serverID = 7;
        settings.listID = 2;
        settings.crossPostLot = 4;
        settings.email = QStringLiteral("poster@example.com");
        settings.subjectList = {QStringLiteral("Names as listed")};
        settings.messageText = QStringLiteral("Hello");
        f.prompter.calls.clear();
        // The run has a conversation of its own, as a fresh opening of the window gives it (the
        // download's conversation still takes every arrival for the list).
        NntpConversation run(f.display, f.prompter, f.pump, f.clock);
        settings.connection.port = fake.port();
        doPosts(run, settings, f.paths());
        QCOMPARE(fake.articles.size(), 1);
        QVERIFY(fake.articles[0].contains("\r\nNewsgroups: " + names.join(',') + "\r\n"));
        QVERIFY(f.display.log.contains(QStringLiteral("Posting to : ")
                                       + QString::fromLatin1("alt.caf\xE9,")
                                       + QString::fromUtf8("alt.caf\xC3\xA9")
                                       + QStringLiteral(",alt.Case.test,alt.case.test")));
        QCOMPARE(run.s.failCount, 0);
        closeConnection(run.s.postDB);
    }

    // The server closes the connection before the whole list has come: a message, the failure
    // clean-up, nothing imported, no half-written rw.txt. A whole list followed by the close is
    // imported as usual.
    void listCutOffByClose_data()
    {
        QTest::addColumn<int>("sent"); // bytes of the reply sent before the close; -1: all
        const QByteArray reply = listReply(groupNames(50));
        QTest::newRow("after the status line") << 32;
        QTest::newRow("in the middle of a line") << 100;
        QTest::newRow("after a whole line") << int(reply.indexOf("alt.test.g3 "));
        QTest::newRow("all but the terminating line") << int(reply.size()) - 3;
        QTest::newRow("the whole list, then the close") << -1;
    }
    void listCutOffByClose()
    {
        QFETCH(int, sent);
        const QByteArray reply = listReply(groupNames(50));
        DownloadFixture f;
        FakeNntpServer fake;
        answerList(fake, ModeReader::Answered, [&](FakeNntpServer& s) {
            s.send(sent < 0 ? reply : reply.left(sent));
            QTimer::singleShot(200, &s, [&s] { s.closeClient(); });
        });
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 10000);
        QTest::qWait(300);
        if (sent < 0) {
            QCOMPARE(f.prompter.texts("info"), QStringList{doneText(50)});
            QCOMPARE(f.storedGroups(7), sorted(groupNames(50)));
            verifyWindowClosed(f);
            return;
        }
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("The news server closed the connection before the whole list of "
                                "groups had arrived.  No groups were imported."));
        QCOMPARE(f.storedGroups(7), QStringList{});
        QVERIFY(!QFile::exists(f.paths().listFile()));
        QVERIFY(f.conv.s.aborted);
        QVERIFY(!f.conv.s.download.listComplete);
        verifyCleanedUp(f);
    }

    // The server closes the connection instead of answering the list request.
    void closedInsteadOfListReply()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        answerList(fake, ModeReader::Unanswered, [](FakeNntpServer& s) { s.closeClient(); });
        f.start(fake);
        QCOMPARE(f.prompter.texts("info"), QStringList{kUnableToRetrieve});
        verifyCleanedUp(f);
    }

    // The first command waits for the server's greeting: a late greeting comes before MODE
    // READER, and without any greeting the download fails with its message.
    void greetingAwaited()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        fake.greeting.clear();
        fake.groups = {"alt.one"};
        bool greeted = false;
        bool greetedBeforeModeReader = false;
        fake.onCommand = [&](FakeNntpServer&, const QByteArray& line) {
            if (line.toUpper().startsWith("MODE"))
                greetedBeforeModeReader = greeted;
            return false;
        };
        QTimer greeter;
        greeter.setInterval(20);
        QObject::connect(&greeter, &QTimer::timeout, &fake, [&] {
            if (fake.connections == 0 || greeted)
                return;
            greeted = true;
            QTimer::singleShot(300, &fake, [&] { fake.send("200 late but ready\r\n"); });
        });
        greeter.start();
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 10000);
        QCOMPARE(f.prompter.texts("info"), QStringList{doneText(1)});
        QVERIFY(fake.commands.contains("MODE READER"));
        QVERIFY(greetedBeforeModeReader);
    }
    void noGreeting()
    {
        DownloadFixture f(100);
        FakeNntpServer fake;
        fake.greeting.clear();
        f.start(fake);
        QCOMPARE(f.prompter.texts("info"), QStringList{kUnableToRetrieve});
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        QVERIFY(!fake.commands.contains("MODE READER"));
        QVERIFY(!fake.commands.contains("list "));
        verifyCleanedUp(f);
    }

    // A refusal with 480 at any time: one message, the window closed, nothing imported.
    void refusedWith480_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("alone") << QByteArray("480 Authentication required for command\r\n");
        QTest::newRow("with more text") << QByteArray("480 Authentication required\r\n"
                                                      "215 ignored\r\nalt.a 1 1 y\r\n.\r\n");
    }
    void refusedWith480()
    {
        QFETCH(QByteArray, reply);
        DownloadFixture f;
        FakeNntpServer fake;
        answerList(fake, ModeReader::Answered, [reply](FakeNntpServer& s) { s.send(reply); });
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 10000);
        QTest::qWait(100);
        QCOMPARE(f.prompter.texts("info"),
                 QStringList{"You must have a valid username and password to download groups "
                             "from this news server."});
        QVERIFY(f.conv.s.aborted);
        verifyWindowClosed(f); // the window's closing ends the connection and shows the wizard
        QCOMPARE(f.conv.s.download.listFileNo, qint16(-9999));
        QCOMPARE(f.storedGroups(7), QStringList{});
    }

    // A 502 reply before the list request: its own text as the message, then the failure
    // clean-up without a message of its own.
    void refusedWith502BeforeList()
    {
        DownloadFixture f;
        FakeNntpServer fake;
        fake.onCommand = [](FakeNntpServer& s, const QByteArray& line) {
            if (!line.toUpper().startsWith("AUTHINFO USER"))
                return false;
            s.send("502 access denied\r\n");
            return true;
        };
        f.start(fake, QStringLiteral("user"), QStringLiteral("secret"));
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text, QStringLiteral("502 access denied\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        QVERIFY(!fake.commands.contains("list "));
        verifyCleanedUp(f);
        QVERIFY(!QFile::exists(f.paths().listFile()));
    }

    // A 502 reply after the list request, before any list: no message of its own, nothing
    // written (rw.txt begins at the list's "215 " line); the request is then not accepted in
    // time.
    void reply502AfterListRequest()
    {
        DownloadFixture f(100);
        FakeNntpServer fake;
        answerList(fake, ModeReader::Unanswered,
                   [](FakeNntpServer& s) { s.send("502 no permission\r\n"); });
        f.start(fake);
        QCOMPARE(f.prompter.texts("info"), QStringList{kUnableToRetrieve});
        QCOMPARE(f.listFile(), QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        verifyCleanedUp(f);
        QCOMPARE(f.storedGroups(7), QStringList{});
    }

    // A refusing reply that ends in a full stop before the list request: the log-on fails,
    // nothing is closed or imported.
    void fullStopBeforeListRequest()
    {
        DownloadFixture f(100);
        FakeNntpServer fake;
        fake.onCommand = [](FakeNntpServer& s, const QByteArray& line) {
            if (!line.toUpper().startsWith("AUTHINFO PASS"))
                return false;
            s.send("482 Authentication rejected.\r\n.\r\n");
            return true;
        };
        f.start(fake, QStringLiteral("user"), QStringLiteral("secret"));
        QCOMPARE(f.prompter.calls.size(), 1);
        QVERIFY(f.prompter.calls[0].text.startsWith("Ravenwire was unable to authinticate"));
        QVERIFY(!f.conv.s.download.listComplete);
        QVERIFY(!QFile::exists(f.paths().listFile()));
        verifyCleanedUp(f);
    }

    // The list request is not accepted in time (the clock is the test's).
    void listNotAccepted()
    {
        DownloadFixture f(100);
        FakeNntpServer fake;
        // Neither the list request nor MODE READER is answered (a late 200 reply to MODE
        // READER would be taken as acceptance).
        answerList(fake, ModeReader::Unanswered, [](FakeNntpServer&) {});
        f.start(fake);
        QCOMPARE(f.prompter.texts("info"), QStringList{kUnableToRetrieve});
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        verifyCleanedUp(f);
    }

    // The captions while the list request waits: the elapsed seconds, rounded, nothing while 0.
    void requestingListCaptions()
    {
        DownloadFixture f(100);
        FakeNntpServer fake;
        answerList(fake, ModeReader::Unanswered, [](FakeNntpServer&) {});
        f.start(fake);

        QStringList requesting; // one entry per change
        for (const QString& c : f.display.statuses)
            if (c.startsWith(QStringLiteral("Requesting List"))
                && (requesting.isEmpty() || requesting.last() != c))
                requesting << c;
        QStringList expected{QStringLiteral("Requesting List"),
                             QStringLiteral("Requesting List...  seconds")};
        for (int secs = 1; secs <= 30; ++secs)
            expected << QStringLiteral("Requesting List... %1 seconds").arg(secs);
        QCOMPARE(requesting, expected);
        QCOMPARE(f.prompter.texts("info").size(), 1);
    }

    // The list file cannot be made or written, or the database cannot be opened for the
    // import: one message, and the failure clean-up.
    void filesThatFail_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        const QString create =
            QStringLiteral("Ravenwire was unable to create the group list file ");
        const QString write = QStringLiteral("Ravenwire was unable to write the group list file ");
        const QString open = QStringLiteral("Ravenwire was unable to open the RW Database ");
        QTest::newRow("rw.txt is a folder") << "folder" << create;
        QTest::newRow("rw.txt cannot be written") << "full" << write;
        QTest::newRow("rw.mdb is missing") << "nodb" << open;
        QTest::newRow("rw.mdb is not a database") << "junkdb" << open;
        QTest::newRow("rw.mdb without tblMaster") << "notable" << open;
    }
    void filesThatFail()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        DownloadFixture f;
        const QString list = f.paths().listFile();
        const QString db = f.paths().databaseFile();
        if (how == "folder")
            QVERIFY(QDir().mkpath(list));
        if (how == "full")
            QVERIFY(QFile::link("/dev/full", list));
        if (how == "nodb" || how == "junkdb")
            QVERIFY(QFile::remove(db));
        if (how == "junkdb") {
            QFile junk(db);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(4096, 'j'));
        }
        if (how == "notable")
            f.sql("DROP TABLE tblMaster");
        FakeNntpServer fake;
        fake.groups = {"alt.one", "alt.two"};
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        QVERIFY2(f.prompter.calls[0].text.startsWith(message),
                 qPrintable(f.prompter.calls[0].text));
        verifyCleanedUp(f);
        QVERIFY(f.conv.s.aborted);
    }

    // The disk fills while rw.txt is written: the message names the cause, and the part
    // written is removed so that the disk has its room back.
    void listFileOnAFullDisk()
    {
        DownloadFixture f;
        SmallDisk disk(f.paths().programDir, 256 * 1024);
        if (!disk.mounted())
            QSKIP("cannot mount a small tmpfs here (needs root)");
        QVERIFY(createDatabaseFile(f.paths().databaseFile()));
        ListFileLimits limits;
        limits.leastFreeSpace = 0; // the write itself is to fail
        f.download.setListFileLimits(limits);
        FakeNntpServer fake;
        for (const QString& g : groupNames(20000))
            fake.groups << g.toLatin1();
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Ravenwire was unable to write the group list file ")
                     + QDir::toNativeSeparators(f.paths().listFile())
                     + QStringLiteral(" (No space left on device)."));
        verifyCleanedUp(f);
        QCOMPARE(f.storedGroups(7), QStringList{});
        QVERIFY(!QFile::exists(f.paths().listFile()));
        QVERIFY(QStorageInfo(f.paths().programDir).bytesAvailable() > 128 * 1024);
    }

    // A list that never ends: the download stops once rw.txt passes its largest size or the
    // disk holding it runs short of room, says why, removes rw.txt and imports nothing.
    void endlessList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rw.txt passes its largest size") << "largest";
        QTest::newRow("the disk reports little room left") << "probe";
        QTest::newRow("a small disk fills") << "disk";
    }
    void endlessList()
    {
        QFETCH(QString, how);
        DownloadFixture f;
        std::unique_ptr<SmallDisk> disk;
        ListFileLimits limits;
        QString why;
        if (how == "largest") {
            limits.largestFile = qint64(3) << 20;
            why = QStringLiteral("has grown past 3 MB and the server's list has not ended.");
        } else if (how == "probe") {
            // 67 MB free at first, less and less as rw.txt grows.
            limits.freeSpace = [&f](const QString& path) {
                return path == f.paths().listFile() ? (qint64(67) << 20) - QFileInfo(path).size()
                                                    : qint64(-1);
            };
            why = QStringLiteral("has less than 64 MB free.");
        } else {
            disk = std::make_unique<SmallDisk>(f.paths().programDir, 16 << 20);
            if (!disk->mounted())
                QSKIP("cannot mount a small tmpfs here (needs root)");
            QVERIFY(createDatabaseFile(f.paths().databaseFile()));
            limits.leastFreeSpace = qint64(10) << 20;
            limits.freeSpaceCheckEvery = 64 * 1024;
            why = QStringLiteral("has less than 10 MB free.");
        }
        f.download.setListFileLimits(limits);
        FakeNntpServer fake;
        fake.streamListWithoutEnd();
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.prompter.calls.isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        const QString text = f.prompter.calls[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Ravenwire stopped the download: the "))
                     && text.endsWith(why + QStringLiteral("  No groups were imported.")),
                 qPrintable(text));
        QVERIFY(text.contains(QDir::toNativeSeparators(f.paths().listFile())));
        QVERIFY(!QFile::exists(f.paths().listFile()));
        QCOMPARE(f.storedGroups(7), QStringList{});
        verifyCleanedUp(f);
        QVERIFY(fake.endlessListBytes > (qint64(1) << 20));
    }

    // By default rw.txt may reach 1 GiB and leave 64 MiB free, as the system reports them.
    void listFileLimitsByDefault()
    {
        const ListFileLimits limits;
        QCOMPARE(limits.largestFile, qint64(1024) * 1024 * 1024);
        QCOMPARE(limits.leastFreeSpace, qint64(64) * 1024 * 1024);
        const QString dir = QDir::tempPath();
        QVERIFY(limits.freeSpace(dir) > 0);
        QCOMPARE(limits.freeSpace(QStringLiteral("/no/such/folder/rw.txt")), qint64(-1));
    }

    // The database refuses a batch (another program holds it locked, or the disk is full): the
    // import stops at once, says why, and reports the groups actually stored.
    void importRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("cause");
        QTest::newRow("locked from the start") << "locked" << "database is locked";
        QTest::newRow("locked after two batches") << "locked later" << "database is locked";
        QTest::newRow("disk full") << "full" << "database or disk is full";
    }
    void importRefused()
    {
        QFETCH(QString, how);
        QFETCH(QString, cause);
        constexpr int kGroups = 5000;
        DownloadFixture f;
        std::unique_ptr<SmallDisk> disk;
        if (how == "full") {
            disk = std::make_unique<SmallDisk>(f.paths().programDir, 2 * 1024 * 1024);
            if (!disk->mounted())
                QSKIP("cannot mount a small tmpfs here (needs root)");
            QVERIFY(createDatabaseFile(f.paths().databaseFile()));
        }
        QSqlDatabase other = openConnection(f.paths().databaseFile(), QStringLiteral("other"));
        QSqlQuery lock(other);
        auto takeLock = [&] { QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE"))); };
        if (how == "locked")
            takeLock();
        if (disk) {
            // The disk is small on purpose: rw.txt may use it all.
            ListFileLimits limits;
            limits.leastFreeSpace = 0;
            f.download.setListFileLimits(limits);
        }
        f.display.onTitle = [&](const QString& title) {
            if (how == "locked later" && title == QStringLiteral("Importing Groups (202)"))
                QTimer::singleShot(0, &f.download, takeLock); // once the batch is committed
            if (how == "full" && title == QStringLiteral("Importing Groups into DB..."))
                QVERIFY(disk->fillLeaving(96 * 1024));
        };
        FakeNntpServer fake;
        answerListWithStatusOnly(fake);
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(f.listFile().startsWith("\"215 "), 5000);

        f.feed({listReply(groupNames(kGroups)).mid(32)});

        if (lock.isActive())
            lock.exec(QStringLiteral("ROLLBACK"));
        lock.finish();
        if (disk)
            disk->removeFiller();
        const int stored = int(f.storedGroups(7).size());
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text,
                 QStringLiteral("Ravenwire was unable to store the news groups in the RW Database "
                                "(%1).  The import stopped with  %2 news groups stored.")
                     .arg(cause)
                     .arg(stored));
        if (how == "locked")
            QCOMPARE(stored, 0);
        else
            QVERIFY2(stored >= 201 && stored < kGroups, qPrintable(QString::number(stored)));
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands.contains("QUIT"), 5000);
        verifyCleanedUp(f);
        QVERIFY(!f.conv.s.download.importing);
        other = QSqlDatabase();
        closeConnection(QStringLiteral("other"));
    }

    // A database that lacks the table of list names still takes the server's groups.
    void databaseWithoutListTable()
    {
        DownloadFixture f;
        f.sql("DROP TABLE tblListMain");
        FakeNntpServer fake;
        fake.groups = {"alt.one", "alt.two"};
        f.start(fake);
        QTRY_VERIFY_WITH_TIMEOUT(!f.messages(kDoneTitle).isEmpty(), 10000);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.storedGroups(7), (QStringList{"alt.one", "alt.two"}));
    }

    // The import finds no list file: one message, the window closed, the wizard back.
    void importWithoutListFile()
    {
        DownloadFixture f;
        f.download.loadlist();
        QCOMPARE(f.prompter.calls.size(), 1);
        QVERIFY(f.prompter.calls[0].text.startsWith(
            "Ravenwire was unable to read the group list file "));
        verifyCleanedUp(f);
    }
};

QTEST_MAIN(TestGroupDownload)
#include "tst_groupdownload.moc"
