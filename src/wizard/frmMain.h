#pragma once
// The main window: the wizard of eight steps (0 to 7) above a fixed row of buttons. It is the
// program's first and last window: start-up opens the database and restores the saved choices,
// closing saves them and ends the program.
#include "common/ProgramPaths.h"
#include "engine/PostingSettings.h"
#include "servers/WizardLink.h"
#include "wizard/StepChecks.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

class ClickableLabel;
class EventPump;
class Prompter;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class ServerPanel;
class ServerWork;

class frmMain : public QWidget, public WizardLink {
    Q_OBJECT
public:
    // The name of the main database connection `db`.
    static const QString kConnectionName;

    // The seams and the one progress window are made by the program and handed in.
    frmMain(const ProgramPaths& paths, Prompter& prompter, EventPump& pump, ServerWork& work,
            QWidget* parent = nullptr);
    ~frmMain() override;

    // The start-up sequence. False when the database was refused: the user has been told, and
    // the program ends without showing the window.
    bool Form_Load();

    // The step check run before Next leaves `step`; true lets the user on.
    bool valid(qint16 stepNumber);
    // Copies the chosen list's group count into cmbPostTo, then recomputes the total sends.
    void setGroupCount();
    // Recomputes lblTotalSends from cmbPostTo and the cross-post choice.
    void calcTotalSends();
    // Fills the summary list of the last step.
    void DoSummary();
    // Restores the saved choices into the controls / saves them.
    void LoadDefaults();
    void SaveDefaults();
    // Counts the files of the attachment directory into attachmentFileCount.
    void setAttachLabel();
    // Sets the caption of cmbPostTo; a change recomputes the total sends.
    void setPostTo(const QString& caption) override;
    // Opens the help window on the current step's topic, or brings it forward.
    void showHelp();
    // Everything a posting run takes from the wizard, read from the controls once.
    PostingSettings postingSettings() const;
    // The post button: hands the choices to a run in the progress window, unless that window
    // is busy with other work.
    void startPosting();

    // What the server panel and its windows reach of this window.
    QString tag() const override { return Tag; }
    void setTag(const QString& text) override { Tag = text; }
    bool newServer() const override { return bNewServer; }
    void setNewServer(bool added) override { bNewServer = added; }
    UserParms userParms() const override { return userParms_; }
    void keepUserParms(const UserParms& parms) override { userParms_ = parms; }
    QSqlDatabase mainDatabase() const override { return db; }
    QWidget* wizardWindow() override { return this; }

    // State shared with the windows this one opens.
    qint16 CurrStep = 0;
    QString Tag;
    QSqlDatabase db;
    bool bNewServer = false;
    // serverAddress, serverUserName, serverPassword, listEmail, serverConnection,
    // serverConnections.
    UserParms userParms_;
    qint16 attachmentFileCount = 0;

    // The frame of every step and the button row.
    QFrame* step[8] = {};
    ClickableLabel* Picture1[1] = {};
    QPushButton* cmdAction[3] = {};
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdDummy = nullptr;

    // Step 0: welcome.
    QLabel* Label6 = nullptr;
    // Step 1: server and group list.
    ServerPanel* panel = nullptr;
    // Step 2: subjects.
    QLineEdit* txtSubject = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* Command3 = nullptr;
    QListWidget* lstSubjects = nullptr;
    QLabel* lblSubjectFilesFrom = nullptr;
    QPushButton* cmdAttachmentPath[5] = {};
    // Step 3: message.
    QRadioButton* optBodyFrom[2] = {};
    QLineEdit* txtBodyFileAndPath = nullptr;
    QPlainTextEdit* txtMessage = nullptr;
    ClickableLabel* Label1[6] = {};
    // Marking the character set of non-ASCII text, and what a line over 998 bytes does then.
    QCheckBox* chkMime = nullptr;
    QComboBox* cmbLongLines = nullptr;
    // Step 4: attachments.
    QRadioButton* optAtt[2] = {};
    QLineEdit* txtAttachmentPath = nullptr;
    QComboBox* cmbAttachType = nullptr;
    QComboBox* cmbHowManyAtt = nullptr;
    // With yEnc: the bytes of a file in one part, and the folder of the run's NZB file.
    QSpinBox* spnYencPartSize = nullptr;
    QLineEdit* txtNzbFolder = nullptr;
    // Step 5: options.
    QCheckBox* chkScramble = nullptr;
    QComboBox* cmbWait = nullptr;
    // After the last post, ask the server for every article and post the missing ones again.
    QCheckBox* chkCheckArrival = nullptr;
    QComboBox* cmbCheckTries = nullptr;
    // Step 6: cross-posting and time-out.
    ClickableLabel* cmbPostTo = nullptr;
    QComboBox* cmbCrossPost = nullptr;
    QLabel* lblTotalSends = nullptr;
    QComboBox* cmbTimeout2 = nullptr;
    // Step 7: summary.
    QListWidget* lstSummary = nullptr;

public slots:
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdAction_Click(int index);
    void Picture1_Click();
    void cmdAdd_Click();
    void Command3_Click();
    void lstSubjects_Click();
    void lstSubjects_DblClick();
    void cmdAttachmentPath_Click(int index);
    void optBodyFrom_Click(int index);
    void Label1_Click(int index);
    void optAtt_Click(int index);
    void cmbCrossPost_Click();
    void cmbPostTo_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Builders of the window's design, one per part of it.
    void buildWindow();
    void buildButtonRow();
    void buildStep0();
    void buildStep1();
    void buildStep2();
    void buildStep3();
    void buildStep4();
    void buildStep5();
    void buildStep6();
    void buildStep7();
    void connectEvents();

    void fillTimeouts();
    void fillWaits();
    void fillCrossPosts();
    void fillHowManyAtt();
    void loadSubjectsFromDirectory();
    // Enables the controls of the chosen message source (files or the typed message).
    void showBodySource(bool fromFiles);
    // Enables or disables the attachment controls.
    void showAttachmentControls(bool enabled);
    // Whether a key for `w` is seen by this window first: its own controls and their popups.
    bool isKeyPreviewed(const QWidget* w) const;
    // Whether Enter pressed in `w` presses the default button cmdAdd.
    bool enterPressesAdd(QWidget* w) const;
    // Shows what a failed step check found: its box, what Yes runs, where the focus goes.
    void showCheckResult(const StepChecks::Result& r);
    void runFix(StepChecks::Fix fix);
    QWidget* checkControl(StepChecks::Control control) const;
    // The control of a step that takes the focus when the step is shown.
    QWidget* firstInputOf(int stepNumber) const;

    ProgramPaths paths_;
    Prompter& prompter_;
    EventPump& pump_;
    ServerWork& work_;
    bool unloaded_ = false;
    // The F1 press being handled and its first receiver (see eventFilter).
    const QEvent* lastF1_ = nullptr;
    QPointer<QWidget> lastF1Receiver_;
};
