#pragma once
// Every message box, question, input box and directory chooser of the program goes through a
// Prompter, so that tests can script the answers and read back exactly what the user was told.
#include <QString>

class Prompter {
public:
    virtual ~Prompter() = default;
    // Information icon, OK button.
    virtual void info(const QString& title, const QString& text) = 0;
    // Error icon, OK button.
    virtual void error(const QString& title, const QString& text) = 0;
    // No icon, OK button.
    virtual void plain(const QString& title, const QString& text) = 0;
    // Question icon, Yes/No buttons; true for Yes.
    virtual bool ask(const QString& title, const QString& text) = 0;
    // The same question with No as the default button (Enter and Escape answer No), for a
    // question that only a deliberate Yes may answer.
    virtual bool askDefaultNo(const QString& title, const QString& text) = 0;
    // Input box with prompt and default answer; *ok is false when cancelled.
    virtual QString input(const QString& title, const QString& prompt, const QString& defaultText,
                          bool* ok) = 0;
    // Directory chooser opened at startDir; an empty result means cancelled.
    virtual QString chooseDirectory(const QString& title, const QString& startDir) = 0;
};
