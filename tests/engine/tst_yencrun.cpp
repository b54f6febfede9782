// yEnc runs against the fake server, for what goes on the wire: parts of a file one article
// each, subjects numbered with padded numbers, a Message-ID of the program's own on every
// article (its domain from the From address), a duplicate Message-ID refused and named in the
// log, and the parts kept for the NZB file; and the Message-ID helpers on their own.
#include "engine/MessageIds.h"
#include "engine/NzbWriter.h"
#include "engine/PostingRun.h"
#include "engine/YencEncoder.h"

#include "FakeNntpServer.h"
#include "PostingFixture.h"
#include "SpoolArticle.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
const QString kPostDB = QStringLiteral("rwPostDB");

// A server that takes articles and loses some silently: it answers 240, then STAT 430 for
// the lost ones. `lose` decides for each article it takes.
void loseSilently(FakeNntpServer& server, QSet<QByteArray>& lost,
                  std::function<bool(const QByteArray& article)> lose)
{
    server.onArticle = [&lost, lose](FakeNntpServer& srv, const QByteArray& article) {
        if (lose(article))
            lost.insert(headerOf(article, "Message-ID"));
        srv.send("240 article posted ok\r\n");
        return true;
    };
    server.onCommand = [&lost](FakeNntpServer& srv, const QByteArray& line) {
        if (!line.startsWith("STAT "))
            return false;
        const QByteArray id = line.mid(5);
        srv.send(lost.contains(id) ? "430 no such article\r\n"
                                   : "223 0 " + id + " article exists\r\n");
        return true;
    };
}

QStringList summaryOf(const RecordingDisplay& display)
{
    return display.log.mid(display.log.size() - 10);
}

} // namespace

class TestYencRun : public QObject {
    Q_OBJECT

    // A run of one post to alt.bin with the files of `dir` as yEnc attachments.
    void run(PostingFixture& f, FakeNntpServer& server, const QString& dir, int perPost,
             qint64 partSize, const QString& subject = QStringLiteral("Files"))
    {
        QVERIFY(f.makeDatabase({"alt.bin"}));
        f.settings.subjectList = {subject};
        f.settings.attachFromDirectory = true;
        f.settings.attachmentDirectory = dir;
        f.settings.attachmentsPerPostChoice = qint16(perPost);
        f.settings.binaryAttachments = true;
        f.settings.yencAttachments = true;
        f.settings.yencPartSize = partSize;
        f.settings.connection.port = server.port();
        doPosts(f.conv, f.settings, f.dir.paths());
    }

private slots:
    void cleanup() { closeConnection(kPostDB); }

