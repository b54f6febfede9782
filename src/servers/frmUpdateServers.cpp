#include "servers/frmUpdateServers.h"

#include "catalogue/ServerWork.h"
#include "common/EventPump.h"
#include "common/Prompter.h"
#include "servers/ConnectionBoxes.h"
#include "servers/MaskedBox.h"
#include "servers/OkCancelRow.h"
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
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Ravenwire");
const QString kEditTag = QStringLiteral("editserver");
constexpr int kBoxWidth = 190;


} // namespace

frmUpdateServers::frmUpdateServers(ServerPanel& panel, WizardLink& wizard,
                                   const ProgramPaths& paths, Prompter& prompter,
                                   EventPump& pump, ServerWork& work, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      panel_(panel), wizard_(wizard), paths_(paths), prompter_(prompter), pump_(pump), work_(work)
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

    // How the server is reached.
    auto* reach = new QGridLayout;
    Label4 = named(new QLabel(QStringLiteral("Port:"), this), QStringLiteral("Label4"));
    txtPort = named(new QLineEdit(this), QStringLiteral("txtPort"));
    txtPort->setMaxLength(5);
    Label5 = named(new QLabel(QStringLiteral("Security:"), this), QStringLiteral("Label5"));
    cmbSecurity = named(new QComboBox(this), QStringLiteral("cmbSecurity"));
    for (ConnectionSecurity security :
         {ConnectionSecurity::None, ConnectionSecurity::StartTls, ConnectionSecurity::Tls})
        cmbSecurity->addItem(securityName(security), int(security));
    reach->addWidget(Label4, 0, 0);
    reach->addWidget(txtPort, 0, 1);
    reach->addWidget(Label5, 1, 0);
    reach->addWidget(cmbSecurity, 1, 1);
    Label6 = named(new QLabel(QStringLiteral("Connections:"), this), QStringLiteral("Label6"));
    spnConnections = named(new QSpinBox(this), QStringLiteral("spnConnections"));
    spnConnections->setRange(1, kMostConnections);
    reach->addWidget(Label6, 2, 0);
    reach->addWidget(spnConnections, 2, 1, Qt::AlignLeft);
    lblCertificate = named(new QLabel(this), QStringLiteral("lblCertificate"));
    lblCertificate->setTextFormat(Qt::PlainText); // the stored fingerprint
    cmdForget = named(new QPushButton(QStringLiteral("&Forget"), this), QStringLiteral("cmdForget"));
    cmdForget->setAutoDefault(false);
    reach->addWidget(lblCertificate, 3, 0);
    reach->addWidget(cmdForget, 3, 1, Qt::AlignLeft);
    lblCertificate->hide();
    cmdForget->hide();
    layout->addLayout(reach);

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

    addOkCancelRow(this, layout, Command1, Command2);

    txtEmail = named(new QLineEdit(this), QStringLiteral("txtEmail"));
    txtEmail->hide();

    // Each box is named by its label (for screen readers), not by the frame around it.
    const std::pair<QLabel*, QWidget*> labelled[] = {
        {Label3[4], txtServer},   {Label3[1], txtAddress}, {Label3[2], txtUserName},
        {Label3[3], txtPassword}, {Label3[0], txtVerify},  {Label4, txtPort},
        {Label5, cmbSecurity},    {Label6, spnConnections}, {Label2, cmbTimeout}};
    for (const auto& [label, box] : labelled)
        label->setBuddy(box);

    for (QLineEdit* box : {txtServer, txtAddress, txtUserName, txtPassword, txtVerify, txtPort}) {
        box->setMinimumWidth(kBoxWidth);
        highlightOnFocus(box);
        discardTypedQuotes(box);
    }
    connect(txtAddress, &QLineEdit::textEdited, this, &frmUpdateServers::txtAddress_Change);
    connect(cmbSecurity, &QComboBox::currentIndexChanged, this,
            &frmUpdateServers::cmbSecurity_Click);
    connect(cmdForget, &QPushButton::clicked, this, &frmUpdateServers::cmdForget_Click);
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
    txtPort->setText(QString::number(usualPort(ConnectionSecurity::None)));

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
    QSqlDatabase db = wizard_.mainDatabase();
    rowHeld_ = id != 0 && ServerStatements::readServer(db, vault, id, row_);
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
    if (!row_.passwordRead)
        prompter_.info(kTitle, QStringLiteral("The stored password of ") + row_.description
                                    + QStringLiteral(" could not be read (")
                                    + row_.passwordProblem
                                    + QStringLiteral("). It is kept unless you type a new one."));
    txtEmail->setText(row_.email);
    loaded_ = endpointOf(row_);
    shownSecurity_ = loaded_.connection.security;
    {
        const QSignalBlocker quiet(cmbSecurity);
        cmbSecurity->setCurrentIndex(cmbSecurity->findData(int(shownSecurity_)));
    }
    txtPort->setText(QString::number(loaded_.connection.port));
    spnConnections->setValue(row_.connections);
    const QString trusted = loaded_.connection.trustedCertificate;
    if (!trusted.isEmpty()) {
        // Two lines of 16 pairs each keep the window narrow.
        lblCertificate->setText(QStringLiteral("Trusted certificate (SHA-256):\n")
                                + trusted.left(47) + QStringLiteral("\n") + trusted.mid(48));
        lblCertificate->show();
        cmdForget->show();
    }
    serverID_ = qint16(id);
}

