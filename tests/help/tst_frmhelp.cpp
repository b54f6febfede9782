// The help window and its topics, the status box and the about box.
#include "ScriptedPrompter.h"
#include "help/AboutBox.h"
#include "help/HelpTopics.h"
#include "help/frmHelp.h"
#include "help/frmStatus.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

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

QTEST_MAIN(TestFrmHelp)
#include "tst_frmhelp.moc"
