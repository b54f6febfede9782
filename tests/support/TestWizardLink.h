#pragma once
// A stand-in for the main window as the server panel and the windows it opens reach it.
#include "servers/WizardLink.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QWidget>

// What the window reaches of the main window: it records the group counts shown on the
// cross-posting step.
class TestWizardLink : public WizardLink {
public:
    QString tag() const override { return tag_; }
    void setTag(const QString& text) override { tag_ = text; }
    bool newServer() const override { return newServer_; }
    void setNewServer(bool added) override { newServer_ = added; }
    UserParms userParms() const override { return parms_; }
    void keepUserParms(const UserParms& parms) override { parms_ = parms; }
    QSqlDatabase mainDatabase() const override { return db_; }
    void setPostTo(const QString& caption) override { postTo << caption; }
    QWidget* wizardWindow() override { return &window; }

    QStringList postTo;
    QWidget window;

private:
    QString tag_;
    bool newServer_ = false;
    UserParms parms_;
    QSqlDatabase db_;
};
