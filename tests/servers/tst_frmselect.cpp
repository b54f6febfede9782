// The group selection window as the user meets it: a real rw.mdb, the real window shown
// (offscreen), mouse and keys through the window system, buttons and menus pressed.
#include "SelectFixture.h"

#include "help/frmStatus.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTimer>

namespace {

// Stored in the order a server might list them; the grid shows them by name.
const QStringList kGroups = {
    QStringLiteral("rec.music"),      QStringLiteral("alt.binaries.test"),
    QStringLiteral("misc.test"),      QStringLiteral("comp.bin.misc"),
    QStringLiteral("zz.gamma"),       QStringLiteral("comp.lang.c"),
    QStringLiteral("sci.math"),       QStringLiteral("rec.arts.misc"),
    QStringLiteral("zz.alpha"),       QStringLiteral("talk.bizarre"),
    QStringLiteral("zz.beta"),        QStringLiteral("soc.culture"),
};

QStringList sortedGroups()
{
    QStringList names = kGroups;
    names.sort();
    return names;
}

const QString kToTop = QStringLiteral("Click ToTop! move selected groups to the top of the grid "
                                      "and to recalculate the number of groups selected.");
const QString kRefreshHint = QStringLiteral("Click Refresh to move selected groups to the top of "
                                            "the grid and to recalculate the number of groups "
                                            "selected.");

enum { kRefresh = 0, kFind = 1, kClose = 3, kSelect = 4, kUnselect = 5 };

} // namespace

