// Reading rw.txt back: the record framing undone however the arrivals were cut, the group name
// rules of whole lines, and the writer's records and end-of-list detection.
#include "catalogue/GroupListParser.h"
#include "catalogue/ListFileWriter.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <numeric>

namespace {
// The bytes the program's heap holds in use, large blocks the allocator maps by themselves
// included (0 where the allocator does not tell).
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// rw.txt as the download writes it: one record per arrival.
QByteArray frame(const QList<QByteArray>& arrivals)
{
    QByteArray file;
    for (const QByteArray& a : arrivals)
        file += '"' + a + "\"\r\n";
    return file;
}

QList<qint64> sizesOf(const QList<QByteArray>& arrivals)
{
    QList<qint64> sizes;
    for (const QByteArray& a : arrivals)
        sizes << a.size();
    return sizes;
}

// The names the import takes from a file with records of these sizes: the first line (the
// status line) skipped, then one name per line that has one. `intact` tells whether the file
// held those records.
QList<QByteArray> names(const QByteArray& file, const QList<qint64>& sizes, bool* intact = nullptr)
{
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    RecordSizes recordSizes;
    for (qint64 size : sizes)
        recordSizes.append(size);
    GroupListParser parser(buffer, recordSizes);
    QByteArrayView line;
    parser.nextLine(line);
    QList<QByteArray> out;
    while (parser.nextLine(line)) {
        const QByteArray name = GroupListParser::groupName(line);
        if (!name.isEmpty())
            out << name;
    }
    if (intact)
        *intact = parser.intact();
    return out;
}

// The sizes as they read back.
QList<qint64> listOf(RecordSizes& sizes)
{
    QList<qint64> out;
    sizes.rewind();
    for (qint64 size = 0; sizes.next(size);)
        out << size;
    return out;
}

// The names the import takes from the file these arrivals make.
QList<QByteArray> names(const QList<QByteArray>& arrivals)
{
    bool intact = false;
    const QList<QByteArray> out = names(frame(arrivals), sizesOf(arrivals), &intact);
    return intact ? out : QList<QByteArray>{"<not intact>"};
}

QByteArray listReply(const QList<QByteArray>& groups)
{
    QByteArray reply = "215 list of newsgroups follows\r\n";
    for (const QByteArray& g : groups)
        reply += g + " 0000000010 0000000001 y\r\n";
    return reply + ".\r\n";
}

QList<QByteArray> groupNames(int n, const char* prefix = "alt.test.group")
{
    QList<QByteArray> out;
    for (int i = 0; i < n; ++i)
        out << QByteArray(prefix) + '.' + QByteArray::number(i);
    return out;
}

// The reply cut into arrivals at the given offsets.
QList<QByteArray> cutAt(const QByteArray& reply, QList<int> cuts)
{
    QList<QByteArray> out;
    int from = 0;
    for (int c : cuts) {
        out << reply.mid(from, c - from);
        from = c;
    }
    out << reply.mid(from);
    return out;
}

QList<QByteArray> piecesOf(const QByteArray& reply, int size)
{
    QList<QByteArray> out;
    for (int i = 0; i < reply.size(); i += size)
        out << reply.mid(i, size);
    return out;
}
} // namespace

