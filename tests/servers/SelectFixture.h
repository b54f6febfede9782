#pragma once
// The group selection window on its own program folder: a real rw.mdb with one server and its
// groups, the real server panel and progress window, and a small stand-in for the main window
// (the WizardLink the panel and the window reach it through).
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "servers/SelectionGrid.h"
#include "servers/SelectionGridModel.h"
#include "servers/ServerPanel.h"
#include "servers/WizardLink.h"
#include "servers/frmSelect.h"
#include "store/DatabaseConnection.h"
#include "store/GroupStatements.h"
#include "StoreShortcuts.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QWindow>

#include <memory>

// What the window reaches of the main window: it records the group counts shown on the
// cross-posting step.
class TestWizardLink : public WizardLink {
public:
    QString tag() const override { return tag_; }
    void setTag(const QString& text) override { tag_ = text; }
    bool newServer() const override { return newServer_; }
    void setNewServer(bool added) override { newServer_ = added; }
    UserParms userParms() const override { return parms_; }
    void keepUserParms(const UserParms& parms) override { parms_ = parms; }
    QSqlDatabase mainDatabase() const override { return db_; }
    void setPostTo(const QString& caption) override { postTo << caption; }
    QWidget* wizardWindow() override { return &window; }

    QStringList postTo;
    QWidget window;

private:
    QString tag_;
    bool newServer_ = false;
    UserParms parms_;
    QSqlDatabase db_;
};

struct SelectFixture {
    TempProgramDir dir;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    frmWS ws{pump};
    ServerWork work{ws, prompter, pump, clock, dir.paths()};
    TestWizardLink wizard;
    std::unique_ptr<ServerPanel> panel;
    // The test's own connection, for arranging rows and reading them back.
    QSqlDatabase db;
    int serverID = 0;
    std::unique_ptr<frmSelect> w;

    static QString connectionName() { return QStringLiteral("tst-select"); }

    SelectFixture()
    {
        ws.setWork(&work);
        wizard.window.setObjectName(QStringLiteral("frmMain"));
        panel = std::make_unique<ServerPanel>(wizard, dir.paths(), prompter, pump, work);
    }
    ~SelectFixture()
    {
        w.reset();
        db = QSqlDatabase();
        closeConnection(connectionName());
    }

    QString databasePath() const { return dir.paths().databaseFile(); }

    // Makes rw.mdb with one server holding `groups` (in that stored order) and shows it in the
    // panel as the selected server, with the selected list entry `listEntry` of slot `slot`.
    bool makeServer(const QStringList& groups, int slot = 1,
                    const QString& listEntry = QStringLiteral("Sports  (0)"))
    {
        if (!createDatabaseFile(databasePath()))
            return false;
        db = openConnection(databasePath(), connectionName());
        PasswordVault vault(dir.paths());
        if (!ServerStatements::insertServer(db, vault, QStringLiteral("News Server"),
                                            QStringLiteral("news.example"), QStringLiteral(" "),
                                            QStringLiteral(" "), QStringLiteral(" "), &serverID))
            return false;
        if (!ServerStatements::setListNameAndEmail(db, serverID, slot, QStringLiteral("Sports"),
                                                   QStringLiteral("me@example.com")))
            return false;
        if (!addGroups(serverID, groups))
            return false;
        panel->lstServers->addItem(QStringLiteral("News Server"));
        panel->lstServers->setCurrentRow(0);
        panel->lstSelected->addItem(listEntry);
        panel->lstSelected->setCurrentRow(0);
        return true;
    }

    // Adds group rows of a server as the import leaves them (no flags), through its appender.
    bool addGroups(int server, const QStringList& groups)
    {
        QList<QByteArray> names;
        for (const QString& name : groups)
            names << name.toUtf8();
        return addGroupBytes(server, names);
    }
    bool addGroupBytes(int server, const QList<QByteArray>& names)
    {
        db.transaction();
        qint32 stored = 0;
        {
            GroupAppender appender(db, server);
            if (!appender.appendAll(names, stored)) {
                db.rollback();
                return false;
            }
        }
        return db.commit() && stored == names.size();
    }

    // Loads the window as the opener does and shows it (not modally, so the test can go on).
    bool open(int slot = 1)
    {
        w = std::make_unique<frmSelect>(*panel, wizard, prompter, pump);
        w->main(databasePath(), qint16(slot), qint16(serverID));
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }

    // The flag of a group of the server in a slot: "Y", "N", or empty for no value.
    QString storedFlag(const QString& group, int slot = 1)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT %1 FROM tblMaster WHERE ServerID = ? AND Details = ?")
                      .arg(slotColumn(slot, "")));
        q.addBindValue(serverID);
        q.addBindValue(group);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<missing>");
    }

    void setStoredFlag(const QString& group, const QString& flag, int slot = 1)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE tblMaster SET %1 = ? WHERE ServerID = ? AND Details = ?")
                      .arg(slotColumn(slot, "")));
        q.addBindValue(flag);
        q.addBindValue(serverID);
        q.addBindValue(group);
        q.exec();
    }

    // The slot's stored group count; -1 for no value.
    int storedCount(int slot = 1)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT %1 FROM tblServers WHERE ServerID = ?")
                      .arg(slotColumn(slot, "Count")));
        q.addBindValue(serverID);
        if (!q.exec() || !q.next() || q.value(0).isNull())
            return -1;
        return q.value(0).toInt();
    }

    void setStoredCount(int count, int slot = 1)
    {
        ServerStatements::setListCount(db, serverID, slot, count);
    }

    // What the grid shows, row by row.
    QStringList names() const
    {
        QStringList out;
        const SelectionGridModel& m = w->groups();
        for (int row = 0; row < m.rowCount(); ++row)
            out << m.data(m.index(row, GroupStatements::kGroupNameColumn)).toString();
        return out;
    }
    QStringList flags() const
    {
        QStringList out;
        const SelectionGridModel& m = w->groups();
        for (int row = 0; row < m.rowCount(); ++row)
            out << m.flag(row);
        return out;
    }
    int rowOf(const QString& name) const { return names().indexOf(name); }
    int currentRow() const { return w->dbGrid1->currentIndex().row(); }

    // Where a row's name cell is, in the window's own coordinates.
    QPoint rowPoint(int row) const
    {
        SelectionGrid* grid = w->dbGrid1;
        const QModelIndex cell = w->groups().index(row, GroupStatements::kGroupNameColumn);
        grid->scrollTo(cell);
        return grid->viewport()->mapTo(w.get(), grid->visualRect(cell).center());
    }

    // A user's click and double click on a row, through the window system as a mouse gives them.
    void clickRow(int row)
    {
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, rowPoint(row));
    }
    void doubleClickRow(int row)
    {
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, rowPoint(row));
    }
    // A key pressed in the window, where the focus is (the grid has it after every action).
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(w->windowHandle(), key, modifiers);
    }
    // The window opens with the focus in the keyword box; the user tabs to the grid.
    void focusGrid()
    {
        w->dbGrid1->setFocus(Qt::TabFocusReason);
    }

    // Types a keyword into the keyword box in place of its text.
    void typeKeyword(const QString& keyword)
    {
        QLineEdit* edit = w->cmbSelect[0]->lineEdit();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, keyword);
    }

    void press(int action) { QTest::mouseClick(w->cmdAction[action], Qt::LeftButton); }
};
