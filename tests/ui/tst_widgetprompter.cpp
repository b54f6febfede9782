// The program's real message boxes and input box: which button Enter presses and what Escape
// answers, and the words they are given shown as plain text (markup and a link, as a hostile
// server may write them, appear literally and open nothing).
#include "ui/WidgetPrompter.h"

#include "ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// Asks through `question` and, once the box is up, acts on it with `act`.
bool answered(const std::function<bool()>& question,
              const std::function<void(QMessageBox&)>& act)
{
    bool acted = false;
    std::function<void()> poll = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(10, poll);
            return;
        }
        acted = true;
        act(*box);
    };
    QTimer::singleShot(0, poll);
    const bool answer = question();
    return acted ? answer : !answer; // a box never seen fails the caller's comparison
}

const QString kMarkup = QStringLiteral(
    "502 <b>x</b> <a href=\"http://phish.example/\">news.example.com/account</a>");

// What a box showed: its format and the text of the label the user reads.
struct Shown {
    QString kind;
    Qt::TextFormat boxFormat = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    bool opensLinks = true;
    QString labelText;
};

// Notes what the open box shows, then closes it.
ModalScript::Step noteAndClose(Shown& shown)
{
    return [&shown](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            shown.kind = QStringLiteral("message box");
            shown.boxFormat = box->textFormat();
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown.labelFormat = label->textFormat();
                shown.opensLinks = label->openExternalLinks();
                shown.labelText = label->text();
            }
        } else if (auto* input = qobject_cast<QInputDialog*>(w)) {
            shown.kind = QStringLiteral("input box");
            shown.boxFormat = Qt::PlainText;
            for (QLabel* label : input->findChildren<QLabel*>())
                if (label->text() == input->labelText()) {
                    shown.labelFormat = label->textFormat();
                    shown.opensLinks = label->openExternalLinks();
                    shown.labelText = label->text();
                }
        }
        w->close();
    };
}
} // namespace

class TestWidgetPrompter : public QObject {
    Q_OBJECT
private slots:
    void defaultButtonAndEscape_data()
    {
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("ask, Enter") << false << int(Qt::Key_Return) << true;
        QTest::newRow("ask, Escape") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("default No, Enter") << true << int(Qt::Key_Return) << false;
        QTest::newRow("default No, Escape") << true << int(Qt::Key_Escape) << false;
    }
    void defaultButtonAndEscape()
    {
        QFETCH(bool, defaultNo);
        QFETCH(int, key);
        QFETCH(bool, answer);
        WidgetPrompter prompter;
        QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
        const auto question = [&] {
            return defaultNo ? prompter.askDefaultNo(QStringLiteral("Ravenwire"),
                                                     QStringLiteral("Trust it?"))
                             : prompter.ask(QStringLiteral("Ravenwire"),
                                            QStringLiteral("Go on?"));
        };
        const bool given = answered(question, [&](QMessageBox& box) {
            shownDefault = box.standardButton(box.defaultButton());
            QTest::keyClick(&box, Qt::Key(key));
        });
        QCOMPARE(given, answer);
        QCOMPARE(shownDefault, defaultNo ? QMessageBox::No : QMessageBox::Yes);
    }

    // Yes still answers Yes when No is the default.
    void yesClickedAnswersYes()
    {
        WidgetPrompter prompter;
        QVERIFY(answered(
            [&] { return prompter.askDefaultNo(QStringLiteral("Ravenwire"), QStringLiteral("?")); },
            [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }));
    }

    void outsideWordsShownAsPlainText_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("kind");
        QTest::newRow("info") << "info" << "message box";
        QTest::newRow("error") << "error" << "message box";
        QTest::newRow("plain") << "plain" << "message box";
        QTest::newRow("ask") << "ask" << "message box";
        QTest::newRow("input") << "input" << "input box";
    }
    void outsideWordsShownAsPlainText()
    {
        QFETCH(QString, call);
        QFETCH(QString, kind);
        WidgetPrompter prompter;
        Shown shown;
        ModalScript script;
        script.then(noteAndClose(shown));
        const QString title = QStringLiteral("Ravenwire");
        if (call == "info")
            prompter.info(title, kMarkup);
        else if (call == "error")
            prompter.error(title, kMarkup);
        else if (call == "plain")
            prompter.plain(title, kMarkup);
        else if (call == "ask")
            QVERIFY(!prompter.ask(title, kMarkup));
        else {
            bool ok = true;
            prompter.input(title, kMarkup, QString(), &ok);
            QVERIFY(!ok);
        }
        QVERIFY(script.done());
        QVERIFY2(script.unexpected.isEmpty(), qPrintable(script.unexpected.join(", ")));
        QCOMPARE(shown.kind, kind);
        QCOMPARE(shown.boxFormat, Qt::PlainText);
        QCOMPARE(shown.labelFormat, Qt::PlainText);
        QVERIFY(!shown.opensLinks);
        QCOMPARE(shown.labelText, kMarkup);
    }

    // The input box still hands back what was typed.
    void inputReturnsTheTypedText()
    {
        WidgetPrompter prompter;
        ModalScript script;
        script.then([](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            QVERIFY(input);
            QCOMPARE(input->textValue(), QStringLiteral("comp"));
            input->setTextValue(QStringLiteral("alt.test"));
            input->accept();
        });
        bool ok = false;
        const QString typed = prompter.input(QStringLiteral("Ravenwire Find"),
                                             QStringLiteral("Find:"), QStringLiteral("comp"), &ok);
        QVERIFY(ok);
        QCOMPARE(typed, QStringLiteral("alt.test"));
    }
};

QTEST_MAIN(TestWidgetPrompter)
#include "tst_widgetprompter.moc"
