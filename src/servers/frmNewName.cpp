#include "servers/frmNewName.h"

#include "common/EventPump.h"
#include "common/ProgramPaths.h"
#include "common/Prompter.h"
#include "servers/OkCancelRow.h"
#include "servers/PanelEntries.h"
#include "servers/ServerPanel.h"
#include "servers/WizardLink.h"
#include "servers/frmSelect.h"
#include "store/PasswordVault.h"
#include "store/ServerStatements.h"
#include "ui/Named.h"
#include "ui/TextBoxes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Ravenwire");
const QString kEditTag = QStringLiteral("editlist");
constexpr int kBoxWidth = 260;


} // namespace

frmNewName::frmNewName(ServerPanel& panel, WizardLink& wizard, const ProgramPaths& paths,
                       Prompter& prompter, EventPump& pump, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      panel_(panel), wizard_(wizard), paths_(paths), prompter_(prompter), pump_(pump)
{
    setObjectName(QStringLiteral("frmNewName"));
    setWindowTitle(QStringLiteral("Add a List of News Groups"));
    buildControls();
    Form_Load();
}

void frmNewName::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Label1 = named(new QLabel(QStringLiteral("Enter a new name for your list:"), this),
                   QStringLiteral("Label1"));
    Text1 = named(new QLineEdit(this), QStringLiteral("Text1"));
    Label2 = named(new QLabel(QStringLiteral("Email Address used in message header"), this),
                   QStringLiteral("Label2"));
    txtEmail = named(new QLineEdit(this), QStringLiteral("txtEmail"));
    txtEmail->setMaxLength(100);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Text1, Label2, txtEmail})
        layout->addWidget(w);
    // Screen readers name each box by its label.
    Label1->setBuddy(Text1);
    Label2->setBuddy(txtEmail);

    Frame1 = named(new QGroupBox(this), QStringLiteral("Frame1"));
    auto* groups = new QHBoxLayout(Frame1);
    lblGroups = named(new QLabel(QStringLiteral("0 Groups in List"), Frame1),
                      QStringLiteral("lblGroups"));
    cmdEdit = named(new QPushButton(QStringLiteral("&Edit..."), Frame1), QStringLiteral("cmdEdit"));
    cmdEdit->setAutoDefault(false);
    groups->addWidget(lblGroups, 1);
    groups->addWidget(cmdEdit);
    // The frame keeps its height when its contents are hidden (new mode).
    Frame1->setMinimumHeight(Frame1->sizeHint().height());
    layout->addWidget(Frame1);

    addOkCancelRow(this, layout, Command1, Command2);

    for (QLineEdit* box : {Text1, txtEmail}) {
        box->setMinimumWidth(kBoxWidth);
        highlightOnFocus(box);
        discardTypedQuotes(box);
    }
    connect(Command1, &QPushButton::clicked, this, &frmNewName::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmNewName::Command2_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmNewName::cmdEdit_Click);
}

void frmNewName::Form_Load()
{
    serverID_ = panel_.selectedServerID();
    editMode_ = wizard_.tag() == kEditTag;
    if (!editMode_) {
        cmdEdit->hide();
        lblGroups->hide();
        return;
    }
    setWindowTitle(QStringLiteral("Edit an Existing List"));
    slot_ = panel_.selectedListSlot();
    PasswordVault vault(paths_);
    QSqlDatabase db = wizard_.mainDatabase();
    rowHeld_ = serverID_ != 0 && slot_ >= 1 && slot_ <= 15
               && ServerStatements::readServer(db, vault, serverID_, row_);
    if (!rowHeld_)
        return;
    const ListSlot& list = row_.list(slot_);
    Text1->setText(list.name);
    txtEmail->setText(list.email);
    const QString count = list.count.isNull() ? QString() : QString::number(list.count.toInt());
    lblGroups->setText(count + QStringLiteral(" Selected Groups"));
}

void frmNewName::Command1_Click()
{
    // A name of blanks only would take a slot that the panel then shows as free.
    if (txtEmail->text().isEmpty() || Text1->text().trimmed().isEmpty()) {
        prompter_.info(kTitle, QStringLiteral("You must enter a List and Email name for your list."));
        return;
    }
    if (!txtEmail->text().contains(QLatin1Char('@'))) {
        prompter_.info(kTitle, QStringLiteral("Please enter a valid email address.  Use the format "
                                              "yourname@yourisp.com."));
        txtEmail->setFocus();
        return;
    }
    if (!(editMode_ ? saveEditedList() : storeNewList()))
        return;
    panel_.ShowLists(serverID_);
    saved_ = true;
    close();
}

bool frmNewName::storeNewList()
{
    const int slot = lowestFreeSlot(panel_.usedListSlots());
    QString error;
    QSqlDatabase db = wizard_.mainDatabase();
    if (slot == 0)
        error = QStringLiteral("all 15 lists of the news server are in use");
    else if (ServerStatements::setListNameAndEmail(db, serverID_, slot, Text1->text(),
                                                   txtEmail->text(), error)) {
        wizard_.setTag(QStringLiteral(" ") + QString::number(slot));
        return true;
    }
    cannotStore(error);
    return false;
}

// Saves the held row; without one (none found on loading) nothing is written.
bool frmNewName::saveEditedList()
{
    if (!rowHeld_)
        return true;
    row_.list(slot_).name = Text1->text();
    row_.list(slot_).email = txtEmail->text();
    QString error;
    QSqlDatabase db = wizard_.mainDatabase();
    if (!ServerStatements::saveListSlot(db, row_, slot_, error)) {
        cannotStore(error);
        return false;
    }
    rowHeld_ = false;
    return true;
}

void frmNewName::cannotStore(const QString& error)
{
    prompter_.plain(kTitle, QStringLiteral("Ravenwire was unable to store the list ")
                                + Text1->text() + QStringLiteral(" (") + error
                                + QStringLiteral(")."));
}

void frmNewName::Command2_Click()
{
    close();
}

void frmNewName::reject()
{
    if (!saved_)
        wizard_.setTag(QStringLiteral("cancel"));
    QDialog::reject();
}

void frmNewName::cmdEdit_Click()
{
    if (!editMode_)
        return;
    pump_.pump();
    // The panel's refresh after an earlier selection selected its first list: the selection
    // opens for this editor's own list, whose entry its title names.
    panel_.selectList(slot_);
    QPointer<frmSelect> select = new frmSelect(panel_, wizard_, prompter_, pump_, this);
    select->main(paths_.databaseFile(), qint16(slot_), qint16(serverID_));
    select->exec();
    delete select.data();
}
