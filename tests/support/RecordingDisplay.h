#pragma once
// An NntpDisplay for tests: records what the engine shows (log lines, status, title, Cancel
// caption, window and wizard calls) so a test can check it afterwards.
#include "engine/NntpDisplay.h"

#include <QString>
#include <QStringList>
#include <functional>

class RecordingDisplay : public NntpDisplay {
public:
    QStringList log;            // every log line, in order (clearLog empties it)
    QStringList statuses;       // every status caption set, in order
    QStringList titles;         // every title set, in order
    QStringList cancelCaptions; // every Cancel caption set, in order
    QString status;
    QString title;
    QString cancelCaption;
    bool animating = false;
    int animationStarts = 0;
    int animationStops = 0;
    bool progressBarShown = false;
    QList<RunProgress> runProgress; // every report of a run over several connections, in order
    double progress = 0.0;
    int windowShown = 0;
    int maximised = 0;
    int windowClosed = 0;
    int wizardShown = 0;
    bool open = false; // shown and not closed since
    // Runs after each log line is recorded (for example to press Cancel at a given line).
    std::function<void(const QString&)> onLogLine;
    // Runs after each status caption is recorded.
    std::function<void(const QString&)> onStatus;
    // Runs after each title is recorded.
    std::function<void(const QString&)> onTitle;

    void addLogLine(const QString& line) override
    {
        log.append(line);
        if (onLogLine)
            onLogLine(line);
    }
    void clearLog() override { log.clear(); }
    int logLineCount() const override { return int(log.size()); }
    void setStatus(const QString& text) override
    {
        status = text;
        statuses.append(text);
        if (onStatus)
            onStatus(text);
    }
    void setTitle(const QString& text) override
    {
        title = text;
        titles.append(text);
        if (onTitle)
            onTitle(text);
    }
    void startAnimation() override
    {
        animating = true;
        ++animationStarts;
    }
    void stopAnimation() override
    {
        animating = false;
        ++animationStops;
    }
    void showProgressBar() override { progressBarShown = true; }
    void setProgress(double fraction) override { progress = fraction; }
    void showRunProgress(const RunProgress& report) override { runProgress.append(report); }
    void setCancelCaption(const QString& caption) override
    {
        cancelCaption = caption;
        cancelCaptions.append(caption);
    }
    void showWindow() override
    {
        ++windowShown;
        open = true;
    }
    void showWindowAfresh() override { showWindow(); }
    bool isOpen() const override { return open; }
    void maximise() override { ++maximised; }
    void closeWindow() override
    {
        ++windowClosed;
        open = false;
    }
    void showWizard() override { ++wizardShown; }

    // Whether some log line contains the text.
    bool logContains(const QString& text) const
    {
        for (const auto& l : log)
            if (l.contains(text))
                return true;
        return false;
    }
};
