#pragma once
// The Prompter the program uses: real message boxes. The directory chooser is a window of a
// higher layer, so it is handed in as a function by whoever builds the program.
#include "common/Prompter.h"

#include <functional>

class QWidget;

class WidgetPrompter : public Prompter {
public:
    using DirectoryChooser = std::function<QString(const QString& title, const QString& startDir)>;

    explicit WidgetPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setDirectoryChooser(DirectoryChooser chooser) { chooser_ = std::move(chooser); }
    void setParent(QWidget* parent) { parent_ = parent; }

    void info(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    void plain(const QString& title, const QString& text) override;
    bool ask(const QString& title, const QString& text) override;
    bool askDefaultNo(const QString& title, const QString& text) override;
    QString input(const QString& title, const QString& prompt, const QString& defaultText,
                  bool* ok) override;
    QString chooseDirectory(const QString& title, const QString& startDir) override;

private:
    QWidget* parent_;
    DirectoryChooser chooser_;
};
