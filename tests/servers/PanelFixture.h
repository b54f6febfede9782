#pragma once
// What a test of the server panel needs: the real main window on its own program folder (its
// rw.mdb filled through a connection of the test's own before and during the test), and a
// script that answers the modal windows the panel opens, one step per window, in order.
#include "../wizard/WizardFixture.h"
#include "ModalScript.h"

#include "servers/frmNewName.h"
#include "servers/frmSelect.h"
#include "servers/frmUpdateServers.h"
#include "store/GroupStatements.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"
#include "ui/Forms.h"

#include <QAccessible>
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

struct PanelFixture : WizardFixture {
    PanelFixture() { createDatabaseFile(dir.paths().databaseFile()); }
    ~PanelFixture() { ws.hide(); }

    // Starts the main window, shows it and goes to step 1.
    bool startOnPanel()
    {
        if (!start() || !showActive())
            return false;
        goToStep(1);
        return w->CurrStep == 1;
    }

    ServerPanel& panel() { return *w->panel; }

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
    // The name assistive technology reads for `w`.
    static QString accessibleName(QWidget* w)
    {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        return face ? face->text(QAccessible::Name) : QString();
    }
    // The texts of the labels assistive technology reads as labelling `w`.
    static QStringList accessibleLabels(QWidget* w)
    {
        QStringList out;
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w))
            for (const auto& [label, relation] : face->relations(QAccessible::Label))
                out << label->text(QAccessible::Name);
        return out;
    }
};