class TestGroupListParser : public QObject {
    Q_OBJECT
private slots:
    void framingUndone_data()
    {
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<QList<QByteArray>>("expected");

        const QByteArray three = listReply({"alt.one", "alt.two", "alt.three"});
        const QList<QByteArray> threeNames = {"alt.one", "alt.two", "alt.three"};
        const int two = three.indexOf("alt.two");

        QTest::newRow("one piece, 250 groups")
            << QList<QByteArray>{listReply(groupNames(250))} << groupNames(250);
        QTest::newRow("empty list") << QList<QByteArray>{listReply({})} << QList<QByteArray>{};
        QTest::newRow("pieces ending at line ends")
            << cutAt(three, {two, int(three.indexOf("alt.three"))}) << threeNames;
        QTest::newRow("a line split in two") << cutAt(three, {two + 4}) << threeNames;
        QTest::newRow("a line split in three") << cutAt(three, {two + 2, two + 4}) << threeNames;
        QTest::newRow("a line split in five")
            << cutAt(three, {two + 1, two + 2, two + 3, two + 9}) << threeNames;
        QTest::newRow("split between CR and LF")
            << cutAt(three, {two - 1}) << threeNames;
        QTest::newRow("status line split") << cutAt(three, {2, 5}) << threeNames;
        QTest::newRow("terminating line split") << cutAt(three, {int(three.size()) - 2})
                                                << threeNames;
        QTest::newRow("one byte a piece, 1000 groups")
            << piecesOf(listReply(groupNames(1000)), 1) << groupNames(1000);
        // Names are exactly what the server listed, whatever their first character.
        QTest::newRow("first character not a letter or digit")
            << QList<QByteArray>{listReply({"+plus", "_under.start", "9nine", "\"quoted\""})}
            << QList<QByteArray>{"+plus", "_under.start", "9nine", "\"quoted\""};

        // INN's status line ends in a quote, like a record does.
        const QByteArray inn = "215 Newsgroups in form \"group high low status\"\r\n"
                               "control 0000000000 0000000001 n\r\n"
                               "alt.a 0000000000 0000000001 y\r\n.\r\n";
        const QList<QByteArray> innNames = {"control", "alt.a"};
        const int statusEnd = int(inn.indexOf("control"));
        QTest::newRow("status line ending in a quote, cut between its CR and LF")
            << cutAt(inn, {statusEnd - 1}) << innNames;
        QTest::newRow("status line ending in a quote, an arrival of its own")
            << cutAt(inn, {statusEnd}) << innNames;
        QTest::newRow("status line ending in a quote, cut before its CR")
            << cutAt(inn, {statusEnd - 2}) << innNames;
        // The two cuts give the same file; only the record sizes tell them apart.
        const QByteArray quoted = "215 list\r\nalt.\"q\" 1 1 y\r\n\"x 1 1 y\r\n.\r\n";
        const int afterQuote = int(quoted.indexOf("\"x"));
        QTest::newRow("a cut after a line that ends in a quote")
            << cutAt(quoted, {afterQuote}) << QList<QByteArray>{"alt.\"q\"", "\"x"};
        QTest::newRow("a cut after the CR LF before a line that begins with a quote")
            << cutAt(quoted, {afterQuote - 2}) << QList<QByteArray>{"alt.\"q\"", "\"x"};
        QTest::newRow("dot-stuffed line")
            << QList<QByteArray>{"215 list\r\n..dot 1 1 y\r\nalt.b 1 1 y\r\n.\r\n"}
            << QList<QByteArray>{".dot", "alt.b"};
        QTest::newRow("lines without a blank")
            << QList<QByteArray>{"215 list\r\nalt.a 1 1 y\r\nnoblank\r\nalt.b 1 1 y\r\n.\r\n"}
            << QList<QByteArray>{"alt.a", "alt.b"};
        QTest::newRow("a lone CR ends a line")
            << QList<QByteArray>{"215 list\r\nalt.a 1 1 y\ralt.b 1 1 y\r\n.\r\n"}
            << QList<QByteArray>{"alt.a", "alt.b"};
        QTest::newRow("a quote inside a line is data")
            << QList<QByteArray>{"215 list\r\nalt.\"q\" 1 1 y\"\r\nalt.b 1 1 y\r\n.\r\n"}
            << QList<QByteArray>{"alt.\"q\"", "alt.b"};
        QTest::newRow("binary bytes")
            << QList<QByteArray>{QByteArray("215 list\r\nalt.\x01\x7f\xff\xe9 1 1 y\r\n"
                                            "alt.b\x00x 1 1 y\r\n.\r\n",
                                            36)}
            << QList<QByteArray>{"alt.\x01\x7f\xff\xe9", QByteArray("alt.b\x00x", 7)};
    }
    void framingUndone()
    {
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(QList<QByteArray>, expected);
        QCOMPARE(names(arrivals), expected);
    }

    // A file that does not hold the records the writer noted is not read as a list.
    void recordsThatDoNotMatch()
    {
        const QList<QByteArray> arrivals = {"215 list\r\nalt.a 1 1 y\r\n", ".\r\n"};
        bool intact = true;
        names(frame(arrivals), {}, &intact);
        QVERIFY(!intact);
        names(frame(arrivals), {int(arrivals[0].size()) - 1, int(arrivals[1].size()) + 1}, &intact);
        QVERIFY(!intact);
        names(frame(arrivals) + "x", sizesOf(arrivals), &intact);
        QVERIFY(!intact);
        QByteArray broken = frame(arrivals);
        broken[0] = 'x';
        QCOMPARE(names(broken, sizesOf(arrivals), &intact), QList<QByteArray>{});
        QVERIFY(!intact);
        QCOMPARE(names(frame(arrivals), sizesOf(arrivals), &intact), QList<QByteArray>{"alt.a"});
        QVERIFY(intact);
    }

