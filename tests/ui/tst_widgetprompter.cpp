// The questions of the real message boxes: which button Enter presses and what Escape answers.
#include "ui/WidgetPrompter.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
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
};

QTEST_MAIN(TestWidgetPrompter)
#include "tst_widgetprompter.moc"
