#include "wizard/frmMain.h"

#include "catalogue/ServerWork.h"
#include "common/EventPump.h"
#include "common/Prompter.h"
#include "help/AboutBox.h"
#include "help/frmHelp.h"
#include "servers/ServerPanel.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseOpening.h"
#include "ui/Twips.h"
#include "wizard/ClickableLabel.h"
#include "wizard/StepChecks.h"
#include "wizard/Summary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

const QString frmMain::kConnectionName = QStringLiteral("db");

frmMain::frmMain(const ProgramPaths& paths, Prompter& prompter, EventPump& pump, ServerWork& work,
                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      paths_(paths), prompter_(prompter), pump_(pump), work_(work)
{
    buildWindow();
    connectEvents();
    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    qApp->removeEventFilter(this);
    if (db.isValid()) {
        db = QSqlDatabase();
        closeConnection(kConnectionName);
    }
}

bool frmMain::Form_Load()
{
    fillTimeouts();
    CurrStep = 0;
    cmbAttachType->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("Ravenwire 3.20"));

    if (!openDatabaseAtStartup(paths_, prompter_, kConnectionName))
        return false;
    db = QSqlDatabase::database(kConnectionName, false);

    panel->LoadServers();

    setFixedSize(twipsToPixels(6450), twipsToPixels(4415));
    for (int i = 1; i < 8; ++i) {
        step[i]->hide();
        step[i]->setGeometry(step[0]->geometry());
    }
    fillWaits();
    fillCrossPosts();
    fillHowManyAtt();
    LoadDefaults();
    Label6->setText(QStringLiteral("Ravenwire will guide you through a series of steps.")
                    + QStringLiteral("\n\n")
                    + QStringLiteral("If at any time you don't understand what you need to do, "
                                     "simply press the F1 key or click on the Help button.")
                    + QStringLiteral("\n\n")
                    + QStringLiteral("When you are ready to begin, click on next."));
    return true;
}

void frmMain::fillTimeouts()
{
    cmbTimeout2->clear();
    cmbTimeout2->addItem(QStringLiteral(" 30 Sec"), 30);
    cmbTimeout2->addItem(QStringLiteral("  1 Min"), 60);
    cmbTimeout2->addItem(QStringLiteral("  2 Min"), 120);
    cmbTimeout2->addItem(QStringLiteral("  3 Min"), 180);
    cmbTimeout2->setCurrentIndex(0);
}

void frmMain::fillWaits()
{
    cmbWait->clear();
    for (int seconds = 0; seconds <= 60; seconds += 5)
        cmbWait->addItem(QStringLiteral("%1 Seconds").arg(seconds, 4), seconds);
    cmbWait->setCurrentIndex(0);
}

void frmMain::fillCrossPosts()
{
    // Filled as the window is designed: the total sends label keeps its first caption until
    // the user or a restored choice changes the selection.
    const QSignalBlocker quiet(cmbCrossPost);
    cmbCrossPost->clear();
    cmbCrossPost->addItem(QStringLiteral("<None>"), 0);
    for (int lot : {2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20})
        cmbCrossPost->addItem(QStringLiteral("%1").arg(lot, 2), lot);
    cmbCrossPost->setCurrentIndex(0);
}

void frmMain::fillHowManyAtt()
{
    cmbHowManyAtt->clear();
    cmbHowManyAtt->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                             QStringLiteral("Four"), QStringLiteral("Five"),
                             QStringLiteral("Six (max)")});
    cmbHowManyAtt->setCurrentIndex(0);
}

bool frmMain::valid(qint16 stepNumber)
{
    StepChecks::Result r;
    switch (stepNumber) {
    case 1: {
        const bool serverSelected = !panel->selectedServerText().isEmpty();
        const bool listSelected = !panel->selectedListText().isEmpty();
        if (listSelected)
            setGroupCount();
        r = StepChecks::serverAndList(serverSelected, panel->lstServers->count(), listSelected,
                                      StepChecks::leadingNumber(cmbPostTo->text()));
        break;
    }
    case 2:
        r = StepChecks::subjects(lstSubjects->count(), txtSubject->text());
        if (r.addTypedSubject)
            lstSubjects->addItem(txtSubject->text());
        break;
    case 3:
        r = StepChecks::message(optBodyFrom[0]->isChecked(), txtBodyFileAndPath->text());
        break;
    case 4: {
        int count = attachmentFileCount;
        r = StepChecks::attachments(optAtt[1]->isChecked(), txtAttachmentPath->text(),
                                    cmbHowManyAtt->currentIndex() + 1, count);
        attachmentFileCount = qint16(count);
        if (r.pass)
            r = StepChecks::nzbFolder(txtNzbFolder->isEnabled(), txtNzbFolder->text(),
                                      txtAttachmentPath->text());
        break;
    }
    default:
        break;
    }
    if (!r.pass)
        showCheckResult(r);
    return r.pass;
}