    // 100,000 groups in random pieces up to 64 KiB: every group whole, once.
    void randomPieces()
    {
        const QList<QByteArray> groups = groupNames(100000, "comp.random");
        const QByteArray reply = listReply(groups);
        QRandomGenerator rng(20261222);
        QList<QByteArray> arrivals;
        for (qsizetype i = 0; i < reply.size();) {
            const int size = 1 + rng.bounded(64 * 1024);
            arrivals << reply.mid(i, size);
            i += size;
        }
        QCOMPARE(names(arrivals), groups);
    }

    // A line longer than the reader's block (and than the longest list line, so it gives no
    // group) and a CR LF pair split by a block boundary.
    void longLinesAndBlockBoundaries()
    {
        const QByteArray longName = "alt." + QByteArray(100 * 1024, 'x');
        QByteArray reply = listReply({"alt.before", longName, "alt.after"});
        QCOMPARE(names({reply}), (QList<QByteArray>{"alt.before", "alt.after"}));
        const QByteArray longest = "alt." + QByteArray(kLongestListLine - 4 - 24, 'x');
        QCOMPARE(names({listReply({longest})}), QList<QByteArray>{longest});

        // The file's first 64 KiB end between the CR and the LF of a group line.
        QByteArray file = "\"215 list\r\n";
        QList<QByteArray> padNames;
        while (file.size() < 64 * 1024 - 1000) {
            padNames << "alt.pad" + QByteArray::number(padNames.size());
            file += padNames.last() + " 1 1 y\r\n";
        }
        padNames << "alt.pad";
        file += "alt.pad " + QByteArray(64 * 1024 - file.size() - 9, 'p');
        file += "\r\nalt.next 1 1 y\r\n.\r\n\"\r\n";
        QCOMPARE(file.indexOf("\r\nalt.next"), 64 * 1024 - 1);
        QCOMPARE(names(file, {file.size() - 4}), padNames + QList<QByteArray>{"alt.next"});
    }

