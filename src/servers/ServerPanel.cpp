#include "servers/ServerPanel.h"

#include "servers/WizardLink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
template <typename W> W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
} // namespace

ServerPanel::ServerPanel(WizardLink& wizard, const ProgramPaths& paths, Prompter& prompter,
                         EventPump& pump, frmWS& ws, QWidget* parent)
    : QWidget(parent), wizard_(wizard), paths_(paths), prompter_(prompter), pump_(pump), ws_(ws)
{
    setObjectName(QStringLiteral("ServerPanel"));
    buildControls();
}

void ServerPanel::buildControls()
{
    // The buttons take the room to the right of each list.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    constexpr int buttonRoom = 72;
    Label3[1] = named(new QLabel(QStringLiteral("1) Select NEWS server to Post to"), this),
                      QStringLiteral("Label3(1)"));
    layout->addWidget(Label3[1]);
    auto* servers = new QHBoxLayout;
    lstServers = named(new QListWidget(this), QStringLiteral("lstServers"));
    servers->addWidget(lstServers, 1);
    servers->addSpacing(buttonRoom);
    layout->addLayout(servers, 1);
    Label3[4] = named(new QLabel(QStringLiteral("2) Select LIST of Groups to Post to"), this),
                      QStringLiteral("Label3(4)"));
    layout->addWidget(Label3[4]);
    auto* lists = new QHBoxLayout;
    lstSelected = named(new QListWidget(this), QStringLiteral("lstSelected"));
    lists->addWidget(lstSelected, 1);
    lists->addSpacing(buttonRoom);
    layout->addLayout(lists, 1);
}

// Placeholder until the panel's own statements are read here: the list stays empty.
void ServerPanel::LoadServers()
{
    lstServers->clear();
}

// Placeholder until the panel's own statements are read here: the list stays empty.
void ServerPanel::ShowLists(qint32)
{
    lstSelected->clear();
}
