#pragma once
// The progress window: every long network task (a posting run, a group download with its
// import) reports in it. The work itself belongs to a ServerWork, which shows itself here
// through the display operations; the window's Cancel, opening and closing go to it. It is
// made once and reused: closing hides it, the next opening resets it.
#include "catalogue/LogView.h"
#include "engine/NntpDisplay.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class AnimationPicture;
class EventPump;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class ServerWork;

class frmWS : public QWidget, public NntpDisplay {
    Q_OBJECT
public:
    // The window paints what changed at most once a frame, ten times a second: the log and the
    // figures still read as live. A run changes them a thousand times a second; painting each
    // change would cost it more time than the server takes to answer, and thirty frames a
    // second three times what ten do (a frame of the log is some twenty lines drawn afresh).
    static constexpr int kFrameMs = 100;

    explicit frmWS(EventPump& pump, QWidget* parent = nullptr);

    // The wizard window, hidden while a run lasts and shown again when the work ends.
    void setWizard(QWidget* wizard) { wizard_ = wizard; }

    // The work the window shows (made over the window, after it).
    void setWork(ServerWork* work) { work_ = work; }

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
    void showRunProgress(const RunProgress& progress) override;
    void setCancelCaption(const QString& caption) override;
    void showWindow() override;
    void showWindowAfresh() override;
    bool isOpen() const override;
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
    // A run over several connections: its bar and its line of figures, shown from its first
    // report until the next opening. The list of the log moves down under the line.
    void buildRunProgress();
    void hideRunProgress();
    void applyRunProgress();
    int runProgressHeight() const;

    EventPump& pump_;
    ServerWork* work_ = nullptr;
    QPointer<QWidget> wizard_;
    bool opened_ = false; // shown since the last closing
    int fullBarWidth_ = 0;
    QString workTitle_;          // the title the work set last since the opening
    QElapsedTimer sinceRepaint_; // since the window last painted what changed
    QTimer repaintLater_;        // paints what changed once a frame's time has passed
    QProgressBar* runBar_ = nullptr;
    QLabel* runFigures_ = nullptr;
    bool runProgressShown_ = false;
    RunProgress runProgress_;       // the run's latest report
    QElapsedTimer sinceRunApplied_; // since the bar and the line last took a report
    QTimer applyRunLater_;          // hands them the latest report once a frame's time has passed
};