    // The writer counts the file's lines (CR LF or a lone CR ends one) as it writes them.
    void lineCount_data()
    {
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<int>("lines");
        // "215 ...", the first half with its quote, the rest of it, "c.d ...", ".", a lone quote.
        QTest::newRow("a line split") << cutAt(listReply({"a.b", "c.d"}), {14}) << 6;
        QTest::newRow("a lone CR and a lone LF")
            << QList<QByteArray>{"215 x\r\na 1\rb 1\nc\r\n.\r\n"} << 5;
        QTest::newRow("split between CR and LF")
            << QList<QByteArray>{"215 x\r", "\na 1\r\n.\r\n"} << 5;
    }
    void lineCount()
    {
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(int, lines);
        QTemporaryDir dir;
        ListFileWriter writer;
        QVERIFY(writer.create(dir.filePath("rw.txt")));
        for (const QByteArray& a : arrivals)
            QVERIFY(writer.appendRecord(a));
        writer.close();
        QCOMPARE(writer.lineCount(), lines);
        // As a reader of the file counts them.
        QFile f(dir.filePath("rw.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        ListFileLineReader reader([&f] { return f.read(7); });
        QByteArrayView line;
        int counted = 0;
        while (reader.readLine(line))
            ++counted;
        QCOMPARE(counted, lines);
    }

    void groupNameRules_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("firstChar");
        QTest::newRow("plain") << QByteArray("alt.a 1 2 y") << QByteArray("alt.a") << int('a');
        QTest::newRow("quote first")
            << QByteArray("\"alt.a 1") << QByteArray("\"alt.a") << int('"');
        QTest::newRow("LF first") << QByteArray("\nalt.a 1") << QByteArray("\nalt.a") << 10;
        QTest::newRow("underscore first")
            << QByteArray("_under.start 1") << QByteArray("_under.start") << int('_');
        QTest::newRow("no blank") << QByteArray("alt.a") << QByteArray() << int('a');
        QTest::newRow("terminator") << QByteArray(".") << QByteArray() << int('.');
        QTest::newRow("lone quote") << QByteArray("\"") << QByteArray() << int('"');
        QTest::newRow("empty") << QByteArray() << QByteArray() << 0;
        QTest::newRow("blank first") << QByteArray(" alt.a 1") << QByteArray("alt.a") << 32;
    }
    void groupNameRules()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, name);
        QFETCH(int, firstChar);
        int code = -1;
        QCOMPARE(GroupListParser::groupName(line, &code), name);
        QCOMPARE(code, firstChar);
    }

    void writerRecords()
    {
        QTemporaryDir dir;
        ListFileWriter writer;
        QVERIFY(writer.create(dir.filePath("rw.txt")));
        QVERIFY(writer.appendRecord("215 list\r\nalt.a 1 1 y\r\nal"));
        QVERIFY(writer.appendRecord("t.\"b\" 1 1 y\r\n.\r\n"));
        writer.close();
        QFile f(dir.filePath("rw.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray expected = "\"215 list\r\nalt.a 1 1 y\r\nal\"\r\n"
                                    "\"t.\"b\" 1 1 y\r\n.\r\n\"\r\n";
        QCOMPARE(f.readAll(), expected);
        QCOMPARE(writer.length(), qint64(expected.size()));
        QCOMPARE(listOf(writer.recordSizes()), (QList<qint64>{25, 16}));
        QVERIFY(!writer.appendRecord("x")); // closed
    }

    // The sizes read back as they were noted, from one byte's worth to many; clear() forgets
    // them.
    void recordSizesReadBack()
    {
        const QList<qint64> sizes = {0, 1, 127, 128, 16383, 16384, 65536, qint64(1) << 31,
                                     qint64(1) << 40, 5};
        RecordSizes kept;
        for (qint64 size : sizes)
            QVERIFY(kept.append(size));
        QCOMPARE(kept.count(), qint64(sizes.size()));
        QCOMPARE(kept.total(), std::accumulate(sizes.begin(), sizes.end(), qint64(0)));
        QCOMPARE(listOf(kept), sizes);
        QCOMPARE(listOf(kept), sizes); // read again from the start
        kept.clear();
        QVERIFY(kept.append(3));
        QCOMPARE(listOf(kept), QList<qint64>{3});
    }

    // A list that arrives one byte at a time gives a record per byte, and the writer holds
    // no more memory for 200,000 of them than for a few: what it notes of each record goes to
    // disk. The import still reads every group back.
    void writerMemoryFlatOverArrivals()
    {
        QTemporaryDir dir;
        ListFileWriter writer;
        QVERIFY(writer.create(dir.filePath("rw.txt")));
        QByteArray reply = "215 list\r\n";
        for (int i = 0; reply.size() < 200000; ++i)
            reply += "alt.g" + QByteArray::number(i) + " 1 1 y\r\n";
        reply += ".\r\n";
        for (int i = 0; i < 100; ++i)
            QVERIFY(writer.appendRecord(reply.mid(i, 1)));
        const size_t before = heapInUse();
        for (qsizetype i = 100; i < reply.size(); ++i)
            QVERIFY(writer.appendRecord(reply.mid(i, 1)));
        const size_t after = heapInUse();
        QVERIFY2(after < before + 64 * 1024,
                 qPrintable(QStringLiteral("%1 bytes more").arg(qint64(after) - qint64(before))));
        writer.close();
        QCOMPARE(writer.recordSizes().count(), reply.size());
        QFile file(dir.filePath("rw.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        GroupListParser parser(file, writer.recordSizes());
        QByteArrayView line;
        int lines = 0;
        while (parser.nextLine(line))
            ++lines;
        QVERIFY(parser.intact());
        QCOMPARE(lines, int(reply.count("\r\n")));
    }

    void listEndSeenAcrossArrivals_data()
    {
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<bool>("ends");
        QTest::newRow("whole") << QList<QByteArray>{"215 x\r\na 1\r\n.\r\n"} << true;
        QTest::newRow("dot line alone") << QList<QByteArray>{"215 x\r\na 1\r\n", ".\r\n"} << true;
        QTest::newRow("LF alone") << QList<QByteArray>{"215 x\r\na 1\r\n.\r", "\n"} << true;
        QTest::newRow("CR LF alone") << QList<QByteArray>{"215 x\r\na 1\r\n.", "\r\n"} << true;
        QTest::newRow("byte by byte")
            << QList<QByteArray>{"215 x\r\na 1\r", "\n", ".", "\r", "\n"} << true;
        QTest::newRow("not yet") << QList<QByteArray>{"215 x\r\na 1\r\n."} << false;
        QTest::newRow("dot ending a group line") << QList<QByteArray>{"215 x\r\na.\r\n"} << false;
        QTest::newRow("empty list") << QList<QByteArray>{"215 x\r\n", ".", "\r\n"} << true;
    }
    void listEndSeenAcrossArrivals()
    {
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(bool, ends);
        ListFileWriter writer;
        bool seen = false;
        for (int i = 0; i < arrivals.size(); ++i) {
            seen = writer.seesListEnd(arrivals[i]);
            if (i + 1 < arrivals.size())
                QVERIFY(!seen);
        }
        QCOMPARE(seen, ends);
    }
};

QTEST_GUILESS_MAIN(TestGroupListParser)
#include "tst_grouplistparser.moc"
