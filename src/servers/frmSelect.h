#pragma once
// The group selection window: the groups of one server with their flag for one list, flagged by
// keyword, by mouse and by the space bar, found by name, and counted on closing. Opened modally
// (maximised) by the server panel after a new list was named and by the list editor's
// "&Edit..." button: load it, call main(), then exec().
#include "store/GroupStatements.h"

#include <QDialog>
#include <QSqlDatabase>

#include <memory>
#include <optional>

class WalCheckpointer;

class EventPump;
class Prompter;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenuBar;
class QPushButton;
class SelectionGrid;
class SelectionGridModel;
class ServerPanel;
class WizardLink;

class frmSelect : public QDialog {
    Q_OBJECT
public:
    frmSelect(ServerPanel& panel, WizardLink& wizard, Prompter& prompter, EventPump& pump,
              QWidget* parent = nullptr);
    ~frmSelect() override;

    // Keeps the database path, the slot and the server, fills the grid and adds "<All>" to the
    // keyword list.
    void main(const QString& databasePath, qint16 slot, qint16 serverID);
    // The refresh: queries the grid again (unless the window is closing), recounts the list's
    // groups and stores the count.
    void setDB(const QString& databasePath, qint16 slot, qint16 serverID);
    // Finds a group by name: from the top, or (bAgain) after the current row with the text of
    // the last find.
    void doFind(bool bAgain);
    // Appends the keyword box's text to its list unless an entry reads exactly so.
    void addToCmb();

    // What the window was opened for.
    QString databasePath() const { return databasePath_; }
    qint16 slot() const { return slot_; }
    qint16 serverID() const { return serverID_; }

    // The rows of the grid.
    SelectionGridModel& groups() { return *model_; }

    // The mouse-press marker: "down" when set, empty when clear.
    QString Tag;

    // The controls.
    QMenuBar* menuBar = nullptr;
    QAction* mnuSelect = nullptr;
    QAction* mnuUnselect = nullptr;
    QAction* mnuFind = nullptr;
    QAction* mnuFindAgain = nullptr;
    QAction* mnuRefresh = nullptr;
    QComboBox* cmbSelect[1] = {};
    // 4 Select, 5 Unselect, 0 Refresh, 1 Find, 3 Close (2 is not used).
    QPushButton* cmdAction[6] = {};
    QLabel* Use = nullptr;
    SelectionGrid* dbGrid1 = nullptr;
    // The pictures for "Y" (1) and "N" (0), hidden.
    QLabel* Picture2[2] = {};
    // The status bar along the bottom edge, with lblStatus.
    QFrame* Picture1[2] = {};
    QLabel* lblStatus = nullptr;

public slots:
    void cmdAction_Click(int index);
    void dbGrid1_MouseDown();
    void dbGrid1_RowColChange();
    void dbGrid1_MouseUp();
    void dbGrid1_KeyDown(int keyCode, bool* handled);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void Form_Load();
    void Form_Resize();
    // The width of the keyword box and the buttons beside it, with the margins.
    int controlRowWidth() const;
    void setUpColumns();
    bool openDataSource();
    // Select (`select`) or Unselect by keyword, storing the list's new count with the flags.
    void flagByKeyword(const QString& keyword, bool select);
    // The counts of the flags the last Select or Unselect made, for the refresh after it.
    std::optional<GroupStatements::FlagCounts> justCounted_;
    // Toggles the grid's current row and saves it.
    void toggleCurrentRow();
    void showCount(int count);
    // Moves the grid's current row without the mouse rules (a refresh is not a click).
    void moveQuietly(int row);

    ServerPanel& panel_;
    WizardLink& wizard_;
    Prompter& prompter_;
    EventPump& pump_;
    SelectionGridModel* model_ = nullptr;
    QString connectionName_;
    QSqlDatabase db_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    QString databasePath_;
    qint16 slot_ = 0;
    qint16 serverID_ = 0;
    bool quietMove_ = false;
};
