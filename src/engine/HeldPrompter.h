#pragma once
// The prompter of a run's extra connections. While one logs on, nothing is asked or shown:
// the first connection has asked the run's questions already, a question is answered No, and
// the first text it would have shown is kept for the run's log. Once it is logged on, it
// speaks to the user as the first connection does.
#include "common/Prompter.h"

class HeldPrompter : public Prompter {
public:
    explicit HeldPrompter(Prompter& user) : user_(user) {}

    void hold(bool held)
    {
        held_ = held;
        heldText_.clear();
    }
    // The first text held back since hold(true); empty when none.
    const QString& heldText() const { return heldText_; }

    void info(const QString& title, const QString& text) override
    {
        held_ ? keep(text) : user_.info(title, text);
    }
    void error(const QString& title, const QString& text) override
    {
        held_ ? keep(text) : user_.error(title, text);
    }
    void plain(const QString& title, const QString& text) override
    {
        held_ ? keep(text) : user_.plain(title, text);
    }
    bool ask(const QString& title, const QString& text) override
    {
        return held_ ? (keep(text), false) : user_.ask(title, text);
    }
    bool askDefaultNo(const QString& title, const QString& text) override
    {
        return held_ ? (keep(text), false) : user_.askDefaultNo(title, text);
    }
    QString input(const QString& title, const QString& prompt, const QString& defaultText,
                  bool* ok) override
    {
        if (!held_)
            return user_.input(title, prompt, defaultText, ok);
        if (ok)
            *ok = false;
        return {};
    }
    QString chooseDirectory(const QString& title, const QString& startDir) override
    {
        return held_ ? QString() : user_.chooseDirectory(title, startDir);
    }

private:
    void keep(const QString& text)
    {
        if (heldText_.isEmpty())
            heldText_ = text;
    }

    Prompter& user_;
    bool held_ = false;
    QString heldText_;
};
