// The events of the subject, message, attachment, option and cross-post steps.
#include "wizard/frmMain.h"

#include "common/Prompter.h"
#include "common/modNP.h"
#include "ui/PlainText.h"
#include "wizard/ClickableLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>


namespace {

const QString kChooserTitle = QStringLiteral("Select Path");

// The background of a text box, in every state.
void setBoxBackground(QWidget* box, const QColor& colour)
{
    QPalette pal = box->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, colour);
    box->setPalette(pal);
}

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

} // namespace

void frmMain::connectEvents()
{
    connect(cmdNext, &QPushButton::clicked, this, &frmMain::cmdNext_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &frmMain::cmdPrev_Click);
    for (int i = 0; i < 3; ++i)
        connect(cmdAction[i], &QPushButton::clicked, this, [this, i] { cmdAction_Click(i); });
    connect(Picture1[0], &ClickableLabel::clicked, this, &frmMain::Picture1_Click);

    connect(cmdAdd, &QPushButton::clicked, this, &frmMain::cmdAdd_Click);
    connect(Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
    // A click, or a selection moved by the arrow keys.
    connect(lstSubjects, &QListWidget::itemClicked, this, &frmMain::lstSubjects_Click);
    connect(lstSubjects, &QListWidget::itemSelectionChanged, this, &frmMain::lstSubjects_Click);
    connect(lstSubjects, &QListWidget::itemDoubleClicked, this, &frmMain::lstSubjects_DblClick);
    for (int i : {0, 3, 4})
        connect(cmdAttachmentPath[i], &QPushButton::clicked, this,
                [this, i] { cmdAttachmentPath_Click(i); });
    for (int i = 0; i < 2; ++i) {
        connect(optBodyFrom[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optBodyFrom_Click(i);
        });
        connect(optAtt[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optAtt_Click(i);
        });
        connect(Label1[4 + i], &ClickableLabel::clicked, this, [this, i] { Label1_Click(4 + i); });
    }
    connect(cmbCrossPost, &QComboBox::currentIndexChanged, this, &frmMain::cmbCrossPost_Click);
    connect(chkMime, &QCheckBox::toggled, cmbLongLines, &QComboBox::setEnabled);
    connect(cmbPostTo, &ClickableLabel::clicked, this, &frmMain::cmbPostTo_Click);
}

void frmMain::cmdAdd_Click()
{
    if (txtSubject->text().isEmpty())
        return;
    lstSubjects->addItem(txtSubject->text());
    txtSubject->setFocus();
}

void frmMain::Command3_Click()
{
    const QList<QListWidgetItem*> selected = lstSubjects->selectedItems();
    if (selected.isEmpty())
        return;
    delete lstSubjects->takeItem(lstSubjects->row(selected.first()));
    // As after any removal, no entry is selected.
    lstSubjects->setCurrentRow(-1);
}

void frmMain::lstSubjects_Click()
{
    const QList<QListWidgetItem*> selected = lstSubjects->selectedItems();
    if (!selected.isEmpty())
        lstSubjects->setToolTip(plainToolTip(selected.first()->text()));
}

void frmMain::lstSubjects_DblClick()
{
    if (lstSubjects->count() > 0)
        Command3_Click();
}

void frmMain::cmdAttachmentPath_Click(int index)
{
    switch (index) {
    case 3:
        loadSubjectsFromDirectory();
        break;
    case 4: {
        const QString dir =
            prompter_.chooseDirectory(kChooserTitle, txtBodyFileAndPath->text());
        if (!dir.isEmpty())
            txtBodyFileAndPath->setText(dir);
        break;
    }
    case 0: {
        const QString dir = prompter_.chooseDirectory(kChooserTitle, txtAttachmentPath->text());
        if (!dir.isEmpty()) {
            txtAttachmentPath->setText(dir);
            setAttachLabel();
        }
        break;
    }
    default:
        break;
    }
}

void frmMain::loadSubjectsFromDirectory()
{
    const QString dir = prompter_.chooseDirectory(kChooserTitle, lblSubjectFilesFrom->text());
    if (dir.isEmpty())
        return;
    lblSubjectFilesFrom->setText(dir);
    if (lstSubjects->count() > 0
        && prompter_.ask(QStringLiteral("Quillet"),
                         QStringLiteral("Do you want to clear the subjects listbox before loading "
                                        "subjects from ")
                             + dir + QStringLiteral("?")))
        lstSubjects->clear();

    const QStringList files = listPlainFiles(dir, QStringLiteral("*.txt"));
    if (files.isEmpty()) {
        prompter_.info(QStringLiteral("Ravenwire"),
                       QStringLiteral("There are no txt files in ") + dir + QStringLiteral("\r\r")
                           + QStringLiteral("Ravenwire will only load files with '.txt' "
                                            "extensions into the subjects list box."));
        lblSubjectFilesFrom->clear();
        return;
    }
    for (const QString& name : files) {
        QByteArray text;
        readTextFile(text, withBackslash(dir) + name);
        lstSubjects->addItem(textFromFileBytes(text));
    }
}

void frmMain::showBodySource(bool fromFiles)
{
    cmdAttachmentPath[4]->setEnabled(fromFiles);
    txtBodyFileAndPath->setEnabled(fromFiles);
    setBoxBackground(txtBodyFileAndPath, fromFiles ? QColor(Qt::white) : buttonFace());
    txtMessage->setEnabled(!fromFiles);
    setBoxBackground(txtMessage, fromFiles ? buttonFace() : QColor(Qt::white));
}

void frmMain::optBodyFrom_Click(int index)
{
    showBodySource(index == 0);
    if (index == 1)
        txtMessage->setFocus();
}

void frmMain::Label1_Click(int index)
{
    QRadioButton* option = optBodyFrom[index == 4 ? 0 : 1];
    option->setFocus(Qt::MouseFocusReason);
    option->setChecked(true);
}

void frmMain::showAttachmentControls(bool enabled)
{
    cmdAttachmentPath[0]->setEnabled(enabled);
    txtAttachmentPath->setEnabled(enabled);
    setBoxBackground(txtAttachmentPath, enabled ? QColor(Qt::white) : QColor(224, 224, 224));
    cmbAttachType->setEnabled(enabled);
    cmbHowManyAtt->setEnabled(enabled);
    const bool yenc = enabled && cmbAttachType->currentIndex() == 2;
    spnYencPartSize->setEnabled(yenc);
    txtNzbFolder->setEnabled(yenc);
}

void frmMain::optAtt_Click(int index)
{
    showAttachmentControls(index == 1);
}

void frmMain::cmbCrossPost_Click()
{
    calcTotalSends();
}

void frmMain::cmbPostTo_Click()
{
    calcTotalSends();
}

void frmMain::setAttachLabel()
{
    // Every plain file of the folder counts, with or without an extension: the files the run
    // sends.
    attachmentFileCount = qint16(countAttachmentFiles(txtAttachmentPath->text()));
}
