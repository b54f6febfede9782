// Article content and the run's small routines: how groups are taken in lots, how subjects and
// bodies rotate across runs, the From address, header values on one line, the summary lines.
#include "engine/ArticleContent.h"
#include "engine/NntpSession.h"
#include "engine/PostingRun.h"
#include "engine/PostingSettings.h"

#include "TestFiles.h"
#include "RecordingDisplay.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestArticleContent : public QObject {
    Q_OBJECT
private slots:
    void getGroup_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("lot");
        QTest::addColumn<QStringList>("posts");
        QTest::newRow("lot 0 is one group") << 3 << 0 << QStringList{"g1", "g2", "g3"};
        QTest::newRow("lot 1 is one group") << 3 << 1 << QStringList{"g1", "g2", "g3"};
        QTest::newRow("lot 2, remainder") << 5 << 2 << QStringList{"g1,g2", "g3,g4", "g5"};
        QTest::newRow("lot larger than list") << 2 << 20 << QStringList{"g1,g2"};
        QTest::newRow("exact lots") << 4 << 2 << QStringList{"g1,g2", "g3,g4"};
        QTest::newRow("empty list") << 0 << 4 << QStringList{};
    }
    void getGroup()
    {
        QFETCH(int, groups);
        QFETCH(int, lot);
        QFETCH(QStringList, posts);
        NntpSession s;
        GroupCursor rs;
        for (int i = 1; i <= groups; ++i)
            rs.rows << QStringLiteral("  g%1 ").arg(i).toUtf8(); // stored with blanks: trimmed
        QStringList sent;
        // The loop of the run: one group counted per post, the rest by getGroup.
        while (!rs.pastEnd()) {
            sent << QString::fromUtf8(::getGroup(s, rs, lot));
            QCOMPARE(QString::fromUtf8(s.content.groupLine), sent.last());
            ++s.postCount;
            if (!rs.pastEnd())
                ++rs.pos;
        }
        QCOMPARE(sent, posts);
        QCOMPARE(s.postCount, groups);
    }

    void twentyFiveGroupsInLotsOfFour()
    {
        NntpSession s;
        GroupCursor rs;
        for (int i = 1; i <= 25; ++i)
            rs.rows << QStringLiteral("g%1").arg(i).toUtf8();
        QList<int> sizes;
        while (!rs.pastEnd()) {
            sizes << int(::getGroup(s, rs, 4).split(',').size());
            ++s.postCount;
            if (!rs.pastEnd())
                ++rs.pos;
        }
        QCOMPARE(sizes, (QList<int>{4, 4, 4, 4, 4, 4, 1}));
        QCOMPARE(s.postCount, 25);
    }

    void subjectsRotateAcrossRuns()
    {
        NntpSession s;
        RecordingDisplay display;
        PostingSettings settings;
        settings.subjectList = {"A", "B", "C"};
        setupSubjects(s, display, settings);
        QStringList got;
        for (int i = 0; i < 7; ++i)
            got << getSubject(s);
        QCOMPARE(got, (QStringList{"A", "B", "C", "A", "B", "C", "A"}));
        QCOMPARE(display.log, QStringList{"Loading Subjects..."});
        // The next run goes on where this one stopped.
        setupSubjects(s, display, settings);
        QCOMPARE(getSubject(s), QString("B"));
        // A shorter list starts over when the index no longer exists.
        settings.subjectList = {"X"};
        setupSubjects(s, display, settings);
        QCOMPARE(getSubject(s), QString("X"));
    }

    void emptySubjectList()
    {
        NntpSession s;
        RecordingDisplay display;
        setupSubjects(s, display, PostingSettings{});
        QCOMPARE(s.content.subjectCount, qint16(0));
        QCOMPARE(getSubject(s), QString());
        QCOMPARE(getSubject(s), QString());
    }

    void bodiesFromFilesSortedAndRotating()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("b.txt"), "second\n"));
        QVERIFY(writeFile(dir.filePath("A.TXT"), "first\r\n.dot\r\n"));
        QVERIFY(writeFile(dir.filePath("c.txt"), "third"));
        QVERIFY(writeFile(dir.filePath("notes.doc"), "not a body"));
        NntpSession s;
        RecordingDisplay display;
        PostingSettings settings;
        settings.bodiesFromFiles = true;
        settings.bodyDirectory = dir.path(); // without the trailing separator
        setupBody(s, display, settings);
        QCOMPARE(s.content.lastBody, qint16(2));
        QCOMPARE(display.log, QStringList{"Loading Bodies..."});
        // Bytes as read, CR LF kept, lone LF made CR LF.
        QCOMPARE(getBody(s), QByteArray("first\r\n.dot\r\n"));
        QCOMPARE(getBody(s), QByteArray("second\r\n"));
        QCOMPARE(getBody(s), QByteArray("third"));
        QCOMPARE(getBody(s), QByteArray("first\r\n.dot\r\n"));
        // A new run goes on with the next body.
        setupBody(s, display, settings);
        QCOMPARE(getBody(s), QByteArray("second\r\n"));
    }

    void singleBody_data()
    {
        QTest::addColumn<bool>("fromFiles");
        QTest::addColumn<bool>("emptyFolder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("typed, UTF-8, CR LF")
            << false << false << QString::fromUtf8("Grüße\nline 2\r\nend")
            << QByteArray("Gr\xc3\xbc\xc3\x9f" "e\r\nline 2\r\nend");
        QTest::newRow("folder without txt") << true << false << QString() << QByteArray(" ");
        QTest::newRow("no folder named") << true << true << QString() << QByteArray(" ");
    }
    void singleBody()
    {
        QFETCH(bool, fromFiles);
        QFETCH(bool, emptyFolder);
        QFETCH(QString, message);
        QFETCH(QByteArray, body);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("x.doc"), "no"));
        NntpSession s;
        RecordingDisplay display;
        PostingSettings settings;
        settings.bodiesFromFiles = fromFiles;
        settings.bodyDirectory = emptyFolder ? QString() : dir.path();
        settings.messageText = message;
        setupBody(s, display, settings);
        QCOMPARE(s.content.lastBody, qint16(-1));
        QCOMPARE(s.content.headerText, QByteArray());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(getBody(s), body);
    }

    void getEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("scramble");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("as it stands")
            << "Joe <joe@example.com>" << false << "^Joe <joe@example\\.com>$";
        QTest::newRow("user part replaced")
            << "joe@example.com" << true << "^[b-z]{6}@example\\.com$";
        QTest::newRow("from the first @") << "a@b@c" << true << "^[b-z]{6}@b@c$";
        QTest::newRow("no @") << "example.com" << true << "^[b-z]{6}@example\\.com$";
    }
    void getEmail()
    {
        QFETCH(QString, email);
        QFETCH(bool, scramble);
        QFETCH(QString, pattern);
        for (int i = 0; i < 20; ++i)
            QVERIFY2(QRegularExpression(pattern).match(::getEmail(email, scramble)).hasMatch(),
                     qPrintable(::getEmail(email, scramble)));
    }

    void oneLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QString("Hello") << QString("Hello");
        QTest::newRow("CR LF is one blank")
            << QString("Hi\r\nControl: x") << QString("Hi Control: x");
        QTest::newRow("LF") << QString("a\nb") << QString("a b");
        QTest::newRow("CR") << QString("a\rb") << QString("a b");
        QTest::newRow("blank line") << QString("a\r\n\r\nbody") << QString("a  body");
        QTest::newRow("NUL") << QString::fromUtf8("a\0b\0", 4) << QString("a b ");
    }
    void oneLine()
    {
        QFETCH(QString, value);
        QFETCH(QString, line);
        QCOMPARE(::oneLine(value), line);
    }

    void summaryAndCompletion()
    {
        const QString rule(128, '-');
        QCOMPARE(summaryLines(10, 3),
                 (QStringList{"", rule, "POSTING COMPLETE", "   Total Posting Attempts  :     10",
                              "   Total Posting Successes : 7",
                              "   Total Posting Failures  :     3", rule, ""}));
        QCOMPARE(summaryLines(1, 2).at(4), QString("   Total Posting Successes : -1"));
        QCOMPARE(completionMessage(0),
                 QString("Posting complete!  Articles posted to a total of  0 groups.\r\r"
                         "After viewing the summary information, press close button when done"));
    }
};

QTEST_GUILESS_MAIN(TestArticleContent)
#include "tst_articlecontent.moc"
