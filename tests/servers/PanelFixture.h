#pragma once
// What a test of the server panel needs: the real main window on its own program folder (its
// rw.mdb filled through a connection of the test's own before and during the test), and a
// script that answers the modal windows the panel opens, one step per window, in order.
#include "../wizard/WizardFixture.h"

#include "servers/frmNewName.h"
#include "servers/frmSelect.h"
#include "servers/frmUpdateServers.h"
#include "store/GroupStatements.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <functional>

// Answers modal windows as they open: each new one gets the next step. A window that opens
// when no step is left, or after the test has failed, is closed and noted, and a window that
// a step left open is closed after a while, so a test never hangs on a modal window.
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }
    ~ModalScript() override { timer_.stop(); }

    ModalScript& then(Step step)
    {
        steps_.append(std::move(step));
        return *this;
    }
    // Every step has been given its window.
    bool done() const { return steps_.isEmpty(); }
    // Windows that came when no step was left, or were left open by their step.
    QStringList unexpected;

private:
    void tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (isHandled(w)) {
            // A step that forgot its window: close it once the step has had time enough.
            if (w == current_ && ++ticksOnCurrent_ > kTicksBeforeClosing) {
                unexpected << w->objectName() + QStringLiteral(" left open");
                w->close();
            }
            return;
        }
        handled_.append(w);
        current_ = w;
        ticksOnCurrent_ = 0;
        if (steps_.isEmpty() || QTest::currentTestFailed()) {
            unexpected << w->objectName();
            w->close();
            return;
        }
        Step step = steps_.takeFirst();
        QPointer<QWidget> target = w;
        // Run outside this tick: a step that opens a further modal window blocks in it, and
        // the next window must still be answered.
        QTimer::singleShot(0, w, [step, target] {
            if (target)
                step(target);
        });
    }

    bool isHandled(QWidget* w) const
    {
        for (const QPointer<QWidget>& h : handled_)
            if (h == w)
                return true;
        return false;
    }

    static constexpr int kTicksBeforeClosing = 1500;
    QTimer timer_;
    QList<Step> steps_;
    QList<QPointer<QWidget>> handled_;
    QPointer<QWidget> current_;
    int ticksOnCurrent_ = 0;
};

// Notes each text the status box shows, as it is painted.
class StatusTexts : public QObject {
public:
    StatusTexts() { qApp->installEventFilter(this); }
    ~StatusTexts() override { qApp->removeEventFilter(this); }
    QStringList texts;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("lblStatus")
            && watched->parent() && watched->parent()->objectName() == QLatin1String("frmStatus")) {
            const QString text = static_cast<QLabel*>(watched)->text();
            if (texts.isEmpty() || texts.last() != text)
                texts << text;
        }
        return false;
    }
};

// The open top-level window named `name`, or null.
template <typename W = QWidget> W* openWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return qobject_cast<W*>(w);
    return nullptr;
}

struct PanelFixture : WizardFixture {
    PanelFixture() { createDatabaseFile(dir.paths().databaseFile()); }
    ~PanelFixture()
    {
        ws.hide();
        closeSide();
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

    // Starts the main window, shows it and goes to step 1.
    bool startOnPanel()
    {
        if (!start() || !showActive())
            return false;
        goToStep(1);
        return w->CurrStep == 1;
    }

    ServerPanel& panel() { return *w->panel; }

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

    ServerRow row(int serverID)
    {
        PasswordVault vault(dir.paths());
        ServerRow r;
        ServerStatements::readServer(side(), vault, serverID, r);
        return r;
    }

    int serverCount() { return sql(QStringLiteral("SELECT count(*) FROM tblServers")).toInt(); }
    int groupCount(int serverID)
    {
        return sql(QStringLiteral("SELECT count(*) FROM tblMaster WHERE ServerID = ?"), {serverID})
            .toInt();
    }

    // Clicks the entry of `list` whose item data is `data`, as the user does.
    static bool clickEntry(QListWidget* list, int data)
    {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            if (item->data(Qt::UserRole).toInt() == data) {
                list->scrollToItem(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(item).center());
                return true;
            }
        }
        return false;
    }

    static QStringList entries(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    static QList<int> itemData(const QListWidget* list)
    {
        QList<int> out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->data(Qt::UserRole).toInt();
        return out;
    }

    static int selectedData(const QListWidget* list)
    {
        const auto selected = list->selectedItems();
        return selected.isEmpty() ? 0 : selected.first()->data(Qt::UserRole).toInt();
    }

    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

private:
    QSqlDatabase side_;

    QString sideName() const
    {
        return QStringLiteral("panel-test-%1").arg(quintptr(this));
    }
};
