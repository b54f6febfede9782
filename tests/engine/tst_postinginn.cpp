// Posting runs against a real INN on 127.0.0.1: cross-posting in lots, what INN stores (From,
// Subject, body, a line that begins with a dot), the summary against what was stored, and the
// log-on with AUTHINFO.
#include "engine/PostingRun.h"

#include "InnServer.h"
#include "PostingFixture.h"

#include <QtTest>

namespace {
const QString kPostDB = QStringLiteral("rwPostDB");

// The value of a header line of an article in wire format.
QByteArray header(const QByteArray& article, const QByteArray& name)
{
    const qsizetype end = article.indexOf("\r\n\r\n");
    for (const QByteArray& line : article.left(end).split('\n')) {
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).chopped(line.endsWith('\r') ? 1 : 0);
    }
    return {};
}

QByteArray bodyOf(const QByteArray& article)
{
    return article.mid(article.indexOf("\r\n\r\n") + 4);
}

int storedCount(const InnServer& inn, const QStringList& groups)
{
    int n = 0;
    for (const QString& g : groups)
        n += int(inn.articles(g).size());
    return n;
}
} // namespace

class TestPostingInn : public QObject {
    Q_OBJECT
    InnServer open_;
    const QStringList lotGroups_ = PostingFixture::groupNames(25, "rw.lot.g");
    const QStringList mixedGroups_ = PostingFixture::groupNames(3, "rw.mixed.g");

private slots:
    void initTestCase()
    {
        QVERIFY2(open_.start(InnServer::Mode::Open, lotGroups_ + mixedGroups_),
                 qPrintable(open_.error()));
    }
    void cleanupTestCase() { open_.stop(); }
    void cleanup() { closeConnection(kPostDB); }

    void twentyFiveGroupsInLotsOfFour()
    {
        PostingFixture f(100);
        QVERIFY(f.makeDatabase(lotGroups_));
        f.settings.crossPostLot = 4;
        f.settings.subjectList = {"Subject A", "Subject B", "Subject C"};
        f.settings.email = "poster@example.com";
        f.settings.messageText = "First line\n.hidden line\nLast line";
        f.settings.connection.port = open_.port();
        doPosts(f.conv, f.settings, f.dir.paths());

        const QStringList subjects = {"Subject A", "Subject B", "Subject C"};
        for (int i = 0; i < lotGroups_.size(); ++i) {
            const QList<QByteArray> stored = open_.articles(lotGroups_[i]);
            QCOMPARE(stored.size(), 1);
            const QByteArray& a = stored[0];
            const int article = i / 4; // groups 1-4 are in article 0, ..., group 25 in article 6
            QCOMPARE(header(a, "From"), QByteArray("poster@example.com"));
            QCOMPARE(header(a, "Subject"), subjects[article % 3].toUtf8());
            const QStringList named = QString::fromUtf8(header(a, "Newsgroups")).split(',');
            QCOMPARE(named, lotGroups_.mid(article * 4, 4));
            // Wire format keeps the doubled dot: the reader sees one dot.
            QCOMPARE(bodyOf(a),
                     QByteArray("First line\r\n..hidden line\r\nLast line\r\n\r\n.\r\n"));
        }
        QCOMPARE(f.conv.s.postCount, 25);
        QCOMPARE(f.conv.s.failCount, 0);
        QCOMPARE(f.display.log.filter("Posting to : ").size(), 7);
        QCOMPARE(
            f.display.log.mid(f.display.log.size() - 5, 3),
            (QStringList{"   Total Posting Attempts  :     25", "   Total Posting Successes : 25",
                         "   Total Posting Failures  :     0"}));
        QVERIFY(f.prompter.texts("info")[0].startsWith(
            "Posting complete!  Articles posted to a total of  25 groups."));
    }

    void summaryMatchesWhatInnStored()
    {
        // Two of the list's groups are unknown to the server: INN refuses those articles.
        PostingFixture f(100);
        QVERIFY(f.makeDatabase(
            {mixedGroups_[0], "rw.no.such1", mixedGroups_[1], "rw.no.such2", mixedGroups_[2]}));
        f.settings.connection.port = open_.port();
        doPosts(f.conv, f.settings, f.dir.paths());
        const int stored = storedCount(open_, mixedGroups_);
        QCOMPARE(stored, 3);
        QCOMPARE(f.conv.s.failCount, 2);
        QCOMPARE(f.display.log.filter("WARNING: [POSTING FAILED]441 ").size(), 2);
        QCOMPARE(f.display.log.mid(f.display.log.size() - 5, 3),
                 (QStringList{"   Total Posting Attempts  :     5",
                              "   Total Posting Successes : " + QString::number(stored),
                              "   Total Posting Failures  :     2"}));
    }

    void logOn_data()
    {
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right password") << "secret" << true;
        QTest::newRow("wrong password") << "wrong" << false;
    }
    void logOn()
    {
        QFETCH(QString, pass);
        QFETCH(bool, accepted);
        InnServer inn;
        const QStringList groups = {"rw.auth.one", "rw.auth.two"};
        QVERIFY2(inn.start(InnServer::Mode::Auth, groups, "tester:secret"),
                 qPrintable(inn.error()));
        PostingFixture f(100);
        QVERIFY(f.makeDatabase(groups));
        f.settings.user = "tester";
        f.settings.pass = pass;
        f.settings.timeout = 5;
        f.settings.connection.port = inn.port();
        doPosts(f.conv, f.settings, f.dir.paths());
        QVERIFY(f.display.log.contains("Checking Password..."));
        QVERIFY(f.display.log.contains("  password " + QString(pass.size(), '*')));
        QCOMPARE(storedCount(inn, groups), accepted ? 2 : 0);
        if (accepted) {
            QCOMPARE(f.conv.s.failCount, 0);
            QCOMPARE(f.display.windowClosed, 0);
        } else {
            QCOMPARE(
                f.prompter.texts("info"),
                QStringList{"Ravenwire was unable to authinticate your username and password.  "
                            "Please make sure you entered the correct username and password.  "
                            "If you entered a username and password and you news server does "
                            "not require them, please remove them from your server properties."});
            QCOMPARE(f.display.wizardShown, 1);
            QCOMPARE(f.display.windowClosed, 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestPostingInn)
#include "tst_postinginn.moc"