void frmMain::showCheckResult(const StepChecks::Result& r)
{
    const QString title = QStringLiteral("Ravenwire");
    if (r.box == StepChecks::Result::Box::Question && prompter_.ask(title, r.text)) {
        runFix(r.onYes);
        return;
    }
    if (r.box == StepChecks::Result::Box::Info)
        prompter_.info(title, r.text);
    // A control that cannot take the focus now is simply left as it is.
    if (QWidget* target = checkControl(r.focus))
        target->setFocus(Qt::OtherFocusReason);
}

void frmMain::runFix(StepChecks::Fix fix)
{
    switch (fix) {
    case StepChecks::Fix::AddServer:
        panel->cmdServerAdd_Click();
        break;
    case StepChecks::Fix::AddList:
        panel->cmdNewList_Click();
        break;
    case StepChecks::Fix::EditList:
        // The list Edit button is disabled until the user clicks a list: its flow runs itself.
        panel->editList();
        break;
    case StepChecks::Fix::None:
        break;
    }
}

QWidget* frmMain::checkControl(StepChecks::Control control) const
{
    using StepChecks::Control;
    switch (control) {
    case Control::cmdServerAdd:
        return panel->cmdServerAdd;
    case Control::cmdNewList:
        return panel->cmdNewList;
    case Control::lstSelected:
        return panel->lstSelected;
    case Control::txtSubject:
        return txtSubject;
    case Control::txtBodyFileAndPath:
        return txtBodyFileAndPath;
    case Control::txtAttachmentPath:
        return txtAttachmentPath;
    case Control::cmbHowManyAtt:
        return cmbHowManyAtt;
    case Control::txtNzbFolder:
        return txtNzbFolder;
    case Control::None:
        break;
    }
    return nullptr;
}

void frmMain::setGroupCount()
{
    if (const std::optional<QString> count = groupCountOfEntry(panel->selectedListText()))
        setPostTo(*count);
    calcTotalSends();
}

void frmMain::calcTotalSends()
{
    if (cmbCrossPost->currentIndex() < 0)
        return;
    lblTotalSends->setText(totalSendsCaption(cmbPostTo->text(), cmbCrossPost->currentData().toInt()));
}

void frmMain::DoSummary()
{
    SummaryValues v;
    v.serverEntry = panel->selectedServerText();
    // The number of connections as the server row holds it now, as the run will read it.
    panel->setUserParms();
    v.connections = userParms_.serverConnections;
    v.listEntry = panel->selectedListText();
    for (int i = 0; i < lstSubjects->count(); ++i)
        v.subjects << lstSubjects->item(i)->text();
    v.bodiesFromFiles = optBodyFrom[0]->isChecked();
    v.bodyDirectory = txtBodyFileAndPath->text();
    v.messageText = txtMessage->toPlainText();
    v.attachmentPath = txtAttachmentPath->text();
    v.postTo = cmbPostTo->text();
    v.crossPostEntry = cmbCrossPost->currentText();
    v.totalSends = lblTotalSends->text();
    v.scramble = chkScramble->isChecked();
    v.waitEntry = cmbWait->currentText();
    v.markCharset = chkMime->isChecked();
    v.longLinesQuotedPrintable = cmbLongLines->currentIndex() == 1;
    if (spnYencPartSize->isEnabled())
        v.yencPartSize = spnYencPartSize->value();
    if (chkCheckArrival->isChecked())
        v.arrivalTries = cmbCheckTries->currentData().toInt();
    lstSummary->clear();
    lstSummary->addItems(summaryOfChoices(v));
}

PostingSettings frmMain::postingSettings() const
{
    PostingSettings p;
    p.host = userParms_.serverAddress;
    p.user = userParms_.serverUserName;
    p.pass = userParms_.serverPassword;
    p.listID = panel->selectedListSlot();
    p.email = userParms_.listEmail;
    p.timeout = qint16(cmbTimeout2->currentData().toInt());
    p.serverID = qint16(panel->selectedServerID());
    p.connection = userParms_.serverConnection;
    p.connections = userParms_.serverConnections;
    p.delaySeconds = qint16(cmbWait->currentData().toInt());
    p.crossPostLot = qint16(cmbCrossPost->currentData().toInt());
    p.scrambleUserName = chkScramble->isChecked();
    for (int i = 0; i < lstSubjects->count(); ++i)
        p.subjectList << lstSubjects->item(i)->text();
    p.bodiesFromFiles = optBodyFrom[0]->isChecked();
    p.bodyDirectory = txtBodyFileAndPath->text();
    p.messageText = txtMessage->toPlainText();
    p.attachFromDirectory = optAtt[1]->isChecked();
    p.attachmentDirectory = txtAttachmentPath->text();
    p.attachmentsPerPostChoice = qint16(cmbHowManyAtt->currentIndex() + 1);
    p.binaryAttachments = cmbAttachType->currentIndex() != 1;
    p.yencAttachments = cmbAttachType->currentIndex() == 2;
    p.yencPartSize = spnYencPartSize->value();
    p.nzbFolder = txtNzbFolder->text().trimmed();
    p.checkArrival = chkCheckArrival->isChecked();
    p.checkTries = cmbCheckTries->currentData().toInt();
    p.markCharset = chkMime->isChecked();
    p.longLinesQuotedPrintable = cmbLongLines->currentIndex() == 1;
    return p;
}

