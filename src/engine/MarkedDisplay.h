#pragma once
// The display of one connection of a run over several: its log lines go to the run's display
// marked with the connection's number ("[3] "); what belongs to the run as a whole (the status,
// the title, the window) is the run's to show, so this display keeps out of it.
#include "engine/NntpDisplay.h"

class MarkedDisplay : public NntpDisplay {
public:
    MarkedDisplay(NntpDisplay& run, int number)
        : run_(run), mark_(QLatin1Char('[') + QString::number(number) + QStringLiteral("] "))
    {
    }

    void addLogLine(const QString& line) override { run_.addLogLine(mark_ + line); }
    void clearLog() override {}
    int logLineCount() const override { return run_.logLineCount(); }
    void setStatus(const QString&) override {}
    void setTitle(const QString&) override {}
    void startAnimation() override {}
    void stopAnimation() override {}
    void showProgressBar() override {}
    void setProgress(double) override {}
    void setCancelCaption(const QString&) override {}
    void showWindow() override {}
    void showWindowAfresh() override {}
    bool isOpen() const override { return run_.isOpen(); }
    void maximise() override {}
    void closeWindow() override {}
    void showWizard() override {}

private:
    NntpDisplay& run_;
    QString mark_;
};
