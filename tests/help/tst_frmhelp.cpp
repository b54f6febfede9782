// The help window and its topics, where it opens, the status box and the about box.
#include "ScriptedPrompter.h"
#include "TestScreens.h"
#include "help/AboutBox.h"
#include "help/HelpTopics.h"
#include "help/frmHelp.h"
#include "help/frmStatus.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// A shown window of the wizard's size at `place` (its frame's top left).
void showOwner(QWidget& owner, const QPoint& place)
{
    owner.setFixedSize(430, 294);
    owner.move(place);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
}

} // namespace

class TestFrmHelp : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        delete frmHelp::current();
    }

    void topicTitlesInOrder()
    {
        frmHelp help(0);
        QStringList titles;
        for (int i = 0; i < help.List1->count(); ++i)
            titles << help.List1->item(i)->text();
        QCOMPARE(titles, QStringList({" 1. Welcome to Ravenwire",
                                      " 2. Adding News Servers and Group Lists",
                                      " 3. Adding Subjects", " 4. Adding Messages",
                                      " 5. Posting Attachments to Messages",
                                      " 6. Scrambling Email Addresses/Wait Time",
                                      " 7. Crossposting"}));
    }

    void topicsOpenWithTheirFixedSentences_data()
    {
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("opening");
        QTest::newRow("1") << 0
                           << "Welcome to Ravenwire!\r\nRavenwire will guide you through a series "
                              "of steps.  Once complete, click the start button.";
        QTest::newRow("2") << 1
                           << "Use this screen to create new News Servers and lists of groups to "
                              "post to.";
        QTest::newRow("3") << 2 << "This screen is where you enter your subject information.";
        QTest::newRow("4") << 3
                           << "This screen is where you setup the message text for your postings.";
        QTest::newRow("5") << 4 << "This screen is where you setup attachments.";
        QTest::newRow("6") << 5
                           << "This screen is where you tell Ravenwire to scramble your email "
                              "address and to set time delays in posts.";
        QTest::newRow("7") << 6
                           << "This screen is where you tell Ravenwire if you want ot cross post.";
    }
    void topicsOpenWithTheirFixedSentences()
    {
        QFETCH(int, topic);
        QFETCH(QString, opening);
        const QString text = helpTopics().at(topic).text;
        QVERIFY2(text.startsWith(opening), qPrintable(text));
        // paragraphs are separated by CR LF only
        QCOMPARE(text.count('\n'), text.count("\r\n"));
        QCOMPARE(text.count('\r'), text.count("\r\n"));
        frmHelp help{qint16(topic)};
        QCOMPARE(help.List1->currentRow(), topic);
        QCOMPARE(help.lbldetails->toPlainText(), QString(text).replace("\r\n", "\n"));
    }

    void messagesTopicExplainsCharacterSetMarking()
    {
        const QStringList paragraphs = helpTopics().at(3).text.split("\r\n", Qt::SkipEmptyParts);
        QVERIFY(paragraphs.last().contains(
            "\"Mark the character set of non-ASCII text (MIME)\""));
        QVERIFY(paragraphs.last().contains("quoted-printable"));
    }

    void attachmentsTopicExplainsYenc()
    {
        const QStringList paragraphs = helpTopics().at(4).text.split("\r\n", Qt::SkipEmptyParts);
        QVERIFY(paragraphs.last().startsWith("Binary, yEnc (Usenet standard) "));
        QVERIFY(paragraphs.last().contains("NZB"));
    }

    void welcomeEndsWithTheConnectionAdvice()
    {
        const QStringList paragraphs = helpTopics().at(0).text.split("\r\n", Qt::SkipEmptyParts);
        QVERIFY(paragraphs.last().contains("Internet"));
        QVERIFY(paragraphs.last().contains("news server"));
    }

    void scramblingTopicHasTwoParagraphs()
    {
        frmHelp help(0);
        QTest::mouseClick(help.List1->viewport(), Qt::LeftButton, {},
                          help.List1->visualItemRect(help.List1->item(5)).center());
        QCOMPARE(help.List1->currentRow(), 5);
        const QStringList parts = help.lbldetails->toPlainText().split("\n\n");
        QCOMPARE(parts.size(), 2);
        for (const QString& p : parts) {
            QVERIFY(!p.isEmpty());
            QVERIFY(!p.contains('\n'));
        }
    }

    void summaryStepOpensTheLastTopic()
    {
        QCOMPARE(helpTopicForStep(7), 6);
        frmHelp help(7);
        QCOMPARE(help.List1->currentItem()->text(), QStringLiteral(" 7. Crossposting"));
    }

    void looksAsDesigned()
    {
        frmHelp help(0);
        QCOMPARE(help.windowTitle(), QStringLiteral("Help on Ravenwire"));
        QCOMPARE(help.minimumSize(), help.maximumSize());
        QVERIFY(!(help.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(help.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(help.Command1->text(), QStringLiteral("&Close"));
        QVERIFY(!help.Image1[1]->pixmap().isNull());
        for (QWidget* pane : {static_cast<QWidget*>(help.List1),
                              static_cast<QWidget*>(help.lbldetails)}) {
            QCOMPARE(pane->palette().color(QPalette::Base), QColor(Qt::black));
            QCOMPARE(pane->palette().color(QPalette::Text), QColor(0, 255, 0));
            QCOMPARE(pane->font().family(), QStringLiteral("Arial"));
            QCOMPARE(pane->font().pointSizeF(), 8.25);
        }
        QVERIFY(help.lbldetails->isReadOnly());
    }

    void openedAgainOnlyComesForward()
    {
        QWidget owner;
        frmHelp* help = frmHelp::open(1, &owner);
        QVERIFY(help->isVisible());
        QCOMPARE(help->List1->currentRow(), 1);
        help->List1->setCurrentRow(3);
        QCOMPARE(frmHelp::open(5, &owner), help);
        QCOMPARE(help->List1->currentRow(), 3);
        QTest::mouseClick(help->Command1, Qt::LeftButton);
        QTRY_VERIFY(!frmHelp::current());
        help = frmHelp::open(5, &owner);
        QCOMPARE(help->List1->currentRow(), 5);
    }

    // Help is read beside the wizard: a window of its own, which the wizard can be in front of
    // (not a dialog of the wizard, which the window manager keeps above it).
    void helpIsAWindowOfItsOwn()
    {
        QWidget owner;
        showOwner(owner, QPoint(100, 100));
        frmHelp* help = frmHelp::open(0, &owner);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(help->windowType(), Qt::Window);
        QVERIFY(!help->parentWidget());
        QVERIFY(!help->windowHandle()->transientParent());
        QVERIFY(!help->isModal());
        // once the wizard is in front again, it stays so
        owner.raise();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QVERIFY(!help->isActiveWindow());
        QVERIFY(help->isVisible());
    }

    // Where the screen has room, help opens beside the wizard, covering none of it.
    void helpOpensBesideTheWizard_data()
    {
        QTest::addColumn<QPoint>("wizardPlace");
        QTest::addColumn<QString>("side");
        QTest::newRow("wizard at the left") << QPoint(40, 200) << "right";
        QTest::newRow("wizard at the right edge") << QPoint(1280 - 434 - 10, 200) << "left";
        QTest::newRow("wizard on the narrower screen") << QPoint(1300, 40) << "below";
    }
    void helpOpensBesideTheWizard()
    {
        QFETCH(QPoint, wizardPlace);
        QFETCH(QString, side);
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->geometry();
        if (screens != TestScreens::geometries())
            QSKIP("needs the test screens of the offscreen platform");
        QWidget owner;
        showOwner(owner, wizardPlace);
        frmHelp* help = frmHelp::open(4, &owner);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const QRect wizard = owner.frameGeometry();
        const QRect beside = help->frameGeometry();
        QVERIFY2(!beside.intersects(wizard),
                 qPrintable(QStringLiteral("help at %1,%2, the wizard at %3,%4")
                                .arg(beside.x()).arg(beside.y()).arg(wizard.x()).arg(wizard.y())));
        QVERIFY(owner.screen()->availableGeometry().contains(beside));
        if (side == "right")
            QCOMPARE(beside.left(), wizard.right() + 1);
        else if (side == "left")
            QCOMPARE(beside.right(), wizard.left() - 1);
        else
            QCOMPARE(beside.top(), wizard.bottom() + 1);
        if (side != "below")
            QCOMPARE(beside.top(), wizard.top());
        QCOMPARE(help->List1->currentRow(), 4);

        // Brought forward again, it stays where the user has put it.
        help->move(beside.topLeft() + QPoint(5, 7));
        QTRY_COMPARE(help->frameGeometry().topLeft(), beside.topLeft() + QPoint(5, 7));
        QCOMPARE(frmHelp::open(2, &owner), help);
        QCOMPARE(help->frameGeometry().topLeft(), beside.topLeft() + QPoint(5, 7));
        QCOMPARE(help->List1->currentRow(), 4);
    }

    // Help is for the wizard: it goes when the wizard goes.
    void helpEndsWithTheWizard()
    {
        auto owner = std::make_unique<QWidget>();
        showOwner(*owner, QPoint(40, 40));
        QPointer<frmHelp> help = frmHelp::open(0, owner.get());
        QVERIFY(help);
        owner.reset();
        QVERIFY(!help);
        QVERIFY(!frmHelp::current());
    }

    void statusBox()
    {
        frmStatus status;
        QCOMPARE(status.windowTitle(), QStringLiteral("Status"));
        QCOMPARE(status.objectName(), QStringLiteral("frmStatus"));
        QCOMPARE(status.lblStatus->text(), QStringLiteral("Status"));
        QVERIFY(status.windowFlags().testFlag(Qt::Tool));
        QVERIFY(!status.Image1->pixmap().isNull());
        status.lblStatus->setText("Deleting server...");
        status.show();
        QVERIFY(QTest::qWaitForWindowExposed(&status));
        status.close();
    }

    void aboutBoxIsOneLine()
    {
        ScriptedPrompter prompter;
        showAboutBox(prompter);
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(prompter.calls[0].title, QStringLiteral("About Ravenwire"));
        QCOMPARE(prompter.calls[0].text, QStringLiteral("Ravenwire Version 3.20"));
    }
};

RW_TEST_MAIN_WITH_TEST_SCREENS(TestFrmHelp)
#include "tst_frmhelp.moc"