void frmUpdateServers::txtAddress_Change()
{
    const std::optional<ServerAddress> address = parseServerAddress(txtAddress->text());
    if (address && address->port)
        txtPort->setText(QString::number(*address->port));
}

ConnectionSecurity frmUpdateServers::chosenSecurity() const
{
    return ConnectionSecurity(cmbSecurity->currentData().toInt());
}

void frmUpdateServers::cmbSecurity_Click()
{
    const ConnectionSecurity security = chosenSecurity();
    txtPort->setText(proposedPort(txtPort->text(), shownSecurity_, security));
    shownSecurity_ = security;
}

void frmUpdateServers::cmdForget_Click()
{
    forgetCertificate_ = true;
    trustedByRefresh_.reset();
    lblCertificate->hide();
    cmdForget->hide();
}

std::optional<ServerEndpoint> frmUpdateServers::typedEndpoint()
{
    ServerEndpoint endpoint;
    const QString problem =
        readConnectionBoxes(txtAddress->text(), txtPort->text(), chosenSecurity(), endpoint);
    if (!problem.isEmpty()) {
        prompter_.info(kTitle, problem);
        return std::nullopt;
    }
    // A certificate serves only the endpoint it was trusted for.
    if (trustedByRefresh_ && sameEndpoint(endpoint, *trustedByRefresh_))
        endpoint.connection.trustedCertificate = trustedByRefresh_->connection.trustedCertificate;
    else if (rowHeld_ && !forgetCertificate_ && sameEndpoint(endpoint, loaded_))
        endpoint.connection.trustedCertificate = loaded_.connection.trustedCertificate;
    return endpoint;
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
    const std::optional<ServerEndpoint> endpoint = typedEndpoint();
    if (!endpoint)
        return;
    if (editMode_) {
        if (txtPassword->text() != txtVerify->text()) {
            prompter_.info(kTitle, QStringLiteral("Your passwords do not match.  Please try again."));
            return;
        }
        blankWhenEmpty(txtPassword);
        blankWhenEmpty(txtUserName);
        if (!saveEdited(*endpoint))
            return;
    } else {
        txtEmail->setText(QStringLiteral(" "));
        blankWhenEmpty(txtPassword);
        blankWhenEmpty(txtUserName);
        if (!insertNew(*endpoint))
            return;
        // Only a stored server is downloaded by the panel.
        wizard_.setNewServer(true);
    }
    panel_.reloadServersKeepingSelection();
    wizard_.setTag(QStringLiteral(" ") + QString::number(timeoutSeconds()));
    close();
}

