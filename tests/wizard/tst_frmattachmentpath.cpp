// The directory chooser: where it opens, walking the folders, Done, Cancel and Esc.
#include "wizard/DirListBox.h"
#include "wizard/frmAttachmentPath.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QListWidgetItem* entryFor(DirListBox* list, const QString& path)
{
    for (int i = 0; i < list->count(); ++i)
        if (DirListBox::entryPath(list->item(i)) == path)
            return list->item(i);
    return nullptr;
}

} // namespace

class TestFrmAttachmentPath : public QObject {
    Q_OBJECT
private slots:
    void opensAtTheStartDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("sub/deeper"));
        QVERIFY(QDir(dir.path()).mkpath("other"));
        frmAttachmentPath chooser;
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Select Path"));
        QCOMPARE(chooser.cmdAction[1]->text(), QStringLiteral("&Done"));
        QCOMPARE(chooser.cmdAction[0]->text(), QStringLiteral("&Cancel"));
        QVERIFY(chooser.cmdAction[1]->isDefault());
        QCOMPARE(chooser.minimumSize(), chooser.maximumSize());
        QVERIFY(!(chooser.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(chooser.windowFlags() & Qt::WindowMaximizeButtonHint));
        chooser.start(dir.path());
        QCOMPARE(chooser.Dir1->path(), QDir::cleanPath(dir.path()));
        QCOMPARE(chooser.Drive1->currentText(), QStringLiteral("/"));
        // the chain from the root, then the subfolders
        QVERIFY(entryFor(chooser.Dir1, "/"));
        QVERIFY(entryFor(chooser.Dir1, dir.path() + "/sub"));
        QVERIFY(entryFor(chooser.Dir1, dir.path() + "/other"));
        QCOMPARE(DirListBox::entryPath(chooser.Dir1->currentItem()), dir.path());
    }

    void missingStartDirectoryShowsTheCurrentOne()
    {
        frmAttachmentPath chooser;
        chooser.start("/no/such/folder/anywhere");
        QCOMPARE(chooser.Dir1->path(), QDir::cleanPath(QDir::currentPath()));
        chooser.start(" ");
        QCOMPARE(chooser.Dir1->path(), QDir::cleanPath(QDir::currentPath()));
    }

    void walkingAndDone()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("sub/deeper"));
        frmAttachmentPath chooser;
        chooser.start(dir.path());
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QListWidgetItem* sub = entryFor(chooser.Dir1, dir.path() + "/sub");
        QVERIFY(sub);
        const QPoint at = chooser.Dir1->visualItemRect(sub).center();
        QWidget* view = chooser.Dir1->viewport();
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(chooser.Dir1->path(), dir.path() + "/sub");
        QVERIFY(entryFor(chooser.Dir1, dir.path() + "/sub/deeper"));
        // back up the chain
        chooser.Dir1->setPath(DirListBox::entryPath(entryFor(chooser.Dir1, "/")));
        QCOMPARE(chooser.Dir1->path(), QStringLiteral("/"));
        chooser.Dir1->setPath(dir.path() + "/sub/");
        QTest::mouseClick(chooser.cmdAction[1], Qt::LeftButton);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.chosenPath(), dir.path() + "/sub");
    }

    void cancelAndEscYieldNothing_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelAndEscYieldNothing()
    {
        QFETCH(bool, byEsc);
        QTemporaryDir dir;
        frmAttachmentPath chooser;
        chooser.start(dir.path());
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        if (byEsc)
            QTest::keyClick(&chooser, Qt::Key_Escape);
        else
            QTest::mouseClick(chooser.cmdAction[0], Qt::LeftButton);
        QVERIFY(!chooser.isVisible());
        QCOMPARE(chooser.result(), int(QDialog::Rejected));
        QCOMPARE(chooser.chosenPath(), QString());
    }

    void chooseRunsModally()
    {
        QTemporaryDir dir;
        bool seen = false;
        QTimer::singleShot(50, [&seen] {
            auto* chooser = qobject_cast<frmAttachmentPath*>(QApplication::activeModalWidget());
            if (!chooser) {
                if (QApplication::activeModalWidget())
                    QApplication::activeModalWidget()->close();
                return;
            }
            seen = true;
            chooser->cmdAction[1]->click();
        });
        const QString chosen = frmAttachmentPath::choose(dir.path(), nullptr);
        QVERIFY(seen);
        QCOMPARE(chosen, QDir::cleanPath(dir.path()));
    }
};

QTEST_MAIN(TestFrmAttachmentPath)
#include "tst_frmattachmentpath.moc"