class TestFrmSelect : public QObject {
    Q_OBJECT
private slots:
    void windowAsOpened()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        frmSelect& w = *f.w;
        QCOMPARE(w.objectName(), QStringLiteral("frmSelect"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.databasePath(), f.databasePath());
        QCOMPARE(int(w.slot()), 1);
        QCOMPARE(int(w.serverID()), f.serverID);
        QCOMPARE(w.cmbSelect[0]->currentText(), QStringLiteral("<Enter Keyword Here>"));
        QCOMPARE(w.cmbSelect[0]->count(), 1);
        QCOMPARE(w.cmbSelect[0]->itemText(0), QStringLiteral("<All>"));
        QCOMPARE(w.cmbSelect[0]->toolTip(), QStringLiteral("Keyword to Search For"));
        QVERIFY(w.Tag.isEmpty());
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Total Groups Selected  0"));
        QCOMPARE(f.wizard.postTo, QStringList{QStringLiteral("0")});
        QCOMPARE(f.storedCount(), 0);

        const struct {
            int index;
            const char* caption;
            const char* tip;
        } buttons[] = {
            {kSelect, "&Select", "Select groups that match keyword"},
            {kUnselect, "&Unselect", "Unselect groups that match keyword"},
            {kRefresh, "&Refresh", "Refresh the list, moving all selected groups to the top"},
            {kFind, "&Find", "Locate a group"},
            {kClose, "&Close", "Close the selection screen"},
        };
        for (const auto& b : buttons) {
            QPushButton* button = w.findChild<QPushButton*>(QStringLiteral("cmdAction(%1)")
                                                                .arg(b.index));
            QVERIFY(button);
            QCOMPARE(button->text(), QString::fromLatin1(b.caption));
            QCOMPARE(button->toolTip(), QString::fromLatin1(b.tip));
        }
        QCOMPARE(w.Use->text(), QStringLiteral("Tip: To select/unselect individual groups, use "
                                               "your mouse or your space bar"));
        QCOMPARE(w.mnuFind->shortcut(), QKeySequence(QStringLiteral("Ctrl+F3")));
        QCOMPARE(w.mnuFindAgain->shortcut(), QKeySequence(QStringLiteral("F3")));
        QCOMPARE(w.mnuRefresh->shortcut(), QKeySequence(QStringLiteral("F5")));
        QVERIFY(w.Picture2[0]->isHidden() && w.Picture2[1]->isHidden());

        // Every group of the server, by name, none flagged; the first row is current.
        QCOMPARE(f.names(), sortedGroups());
        QCOMPARE(f.currentRow(), 0);
        const QHeaderView* header = w.dbGrid1->horizontalHeader();
        QCOMPARE(w.groups().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Selected"));
        QCOMPARE(w.groups().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Group Name"));
        // Each query sets the columns up for the grid as it then is: maximised, after a refresh.
        f.press(kRefresh);
        // Column 0 is 800 twips wide, or as wide as its caption needs.
        const int flagWidth = qMax(800 / 15, header->sectionSizeHint(0));
        QCOMPARE(header->sectionSize(0), flagWidth);
        QCOMPARE(header->sectionSize(1), int(w.dbGrid1->width() * 1.6) - flagWidth);
        // The grid fills the window but for 150 twips on the right and 1000 below.
        QCOMPARE(w.dbGrid1->geometry().right() + 1, w.width() - 10);
        QCOMPARE(w.dbGrid1->geometry().bottom() + 1, w.height() - 1000 / 15);
    }

    void titleNamesListAndServer_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        // The list name part drops the last character before the "(": two blanks before "on".
        QTest::newRow("name and count")
            << "Sports  (25)" << "Select Groups for Sports  on News Server";
        QTest::newRow("bracket in the name")
            << "Odd (x) list  (2)" << "Select Groups for Odd on News Server";
        // Nothing stands before the "(" to drop a character from.
        QTest::newRow("starts with a bracket")
            << "(odd)  (3)" << "Select Groups for  on News Server";
        QTest::newRow("no bracket") << "Plain" << "Select Groups for Plain on News Server";
    }
    void titleNamesListAndServer()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups, 1, entry));
        QVERIFY(f.open());
        QCOMPARE(f.w->windowTitle(), title);
    }

    // Select with "<All>" flags every group; after the refresh all show "Y".
    void selectAll()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        // "<All>" taken from the drop-down list by the arrow key.
        f.w->cmbSelect[0]->setFocus();
        f.key(Qt::Key_Down);
        QCOMPARE(f.w->cmbSelect[0]->currentText(), QStringLiteral("<All>"));
        f.press(kSelect);
        QCOMPARE(f.flags(), QStringList(kGroups.size(), QStringLiteral("Y")));
        for (const QString& group : kGroups)
            QCOMPARE(f.storedFlag(group), QStringLiteral("Y"));
        QCOMPARE(f.w->lblStatus->text(),
                 QStringLiteral("Total Groups Selected  %1").arg(kGroups.size()));
        QCOMPARE(f.wizard.postTo.last(), QString::number(kGroups.size()));
        QCOMPARE(f.storedCount(), int(kGroups.size()));
        // Select does not add its keyword to the list.
        QCOMPARE(f.w->cmbSelect[0]->count(), 1);
        QVERIFY(f.prompter.calls.isEmpty());
        QVERIFY(f.w->dbGrid1->hasFocus());
    }

    void selectAndUnselectByKeyword()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.typeKeyword(QStringLiteral("BIN"));
        f.w->mnuSelect->trigger();
        QCOMPARE(f.storedFlag(QStringLiteral("alt.binaries.test")), QStringLiteral("Y"));
        QCOMPARE(f.storedFlag(QStringLiteral("comp.bin.misc")), QStringLiteral("Y"));
        QCOMPARE(f.storedFlag(QStringLiteral("misc.test")), QString());
        QCOMPARE(f.w->lblStatus->text(), QStringLiteral("Total Groups Selected  2"));
        // The refresh put the flagged groups first.
        QCOMPARE(f.names().mid(0, 2),
                 QStringList({QStringLiteral("alt.binaries.test"),
                              QStringLiteral("comp.bin.misc")}));
        QCOMPARE(f.w->cmbSelect[0]->count(), 1);

        // Unselect adds its keyword to the list once, however often it is used, and leaves
        // groups without a value as they are.
        // The menu's Unselect presses the button.
        f.typeKeyword(QStringLiteral("misc"));
        f.press(kUnselect);
        f.w->mnuUnselect->trigger();
        QCOMPARE(f.storedFlag(QStringLiteral("comp.bin.misc")), QStringLiteral("N"));
        QCOMPARE(f.storedFlag(QStringLiteral("alt.binaries.test")), QStringLiteral("Y"));
        QCOMPARE(f.storedFlag(QStringLiteral("misc.test")), QString());
        QCOMPARE(f.storedFlag(QStringLiteral("rec.arts.misc")), QString());
        QCOMPARE(f.w->cmbSelect[0]->count(), 2);
        QCOMPARE(f.w->cmbSelect[0]->itemText(1), QStringLiteral("misc"));
        QCOMPARE(f.w->lblStatus->text(), QStringLiteral("Total Groups Selected  1"));
        QCOMPARE(f.storedCount(), 1);
        // "Y" first, then "N", then no value.
        QCOMPARE(f.flags().mid(0, 3),
                 QStringList({QStringLiteral("Y"), QStringLiteral("N"), QString()}));
        QVERIFY(f.prompter.calls.isEmpty());
    }

    // The flags of a Select or Unselect and the list's count go in together: when the count
    // cannot be stored, the flags stay as they were too (a crash between them cannot leave a
    // stored count that disagrees with the flags).
    void flagsAndCountTogether_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("keyword");
        QTest::newRow("Select <All>") << int(kSelect) << QStringLiteral("<All>");
        QTest::newRow("Unselect by keyword") << int(kUnselect) << QStringLiteral("misc");
    }
    void flagsAndCountTogether()
    {
        QFETCH(int, button);
        QFETCH(QString, keyword);
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        f.setStoredFlag(QStringLiteral("misc.test"), QStringLiteral("Y"));
        f.setStoredFlag(QStringLiteral("comp.bin.misc"), QStringLiteral("Y"));
        f.setStoredCount(2);
        QVERIFY(f.open());
        QSqlQuery q(f.db);
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuseCount BEFORE UPDATE OF List1Count "
                                      "ON tblServers BEGIN SELECT RAISE(ABORT, 'disk full'); "
                                      "END")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("cannot (un)?select by keyword in list 1: the "
                                                "count of list 1 was not stored"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot store the count"));
        f.typeKeyword(keyword);
        f.press(button);
        for (const QString& group : kGroups)
            QCOMPARE(f.storedFlag(group),
                     group == QLatin1String("misc.test") || group == QLatin1String("comp.bin.misc")
                         ? QStringLiteral("Y")
                         : QString());
        QCOMPARE(f.storedCount(), 2);

        // With the count stored again, the same press does both.
        QVERIFY(q.exec(QStringLiteral("DROP TRIGGER refuseCount")));
        f.press(button);
        const int expected = button == kSelect ? int(kGroups.size()) : 0;
        QCOMPARE(f.storedCount(), expected);
        QCOMPARE(f.w->lblStatus->text(), QStringLiteral("Total Groups Selected  %1").arg(expected));
    }

    void keywordNeeded_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("message");
        const QString select =
            QStringLiteral("You must enter a keyword before you can select groups.");
        const QString unselect = QStringLiteral("You must enter a keyword before you can unselect "
                                                "groups.");
        QTest::newRow("select, as opened") << int(kSelect) << "<Enter Keyword Here>" << select;
        QTest::newRow("select, empty") << int(kSelect) << "" << select;
        QTest::newRow("unselect, as opened")
            << int(kUnselect) << "<Enter Keyword Here>" << unselect;
        QTest::newRow("unselect, empty") << int(kUnselect) << "" << unselect;
    }
    void keywordNeeded()
    {
        QFETCH(int, action);
        QFETCH(QString, keyword);
        QFETCH(QString, message);
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        f.setStoredFlag(QStringLiteral("misc.test"), QStringLiteral("Y"));
        QVERIFY(f.open());
        f.setStoredCount(7);
        if (keyword.isEmpty())
            f.typeKeyword(keyword);
        f.press(action);
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Ravenwire"));
        QCOMPARE(f.prompter.calls[0].text, message);
        // Nothing changed, nothing refreshed or stored, nothing added to the list.
        QCOMPARE(f.storedFlag(QStringLiteral("misc.test")), QStringLiteral("Y"));
        QCOMPARE(f.storedCount(), 7);
        QCOMPARE(f.w->cmbSelect[0]->count(), 1);
    }

    // A typed blank, asterisk, apostrophe or double quote never reaches the keyword.
    void keywordBoxDiscards()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.typeKeyword(QStringLiteral("a b*c'd\"e"));
        QCOMPARE(f.w->cmbSelect[0]->currentText(), QStringLiteral("abcde"));
    }

    // The space bar gives a group without a value "Y", and pressed again "N".
    void spaceBarToggles()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.focusGrid();
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Down);
        QCOMPARE(f.currentRow(), 2);
        const QString group = f.names().at(2);
        QCOMPARE(f.flags().at(2), QString());
        f.key(Qt::Key_Space);
        QCOMPARE(f.storedFlag(group), QStringLiteral("Y"));
        QCOMPARE(f.flags().at(2), QStringLiteral("Y"));
        QCOMPARE(f.w->lblStatus->text(), kRefreshHint);
        QVERIFY(f.w->Tag.isEmpty());
        f.key(Qt::Key_Space);
        QCOMPARE(f.storedFlag(group), QStringLiteral("N"));
        QCOMPARE(f.flags().at(2), QStringLiteral("N"));
        // Moving by keys toggled nothing; toggling does not store the count.
        QCOMPARE(f.flags().count(QString()), kGroups.size() - 1);
        QCOMPARE(f.storedCount(), 0);
        // The picture shown instead of the letter.
        const QModelIndex flagCell = f.w->groups().index(2, 0);
        QVERIFY(f.w->groups().data(flagCell, Qt::DisplayRole).isNull());
        QCOMPARE(f.w->groups().data(flagCell, Qt::DecorationRole).value<QPixmap>().toImage(),
                 f.w->Picture2[0]->pixmap().toImage());
    }

    // One click on another row toggles it exactly once, though Qt moves the current row
    // between the press and the release.
    void clickOnAnotherRowTogglesOnce()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        QCOMPARE(f.currentRow(), 0);
        f.clickRow(3);
        QCOMPARE(f.currentRow(), 3);
        QCOMPARE(f.storedFlag(f.names().at(3)), QStringLiteral("Y"));
        QCOMPARE(f.w->lblStatus->text(), kToTop);
        QVERIFY(f.w->Tag.isEmpty());
        f.clickRow(5);
        QCOMPARE(f.storedFlag(f.names().at(5)), QStringLiteral("Y"));
        f.clickRow(3);
        QCOMPARE(f.storedFlag(f.names().at(3)), QStringLiteral("N"));
        QCOMPARE(f.storedFlag(f.names().at(0)), QString());
        // The rows keep their places until a refresh.
        QCOMPARE(f.names(), sortedGroups());
    }

    // A double click on another row toggles it twice: once by the first click's change of row,
    // once more by the second click, which comes without a press. On the current row it
    // toggles nothing.
    void doubleClick()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        f.setStoredFlag(QStringLiteral("misc.test"), QStringLiteral("Y"));
        QVERIFY(f.open());
        const int fresh = f.rowOf(QStringLiteral("rec.music"));
        f.doubleClickRow(fresh);
        QCOMPARE(f.currentRow(), fresh);
        QCOMPARE(f.storedFlag(QStringLiteral("rec.music")), QStringLiteral("N"));
        const int member = f.rowOf(QStringLiteral("misc.test"));
        f.doubleClickRow(member);
        QCOMPARE(f.storedFlag(QStringLiteral("misc.test")), QStringLiteral("Y"));
        f.doubleClickRow(member);
        QCOMPARE(f.storedFlag(QStringLiteral("misc.test")), QStringLiteral("Y"));
        QCOMPARE(f.storedFlag(QStringLiteral("rec.music")), QStringLiteral("N"));
    }

    // A click on the current row toggles nothing and leaves the mouse marker set; an arrow key
    // then moves the row without toggling a group the user never chose.
    void clickOnCurrentRowThenArrowTogglesNothing()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.focusGrid();
        f.clickRow(2);
        QCOMPARE(f.storedFlag(f.names().at(2)), QStringLiteral("Y"));
        f.clickRow(2);
        QCOMPARE(f.storedFlag(f.names().at(2)), QStringLiteral("Y"));
        QCOMPARE(f.w->Tag, QStringLiteral("down"));
        f.key(Qt::Key_Down);
        QCOMPARE(f.currentRow(), 3);
        QCOMPARE(f.storedFlag(f.names().at(3)), QString());
        f.key(Qt::Key_Down);
        QCOMPARE(f.storedFlag(f.names().at(4)), QString());
        QCOMPARE(f.flags().count(QString()), kGroups.size() - 1);
    }

    // After flagging three groups near the bottom by the space bar, Refresh shows them at the
    // top by name, and the status the new total.
    void refreshMovesFlaggedToTop()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.focusGrid();
        f.key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(f.currentRow(), int(kGroups.size()) - 1);
        f.key(Qt::Key_Space); // zz.gamma
        f.key(Qt::Key_Up);
        f.key(Qt::Key_Up);
        f.key(Qt::Key_Space); // zz.alpha
        f.key(Qt::Key_Up);
        f.key(Qt::Key_Space); // talk.bizarre
        QCOMPARE(f.names(), sortedGroups());
        QCOMPARE(f.w->lblStatus->text(), kRefreshHint);
        f.press(kRefresh);
        QCOMPARE(f.names().mid(0, 3), QStringList({QStringLiteral("talk.bizarre"),
                                                   QStringLiteral("zz.alpha"),
                                                   QStringLiteral("zz.gamma")}));
        QCOMPARE(f.flags().mid(0, 4), QStringList({QStringLiteral("Y"), QStringLiteral("Y"),
                                                   QStringLiteral("Y"), QString()}));
        QCOMPARE(f.w->lblStatus->text(), QStringLiteral("Total Groups Selected  3"));
        QCOMPARE(f.storedCount(), 3);
        QCOMPARE(f.currentRow(), 0);
        // The refresh moved the current row to the first without toggling it.
        QCOMPARE(f.storedFlag(QStringLiteral("talk.bizarre")), QStringLiteral("Y"));

        // F5 is the menu's Refresh, which presses the button.
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Space);
        const QString fourth = f.names().at(3);
        f.key(Qt::Key_F5);
        QCOMPARE(f.w->lblStatus->text(), QStringLiteral("Total Groups Selected  4"));
        QVERIFY(f.names().mid(0, 4).contains(fourth));
    }

    // "&Close" stores the count, has the panel show the lists and shows the main window.
    void closeStoresCount()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.focusGrid();
        f.key(Qt::Key_Space);
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Space);
        QCOMPARE(f.storedCount(), 0);
        f.press(kClose);
        QVERIFY(!f.w->isVisible());
        QCOMPARE(f.w->result(), int(QDialog::Accepted));
        QCOMPARE(f.storedCount(), 2);
        QCOMPARE(f.wizard.postTo.last(), QStringLiteral("2"));
        QVERIFY(f.wizard.window.isVisible());
        QVERIFY(f.w->dbGrid1->Tag.isEmpty());
        // The grid was not queried again: the rows kept their places.
        QCOMPARE(f.names(), sortedGroups());
    }

    // The close box stores nothing: the count stays as the opening stored it.
    void closeBoxStoresNothing()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.focusGrid();
        f.key(Qt::Key_Space);
        QCOMPARE(f.storedFlag(f.names().at(0)), QStringLiteral("Y"));
        const QStringList shown = f.wizard.postTo;
        QVERIFY(f.w->close());
        QVERIFY(!f.w->isVisible());
        QCOMPARE(f.storedCount(), 0);
        QCOMPARE(f.wizard.postTo, shown);
        QVERIFY(!f.wizard.window.isVisible());
    }

    // The opener shows the window modally and goes on once "&Close" closed it.
    void opensModally()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        frmSelect w(*f.panel, f.wizard, f.prompter, f.pump);
        w.main(f.databasePath(), 1, qint16(f.serverID));
        bool wasModal = false;
        bool wasMaximised = false;
        QTimer::singleShot(0, &w, [&] {
            wasModal = QApplication::activeModalWidget() == &w;
            wasMaximised = w.windowState() & Qt::WindowMaximized;
            QTest::keyClick(w.dbGrid1, Qt::Key_Space);
            w.cmdAction[kClose]->click();
            if (w.isVisible())
                w.reject();
        });
        QCOMPARE(w.exec(), int(QDialog::Accepted));
        QVERIFY(wasModal);
        QVERIFY(wasMaximised);
        QCOMPARE(f.storedCount(), 1);
    }

    // The window cannot be made narrower than 6975 twips, nor than its row of the keyword box
    // and the buttons needs (captionsWholeAtTheMinimumWidth).
    void minimumWidth()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.w->showNormal();
        f.w->resize(200, 400);
        QCOMPARE(f.w->width(), f.w->minimumWidth());
        QVERIFY(f.w->width() >= 6975 / 15);
        QVERIFY(f.w->width() <= f.w->cmdAction[kClose]->geometry().right() + 10);
        f.w->resize(700, 400);
        QCOMPARE(f.w->width(), 700);
        QCOMPARE(f.w->dbGrid1->geometry().right() + 1, 700 - 10);
    }

    // At the smallest width the "Selected" header and every button caption are shown whole,
    // the buttons side by side within the window.
    void captionsWholeAtTheMinimumWidth()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        QVERIFY(f.open());
        f.w->showNormal();
        f.w->resize(200, 400);
        QCOMPARE(f.w->width(), f.w->minimumWidth());
        QHeaderView* header = f.w->dbGrid1->horizontalHeader();
        QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Selected"));
        QVERIFY(header->sectionSize(0) >= header->sectionSizeHint(0));
        // The keyword box shows its prompt whole.
        QLineEdit* keyword = f.w->cmbSelect[0]->lineEdit();
        QVERIFY(keyword->fontMetrics().horizontalAdvance(keyword->text()) < keyword->width());
        int left = f.w->cmbSelect[0]->geometry().right();
        for (int index : {kSelect, kUnselect, kRefresh, kFind, kClose}) {
            QPushButton* button = f.w->cmdAction[index];
            // The caption is drawn within the button's contents rectangle.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const int room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                    .width();
            const QString caption = button->text().remove(QLatin1Char('&'));
            QVERIFY2(button->fontMetrics().horizontalAdvance(caption) <= room,
                     qPrintable(caption));
            QVERIFY(button->geometry().left() > left);
            left = button->geometry().right();
        }
        QVERIFY(left < f.w->width());
    }

    // The count goes into the list editor's lblGroups only while the list editor is open.
    void listEditorCountOnlyWhileOpen()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        // A window of the list editor's name holding its label, as the list editor is built.
        QWidget editor;
        editor.setObjectName(QStringLiteral("frmNewName"));
        auto* lblGroups = new QLabel(QStringLiteral("0 Groups in List"), &editor);
        lblGroups->setObjectName(QStringLiteral("lblGroups"));
        QVERIFY(f.open());
        f.typeKeyword(QStringLiteral("bin"));
        f.press(kSelect);
        QCOMPARE(f.w->lblStatus->text(), QStringLiteral("Total Groups Selected  2"));
        QCOMPARE(lblGroups->text(), QStringLiteral("0 Groups in List"));

        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.press(kRefresh);
        QCOMPARE(lblGroups->text(), QStringLiteral(" 2 Selected Groups"));
        editor.close();
        f.typeKeyword(QStringLiteral("<All>"));
        f.press(kSelect);
        QCOMPARE(lblGroups->text(), QStringLiteral(" 2 Selected Groups"));
    }

    void missingDatabase()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        frmSelect w(*f.panel, f.wizard, f.prompter, f.pump);
        const QString path = f.dir.paths().inProgramDir(QStringLiteral("gone.mdb"));
        w.main(path, 1, qint16(f.serverID));
        QCOMPARE(f.prompter.calls.size(), 1);
        QCOMPARE(f.prompter.calls[0].kind, QStringLiteral("info"));
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("Unable to find Database"));
        QCOMPARE(f.prompter.calls[0].text, QStringLiteral("Unable to locate ") + path);
        QCOMPARE(w.groups().rowCount(), 0);
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Ready"));
        QVERIFY(f.wizard.postTo.isEmpty());
        QCOMPARE(f.storedCount(), -1);
    }

    // The status box the panel shows while the window loads closes once the window is active.
    void statusBoxClosedOnActivation()
    {
        SelectFixture f;
        QVERIFY(f.makeServer(kGroups));
        frmStatus status;
        status.lblStatus->setText(QStringLiteral("Loading groups for News Server"));
        status.show();
        QVERIFY(QTest::qWaitForWindowExposed(&status));
        QVERIFY(f.open());
        QTRY_VERIFY(!status.isVisible());
    }

    // A picture of the window on a server with groups, some flagged.
    void screenshot()
    {
        SelectFixture f;
        QStringList groups;
        for (const char* top : {"alt.binaries", "comp.lang", "rec.music", "sci.physics"})
            for (const char* leaf : {"misc", "announce", "moderated", "d", "help", "test"})
                groups << QStringLiteral("%1.%2").arg(QLatin1String(top), QLatin1String(leaf));
        QVERIFY(f.makeServer(groups));
        for (const QString& group : groups.filter(QStringLiteral("comp.lang")))
            f.setStoredFlag(group, QStringLiteral("Y"));
        f.setStoredFlag(QStringLiteral("rec.music.test"), QStringLiteral("N"));
        QVERIFY(f.open());
        f.focusGrid();
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Down);
        const QString folder = QStringLiteral(RW_TEST_ARTIFACTS_DIR "/screens");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/frmSelect.png");
        QVERIFY2(f.w->grab().save(file), qPrintable(file));
    }
};

QTEST_MAIN(TestFrmSelect)
#include "tst_frmselect.moc"
