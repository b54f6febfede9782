// The article writer on a real socket: dot-stuffing however the text is cut into pieces, raw
// lines sent as they stand, and the wait for room when the socket holds too much unsent data.
#include "common/Clock.h"
#include "common/EventPump.h"
#include "engine/ArticleWriter.h"
#include "engine/NntpConversation.h"

#include "ConversationFixture.h"
#include "LoopbackPeer.h"

#include <QtTest>

#include <memory>

class TestArticleWriter : public QObject {
    Q_OBJECT
private slots:
    void dotStuffing_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("wire");
        using L = QList<QByteArray>;
        QTest::newRow("no dots") << L{"a\r\nb\r\n"} << QByteArray("a\r\nb\r\n");
        QTest::newRow("dot at article start") << L{".a\r\n"} << QByteArray("..a\r\n");
        QTest::newRow("dot after line end") << L{"a\r\n.b\r\n"} << QByteArray("a\r\n..b\r\n");
        QTest::newRow("single-dot line") << L{"a\r\n.\r\nb\r\n"} << QByteArray("a\r\n..\r\nb\r\n");
        QTest::newRow("dot in the middle kept") << L{"a.b\r\n"} << QByteArray("a.b\r\n");
        QTest::newRow("two dots become three") << L{"..x\r\n"} << QByteArray("...x\r\n");
        QTest::newRow("split before the dot") << L{"a\r\n", ".b\r\n"} << QByteArray("a\r\n..b\r\n");
        QTest::newRow("split between CR and LF")
            << L{"a\r", "\n.b\r\n"} << QByteArray("a\r\n..b\r\n");
        QTest::newRow("piece not at line start") << L{"a", ".b\r\n"} << QByteArray("a.b\r\n");
        QTest::newRow("lone LF counts as line end") << L{"a\n.b"} << QByteArray("a\n..b");
        QTest::newRow("empty pieces") << L{"a\r\n", "", ".b"} << QByteArray("a\r\n..b");
        // A piece that ends with a line end and the next that begins with ".", wherever the
        // first piece began and however it was sent (whole, or with dots of its own stuffed).
        QTest::newRow("line end closes a piece begun mid-line")
            << L{"a", "b\r\n", ".c\r\n"} << QByteArray("ab\r\n..c\r\n");
        QTest::newRow("line end closes a piece with a stuffed line")
            << L{"x", "a\r\n.b\r\n", ".c\r\n"} << QByteArray("xa\r\n..b\r\n..c\r\n");
        QTest::newRow("lone LF closes a piece") << L{"a", "b\n", ".c"} << QByteArray("ab\n..c");
        QTest::newRow("the dot is a piece's last byte")
            << L{"a\r\n.", "b\r\n"} << QByteArray("a\r\n..b\r\n");
        QTest::newRow("dots inside and at the ends of lines kept")
            << L{"x.y.\r\n.a.\r\n..\r\nz.\n.", ". .\r\n"}
            << QByteArray("x.y.\r\n..a.\r\n...\r\nz.\n... .\r\n");
    }
    void dotStuffing()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, wire);
        ConversationFixture fixture;
        NntpConversation& conv = fixture.conv;
        LoopbackPeer peer;
        QVERIFY(peer.connect(conv.ws()));
        ArticleWriter out(conv);
        out.beginArticle();
        for (const QByteArray& p : pieces)
            out.write(p);
        // The end line goes out as it stands.
        out.sendRaw(".\r\n");
        out.flush();
        QTRY_COMPARE_WITH_TIMEOUT(peer.received(), wire + ".\r\n", 5000);
    }

    void rawLinesAndNewArticle()
    {
        ConversationFixture fixture;
        NntpConversation& conv = fixture.conv;
        LoopbackPeer peer;
        QVERIFY(peer.connect(conv.ws()));
        ArticleWriter out(conv);
        out.beginArticle();
        out.write("text");
        out.sendRaw("\r\n.\r\n");
        out.sendRaw("POST \r\n");
        out.beginArticle();
        out.write(".first");
        out.flush();
        QTRY_COMPARE_WITH_TIMEOUT(peer.received(), QByteArray("text\r\n.\r\nPOST \r\n..first"),
                                  5000);
    }

    void rawBytesEndTheLineOrNot()
    {
        // Raw bytes are sent as they stand; a "." after them is stuffed only when they ended a
        // line.
        ConversationFixture fixture;
        NntpConversation& conv = fixture.conv;
        LoopbackPeer peer;
        QVERIFY(peer.connect(conv.ws()));
        ArticleWriter out(conv);
        out.beginArticle();
        out.write("a");
        out.sendRaw("\r\n");
        out.write(".b");
        out.sendRaw(".");
        out.write(".c\r\n");
        out.sendRaw("");
        out.write(".d");
        out.flush();
        QTRY_COMPARE_WITH_TIMEOUT(peer.received(), QByteArray("a\r\n..b..c\r\n..d"), 5000);
    }

    void borrowedBufferReusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("below 4 KiB") << QByteArray(4095, 'a');
        QTest::newRow("4 KiB and more") << QByteArray(64 * 1024, 'a');
        QTest::newRow("dot-stuffed") << QByteArray("\r\n.") + QByteArray(8192, 'a');
    }
    void borrowedBufferReusedAtOnce()
    {
        // The encoder hands over bytes it owns and overwrites them for the next lines as soon
        // as the writer returns: what goes on the wire is what was written, not what the buffer
        // holds later.
        QFETCH(QByteArray, text);
        ConversationFixture fixture;
        NntpConversation& conv = fixture.conv;
        LoopbackPeer peer;
        QVERIFY(peer.connect(conv.ws()));
        ArticleWriter out(conv);
        out.beginArticle();
        QByteArray buffer(text.constData(), text.size()); // its own bytes, not shared
        out.write(QByteArray::fromRawData(buffer.constData(), buffer.size()));
        buffer.fill('b');
        out.flush();
        QByteArray wire = text;
        wire.replace("\n.", "\n..");
        QTRY_COMPARE_WITH_TIMEOUT(peer.received().size(), wire.size(), 5000);
        QVERIFY(peer.received() == wire);
    }

    void articleLeavesInOneWrite_data()
    {
        QTest::addColumn<int>("bodyBytes");
        QTest::newRow("small article") << 100;
        QTest::newRow("50 KiB article") << 50 * 1024;
    }
    void articleLeavesInOneWrite()
    {
        // Headers, body and end line are handed to the socket together, so that they leave in
        // one write (the socket's own buffer sends pieces larger than its chunks apart).
        QFETCH(int, bodyBytes);
        ConversationFixture fixture;
        NntpConversation& conv = fixture.conv;
        struct CountingSocket : QTcpSocket {
            int writes = 0;
            qint64 writeData(const char* data, qint64 size) override
            {
                ++writes;
                return QTcpSocket::writeData(data, size);
            }
        };
        auto owned = std::make_unique<CountingSocket>();
        CountingSocket& socket = *owned;
        conv.setSocket(std::move(owned));
        LoopbackPeer peer;
        QVERIFY(peer.connect(conv.ws()));
        const QByteArray headers = "From: a@example.com\r\nNewsgroups: rw.test\r\n\r\n";
        QByteArray body;
        while (body.size() < bodyBytes)
            body += QByteArray(70, 'x') + "\r\n";
        ArticleWriter out(conv);
        out.beginArticle();
        out.write(headers);
        out.write(body);
        out.sendRaw("\r\n.\r\n");
        out.flush();
        QCOMPARE(socket.writes, 1);
        const QByteArray wire = headers + body + "\r\n.\r\n";
        QTRY_COMPARE_WITH_TIMEOUT(peer.received().size(), wire.size(), 5000);
        QVERIFY(peer.received() == wire);
    }

    void largeTextArrivesWhole()
    {
        // Far more than the unsent limit: the writer waits for room and nothing is lost.
        ConversationFixture fixture;
        NntpConversation& conv = fixture.conv;
        LoopbackPeer peer;
        QVERIFY(peer.connect(conv.ws()));
        ArticleWriter out(conv);
        out.beginArticle();
        const QByteArray line = QByteArray(".", 1) + QByteArray(70, 'x') + "\r\n";
        QByteArray piece;
        for (int i = 0; i < 1000; ++i)
            piece += line;
        qint64 maxUnsent = 0;
        for (int i = 0; i < 20; ++i) {
            out.write(piece);
            maxUnsent = qMax(maxUnsent, conv.ws().bytesToWrite());
        }
        out.flush();
        QVERIFY(maxUnsent <= ArticleWriter::kMaxUnsent + piece.size() * 2);
        const qsizetype expected = 20 * 1000 * (line.size() + 1);
        QTRY_COMPARE_WITH_TIMEOUT(peer.received().size(), expected, 10000);
        QVERIFY(peer.received().startsWith(".." + QByteArray(70, 'x')));
    }
};

QTEST_GUILESS_MAIN(TestArticleWriter)
#include "tst_articlewriter.moc"
