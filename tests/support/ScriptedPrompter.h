#pragma once
// A Prompter for tests: records every call (kind, title, text exactly) and answers from queues.
#include "common/Prompter.h"

#include <QList>
#include <QString>
#include <functional>

struct PromptCall {
    QString kind; // "info", "error", "plain", "ask", "input", "chooseDirectory"
    QString title;
    QString text;
    bool defaultNo = false; // a question whose default button is No
};

class ScriptedPrompter : public Prompter {
public:
    QList<PromptCall> calls;
    QList<bool> answers;        // answers to ask(), in order; No when empty
    QList<QString> inputs;      // answers to input(), in order; cancelled when empty
    QList<QString> directories; // answers to chooseDirectory(), in order; cancelled when empty
    // Runs at every call, after it is recorded (for example to press a button meanwhile).
    std::function<void(const PromptCall&)> onCall;

    void info(const QString& title, const QString& text) override { record("info", title, text); }
    void error(const QString& title, const QString& text) override { record("error", title, text); }
    void plain(const QString& title, const QString& text) override { record("plain", title, text); }
    bool ask(const QString& title, const QString& text) override
    {
        record("ask", title, text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // Recorded as "ask", marked defaultNo.
    bool askDefaultNo(const QString& title, const QString& text) override
    {
        record("ask", title, text, true);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    QString input(const QString& title, const QString& prompt, const QString&, bool* ok) override
    {
        record("input", title, prompt);
        if (ok)
            *ok = !inputs.isEmpty();
        return inputs.isEmpty() ? QString() : inputs.takeFirst();
    }
    QString chooseDirectory(const QString& title, const QString& startDir) override
    {
        record("chooseDirectory", title, startDir);
        return directories.isEmpty() ? QString() : directories.takeFirst();
    }

    // The texts of the calls of one kind, in order.
    QStringList texts(const QString& kind) const
    {
        QStringList out;
        for (const auto& c : calls)
            if (c.kind == kind)
                out << c.text;
        return out;
    }

private:
    void record(const char* kind, const QString& title, const QString& text,
                bool defaultNo = false)
    {
        calls.append({QString::fromLatin1(kind), title, text, defaultNo});
        if (onCall)
            onCall(calls.last());
    }
};
