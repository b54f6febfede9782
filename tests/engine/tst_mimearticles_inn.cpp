// Runs that mark character sets, posted to a real INN on 127.0.0.1 and read back with Python's
// nntplib and e-mail parser: subjects and bodies in German, Greek and Japanese and a Latin-1
// body file decode to what was typed or stored; an ASCII article has no MIME header; a body
// line over 998 bytes is reported and sent as it is or, when chosen, as quoted-printable; text
// attachments get MIME headers when they are not ASCII, uuencoded ones never.
#include "engine/PostingRun.h"

#include "InnServer.h"
#include "PostingFixture.h"
#include "PythonEmail.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPostDB = QStringLiteral("rwPostDB");

// The text without the line ends the article adds after it.
QString withoutTrailingLineEnds(QString text)
{
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

class TestMimeArticlesInn : public QObject {
    Q_OBJECT
    InnServer inn_;

    // Posts one article of a run that marks character sets to `group`, and reads the group back.
    QList<ReadArticle> postAndRead(PostingFixture& f, const QString& group)
    {
        if (!f.makeDatabase({group}))
            return {};
        f.settings.markCharset = true;
        f.settings.connection.port = inn_.port();
        doPosts(f.conv, f.settings, f.dir.paths());
        QString why;
        const QList<ReadArticle> read = pythonReadGroup(inn_.port(), group, why);
        if (!why.isEmpty())
            qWarning("%s", qPrintable(why));
        return read;
    }

private slots:
    void initTestCase()
    {
        QStringList groups = {"rw.mime.german",    "rw.mime.greek",      "rw.mime.japanese",
                              "rw.mime.latin1",    "rw.mime.ascii",      "rw.mime.long.asis",
                              "rw.mime.long.qp",   "rw.mime.long.ascii", "rw.mime.att.utf8",
                              "rw.mime.att.latin1", "rw.mime.att.ascii", "rw.mime.att.uu",
                              "rw.mime.off"};
        QVERIFY2(inn_.start(InnServer::Mode::Open, groups), qPrintable(inn_.error()));
    }
    void cleanupTestCase() { inn_.stop(); }
    void cleanup() { closeConnection(kPostDB); }

    void typedTextReadsBack_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::newRow("german") << "rw.mime.german"
                                << "Grüße aus Köln: die Straßenbahn fährt über die Brücke, "
                                   "und zwar jeden Tag um neun Uhr morgens"
                                << "Sehr geehrte Damen und Herren,\nÄrger über Öl und Übermaß.";
        QTest::newRow("greek") << "rw.mime.greek"
                               << "Καλημέρα κόσμε, αυτό είναι ένα μακρύ θέμα στα ελληνικά"
                               << "Γειά σου κόσμε!\nΔεύτερη γραμμή.";
        QTest::newRow("japanese") << "rw.mime.japanese"
                                  << "日本語の件名はとても長くなることがありますので折り返しが必要です"
                                  << "こんにちは、世界。\n二行目です。";
    }
    void typedTextReadsBack()
    {
        QFETCH(QString, group);
        QFETCH(QString, subject);
        QFETCH(QString, message);
        PostingFixture f(100);
        f.settings.subjectList = {subject};
        f.settings.messageText = message;
        const QList<ReadArticle> read = postAndRead(f, group);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].subject, subject);
        QCOMPARE(withoutTrailingLineEnds(read[0].body), message);
        QVERIFY(read[0].mimeVersion);
        QCOMPARE(read[0].charset, QStringLiteral("utf-8"));
        QCOMPARE(read[0].transferEncoding, QStringLiteral("8bit"));
        QCOMPARE(f.conv.s.failCount, 0);
    }

    void latin1BodyFileReadsBack()
    {
        QTemporaryDir bodies;
        const QByteArray latin1 = "Gr\xFC\xDF" "e aus M\xFCnchen\n\xC4rger \xFC" "ber \xD6l\n";
        QVERIFY(writeFile(bodies.filePath("one.txt"), latin1));
        PostingFixture f(100);
        f.settings.subjectList = {QStringLiteral("Brief aus München")};
        f.settings.bodiesFromFiles = true;
        f.settings.bodyDirectory = bodies.path();
        const QList<ReadArticle> read = postAndRead(f, "rw.mime.latin1");
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].subject, QStringLiteral("Brief aus München"));
        QCOMPARE(read[0].charset, QStringLiteral("iso-8859-1"));
        QCOMPARE(read[0].transferEncoding, QStringLiteral("8bit"));
        QCOMPARE(withoutTrailingLineEnds(read[0].body),
                 withoutTrailingLineEnds(QString::fromLatin1(latin1)));
    }

    void asciiArticleHasNoMimeHeader()
    {
        PostingFixture f(100);
        f.settings.subjectList = {QStringLiteral("Plain subject")};
        f.settings.messageText = QStringLiteral("Plain text only.");
        const QList<ReadArticle> read = postAndRead(f, "rw.mime.ascii");
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].subject, QStringLiteral("Plain subject"));
        QVERIFY(!read[0].mimeVersion);
        QVERIFY(read[0].contentType.isEmpty());
        QVERIFY(read[0].transferEncoding.isEmpty());
        QCOMPARE(withoutTrailingLineEnds(read[0].body), QStringLiteral("Plain text only."));
    }

    void longLines_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("quotedPrintable");
        QTest::addColumn<QString>("message");
        const QString longGerman = QString(QStringLiteral("Übergröße ")).repeated(150);
        QTest::newRow("as it is") << "rw.mime.long.asis" << false << "first\n" + longGerman;
        QTest::newRow("quoted-printable")
            << "rw.mime.long.qp" << true << "first\n" + longGerman + "\n.last";
        QTest::newRow("ascii as quoted-printable")
            << "rw.mime.long.ascii" << true << QString(1200, QLatin1Char('x'));
    }
    void longLines()
    {
        QFETCH(QString, group);
        QFETCH(bool, quotedPrintable);
        QFETCH(QString, message);
        PostingFixture f(100);
        f.settings.messageText = message;
        f.settings.longLinesQuotedPrintable = quotedPrintable;
        const QList<ReadArticle> read = postAndRead(f, group);
        const int line = message.startsWith(QLatin1String("first")) ? 2 : 1;
        const QString length = QString::number(message.split('\n').at(line - 1).toUtf8().size());
        QCOMPARE(f.display.log.filter("WARNING [LONG LINE]"),
                 QStringList{"WARNING [LONG LINE]: message 1: line " + QString::number(line)
                             + " is " + length + " bytes long, more than 998"
                             + (quotedPrintable ? "; the message is sent as quoted-printable"
                                                : "; it is sent as it is")});
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].transferEncoding, quotedPrintable ? QStringLiteral("quoted-printable")
                                                           : QStringLiteral("8bit"));
        QCOMPARE(read[0].charset, message.toUtf8() == message.toLatin1()
                                      ? QStringLiteral("us-ascii")
                                      : QStringLiteral("utf-8"));
        QCOMPARE(withoutTrailingLineEnds(read[0].body), message);
    }

    void attachments_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("charset"); // of the attachment article; empty: no MIME
        QTest::newRow("utf-8 text") << "rw.mime.att.utf8" << QString("Καλημέρα\nZürich\n").toUtf8()
                                    << false << "utf-8";
        QTest::newRow("latin-1 text") << "rw.mime.att.latin1" << QByteArray("Z\xFCrich\n") << false
                                      << "iso-8859-1";
        QTest::newRow("ascii text") << "rw.mime.att.ascii" << QByteArray("plain\n") << false << "";
        QTest::newRow("uuencoded") << "rw.mime.att.uu" << QString("Καλημέρα\n").toUtf8() << true
                                   << "";
    }
    void attachments()
    {
        QFETCH(QString, group);
        QFETCH(QByteArray, file);
        QFETCH(bool, binary);
        QFETCH(QString, charset);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("note.txt"), file));
        PostingFixture f(100);
        const QString subject = QStringLiteral("Αρχεία και σημειώσεις");
        f.settings.subjectList = {subject};
        f.settings.messageText = QStringLiteral("See the next article.");
        f.settings.attachFromDirectory = true;
        f.settings.attachmentDirectory = dir.path();
        f.settings.binaryAttachments = binary;
        const QList<ReadArticle> read = postAndRead(f, group);
        QCOMPARE(read.size(), 2);
        // The tail stays readable after the decoded subject.
        QCOMPARE(read[0].subject, subject + "   [1/2]");
        QCOMPARE(read[1].subject, subject + "   [2/2]");
        QVERIFY(!read[0].mimeVersion); // the post's own body is ASCII
        QCOMPARE(read[1].mimeVersion, !charset.isEmpty());
        QCOMPARE(read[1].charset, charset);
        if (!charset.isEmpty()) {
            QCOMPARE(read[1].transferEncoding, QStringLiteral("8bit"));
            const QString text = charset == "utf-8" ? QString::fromUtf8(file)
                                                     : QString::fromLatin1(file);
            QCOMPARE(withoutTrailingLineEnds(read[1].body), withoutTrailingLineEnds(text));
        }
    }

    void optionOffSendsRawBytes()
    {
        // As before the choice existed: raw UTF-8 in the Subject, no MIME lines.
        PostingFixture f(100);
        QVERIFY(f.makeDatabase({"rw.mime.off"}));
        f.settings.subjectList = {QStringLiteral("Grüße")};
        f.settings.messageText = QStringLiteral("Hällo");
        f.settings.connection.port = inn_.port();
        doPosts(f.conv, f.settings, f.dir.paths());
        const QList<QByteArray> stored = inn_.articles("rw.mime.off");
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored[0].contains("\r\nSubject: " + QString("Grüße").toUtf8() + "\r\n"));
        QVERIFY(!stored[0].contains("MIME-Version"));
        QVERIFY(!stored[0].contains("Content-Type"));
        QVERIFY(stored[0].contains("\r\n\r\n" + QString("Hällo").toUtf8() + "\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestMimeArticlesInn)
#include "tst_mimearticles_inn.moc"
