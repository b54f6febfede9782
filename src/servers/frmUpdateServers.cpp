#include "servers/frmUpdateServers.h"

#include "catalogue/frmWS.h"
#include "common/EventPump.h"
#include "common/Prompter.h"
#include "servers/Busy.h"
#include "servers/MaskedBox.h"
#include "servers/PanelEntries.h"
#include "servers/ServerPanel.h"
#include "servers/WizardLink.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"
#include "ui/Named.h"
#include "ui/TextBoxes.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Ravenwire");
const QString kEditTag = QStringLiteral("editserver");
constexpr int kBoxWidth = 190;


} // namespace

frmUpdateServers::frmUpdateServers(ServerPanel& panel, WizardLink& wizard,
                                   const ProgramPaths& paths, Prompter& prompter,
                                   EventPump& pump, frmWS& ws, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      panel_(panel), wizard_(wizard), paths_(paths), prompter_(prompter), pump_(pump), ws_(ws)
{
    setObjectName(QStringLiteral("frmUpdateServers"));
    setWindowTitle(QStringLiteral("Update Servers"));
    if (QWidget* main = wizard_.wizardWindow())
        setWindowIcon(main->windowIcon());
    buildControls();
    Form_Load();
}

void frmUpdateServers::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Label3[4] = named(new QLabel(QStringLiteral("Description"), this), QStringLiteral("Label3(4)"));
    txtServer = named(new QLineEdit(this), QStringLiteral("txtServer"));
    Label3[1] = named(new QLabel(QStringLiteral("News Server (i.e news.yourisp.com)"), this),
                      QStringLiteral("Label3(1)"));
    txtAddress = named(new QLineEdit(this), QStringLiteral("txtAddress"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label3[4], txtServer, Label3[1], txtAddress})
        layout->addWidget(w);

    // The optional log-on. Further connection settings go in rows below this frame.
    Frame1 = named(new QGroupBox(QStringLiteral("Optional:"), this), QStringLiteral("Frame1"));
    auto* logOn = new QGridLayout(Frame1);
    Label3[2] = named(new QLabel(QStringLiteral("User Name:"), Frame1), QStringLiteral("Label3(2)"));
    txtUserName = named(new QLineEdit(Frame1), QStringLiteral("txtUserName"));
    Label3[3] = named(new QLabel(QStringLiteral("Password:"), Frame1), QStringLiteral("Label3(3)"));
    txtPassword = named(new QLineEdit(Frame1), QStringLiteral("txtPassword"));
    Label3[0] = named(new QLabel(QStringLiteral("Verify:"), Frame1), QStringLiteral("Label3(0)"));
    txtVerify = named(new QLineEdit(Frame1), QStringLiteral("txtVerify"));
    showStars(txtPassword);
    showStars(txtVerify);
    const std::pair<QLabel*, QLineEdit*> rows[] = {
        {Label3[2], txtUserName}, {Label3[3], txtPassword}, {Label3[0], txtVerify}};
    int row = 0;
    for (const auto& [label, box] : rows) {
        logOn->addWidget(label, row, 0);
        logOn->addWidget(box, row++, 1);
    }
    layout->addWidget(Frame1);

    Frame2 = named(new QGroupBox(this), QStringLiteral("Frame2"));
    auto* download = new QVBoxLayout(Frame2);
    auto* timeout = new QHBoxLayout;
    Label2 = named(new QLabel(QStringLiteral("Connection Timeout:"), Frame2),
                   QStringLiteral("Label2"));
    cmbTimeout = named(new QComboBox(Frame2), QStringLiteral("cmbTimeout"));
    timeout->addWidget(Label2);
    timeout->addWidget(cmbTimeout);
    timeout->addStretch();
    download->addLayout(timeout);
    auto* line = named(new QFrame(Frame2), QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    download->addWidget(line);
    auto* refresh = new QHBoxLayout;
    Label1 = named(new QLabel(QStringLiteral("Use this button to request a list of news groups "
                                             "from the news server."),
                              Frame2),
                   QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    cmdRefresh = named(new QPushButton(QStringLiteral("Refresh List"), Frame2),
                       QStringLiteral("cmdRefresh"));
    cmdRefresh->setAutoDefault(false);
    refresh->addWidget(Label1, 1);
    refresh->addWidget(cmdRefresh);
    download->addLayout(refresh);
    layout->addWidget(Frame2);

    auto* buttons = new QHBoxLayout;
    Command1 = named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);

    txtEmail = named(new QLineEdit(this), QStringLiteral("txtEmail"));
    txtEmail->hide();

    for (QLineEdit* box : {txtServer, txtAddress, txtUserName, txtPassword, txtVerify}) {
        box->setMinimumWidth(kBoxWidth);
        highlightOnFocus(box);
        discardTypedQuotes(box);
    }
    connect(Command1, &QPushButton::clicked, this, &frmUpdateServers::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmUpdateServers::Command2_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmUpdateServers::cmdRefresh_Click);
}

void frmUpdateServers::Form_Load()
{
    cmbTimeout->addItem(QStringLiteral(" 30 Sec"), 30);
    cmbTimeout->addItem(QStringLiteral("  1 Min"), 60);
    cmbTimeout->addItem(QStringLiteral("  2 Min"), 120);
    cmbTimeout->addItem(QStringLiteral("  3 Min"), 180);
    cmbTimeout->setCurrentIndex(0);

    // The mode is decided here once: Tag changes while an edit-mode window stays open.
    editMode_ = wizard_.tag() == kEditTag;
    if (!editMode_) {
        setWindowTitle(QStringLiteral("Add NEW News Server"));
        cmdRefresh->setEnabled(false);
        return;
    }
    setWindowTitle(QStringLiteral("Update EXISTING News Server"));
    const int id = panel_.selectedServerID();
    PasswordVault vault(paths_);
    rowHeld_ = id != 0 && ServerStatements::readServer(wizard_.mainDatabase(), vault, id, row_);
    if (!rowHeld_) {
        // Nothing to download for: there is no server behind this window.
        cmdRefresh->setEnabled(false);
        return;
    }
    txtServer->setText(row_.description);
    txtAddress->setText(row_.address);
    txtUserName->setText(shownLogOnValue(row_.username));
    txtPassword->setText(shownLogOnValue(row_.password));
    txtVerify->setText(shownLogOnValue(row_.password));
    txtEmail->setText(row_.email);
    serverID_ = qint16(id);
}

qint16 frmUpdateServers::timeoutSeconds() const
{
    return qint16(cmbTimeout->currentData().toInt());
}

void frmUpdateServers::blankWhenEmpty(QLineEdit* box)
{
    if (box->text().isEmpty())
        box->setText(QStringLiteral(" "));
}

void frmUpdateServers::Command1_Click()
{
    if (txtAddress->text().isEmpty() || txtServer->text().isEmpty()) {
        prompter_.info(kTitle,
                       QStringLiteral("Please make sure you enter a Description and Server Name"));
        return;
    }
    if (editMode_) {
        if (txtPassword->text() != txtVerify->text()) {
            prompter_.info(kTitle, QStringLiteral("Your passwords do not match.  Please try again."));
            return;
        }
        blankWhenEmpty(txtPassword);
        blankWhenEmpty(txtUserName);
        if (!saveEdited())
            return;
    } else {
        txtEmail->setText(QStringLiteral(" "));
        blankWhenEmpty(txtPassword);
        blankWhenEmpty(txtUserName);
        if (!insertNew())
            return;
        // Only a stored server is downloaded by the panel.
        wizard_.newServer() = true;
    }
    panel_.reloadServersKeepingSelection();
    wizard_.tag() = QStringLiteral(" ") + QString::number(timeoutSeconds());
    close();
}

// Saves the held row; without one (none found on loading) nothing is saved.
bool frmUpdateServers::saveEdited()
{
    if (!rowHeld_)
        return true;
    row_.description = txtServer->text();
    row_.address = txtAddress->text();
    row_.password = txtPassword->text();
    row_.username = txtUserName->text();
    row_.email = QStringLiteral(" ");
    PasswordVault vault(paths_);
    QString error;
    if (!ServerStatements::saveServer(wizard_.mainDatabase(), vault, row_, error)) {
        prompter_.plain(kTitle, QStringLiteral("Ravenwire was unable to save the news server ")
                                    + txtServer->text() + QStringLiteral(" (") + error
                                    + QStringLiteral(")."));
        return false;
    }
    rowHeld_ = false;
    return true;
}

bool frmUpdateServers::insertNew()
{
    PasswordVault vault(paths_);
    int id = 0;
    QString error;
    if (!ServerStatements::insertServer(wizard_.mainDatabase(), vault, txtServer->text(),
                                        txtAddress->text(), txtUserName->text(),
                                        txtPassword->text(), txtEmail->text(), id, error)) {
        prompter_.plain(kTitle, QStringLiteral("Ravenwire was unable to add the news server ")
                                    + txtServer->text() + QStringLiteral(" (") + error
                                    + QStringLiteral(")."));
        return false;
    }
    return true;
}

void frmUpdateServers::Command2_Click()
{
    wizard_.newServer() = false;
    close();
}

void frmUpdateServers::cmdRefresh_Click()
{
    if (!editMode_ || serverID_ == 0)
        return;
    if (refusedWhileBusy(ws_, prompter_))
        return;
    // The boxes as they stand, saved or not.
    const QString host = txtAddress->text();
    const QString user = txtUserName->text();
    const QString pass = txtPassword->text();
    const qint16 id = serverID_;
    const qint16 timeout = timeoutSeconds();
    // From here on events run: this window may be closed (and deleted) meanwhile, so nothing
    // of it is used below.
    frmWS& ws = ws_;
    EventPump& pump = pump_;
    if (ws.isVisible())
        ws.closeWindow();
    ws.showWindow();
    pump.pump();
    ws.downloadGroups(host, user, pass, id, timeout);
}
