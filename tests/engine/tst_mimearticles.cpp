// The exact bytes of a post and its text attachment article, with character sets marked and
// without. A real server stores articles with headers of its own added, so the bytes the program
// sends are read here from the scriptable server on loopback. Without the choice, non-ASCII text
// goes out exactly as it always did.
#include "engine/PostingRun.h"

#include "FakeNntpServer.h"
#include "PostingFixture.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

class TestMimeArticles : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { closeConnection(QStringLiteral("rwPostDB")); }

    void articleBytes_data()
    {
        QTest::addColumn<bool>("markCharset");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("post");
        QTest::addColumn<QByteArray>("attachment");
        const QByteArray from = "From: poster@example.com\r\nNewsgroups: alt.one\r\n";
        const QByteArray body = QString("Hällo\r\nWelt\r\n\r\n").toUtf8();
        const QByteArray file = QString("Zürich\r\n\r\n\r\n").toUtf8();
        const QByteArray mime = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: 8bit\r\n";
        const QString subject = QStringLiteral("Grüße"), message = QStringLiteral("Hällo\nWelt"),
                      text = QStringLiteral("Zürich\n");
        QTest::newRow("as always") << false << subject << message << text
                                   << from + QString("Subject: Grüße   [1/2]\r\n\r\n").toUtf8()
                                          + body
                                   << from + QString("Subject: Grüße   [2/2]\r\n\r\n").toUtf8()
                                          + file;
        QTest::newRow("marked") << true << subject << message << text
                                << from + "Subject: =?UTF-8?B?R3LDvMOfZQ==?=   [1/2]\r\n" + mime
                                       + "\r\n" + body
                                << from + "Subject: =?UTF-8?B?R3LDvMOfZQ==?=   [2/2]\r\n" + mime
                                       + "\r\n" + file;
        // A pure ASCII article is the same whether marked or not.
        for (const bool mark : {false, true})
            QTest::addRow("ascii, %s", mark ? "marked" : "as always")
                << mark << "Hello" << "Plain\nlines" << "notes\n"
                << from + "Subject: Hello   [1/2]\r\n\r\nPlain\r\nlines\r\n\r\n"
                << from + "Subject: Hello   [2/2]\r\n\r\nnotes\r\n\r\n\r\n";
    }
    void articleBytes()
    {
        QFETCH(bool, markCharset);
        QFETCH(QString, subject);
        QFETCH(QString, message);
        QFETCH(QString, file);
        QFETCH(QByteArray, post);
        QFETCH(QByteArray, attachment);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("note.txt"), file.toUtf8()));
        PostingFixture f(100);
        QVERIFY(f.makeDatabase({"alt.one"}));
        f.settings.subjectList = {subject};
        f.settings.messageText = message;
        f.settings.attachFromDirectory = true;
        f.settings.attachmentDirectory = dir.path();
        f.settings.binaryAttachments = false;
        f.settings.markCharset = markCharset;
        FakeNntpServer server;
        f.settings.connection.port = server.port();
        doPosts(f.conv, f.settings, f.dir.paths());
        QCOMPARE(server.articles.size(), 2);
        QCOMPARE(server.articles[0], post);
        QCOMPARE(server.articles[1], attachment);
    }
};

QTEST_GUILESS_MAIN(TestMimeArticles)
#include "tst_mimearticles.moc"