void frmMain::setPostTo(const QString& caption)
{
    if (cmbPostTo->text() == caption)
        return;
    cmbPostTo->setText(caption);
    calcTotalSends();
}

void frmMain::cmdNext_Click()
{
    if (CurrStep >= 7)
        return;
    if (!valid(CurrStep))
        return;
    ++CurrStep;
    cmdNext->setEnabled(CurrStep < 7);
    cmdAction[1]->setEnabled(CurrStep >= 7);
    if (CurrStep == 6)
        setGroupCount();
    cmdPrev->setEnabled(true);
    step[CurrStep - 1]->hide();
    step[CurrStep]->show();
    if (cmdAction[1]->isEnabled()) {
        cmdDummy->hide();
        DoSummary();
    } else {
        cmdDummy->show();
    }
    firstInputOf(CurrStep)->setFocus(Qt::OtherFocusReason);
}

void frmMain::cmdPrev_Click()
{
    if (CurrStep <= 0)
        return;
    --CurrStep;
    cmdPrev->setEnabled(CurrStep > 0);
    cmdNext->setEnabled(true);
    cmdAction[1]->setEnabled(false);
    step[CurrStep + 1]->hide();
    step[CurrStep]->show();
    cmdDummy->show();
    firstInputOf(CurrStep)->setFocus(Qt::OtherFocusReason);
}

QWidget* frmMain::firstInputOf(int stepNumber) const
{
    switch (stepNumber) {
    case 1:
        return panel->lstServers;
    case 2:
        return txtSubject;
    case 3:
        // The box of the chosen message source; the other one is disabled.
        if (optBodyFrom[0]->isChecked())
            return txtBodyFileAndPath;
        return txtMessage;
    case 4:
        return optAtt[1]->isChecked() ? optAtt[1] : optAtt[0];
    case 5:
        return chkScramble;
    case 6:
        return cmbCrossPost;
    case 7:
        return cmdAction[1];
    default:
        return cmdNext;
    }
}

void frmMain::cmdAction_Click(int index)
{
    switch (index) {
    case 0:
        pump_.pump();
        close();
        break;
    case 2:
        showHelp();
        break;
    case 1:
        startPosting();
        break;
    default:
        break;
    }
}

void frmMain::startPosting()
{
    // The progress window is not modal: a download or import started from step 1 may still be
    // using it and its socket, which the run would take over.
    if (work_.refusedWhileBusy())
        return;
    hide();
    // The server row and the list's From address are read anew for every run.
    panel->setUserParms();
    // Shown again by the run's clean-up or by the progress window's Close button.
    work_.doPosts(postingSettings());
}

void frmMain::showHelp()
{
    frmHelp::open(CurrStep, this);
}

void frmMain::Picture1_Click()
{
    showAboutBox(prompter_);
}

bool frmMain::enterPressesAdd(QWidget* w) const
{
    // Enter presses the default button unless a button or the message box takes it itself.
    if (!cmdAdd->isVisible() || !cmdAdd->isEnabled())
        return false;
    return !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QPlainTextEdit*>(w);
}

bool frmMain::isKeyPreviewed(const QWidget* w) const
{
    // A dropped-down list is a popup window of its own, but still part of this window.
    const QWidget* win = w->window();
    while (win != this && win->windowType() == Qt::Popup && win->parentWidget())
        win = win->parentWidget()->window();
    return win == this;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return false;
    if (!watched->isWidgetType() || !isKeyPreviewed(static_cast<QWidget*>(watched)))
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1) {
        // A key the control does not take travels on to its parents: open help once, for the
        // first of them. The key then goes on to the control as usual.
        const bool travelling =
            event == lastF1_ && lastF1Receiver_ && widget->isAncestorOf(lastF1Receiver_);
        if (!press) {
            lastF1_ = nullptr;
        } else if (!travelling) {
            lastF1_ = event;
            lastF1Receiver_ = widget;
            // The release may go to the help window instead; a later press can reuse this
            // event's address, so the travelling press is forgotten once its delivery is over.
            QTimer::singleShot(0, this, [this] { lastF1_ = nullptr; });
            showHelp();
        }
        return false;
    }
    if (press && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && key->modifiers() == Qt::NoModifier && widget->window() == this
        && enterPressesAdd(widget)) {
        cmdAdd->click();
        return true;
    }
    return false;
}

void frmMain::hideEvent(QHideEvent* event)
{
    // A window without a place of its own is placed anew by the window manager each time it is
    // shown (a run hides it): it keeps the place it had, which is also the place then saved.
    // A move to where the window already is does not reach the native window, so its place is
    // also named to that window directly.
    if (!testAttribute(Qt::WA_Moved)) {
        move(pos());
        if (QWindow* native = windowHandle())
            native->setPosition(native->position());
    }
    QWidget::hideEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Closing is never refused; it saves the choices and ends the program.
    event->accept();
    if (unloaded_)
        return;
    unloaded_ = true;
    SaveDefaults();
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w != this && w->isVisible())
            w->close();
    QCoreApplication::exit(0);
}
