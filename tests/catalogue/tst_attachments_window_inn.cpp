// Binary attachments as the user sends them: the real progress window (offscreen), the real
// steady clock and a real INN on 127.0.0.1. Each file is posted by ServerWork::doPosts, read
// back from INN's spool and decoded by GNU uudecode; the bytes must be the file's, whatever its
// size.
#include "CatalogueFixture.h"
#include "InnServer.h"
#include "SpoolArticle.h"
#include "TestFiles.h"
#include "TestPostingSettings.h"

#include "engine/PostingSettings.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

class TestAttachmentsWindowInn : public QObject {
    Q_OBJECT
    InnServer inn_;
    const QList<qsizetype> sizes_ = {0, 1, 45, 2969, 2970, 100000, 1024 * 1024};

    static QString groupFor(qsizetype size) { return "rw.window.size" + QString::number(size); }

private slots:
    void initTestCase()
    {
        QStringList groups;
        for (qsizetype size : sizes_)
            groups << groupFor(size);
        QVERIFY2(inn_.start(InnServer::Mode::Open, groups), qPrintable(inn_.error()));
    }
    void cleanupTestCase() { inn_.stop(); }

    void decodesByteForByte_data()
    {
        QTest::addColumn<qsizetype>("size");
        for (qsizetype size : sizes_)
            QTest::addRow("%lld bytes", qlonglong(size)) << size;
    }
    void decodesByteForByte()
    {
        QFETCH(qsizetype, size);
        QTemporaryDir att;
        const QByteArray original = randomBytes(size, quint32(size) + 11);
        QVERIFY(writeFile(att.path() + "/data.bin", original));

        CatalogueFixture f; // the steady clock
        const QString group = groupFor(size);
        f.sql("INSERT INTO tblMaster (Details, ServerID, List1) VALUES (?, 1, 'Y')", {group});
        PostingSettings settings = testPostingSettings();
        settings.subjectList = {"Binary"};
        settings.messageText = "See the next article.";
        settings.attachFromDirectory = true;
        settings.attachmentDirectory = att.path();
        settings.attachmentsPerPostChoice = 1;
        settings.binaryAttachments = true;
        settings.connection.port = inn_.port();
        f.work.doPosts(settings);

        QVERIFY(f.ws.isVisible());
        QCOMPARE(f.work.session().failCount, 0);
        int successes = 0;
        for (int i = 0; i < f.ws.List1->count(); ++i)
            successes += f.ws.List1->item(i)->text() == "   Total Posting Successes : 1";
        QCOMPARE(successes, 1);

        const QList<QByteArray> stored = inn_.articles(group);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(subjectOf(stored[1]), QByteArray("Binary   [2/2]"));
        const QByteArray text = bodyOf(stored[1]);
        QVERIFY(text.startsWith("begin 644 data.bin\r\n"));
        QTemporaryDir work;
        QByteArray decoded;
        QString why;
        QVERIFY2(gnuUudecode(text, work.path(), decoded, why), qPrintable(why));
        QCOMPARE(decoded.size(), original.size());
        QVERIFY(decoded == original);
    }
};

QTEST_MAIN(TestAttachmentsWindowInn)
#include "tst_attachments_window_inn.moc"
