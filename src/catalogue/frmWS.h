#pragma once
// The progress window: every long network task (a posting run, a group download with its
// import) runs in it and reports there. It owns the conversation with the server (socket and
// shared state). It is made once and reused: closing hides it, the next opening resets it.
#include "catalogue/ListFileWriter.h"
#include "catalogue/LogView.h"
#include "common/ProgramPaths.h"
#include "engine/NntpConversation.h"
#include "engine/NntpDisplay.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class AnimationPicture;
class Clock;
class EventPump;
class Prompter;
class QFile;
class QFrame;
class QLabel;
class QPushButton;
class QSqlDatabase;
struct PostingSettings;

class frmWS : public QWidget, public NntpDisplay {
    Q_OBJECT
public:
    frmWS(Prompter& prompter, EventPump& pump, const Clock& clock, const ProgramPaths& paths,
          QWidget* parent = nullptr);
    ~frmWS() override;

    // The wizard window, hidden while a run lasts and shown again when the work ends.
    void setWizard(QWidget* wizard) { wizard_ = wizard; }

    NntpConversation& conversation() { return conv_; }
    NntpSession& session() { return conv_.s; }

    // A posting run: shows the window and runs it.
    void doPosts(const PostingSettings& settings);
    // Fetches the server's list of groups into rw.txt; returns once the server has accepted the
    // list request (or the download failed or was cancelled). The list arrives afterwards and is
    // imported when complete. The caller shows the window first.
    void downloadGroups(const QString& host, const QString& user, const QString& pass,
                        qint16 theServerID, qint16 timeout);
    // Imports rw.txt into the server's group rows; closes the window and reports the number.
    void loadlist();
    // True while a download, an import or a posting run is under way in the window (the
    // window and its socket must not be taken for other work then).
    bool hasWorkInProgress() const;

    // The controls.
    AnimationPicture* Picture1[3];
    AnimationPicture* picLoad[3];
    QLabel* Label1;
    QFrame* statBorder;
    QFrame* lblStatusBar;
    QPushButton* Command6;
    QPushButton* cmdDetails;
    LogView* List1;
    QTimer* Timer1;

    // The display operations the engine, the download and the import use.
    void addLogLine(const QString& line) override;
    void clearLog() override;
    int logLineCount() const override;
    void setStatus(const QString& text) override;
    void setTitle(const QString& text) override;
    void startAnimation() override;
    void stopAnimation() override;
    void showProgressBar() override;
    void setProgress(double fraction) override;
    void setCancelCaption(const QString& caption) override;
    void showWindow() override;
    void maximise() override;
    void closeWindow() override;
    void showWizard() override;

public slots:
    void Command6_Click();
    void cmdDetails_Click();
    void Timer1_Timer();
    // The connection ended; while a list arrives, that cuts the list off.
    void ws_Close();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void openWindow();
    // The resizing rules: nothing while minimised; the title; the minimum width; the layout.
    void applySizeRules();
    void layoutControls();
    // Lets a pending resize (after a change of window state) run now, so the code that follows
    // sees the new size; socket data and user input wait for the next real pump.
    void settleGeometry();

    // The group-download branch of the reply handler.
    void groupDataArrival(const QByteArray& text);
    void handleGroupData(const QByteArray& text);
    // Judges the complete reply lines that came before the list; false when the download has
    // ended there.
    bool judgeReplyLines();
    void writeListData(const QByteArray& data);
    // After the list request was accepted: a connection that has closed before the whole list
    // arrived ends the download (data still unread is taken first).
    void checkListConnection();
    void closeListFile();
    void listFileFailed(const QString& text);
    void downloadFailureCleanup(int pumps);
    struct ImportResult {
        qint32 imported = 0; // lines that gave a group name
        qint32 stored = 0;   // rows added and committed
        QString failure;     // why the import stopped early; empty when it did not
    };
    // The import's loop over the lines of the open list file. It stops when the database
    // refuses a batch for another reason than a known group.
    ImportResult importRows(QSqlDatabase& db, QFile& file);

    Prompter& prompter_;
    EventPump& pump_;
    ProgramPaths paths_;
    NntpConversation conv_;
    QPointer<QWidget> wizard_;
    ListFileWriter listFile_;
    bool opened_ = false; // shown since the last closing
    // The download's state.
    QByteArray replyLines_;       // arrived before the list, not yet a complete line
    bool listStarted_ = false;    // the "215 " line has come: everything from it is list data
    bool listEndArrived_ = false; // the terminating line has been written; the import follows
    bool receiving_ = false;      // the list request was accepted; the list is arriving
    int groupHandlerDepth_ = 0;   // the group-download branch is running (it pumps)
    int fullBarWidth_ = 0;
    QElapsedTimer sinceRepaint_; // since the window last painted what changed
    QTimer repaintLater_;        // paints what changed once a frame's time has passed
};
