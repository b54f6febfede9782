#pragma once
// The progress window: every long network task (a posting run, a group download with its
// import) runs in it and reports there. It owns the conversation with the server (socket and
// shared state). It is made once and reused: closing hides it, the next opening resets it.
#include "catalogue/GroupDownload.h"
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
class QFrame;
class QLabel;
class QPushButton;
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
    // Fetches the server's list of groups into rw.txt and imports it (GroupDownload). The
    // caller shows the window first.
    void downloadGroups(const QString& host, const ServerConnection& connection,
                        const QString& user, const QString& pass, qint16 theServerID,
                        qint16 timeout, NntpConversation::TrustKeeper keepTrust = {})
    {
        download_.downloadGroups(host, connection, user, pass, theServerID, timeout,
                                 std::move(keepTrust));
    }
    // Imports rw.txt into the server's group rows (GroupImport).
    void loadlist() { download_.loadlist(); }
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

    // The window's own state: the log is shown; the next animation frame (0 to 3, kept from
    // one timer tick to the next).
    bool detailsShown = true;
    float frameNo = 0;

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

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void openWindow();
    // The resizing rules: nothing while minimised; the title (the work's own, once it set one);
    // the minimum width; the layout.
    void applySizeRules();
    void layoutControls();
    // Lets a pending resize (after a change of window state) run now, so the code that follows
    // sees the new size; socket data and user input wait for the next real pump.
    void settleGeometry();

    Prompter& prompter_;
    EventPump& pump_;
    ProgramPaths paths_;
    NntpConversation conv_;
    QPointer<QWidget> wizard_;
    GroupDownload download_;
    bool opened_ = false; // shown since the last closing
    int fullBarWidth_ = 0;
    QString workTitle_;          // the title the work set last since the opening
    QElapsedTimer sinceRepaint_; // since the window last painted what changed
    QTimer repaintLater_;        // paints what changed once a frame's time has passed
};