// Saves the held row; without one (none found on loading) nothing is saved. The address is
// kept as its host; its port is the Port column's.
bool frmUpdateServers::saveEdited(const ServerEndpoint& endpoint)
{
    if (!rowHeld_)
        return true;
    row_.description = txtServer->text();
    row_.address = endpoint.host;
    // An unreadable stored password stays unless the user typed one.
    if (row_.passwordRead || !PasswordVault::isNoPassword(txtPassword->text())) {
        row_.password = txtPassword->text();
        row_.passwordRead = true;
    }
    row_.username = txtUserName->text();
    row_.email = QStringLiteral(" ");
    row_.port = endpoint.connection.port;
    row_.security = securityName(endpoint.connection.security);
    row_.connections = spnConnections->value();
    PasswordVault vault(paths_);
    QString error;
    QSqlDatabase db = wizard_.mainDatabase();
    bool saved = ServerStatements::saveServer(db, vault, row_, error);
    // A certificate trusted during a Refresh List is stored with its endpoint. One forgotten,
    // or trusted for the server as it was reached before, goes; one that a posting run has
    // trusted meanwhile stays.
    const QString trusted = loaded_.connection.trustedCertificate;
    const QString typed = endpoint.connection.trustedCertificate;
    if (saved && !typed.isEmpty() && typed != trusted)
        saved = ServerStatements::setTrustedCertificate(db, row_.serverID, typed, error);
    else if (saved && !trusted.isEmpty() && typed.isEmpty())
        saved = ServerStatements::forgetTrustedCertificate(db, row_.serverID, trusted, error);
    if (!saved) {
        prompter_.plain(kTitle, QStringLiteral("Ravenwire was unable to save the news server ")
                                    + txtServer->text() + QStringLiteral(" (") + error
                                    + QStringLiteral(")."));
        return false;
    }
    rowHeld_ = false;
    return true;
}

bool frmUpdateServers::insertNew(const ServerEndpoint& endpoint)
{
    PasswordVault vault(paths_);
    ServerRow row;
    row.description = txtServer->text();
    row.address = endpoint.host;
    row.username = txtUserName->text();
    row.password = txtPassword->text();
    row.email = txtEmail->text();
    row.port = endpoint.connection.port;
    row.security = securityName(endpoint.connection.security);
    row.connections = spnConnections->value();
    int id = 0;
    QString error;
    QSqlDatabase db = wizard_.mainDatabase();
    if (!ServerStatements::insertServer(db, vault, row, id, error)) {
        prompter_.plain(kTitle, QStringLiteral("Ravenwire was unable to add the news server ")
                                    + txtServer->text() + QStringLiteral(" (") + error
                                    + QStringLiteral(")."));
        return false;
    }
    return true;
}

void frmUpdateServers::Command2_Click()
{
    wizard_.setNewServer(false);
    close();
}

void frmUpdateServers::cmdRefresh_Click()
{
    if (!editMode_ || serverID_ == 0)
        return;
    if (work_.refusedWhileBusy())
        return;
    // The boxes as they stand, saved or not.
    const std::optional<ServerEndpoint> endpoint = typedEndpoint();
    if (!endpoint)
        return;
    const QString host = endpoint->host;
    ServerConnection connection = endpoint->connection;
    if (connection.trustedCertificate.isEmpty() && rowHeld_ && !forgetCertificate_
        && sameEndpoint(*endpoint, loaded_)) {
        // A posting run may have trusted a certificate since this window loaded.
        PasswordVault vault(paths_);
        ServerRow now;
        QSqlDatabase db = wizard_.mainDatabase();
        if (ServerStatements::readServer(db, vault, serverID_, now))
            connection.trustedCertificate = now.trustedCertificate.trimmed();
    }
    NntpConversation::TrustKeeper keepTrust = refreshTrustKeeper(*endpoint);
    const QString user = txtUserName->text();
    const QString pass = txtPassword->text();
    const qint16 id = serverID_;
    const qint16 timeout = timeoutSeconds();
    // From here on events run: this window may be closed (and deleted) meanwhile, so nothing
    // of it is used below.
    ServerWork& work = work_;
    work.showWindowForDownload();
    work.downloadGroups(host, connection, user, pass, id, timeout, std::move(keepTrust));
}

NntpConversation::TrustKeeper frmUpdateServers::refreshTrustKeeper(const ServerEndpoint& endpoint)
{
    // The typed endpoint may not be saved: the decision stays with this window until OK, and
    // once the window is closed it holds for the download alone.
    return [window = QPointer<frmUpdateServers>(this), endpoint](const QString& fingerprint,
                                                                 QString& error) {
        if (!window || !window->isVisible()) {
            error = QStringLiteral("the server's window was closed, so it holds for this "
                                   "download alone");
            return false;
        }
        window->trustedByRefresh_ = endpoint;
        window->trustedByRefresh_->connection.trustedCertificate = fingerprint;
        return true;
    };
}
