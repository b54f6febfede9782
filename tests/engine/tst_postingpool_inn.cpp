// Runs over several connections to a real INN on 127.0.0.1, on the real steady clock: the
// articles they store equal, post by post, those of the same run over one connection; every
// article is stored once; the counts equal what the server holds; the log marks each post's
// lines with its connection.
#include "engine/PostingRun.h"

#include "InnServer.h"
#include "NntpRelay.h"
#include "PostingFixture.h"
#include "SpoolArticle.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPostDB = QStringLiteral("rwPostDB");

// An article as the poster made it: its headers less those the server adds or that differ
// from run to run (the Message-ID is new for every article), and its body.
QByteArray madeByThePoster(const QByteArray& article)
{
    return "From: " + headerOf(article, "From") + "\r\nSubject: " + subjectOf(article)
           + "\r\n\r\n" + bodyOf(article);
}

QList<QByteArray> storedAsMade(const InnServer& inn, const QString& group)
{
    QList<QByteArray> out;
    for (const QByteArray& article : inn.articles(group))
        out << madeByThePoster(article);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class TstPostingPoolInn : public QObject {
    Q_OBJECT
    InnServer inn_;
    InnServer innAuth_; // asks for a user name and password
    static constexpr int kPosts = 200;

    static QStringList groups(const QString& row, char run)
    {
        return PostingFixture::groupNames(kPosts, "rw.pool." + row + "." + QLatin1Char(run));
    }

    // One run over `connections` into its own groups.
    void run(PostingFixture& f, const QString& row, char which, int connections,
             const QString& attachments, bool yenc, bool check)
    {
        post(f, groups(row, which), inn_.port(), connections, [&](PostingSettings& s) {
            s.subjectList = {"First", "Second", "Third"};
            s.attachFromDirectory = true;
            s.attachmentDirectory = attachments;
            s.attachmentsPerPostChoice = 2;
            s.binaryAttachments = true;
            s.yencAttachments = yenc;
            s.yencPartSize = 3000;
            s.checkArrival = check;
        });
    }

    // A run of the list `names` over `connections` to 127.0.0.1:`port`, on the real clock;
    // `adjust` sets what the test needs besides.
    static void post(PostingFixture& f, const QStringList& names, quint16 port, int connections,
                     const std::function<void(PostingSettings&)>& adjust = {})
    {
        QVERIFY(f.makeDatabase(names));
        f.settings.connection.port = port;
        f.settings.connections = connections;
        if (adjust)
            adjust(f.settings);
        doPosts(f.conv, f.settings, f.dir.paths());
        closeConnection(kPostDB);
    }

private slots:
    void initTestCase()
    {
        QStringList all;
        for (const char* row : {"uu", "yenc", "check"})
            all << groups(row, 'a') << groups(row, 'b');
        all << PostingFixture::groupNames(40, "rw.pool.cut.g")
            << PostingFixture::groupNames(4, "rw.pool.delay.g")
            << PostingFixture::groupNames(10, "rw.pool.hang.g")
            << PostingFixture::groupNames(4, "rw.pool.refused.g")
            << PostingFixture::groupNames(6, "rw.pool.lost.g");
        QStringList limited;
        for (const QString row : {"400", "502", "481", "mode502"})
            limited << PostingFixture::groupNames(30, "rw.pool.limit" + row + ".g");
        all << limited;
        QVERIFY2(inn_.start(InnServer::Mode::Open, all), qPrintable(inn_.error()));
        QVERIFY2(innAuth_.start(InnServer::Mode::Auth, limited), qPrintable(innAuth_.error()));
    }
    void cleanupTestCase()
    {
        inn_.stop();
        innAuth_.stop();
    }

    // The relay cuts the second connection in the middle of an article: that post fails in its
    // group, its articles not yet handed out are dropped, the connection is made afresh, and
    // every other post is stored whole. The counts are what the server holds.
    void aConnectionCutMidArticleConnectsAgain()
    {
        NntpRelay relay(inn_.port());
        QVERIFY(relay.port());
        relay.cutConnection(2, 1500);
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/a.bin", randomBytes(6000, 4)));
        QVERIFY(writeFile(att.path() + "/b.bin", randomBytes(7000, 5)));
        const QStringList names = PostingFixture::groupNames(40, "rw.pool.cut.g");
        PostingFixture f(0);
        post(f, names, relay.port(), 4, [&](PostingSettings& s) {
            s.attachFromDirectory = true;
            s.attachmentDirectory = att.path();
            s.attachmentsPerPostChoice = 2;
        });

        QVERIFY(relay.cutDone());
        QCOMPARE(relay.accepted(), 5);
        QCOMPARE(f.display.log.filter(QRegularExpression(
                                          "^\\[2\\] WARNING \\[NO REPLY\\]: the connection closed"))
                     .size(),
                 1);
        QCOMPARE(f.display.log.filter(QRegularExpression("^\\[2\\] WARNING \\[CONNECTING AGAIN\\]"))
                     .size(),
                 1);
        int whole = 0;
        for (const QString& g : names)
            whole += inn_.articles(g).size() == 3;
        QCOMPARE(f.conv.s.postCount, 40);
        QCOMPARE(f.conv.s.failCount, 1);
        QCOMPARE(whole, 39);
        QVERIFY(f.display.log.contains("   Total Posting Successes : 39"));
    }

    // With a delay, consecutive posts start at least the delay apart however many connections
    // are free, so the user's pace holds; the articles of one post do not wait.
    void postsStartTheDelayApart()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/a.bin", randomBytes(3000, 6)));
        const QStringList names = PostingFixture::groupNames(4, "rw.pool.delay.g");
        PostingFixture f(0);
        QElapsedTimer clock;
        clock.start();
        QList<qint64> starts;
        f.display.onLogLine = [&](const QString& line) {
            if (line.contains("] Posting to : "))
                starts << clock.elapsed();
        };
        post(f, names, inn_.port(), 4, [&](PostingSettings& s) {
            s.delaySeconds = 1;
            s.attachFromDirectory = true;
            s.attachmentDirectory = att.path();
        });
        QCOMPARE(f.conv.s.failCount, 0);
        QCOMPARE(starts.size(), 4);
        // The run's clock and this one count whole milliseconds each, so they may differ by one.
        for (int i = 1; i < 4; ++i)
            QVERIFY2(starts[i] - starts[i - 1] >= 998 && starts[i] - starts[i - 1] < 2000,
                     qPrintable(QString::number(starts[i] - starts[i - 1])));
        for (const QString& g : names)
            QCOMPARE(inn_.articles(g).size(), 2);
    }

    // Extra connections the server accepts and never greets: the first connection posts
    // everything meanwhile, and the run ends when its posts are done, not after the time-out of
    // the log-on that hangs.
    void extraConnectionsThatHangDoNotHoldTheRun()
    {
        NntpRelay relay(inn_.port());
        QVERIFY(relay.port());
        relay.limitConnections(1, NntpRelay::Refusal::Silent);
        const QStringList names = PostingFixture::groupNames(10, "rw.pool.hang.g");
        PostingFixture f(0);
        QElapsedTimer clock;
        clock.start();
        post(f, names, relay.port(), 4, [&](PostingSettings& s) {
            s.timeout = 30;
        });
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f.conv.s.postCount, 10);
        QCOMPARE(f.conv.s.failCount, 0);
        for (const QString& g : names)
            QCOMPARE(inn_.articles(g).size(), 1);
        QCOMPARE(f.prompter.texts("info").size(), 1); // the completion message alone
        QVERIFY(f.display.log.filter("WARNING [FEWER CONNECTIONS]").isEmpty());
        QCOMPARE(f.prompter.texts("ask").size(), 0);
    }

    // Articles the server took and then lost are found by the check after the run, posted
    // again over the first connection with new Message-IDs, and found the second time; the
    // run's file names the new ones. Re-posts count in no total of the run.
    void lostArticlesArePostedAgain()
    {
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/a.bin", randomBytes(8000, 9)));
        const QStringList names = PostingFixture::groupNames(6, "rw.pool.lost.g");
        PostingFixture f(0);
        QList<QByteArray> lost;
        f.display.onLogLine = [&](const QString& line) {
            if (!line.startsWith("Checking that the server holds the "))
                return;
            const QList<PostedFile>& files = f.conv.s.attachments.postedFiles;
            lost = {files.at(1).segments.at(0).messageId, files.at(4).segments.at(2).messageId};
            for (const QByteArray& id : lost)
                QVERIFY(inn_.removeArticle(id));
        };
        post(f, names, inn_.port(), 4, [&](PostingSettings& s) {
            s.attachFromDirectory = true;
            s.attachmentDirectory = att.path();
            s.yencAttachments = true;
            s.yencPartSize = 3000;
            s.checkArrival = true;
        });

        QCOMPARE(lost.size(), 2);
        QVERIFY(f.display.log.contains("   Re-posted: 2"));
        QVERIFY(f.display.log.contains("   Still missing: 0"));
        QVERIFY(f.display.log.contains("   Total Posting Attempts  :     6"));
        QCOMPARE(f.conv.s.failCount, 0);
        const QList<PostedFile>& files = f.conv.s.attachments.postedFiles;
        const QByteArray again1 = files.at(1).segments.at(0).messageId;
        const QByteArray again2 = files.at(4).segments.at(2).messageId;
        QVERIFY(!lost.contains(again1) && !lost.contains(again2));
        QSet<QByteArray> held;
        for (const QString& g : names)
            for (const QByteArray& article : inn_.articles(g))
                held << headerOf(article, "Message-ID");
        QVERIFY(held.contains(again1) && held.contains(again2));
        QVERIFY(!held.contains(lost[0]) && !held.contains(lost[1]));
    }

    // A post the server refuses in every one of its articles fails once in each group it
    // names, as over one connection, however many connections carried its articles.
    void aRefusedPostFailsOncePerGroup()
    {
        QTemporaryDir att;
        for (const char* name : {"/a.bin", "/b.bin", "/c.bin"})
            QVERIFY(writeFile(att.path() + name, randomBytes(3000, 7)));
        // Cross-posts of two: the second names two groups the server does not carry.
        const QStringList names = {"rw.pool.refused.g1", "rw.pool.refused.g2", "rw.pool.none.x1",
                                   "rw.pool.none.x2", "rw.pool.refused.g3", "rw.pool.refused.g4"};
        for (int connections : {1, 4}) {
            PostingFixture f(0);
            post(f, names, inn_.port(), connections, [&](PostingSettings& s) {
                s.crossPostLot = 2;
                s.attachFromDirectory = true;
                s.attachmentDirectory = att.path();
                s.attachmentsPerPostChoice = 3;
            });
            QCOMPARE(f.conv.s.postCount, 6);
            QCOMPARE(f.conv.s.failCount, 2);
        }
    }

    // A provider that gives the account two connections: the run asks for four, says once that
    // it has fewer, shows no message for the refused ones, and posts everything over two.
    void aServerThatTakesTwo_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::newRow("400") << int(NntpRelay::Refusal::Greeting400);
        QTest::newRow("502") << int(NntpRelay::Refusal::Greeting502);
        QTest::newRow("481") << int(NntpRelay::Refusal::AuthPass481);
        // Refused only in the answer to MODE READER, which a further connection takes while the
        // next one logs on.
        QTest::newRow("mode502") << int(NntpRelay::Refusal::ModeReader502);
    }
    void aServerThatTakesTwo()
    {
        QFETCH(int, refusal);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        const bool auth = refusal == int(NntpRelay::Refusal::AuthPass481);
        NntpRelay relay(auth ? innAuth_.port() : inn_.port());
        QVERIFY(relay.port());
        relay.limitConnections(2, NntpRelay::Refusal(refusal));
        const QStringList names = PostingFixture::groupNames(30, "rw.pool.limit" + row + ".g");
        PostingFixture f(0);
        post(f, names, relay.port(), 4, [&](PostingSettings& s) {
            if (auth) {
                s.user = "tester";
                s.pass = "secret";
            }
        });

        QCOMPARE(relay.mostOpen(), 2);
        // Each connection beyond the limit is tried once at most, and none after the first
        // refusal is known (the fourth may already be on its way when the third is refused in the
        // answer to MODE READER).
        QVERIFY2(relay.refused() >= 1 && relay.refused() <= 2,
                 qPrintable(QString::number(relay.refused())));
        QCOMPARE(relay.accepted(), 2 + relay.refused());
        QCOMPARE(f.display.log.filter("WARNING [FEWER CONNECTIONS]").size(), 1);
        QVERIFY2(f.prompter.calls.size() == 1, qPrintable(f.prompter.texts("info").join('|')));
        QVERIFY(f.prompter.texts("info").value(0).startsWith("Posting complete!"));
        QCOMPARE(f.conv.s.postCount, 30);
        QCOMPARE(f.conv.s.failCount, 0);
        const InnServer& inn = auth ? innAuth_ : inn_;
        for (const QString& g : names)
            QCOMPARE(inn.articles(g).size(), 1);
        QVERIFY(f.display.log.filter(QRegularExpression("^\\[[34]\\] Posting to")).isEmpty());
        QVERIFY(!f.display.log.filter(QRegularExpression("^\\[2\\] Posting to")).isEmpty());
    }

    void fourConnectionsStoreWhatOneStores_data()
    {
        QTest::addColumn<bool>("yenc");
        QTest::addColumn<bool>("check");
        QTest::addColumn<int>("perPost"); // articles of each post
        QTest::newRow("uu") << false << false << 3;
        // Three files of 1, 2 and 4 parts of 3,000 bytes: every post carries two of them.
        QTest::newRow("yenc") << true << false << 0;
        QTest::newRow("check") << true << true << 0;
    }
    void fourConnectionsStoreWhatOneStores()
    {
        QFETCH(bool, yenc);
        QFETCH(bool, check);
        QFETCH(int, perPost);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        QTemporaryDir att;
        QVERIFY(writeFile(att.path() + "/a.bin", randomBytes(2000, 1)));
        QVERIFY(writeFile(att.path() + "/b.bin", randomBytes(5000, 2)));
        QVERIFY(writeFile(att.path() + "/c.bin", randomBytes(11000, 3)));

        PostingFixture one(0);
        run(one, row, 'a', 1, att.path(), yenc, check);
        QCOMPARE(one.conv.s.postCount, kPosts);
        QCOMPARE(one.conv.s.failCount, 0);

        PostingFixture four(0);
        run(four, row, 'b', 4, att.path(), yenc, check);
        QCOMPARE(four.conv.s.postCount, kPosts);
        QCOMPARE(four.conv.s.failCount, 0);
        QVERIFY(four.display.log.contains("   Total Posting Successes : 200"));
        if (check) {
            QVERIFY(four.display.log.contains("   Re-posted: 0"));
            QVERIFY(four.display.log.contains("   Still missing: 0"));
        }

        // Post by post, the same articles, each once.
        const QStringList a = groups(row, 'a'), b = groups(row, 'b');
        qsizetype articles = 0;
        for (int i = 0; i < kPosts; ++i) {
            const QList<QByteArray> expected = storedAsMade(inn_, a[i]);
            const QList<QByteArray> stored = storedAsMade(inn_, b[i]);
            if (perPost)
                QCOMPARE(stored.size(), perPost);
            QVERIFY2(stored == expected, qPrintable(b[i]));
            articles += stored.size();
        }
        QVERIFY(articles >= 3 * kPosts);

        // Every line of a post names its connection, and all four carried articles.
        const QStringList posting = four.display.log.filter("Posting to : ");
        QCOMPARE(posting.size(), kPosts);
        static const QRegularExpression marked("^\\[[1-4]\\] Posting to : ");
        for (const QString& line : posting)
            QVERIFY2(marked.match(line).hasMatch(), qPrintable(line));
        for (int k = 1; k <= 4; ++k) {
            const QRegularExpression carried(
                QStringLiteral("^\\[%1\\] (Posting to : | > Posting Attachment: )").arg(k));
            QVERIFY2(!four.display.log.filter(carried).isEmpty(), qPrintable(QString::number(k)));
        }
        QCOMPARE(four.display.log.filter("    Subject: ").size(), kPosts);
        // The figures of the window: each post settled once, when its last article was answered.
        QVERIFY(!four.display.runProgress.isEmpty());
        for (const RunProgress& report : four.display.runProgress)
            QVERIFY(report.postsDone <= report.postsTotal && report.postsTotal == kPosts);
        QCOMPARE(four.display.runProgress.last().postsDone, kPosts);
        QCOMPARE(one.display.runProgress.size(), 0);

        // The NZB's parts are the articles the server holds.
        if (yenc) {
            QSet<QByteArray> held;
            for (const QString& g : b)
                for (const QByteArray& article : inn_.articles(g))
                    held << headerOf(article, "Message-ID");
            qsizetype segments = 0;
            for (const PostedFile& file : four.conv.s.attachments.postedFiles)
                for (const PostedSegment& segment : file.segments) {
                    QVERIFY(segment.accepted);
                    QVERIFY(held.contains(segment.messageId));
                    QVERIFY(segment.bytes > 0);
                    ++segments;
                }
            QCOMPARE(segments, articles - kPosts);
        }
    }
};

QTEST_GUILESS_MAIN(TstPostingPoolInn)
#include "tst_postingpool_inn.moc"
