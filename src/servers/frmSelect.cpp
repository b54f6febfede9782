#include "servers/frmSelect.h"

#include <QPushButton>
#include <QVBoxLayout>

// Placeholder until the selection window is built: a window of the right name with its
// "&Close" button, so the flows that open it can be exercised.
frmSelect::frmSelect(ServerPanel&, WizardLink&, Prompter&, EventPump&, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("Select Groups to Post To"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdAction(3)"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    (new QVBoxLayout(this))->addWidget(close);
}

frmSelect::~frmSelect() = default;

void frmSelect::main(const QString& databasePath, qint16 slot, qint16 serverID)
{
    setDB(databasePath, slot, serverID);
}

void frmSelect::setDB(const QString& databasePath, qint16 slot, qint16 serverID)
{
    databasePath_ = databasePath;
    slot_ = slot;
    serverID_ = serverID;
}
