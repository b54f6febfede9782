#pragma once
// A main window started on its own program folder (with an empty rw.mdb, or one holding what
// the step checks ask for) and a scripted prompter, and a private settings store for the whole
// test program. The test's own connection to rw.mdb arranges rows and reads them back.
#include "ScriptedPrompter.h"
#include "TempProgramDir.h"
#include "catalogue/ServerWork.h"
#include "catalogue/frmWS.h"
#include "common/Clock.h"
#include "common/EventPump.h"
#include "servers/ServerPanel.h"
#include "store/DatabaseConnection.h"
#include "store/GroupStatements.h"
#include "StoreShortcuts.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"
#include "store/SettingsStore.h"
#include "wizard/ClickableLabel.h"
#include "wizard/frmMain.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Points the per-user settings at a temporary folder. Call before the first settings access.
inline void useTemporarySettings()
{
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

inline void clearSettings()
{
    SettingsStore store;
    store.removeSection();
    store.sync();
}

// A test program's start: its own temporary settings, empty.
inline void startWithTemporarySettings()
{
    useTemporarySettings();
    clearSettings();
}

struct WizardFixture {
    TempProgramDir dir;
    ScriptedPrompter prompter;
    EventPump pump;
    SteadyClock clock;
    // The one progress window and the work it shows, as the program makes them.
    frmWS ws{pump};
    ServerWork work{ws, prompter, pump, clock, dir.paths()};
    std::unique_ptr<frmMain> w;

    WizardFixture() { ws.setWork(&work); }

    ~WizardFixture()
    {
        w.reset();
        closeSide();
    }

    // Builds the window as the program does, without its start-up.
    void build()
    {
        w = std::make_unique<frmMain>(dir.paths(), prompter, pump, work);
        ws.setWizard(w.get());
    }

    // Makes rw.mdb, builds the window and runs its start-up; true when the window came up.
    bool start()
    {
        if (!makeDatabase())
            return false;
        build();
        return w->Form_Load();
    }

    // Starts on a rw.mdb holding what the step 1 check asks for: the server "Local news" whose
    // list "Sports" (slot 1, From address poster@example.org) holds two groups; the server is
    // reached in the clear on 127.0.0.1 and `port`.
    bool startReadyToPost(quint16 port = 119)
    {
        if (!makeDatabase())
            return false;
        const int id = addServer(QStringLiteral("Local news"));
        sql(QStringLiteral("UPDATE tblServers SET Port = ? WHERE ServerID = ?"), {int(port), id});
        addGroups(id, {QStringLiteral("rw.test.one"), QStringLiteral("rw.test.two")});
        addList(id, 1, QStringLiteral("Sports"), QStringLiteral("poster@example.org"), 2);
        sql(QStringLiteral("UPDATE tblMaster SET List1 = 'Y' WHERE ServerID = ?"), {id});
        return start();
    }

    // Presses Next until the window shows `step`. Leaving the subjects step without a subject,
    // it types one first, as the step check asks.
    void goToStep(int step)
    {
        for (int guard = 0; w->CurrStep < step && guard < 8; ++guard) {
            if (w->CurrStep == 2 && w->lstSubjects->count() == 0
                && w->txtSubject->text().isEmpty())
                w->txtSubject->setText(QStringLiteral("A subject"));
            w->cmdNext_Click();
        }
    }

    // Shows the window and waits until it is the active window (keys and mnemonics reach it).
    bool showActive()
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }

    // The test's own connection to rw.mdb, opened when needed.
    QSqlDatabase& side()
    {
        if (!side_.isOpen())
            side_ = openConnection(dir.paths().databaseFile(), sideName());
        return side_;
    }
    // Closes it (compaction needs every other connection closed).
    void closeSide()
    {
        side_ = QSqlDatabase();
        closeConnection(sideName());
    }

    // A server row stored as the server editor stores it; its ServerID.
    int addServer(const QString& description, const QString& address = QStringLiteral("127.0.0.1"),
                  const QString& user = QStringLiteral(" "),
                  const QString& pass = QStringLiteral(" "))
    {
        PasswordVault vault(dir.paths());
        int id = 0;
        ServerStatements::insertServer(side(), vault, description, address, user, pass,
                                       QStringLiteral(" "), &id);
        return id;
    }

    void addGroups(int serverID, const QStringList& names)
    {
        side().transaction();
        {
            GroupAppender appender(side(), serverID);
            for (const QString& name : names)
                appender.append(name.toUtf8());
        }
        side().commit();
    }

    void addList(int serverID, int slot, const QString& name, const QString& email,
                 const QVariant& count = QVariant())
    {
        ServerStatements::setListNameAndEmail(side(), serverID, slot, name, email);
        if (!count.isNull())
            ServerStatements::setListCount(side(), serverID, slot, count.toInt());
    }

    // Runs a statement through the test's own connection; the first value of its first row.
    QVariant sql(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery q(side());
        q.prepare(statement);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        return q.next() ? q.value(0) : QVariant();
    }

private:
    QSqlDatabase side_;

    bool makeDatabase()
    {
        return QFile::exists(dir.paths().databaseFile())
               || createDatabaseFile(dir.paths().databaseFile());
    }

    QString sideName() const
    {
        return QStringLiteral("wizard-test-%1").arg(quintptr(this));
    }
};
