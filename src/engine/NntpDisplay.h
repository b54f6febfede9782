#pragma once
// What the engine shows while it works: the display operations of the progress window. The
// window (frmWS) implements them; the engine never reaches the window itself.
#include <QString>
#include <QtGlobal>

// Where a run over several connections stands, shown by the progress window as a bar, a rate,
// the time left and the connections in use.
struct RunProgress {
    int postsDone = 0;        // posts settled (answered, failed or dropped)
    int postsTotal = 0;       // the run's posts, the summary's figure
    qint64 articlesDone = 0;  // articles answered
    qint64 bytesSent = 0;     // article bytes handed to the sockets
    qint64 elapsedMs = 0;     // since the first post went out
    int connectionsInUse = 0; // logged on and posting
    int connections = 0;      // the server's number of connections

    friend bool operator==(const RunProgress&, const RunProgress&) = default;
};

class NntpDisplay {
public:
    virtual ~NntpDisplay() = default;

    // Append one line at the end of the log and select it, so the newest line stays in view.
    virtual void addLogLine(const QString& line) = 0;
    virtual void clearLog() = 0;
    virtual int logLineCount() const = 0;
    // The status caption (copied to the title while the window is minimised).
    virtual void setStatus(const QString& text) = 0;
    virtual void setTitle(const QString& text) = 0;
    virtual void startAnimation() = 0;
    virtual void stopAnimation() = 0;
    // The import's progress bar: shown in place of the status caption; fraction 0..1.
    virtual void showProgressBar() = 0;
    virtual void setProgress(double fraction) = 0;
    // A run over several connections: shows (the first time) and updates its progress. A run
    // over one connection never calls it.
    virtual void showRunProgress(const RunProgress&) {}
    virtual void setCancelCaption(const QString& caption) = 0;
    virtual void showWindow() = 0;
    // Shows the window as a new piece of work starts: one still open from earlier work is reset
    // as a new opening would reset it.
    virtual void showWindowAfresh() = 0;
    // The window has been opened and not closed since.
    virtual bool isOpen() const = 0;
    virtual void maximise() = 0;
    virtual void closeWindow() = 0;
    // Show the wizard window again (it is hidden while a run lasts).
    virtual void showWizard() = 0;
};
