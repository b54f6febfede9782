// Where a run's NZB file goes: the folder chosen in step 4, else an "nzb" folder beside the
// database; never the attachment folder, which the next run would post from.
#include "CatalogueFixture.h"

#include "engine/PostingSettings.h"

#include <QtTest>

class TestNzbFolder : public QObject {
    Q_OBJECT
private slots:
    void folderOfTheRun_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("attachments");
        QTest::addColumn<bool>("beside");
        QTest::newRow("none chosen") << "" << "/data/files" << true;
        QTest::newRow("blanks") << "  " << "/data/files" << true;
        QTest::newRow("chosen") << "/data/nzbs" << "/data/files" << false;
        QTest::newRow("the attachment folder") << "/data/files" << "/data/files" << true;
        QTest::newRow("the same with a slash") << "/data/files/" << "/data/files" << true;
        QTest::newRow("the same by dot-dot") << "/data/x/../files" << "/data/files" << true;
    }
    void folderOfTheRun()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, attachments);
        QFETCH(bool, beside);
        CatalogueFixture f;
        PostingSettings settings;
        settings.nzbFolder = chosen;
        settings.attachmentDirectory = attachments;
        const QString besideDb =
            QFileInfo(f.dir.paths().databaseFile()).absoluteDir().filePath("nzb");
        QCOMPARE(f.work.nzbFolder(settings), beside ? besideDb : chosen.trimmed());
    }
};

QTEST_MAIN(TestNzbFolder)
#include "tst_nzbfolder.moc"