    void domainOfTheAddress_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("domain");
        QTest::newRow("plain") << "poster@example.com" << QByteArray("example.com");
        QTest::newRow("sub-domain") << "a@news.mail-host.example.org"
                                    << QByteArray("news.mail-host.example.org");
        QTest::newRow("no dot") << "poster@localhost" << QByteArray("ravenwire.invalid");
        QTest::newRow("no at") << "poster" << QByteArray("ravenwire.invalid");
        QTest::newRow("empty") << "" << QByteArray("ravenwire.invalid");
        QTest::newRow("address") << "p@127.0.0.1" << QByteArray("ravenwire.invalid");
        QTest::newRow("blank inside") << "p@exa mple.com" << QByteArray("ravenwire.invalid");
        QTest::newRow("leading hyphen") << "p@-x.com" << QByteArray("ravenwire.invalid");
        QTest::newRow("empty label") << "p@x..com" << QByteArray("ravenwire.invalid");
        QTest::newRow("angle bracket") << "p@x.com>" << QByteArray("ravenwire.invalid");
        QTest::newRow("non-ASCII") << "p@bücher.de" << QByteArray("ravenwire.invalid");
    }
    void domainOfTheAddress()
    {
        QFETCH(QString, email);
        QFETCH(QByteArray, domain);
        QCOMPARE(messageIdDomain(email), domain);
    }

    void messageIdsAreRandomAndUnique()
    {
        QSet<QByteArray> seen;
        const QRegularExpression form(QStringLiteral("^<[0-9a-f]{32}\\.[0-9]+@example\\.com>$"));
        for (int i = 0; i < 2000; ++i) {
            const QByteArray id = newMessageId("example.com");
            QVERIFY2(form.match(QString::fromLatin1(id)).hasMatch(), id.constData());
            QVERIFY(!seen.contains(id));
            seen.insert(id);
            seen.insert(id.mid(1, 32)); // the random part alone repeats neither
        }
        QCOMPARE(seen.size(), 4000);
    }

    // A file of five parts and an empty file after the post's own article: one article a
    // part, the numbers padded to the width of their totals, each with its own Message-ID,
    // each part's text the encoder's.
    void partsGoOutOneArticleEach()
    {
        QTemporaryDir att;
        const QByteArray big = randomBytes(4 * 1000 + 17, 5);
        QVERIFY(writeFile(att.path() + "/a big.bin", big));
        QVERIFY(writeFile(att.path() + "/b empty.bin", {}));
        PostingFixture f;
        FakeNntpServer server;
        run(f, server, att.path(), 2, 1000);

        QCOMPARE(server.articles.size(), 1 + 5 + 1);
        QCOMPARE(f.conv.s.failCount, 0);
        QCOMPARE(headerOf(server.articles[0], "Subject"), QByteArray("Files   [1/3]"));
        QSet<QByteArray> ids;
        for (const QByteArray& article : server.articles) {
            QVERIFY(article.startsWith("Message-ID: <"));
            const QByteArray id = headerOf(article, "Message-ID");
            QVERIFY(id.endsWith("@example.com>"));
            ids.insert(id);
        }
        QCOMPARE(ids.size(), server.articles.size());
        for (int p = 1; p <= 5; ++p) {
            const QByteArray& article = server.articles[p];
            QCOMPARE(headerOf(article, "Subject"),
                     "Files   [2/3] - \"a big.bin\" yEnc (" + QByteArray::number(p) + "/5)");
            const YencPart part = yencPart(big.size(), p, 1000);
            const QByteArray expected = yencPartBytes(big, part, "a big.bin");
            const QByteArray body = bodyOf(article);
            // The trailer names the whole file's CRC for a file of several parts.
            QCOMPARE(body.left(body.lastIndexOf("=yend")), expected.left(expected.lastIndexOf("=yend")));
            QVERIFY(body.contains(" crc32="));
        }
        QCOMPARE(headerOf(server.articles[6], "Subject"),
                 QByteArray("Files   [3/3] - \"b empty.bin\" yEnc (1/1)"));

        // The parts are kept for the NZB file, with the Message-IDs that went out.
        const QList<PostedFile>& files = f.conv.s.attachments.postedFiles;
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].subject, QStringLiteral("Files   [2/3] - \"a big.bin\" yEnc (1/5)"));
        QCOMPARE(files[0].groups, QStringList{"alt.bin"});
        QCOMPARE(files[0].poster, QStringLiteral("poster@example.com"));
        QCOMPARE(files[0].segments.size(), 5);
        for (int p = 0; p < 5; ++p) {
            QCOMPARE(files[0].segments[p].number, p + 1);
            QVERIFY(files[0].segments[p].accepted);
            QCOMPARE(files[0].segments[p].messageId,
                     headerOf(server.articles[p + 1], "Message-ID"));
            // Headers and encoded text: more than the part's bytes, less than twice them.
            const qint64 partBytes = yencPart(big.size(), p + 1, 1000).size;
            QVERIFY(files[0].segments[p].bytes > partBytes + 100);
            QVERIFY(files[0].segments[p].bytes < 2 * partBytes + 400);
        }
    }

    // With the character sets marked, the NZB names each file by the subject exactly as the
    // Subject line sent it (its encoded words, unfolded), as a downloader matches it; unmarked,
    // the subject is the typed text.
    void nzbSubjectIsTheSubjectAsSent_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("marked") << true;
        QTest::newRow("not marked") << false;
    }
    void nzbSubjectIsTheSubjectAsSent()
    {
        QFETCH(bool, marked);
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/data.bin", randomBytes(300, 3)));
        PostingFixture f;
        FakeNntpServer server;
        f.settings.markCharset = marked;
        const QString subject = QStringLiteral(
            "\u039a\u03b1\u03bb\u03ae\u03bc\u03b5\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5, "
            "\u03b1\u03c5\u03c4\u03ad\u03c2 \u03b5\u03af\u03bd\u03b1\u03b9 \u03bf\u03b9 "
            "\u03c6\u03c9\u03c4\u03bf\u03b3\u03c1\u03b1\u03c6\u03af\u03b5\u03c2 \u03bc\u03b1\u03c2");
        run(f, server, att.path(), 1, 100, subject);
        QCOMPARE(server.articles.size(), 1 + 3);

        // The Subject header of the file's first part, its folds undone.
        const QByteArray& article = server.articles[1];
        QByteArray sent;
        bool inSubject = false;
        for (const QByteArray& line : article.left(article.indexOf("\r\n\r\n")).split('\n')) {
            const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
            if (text.startsWith("Subject: ")) {
                sent = text.mid(9);
                inSubject = true;
            } else if (inSubject && (text.startsWith(' ') || text.startsWith('\t'))) {
                sent += text;
            } else {
                inSubject = false;
            }
        }
        QCOMPARE(sent.startsWith("=?UTF-8?"), marked);
        QCOMPARE(article.contains("\r\n "), marked); // folded only when encoded
        const QList<PostedFile>& files = f.conv.s.attachments.postedFiles;
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].subject, QString::fromUtf8(sent));
        if (!marked)
            QCOMPARE(files[0].subject,
                     subject + QStringLiteral("   [2/2] - \"data.bin\" yEnc (1/3)"));
        QVERIFY(nzbDocument(files).contains(sent.left(20)));
    }

    // Totals of two digits and three: every number padded to its total's width.
    void numbersArePadded()
    {
        QTemporaryDir att;
        for (int i = 0; i < 10; ++i)
            QVERIFY(writeFile(att.path() + QStringLiteral("/f%1.bin").arg(i),
                              i == 9 ? randomBytes(101, 1) : QByteArray("x")));
        PostingFixture f;
        FakeNntpServer server;
        // Up to six attachments a post: two posts would be needed, one list group has one.
        run(f, server, att.path(), 6, 1);
        QCOMPARE(headerOf(server.articles[0], "Subject"), QByteArray("Files   [1/7]"));
        QCOMPARE(headerOf(server.articles[1], "Subject"),
                 QByteArray("Files   [2/7] - \"f0.bin\" yEnc (1/1)"));

        PostingFixture g;
        FakeNntpServer other;
        QTemporaryDir one;
        QVERIFY(writeFile(one.path() + "/big.bin", randomBytes(120, 2)));
        run(g, other, one.path(), 1, 1);
        QCOMPARE(other.articles.size(), 121);
        QCOMPARE(headerOf(other.articles[0], "Subject"), QByteArray("Files   [1/2]"));
        QCOMPARE(headerOf(other.articles[7], "Subject"),
                 QByteArray("Files   [2/2] - \"big.bin\" yEnc (007/120)"));
        QCOMPARE(headerOf(other.articles[120], "Subject"),
                 QByteArray("Files   [2/2] - \"big.bin\" yEnc (120/120)"));
    }

    // A server that holds an article of that Message-ID already refuses the part; the log names
    // it, the post fails once, and the NZB leaves the part out.
    void duplicateMessageIdIsReported()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/data.bin", randomBytes(3000, 3)));
        PostingFixture f;
        FakeNntpServer server;
        QByteArray refusedId;
        server.onArticle = [&](FakeNntpServer& srv, const QByteArray& article) {
            if (!article.contains("yEnc (2/3)"))
                return false;
            refusedId = headerOf(article, "Message-ID");
            srv.send("441 435 Duplicate\r\n");
            return true;
        };
        run(f, server, att.path(), 1, 1000);

        QCOMPARE(server.articles.size(), 4);
        QVERIFY(!refusedId.isEmpty());
        QVERIFY(f.display.log.contains("WARNING [DUPLICATE MESSAGE-ID]: the server holds an "
                                       "article "
                                       + QString::fromLatin1(refusedId)
                                       + " already and refused this one"));
        QCOMPARE(f.conv.s.failCount, 1);
        const QList<PostedSegment>& segments = f.conv.s.attachments.postedFiles.at(0).segments;
        QCOMPARE(segments.size(), 3);
        QVERIFY(segments[0].accepted);
        QVERIFY(!segments[1].accepted);
        QVERIFY(segments[2].accepted);
        const QByteArray nzb = nzbDocument(f.conv.s.attachments.postedFiles);
        QVERIFY(!nzb.contains(refusedId.mid(1, refusedId.size() - 2)));
        QVERIFY(nzb.contains(segments[2].messageId.mid(1, segments[2].messageId.size() - 2)));
    }

    // A part lost once is posted again with a new Message-ID and found at the second check;
    // the NZB holds the new Message-ID; the re-post counts in no total of the run.
    void lostPartIsPostedAgain()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/data.bin", randomBytes(3000, 4)));
        PostingFixture f;
        f.settings.checkArrival = true;
        FakeNntpServer server;
        QSet<QByteArray> lost;
        int part2 = 0;
        loseSilently(server, lost, [&part2](const QByteArray& article) {
            return article.contains("yEnc (2/3)") && ++part2 == 1;
        });
        run(f, server, att.path(), 1, 1000);

        QCOMPARE(server.articles.size(), 5);
        QCOMPARE(lost.size(), 1);
        const QByteArray lostId = *lost.begin();
        const QByteArray newId = headerOf(server.articles[4], "Message-ID");
        QVERIFY(server.articles[4].contains("yEnc (2/3)"));
        QVERIFY(newId != lostId);
        QCOMPARE(bodyOf(server.articles[4]), bodyOf(server.articles[2]));
        QCOMPARE(server.commands.count("STAT " + lostId), 1);
        QCOMPARE(server.commands.count("STAT " + newId), 1);
        int stats = 0;
        for (const QByteArray& c : server.commands)
            stats += c.startsWith("STAT ");
        QCOMPARE(stats, 4 + 1);

        const QStringList& log = f.display.log;
        QVERIFY(log.contains("Checking that the server holds the 4 articles posted..."));
        QVERIFY(log.contains("The server holds 3 of 4 articles."));
        QVERIFY(log.contains("    Missing: " + QString::fromLatin1(lostId)));
        QVERIFY(log.contains(" > Posting again as " + QString::fromLatin1(newId)));
        QVERIFY(log.contains("The server holds 1 of 1 articles posted again."));
        const QStringList summary = summaryOf(f.display);
        QCOMPARE(summary.mid(3, 5), (QStringList{"   Total Posting Attempts  :     1",
                                                 "   Total Posting Successes : 1",
                                                 "   Total Posting Failures  :     0",
                                                 "   Re-posted: 1", "   Still missing: 0"}));
        const PostedFile& file = f.conv.s.attachments.postedFiles.at(0);
        QCOMPARE(file.segments.at(1).messageId, newId);
        QVERIFY(file.segments.at(1).accepted);
        const QByteArray nzb = nzbDocument(f.conv.s.attachments.postedFiles);
        QVERIFY(nzb.contains(newId.mid(1, newId.size() - 2)));
        QVERIFY(!nzb.contains(lostId.mid(1, lostId.size() - 2)));
    }

    // A server that loses every copy: the tries run out, the article is still missing and
    // left out of the NZB; the post's own article is checked and posted again too.
    void triesRunOut_data()
    {
        QTest::addColumn<int>("tries");
        QTest::newRow("one try") << 1;
        QTest::newRow("two tries") << 2;
        QTest::newRow("three tries") << 3;
    }
    void triesRunOut()
    {
        QFETCH(int, tries);
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/data.bin", randomBytes(1500, 6)));
        PostingFixture f;
        f.settings.checkArrival = true;
        f.settings.checkTries = tries;
        FakeNntpServer server;
        QSet<QByteArray> lost;
        loseSilently(server, lost, [](const QByteArray& article) {
            return article.contains("yEnc (1/2)") || !article.contains("yEnc");
        });
        run(f, server, att.path(), 1, 1000);

        QCOMPARE(server.articles.size(), 3 + 2 * tries);
        const QStringList summary = summaryOf(f.display);
        QCOMPARE(summary.at(3), QStringLiteral("   Total Posting Attempts  :     1"));
        QCOMPARE(summary.at(6), "   Re-posted: " + QString::number(2 * tries));
        QCOMPARE(summary.at(7), QStringLiteral("   Still missing: 2"));
        QCOMPARE(f.display.log.count("The server holds 1 of 3 articles."), 1);
        QCOMPARE(f.display.log.count("The server holds 0 of 2 articles posted again."), tries);
        const PostedFile& file = f.conv.s.attachments.postedFiles.at(0);
        QVERIFY(!file.segments.at(0).accepted);
        QVERIFY(file.segments.at(1).accepted);
        const QByteArray nzb = nzbDocument(f.conv.s.attachments.postedFiles);
        QCOMPARE(nzb.count("<segment "), 1);
    }

    // More articles than one batch of STAT commands: every one is asked for, in two batches,
    // and all are found.
    void manyArticlesInBatches()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/data.bin", randomBytes(150, 7)));
        PostingFixture f;
        f.settings.checkArrival = true;
        FakeNntpServer server;
        QSet<QByteArray> lost;
        loseSilently(server, lost, [](const QByteArray&) { return false; });
        run(f, server, att.path(), 1, 1);
        QCOMPARE(server.articles.size(), 151);
        int stats = 0;
        for (const QByteArray& c : server.commands)
            stats += c.startsWith("STAT ");
        QCOMPARE(stats, 151);
        QVERIFY(f.display.log.contains("The server holds 151 of 151 articles."));
        QCOMPARE(summaryOf(f.display).mid(6, 2),
                 (QStringList{"   Re-posted: 0", "   Still missing: 0"}));
    }

    // Cancel while the server withholds the answers to a batch of STAT commands, and in the
    // pause before the re-posts are asked for: on the real clock the run ends within a second,
    // the article found missing counts as still missing and leaves the NZB, and the log says
    // how many were not checked.
    void cancelDuringCheck_data()
    {
        QTest::addColumn<bool>("inPause");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<int>("unchecked");
        QTest::newRow("batch withheld")
            << false << QStringList{"   Re-posted: 0", "   Still missing: 1"} << 51;
        QTest::newRow("pause") << true << QStringList{"   Re-posted: 1", "   Still missing: 0"}
                               << 1;
    }
    void cancelDuringCheck()
    {
        QFETCH(bool, inPause);
        QFETCH(QStringList, counts);
        QFETCH(int, unchecked);
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/data.bin", randomBytes(inPause ? 3000 : 150, 8)));
        PostingFixture f(0);
        f.settings.checkArrival = true;
        FakeNntpServer server;
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        QTimer cancel;
        cancel.setSingleShot(true);
        connect(&cancel, &QTimer::timeout, [&] {
            // What the Cancel button does: stop and close the connection.
            cancelledAt = clock.elapsed();
            f.conv.s.aborted = true;
            f.conv.ws().close();
        });
        QSet<QByteArray> lost;
        int taken = 0;
        loseSilently(server, lost, [&](const QByteArray&) {
            if (++taken == 2 + int(inPause))
                return true; // the first part (the second of three parts in the pause case)
            if (taken > 4 && inPause)
                cancel.start(200); // the re-post: the pause follows
            return false;
        });
        int stats = 0; // outlives the handler below, which the whole run calls
        if (!inPause) {
            const auto answer = server.onCommand;
            server.onCommand = [answer, &stats, &cancel](FakeNntpServer& srv,
                                                         const QByteArray& line) {
                if (!line.startsWith("STAT ") || ++stats <= 100)
                    return answer(srv, line);
                if (!cancel.isActive())
                    cancel.start(50);
                return true; // withheld
            };
        }
        server.watchClient(&f.conv.ws());
        clock.start();
        run(f, server, att.path(), 1, inPause ? 1000 : 1);
        const qint64 endedAt = clock.elapsed();
        QVERIFY(cancelledAt >= 0);
        QVERIFY2(endedAt - cancelledAt < 1000, qPrintable(QString::number(endedAt - cancelledAt)));

        QVERIFY(f.display.log.contains("WARNING [CANCELLED]: the arrival check was cut off; "
                                       + QString::number(unchecked)
                                       + " articles were not checked"));
        const QStringList summary = summaryOf(f.display);
        QCOMPARE(summary.mid(3, 3), (QStringList{"   Total Posting Attempts  :     1",
                                                 "   Total Posting Successes : 1",
                                                 "   Total Posting Failures  :     0"}));
        QCOMPARE(summary.mid(6, 2), counts);
        const PostedFile& file = f.conv.s.attachments.postedFiles.at(0);
        const int lostPart = inPause ? 1 : 0;
        QCOMPARE(file.segments.at(lostPart).accepted, inPause);
        const QByteArray lostId = *lost.begin();
        QCOMPARE(file.segments.at(lostPart).messageId != lostId, inPause);
    }

    // Without the check nothing is asked and the summary keeps its lines.
    void noCheckNoStat()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/data.bin", randomBytes(1500, 6)));
        PostingFixture f;
        FakeNntpServer server;
        run(f, server, att.path(), 1, 1000);
        for (const QByteArray& c : server.commands)
            QVERIFY(!c.startsWith("STAT "));
        for (const QString& line : f.display.log)
            QVERIFY(!line.startsWith("   Re-posted") && !line.startsWith("   Still missing"));
    }

    // The arrival check alone gives uuencoded runs their Message-IDs too; a From address
    // without a usable domain gets ravenwire.invalid.
    void checkAloneGivesMessageIds()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/data.bin", randomBytes(300, 8)));
        PostingFixture f;
        QVERIFY(f.makeDatabase({"alt.one"}));
        f.settings.email = "poster@localhost";
        f.settings.checkArrival = true;
        f.settings.attachFromDirectory = true;
        f.settings.attachmentDirectory = att.path();
        f.settings.binaryAttachments = true; // uuencoded
        FakeNntpServer server;
        QSet<QByteArray> lost;
        loseSilently(server, lost, [](const QByteArray&) { return false; });
        f.settings.connection.port = server.port();
        doPosts(f.conv, f.settings, f.dir.paths());
        QCOMPARE(server.articles.size(), 2);
        for (const QByteArray& article : server.articles) {
            QVERIFY(article.startsWith("Message-ID: <"));
            QVERIFY(headerOf(article, "Message-ID").endsWith("@ravenwire.invalid>"));
        }
        QVERIFY(server.articles[0].contains("\r\nFrom: poster@localhost\r\nNewsgroups: alt.one\r\n"
                                            "Subject: Test subject   [1/2]\r\n\r\n"));
        QVERIFY(bodyOf(server.articles[1]).startsWith("begin 644 data.bin\r\n"));
        QVERIFY(f.display.log.contains("The server holds 2 of 2 articles."));
        // No yEnc parts: nothing for an NZB file.
        QVERIFY(f.conv.s.attachments.postedFiles.isEmpty());
    }

    // The NZB document: one file an attachment with accepted parts, segments by Message-ID
    // without angle brackets, names escaped as XML.
    void nzbDocumentReadsBack()
    {
        PostedFile file;
        file.poster = "Poster <p@example.com>";
        file.date = 1700000000;
        file.subject = "A & B   [2/2] - \"a.bin\" yEnc (1/2)";
        file.groups = {"alt.one", "alt.two"};
        file.segments = {{1, 1200, "<one@example.com>", true}, {2, 800, "<two@example.com>", true}};
        PostedFile lost = file;
        for (PostedSegment& s : lost.segments)
            s.accepted = false;
        const QByteArray doc = nzbDocument({file, lost});
        QVERIFY(doc.contains("<!DOCTYPE nzb PUBLIC \"-//newzBin//DTD NZB 1.1//EN\""));
        QXmlStreamReader xml(doc);
        QStringList seen;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == u"nzb")
                QCOMPARE(xml.namespaceUri(), u"http://www.newzbin.com/DTD/2003/nzb");
            else if (xml.name() == u"file")
                seen << a.value("poster").toString() + "|" + a.value("date").toString() + "|"
                            + a.value("subject").toString();
            else if (xml.name() == u"group")
                seen << "g:" + xml.readElementText();
            else if (xml.name() == u"segment")
                seen << a.value("bytes").toString() + "/" + a.value("number").toString() + ":"
                            + xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(seen, (QStringList{"Poster <p@example.com>|1700000000|" + file.subject,
                                    "g:alt.one", "g:alt.two", "1200/1:one@example.com",
                                    "800/2:two@example.com"}));
    }

    void nzbFileNamesDoNotCollide()
    {
        QTemporaryDir dir;
        const QDateTime when(QDate(2026, 12, 25), QTime(12, 30, 5));
        QString error;
        const QString folder = dir.path() + "/made/here";
        const QString first = writeNzbFile(folder, {}, when, error);
        QCOMPARE(first, folder + "/ravenwire-20261225-123005.nzb");
        QCOMPARE(writeNzbFile(folder, {}, when, error), folder + "/ravenwire-20261225-123005-2.nzb");
        QVERIFY(writeFile(dir.path() + "/file", "x"));
        QVERIFY(writeNzbFile(dir.path() + "/file/sub", {}, when, error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestYencRun)
#include "tst_yencrun.moc"
