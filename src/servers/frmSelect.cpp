#include "servers/frmSelect.h"

#include "common/EventPump.h"
#include "common/Prompter.h"
#include "servers/SelectionGrid.h"
#include "servers/SelectionGridModel.h"
#include "servers/SelectionPictures.h"
#include "servers/ServerPanel.h"
#include "servers/WizardLink.h"
#include "store/DatabaseConnection.h"
#include "store/GroupStatements.h"
#include "store/ServerStatements.h"
#include "store/WalCheckpointer.h"
#include "ui/Forms.h"
#include "ui/Hourglass.h"
#include "ui/Named.h"
#include "ui/Twips.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlError>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <utility>

namespace {

const QString kPlaceholder = QStringLiteral("<Enter Keyword Here>");
const QString kMarkerDown = QStringLiteral("down");
const QString kNoRefresh = QStringLiteral("NOREFRESH");

enum Action { kRefresh = 0, kFind = 1, kClose = 3, kSelect = 4, kUnselect = 5 };

// The buttons beside the keyword box, from left to right.
constexpr int kButtonOrder[] = {kSelect, kUnselect, kRefresh, kFind, kClose};

// The window's sizes, in twips.
constexpr int kMargin = 120;
constexpr int kRowHeight = 360;
constexpr int kKeywordWidth = 2550;
constexpr int kButtonWidth = 795;
constexpr int kButtonGap = 45;
constexpr int kTipHeight = 270;
constexpr int kStatusHeight = 375;
constexpr int kMinimumWidth = 6975;
constexpr int kBelowGrid = 1000;
constexpr int kRightOfGrid = 150;
constexpr int kFlagColumnWidth = 800;
constexpr int kPictureSize = 240;

// A button at its usual width, or wider when its caption needs more in the style and font in use.
int buttonWidthFor(const QPushButton* button)
{
    const QStyle* style = button->style();
    const QString caption = QString(button->text()).remove(QLatin1Char('&'));
    const int fit = button->fontMetrics().horizontalAdvance(caption)
                    + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                    + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return qMax(twipsToPixels(kButtonWidth), fit);
}

// The text of the last find, kept for the rest of the program's run.
QString& keptFindText()
{
    static QString text;
    return text;
}

// The list name part of a list entry such as "Sports  (25)": what stands before its first "(",
// without the last character ("Sports "). An entry that starts with "(" has no name part; one
// without "(" is all name.
QString listNamePart(const QString& entry)
{
    const qsizetype bracket = entry.indexOf(QLatin1Char('('));
    if (bracket < 0)
        return entry;
    if (bracket == 0)
        return {};
    return entry.left(bracket - 1);
}

// The text of the list's current entry (not necessarily a selected one); empty when none.
QString currentEntryText(const QListWidget* list)
{
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item ? item->text() : QString();
}

// Writes the count into the list editor's lblGroups, only while the list editor is open.
void showInListEditor(const QString& caption)
{
    if (!isFormLoaded(QStringLiteral("frmNewName")))
        return;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isVisible() && w->objectName() == QLatin1String("frmNewName"))
            if (auto* label = w->findChild<QLabel*>(QStringLiteral("lblGroups")))
                label->setText(caption);
}

// Shows the flag pictures in the middle of column 0.
class FlagPictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.icon = QIcon();
        cell.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        const QPixmap shown = index.data(Qt::DecorationRole).value<QPixmap>();
        if (shown.isNull())
            return;
        QRect place(QPoint(), shown.deviceIndependentSize().toSize());
        place.moveCenter(option.rect.center());
        painter->drawPixmap(place, shown);
    }
};



} // namespace

frmSelect::frmSelect(ServerPanel& panel, WizardLink& wizard, Prompter& prompter, EventPump& pump,
                     QWidget* parent)
    : QDialog(parent), panel_(panel), wizard_(wizard), prompter_(prompter), pump_(pump)
{
    setObjectName(QStringLiteral("frmSelect"));
    connectionName_ = QStringLiteral("frmSelect-%1").arg(quintptr(this), 0, 16);
    setWindowTitle(QStringLiteral("Select Groups to Post To"));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);
    buildControls();
    buildMenus();
    // 6975 twips, or wider when the row of the keyword box and the buttons needs it.
    setMinimumWidth(qMax(twipsToPixels(kMinimumWidth), controlRowWidth()));
    Form_Load();
    setWindowState(windowState() | Qt::WindowMaximized);
}

frmSelect::~frmSelect()
{
    // The model's pages and copies of the connection go before the connection itself.
    model_->clear();
    checkpointer_.reset();
    db_ = QSqlDatabase();
    closeConnection(connectionName_);
}

void frmSelect::buildControls()
{
    cmbSelect[0] = named(new QComboBox(this), QStringLiteral("cmbSelect(0)"));
    cmbSelect[0]->setEditable(true);
    cmbSelect[0]->setInsertPolicy(QComboBox::NoInsert);
    cmbSelect[0]->setToolTip(QStringLiteral("Keyword to Search For"));
    cmbSelect[0]->setEditText(kPlaceholder);
    cmbSelect[0]->lineEdit()->installEventFilter(this);

    const struct {
        int index;
        const char* caption;
        const char* tip;
    } buttons[] = {
        {kSelect, "&Select", "Select groups that match keyword"},
        {kUnselect, "&Unselect", "Unselect groups that match keyword"},
        {kRefresh, "&Refresh", "Refresh the list, moving all selected groups to the top"},
        {kFind, "&Find", "Locate a group"},
        {kClose, "&Close", "Close the selection screen"},
    };
    for (const auto& b : buttons) {
        auto* button = named(new QPushButton(QString::fromLatin1(b.caption), this),
                             QStringLiteral("cmdAction(%1)").arg(b.index));
        button->setToolTip(QString::fromLatin1(b.tip));
        // No button is pressed by Enter in the keyword box.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i = b.index] { cmdAction_Click(i); });
        cmdAction[b.index] = button;
    }

    Use = named(new QLabel(QStringLiteral("Tip: To select/unselect individual groups, use your "
                                          "mouse or your space bar"),
                           this),
                QStringLiteral("Use"));

    const QSize pictureSize(twipsToPixels(kPictureSize), twipsToPixels(kPictureSize));
    Picture2[1] = named(new QLabel(this), QStringLiteral("Picture2(1)"));
    Picture2[1]->setPixmap(selectedPicture(pictureSize));
    Picture2[0] = named(new QLabel(this), QStringLiteral("Picture2(0)"));
    Picture2[0]->setPixmap(unselectedPicture(pictureSize));
    for (QLabel* picture : Picture2)
        picture->hide();

    model_ = new SelectionGridModel(this);
    model_->setPictures(Picture2[1]->pixmap(), Picture2[0]->pixmap());
    dbGrid1 = named(new SelectionGrid(this), QStringLiteral("dbGrid1"));
    dbGrid1->setModel(model_);
    dbGrid1->setItemDelegateForColumn(GroupStatements::kSelectedColumn,
                                      new FlagPictureDelegate(dbGrid1));
    connect(dbGrid1, &SelectionGrid::MouseDown, this, &frmSelect::dbGrid1_MouseDown);
    connect(dbGrid1, &SelectionGrid::RowColChange, this, &frmSelect::dbGrid1_RowColChange);
    connect(dbGrid1, &SelectionGrid::MouseUp, this, &frmSelect::dbGrid1_MouseUp);
    connect(dbGrid1, &SelectionGrid::KeyDown, this, &frmSelect::dbGrid1_KeyDown);

    Picture1[1] = named(new QFrame(this), QStringLiteral("Picture1(1)"));
    Picture1[1]->setFrameShape(QFrame::Panel);
    Picture1[1]->setFrameShadow(QFrame::Sunken);
    lblStatus = named(new QLabel(QStringLiteral("Ready"), Picture1[1]),
                      QStringLiteral("lblStatus"));
}

void frmSelect::buildMenus()
{
    menuBar = named(new QMenuBar(this), QStringLiteral("menuBar"));
    QMenu* groups = menuBar->addMenu(QStringLiteral("&Groups"));
    mnuSelect = groups->addAction(QStringLiteral("&Select"));
    mnuUnselect = groups->addAction(QStringLiteral("&Unselect"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuFind = edit->addAction(QStringLiteral("&Find"));
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    mnuFindAgain = edit->addAction(QStringLiteral("&Find Again"));
    mnuFindAgain->setShortcut(QKeySequence(Qt::Key_F3));
    QMenu* view = menuBar->addMenu(QStringLiteral("&View"));
    mnuRefresh = view->addAction(QStringLiteral("&Refresh"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    // The items press their buttons, so they behave exactly like them.
    connect(mnuSelect, &QAction::triggered, cmdAction[kSelect], &QPushButton::click);
    connect(mnuUnselect, &QAction::triggered, cmdAction[kUnselect], &QPushButton::click);
    connect(mnuFind, &QAction::triggered, cmdAction[kFind], &QPushButton::click);
    connect(mnuFindAgain, &QAction::triggered, this, [this] { doFind(true); });
    connect(mnuRefresh, &QAction::triggered, cmdAction[kRefresh], &QPushButton::click);
}

void frmSelect::Form_Load()
{
    QWidget* wizard = wizard_.wizardWindow();
    if (wizard)
        setWindowIcon(wizard->windowIcon());
    setWindowTitle(QStringLiteral("Select Groups for ")
                   + listNamePart(currentEntryText(panel_.lstSelected)) + QStringLiteral(" on ")
                   + currentEntryText(panel_.lstServers));
    // At its normal size the window stands at the main window's left and top edges.
    resize(qMax(minimumWidth(), wizard ? wizard->width() : 0),
           wizard ? qMax(wizard->height(), 300) : 400);
    if (wizard)
        move(wizard->pos());
    // The grid has its size before the first query sets up the columns.
    Form_Resize();
}

void frmSelect::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmSelect::Form_Resize()
{
    if (width() < minimumWidth()) {
        resize(minimumWidth(), height());
        return;
    }
    const int margin = twipsToPixels(kMargin);
    const int top = menuBar->sizeHint().height() + margin;
    const int rowHeight = twipsToPixels(kRowHeight);
    menuBar->setGeometry(0, 0, width(), menuBar->sizeHint().height());
    cmbSelect[0]->setGeometry(margin, top, twipsToPixels(kKeywordWidth), rowHeight);
    int x = margin + twipsToPixels(kKeywordWidth) + twipsToPixels(kButtonGap);
    for (int index : kButtonOrder) {
        const int buttonWidth = buttonWidthFor(cmdAction[index]);
        cmdAction[index]->setGeometry(x, top, buttonWidth, rowHeight);
        x += buttonWidth + twipsToPixels(kButtonGap);
    }
    const int tipTop = top + rowHeight + margin / 2;
    Use->setGeometry(margin, tipTop, width() - 2 * margin, twipsToPixels(kTipHeight));
    const int gridTop = tipTop + twipsToPixels(kTipHeight) + margin / 2;
    dbGrid1->setGeometry(margin, gridTop,
                         qMax(0, width() - margin - twipsToPixels(kRightOfGrid)),
                         qMax(0, height() - gridTop - twipsToPixels(kBelowGrid)));
    const int statusHeight = twipsToPixels(kStatusHeight);
    Picture1[1]->setGeometry(0, height() - statusHeight, width(), statusHeight);
    lblStatus->setGeometry(margin / 2, 0, width() - margin, statusHeight);
}

int frmSelect::controlRowWidth() const
{
    // The margin on the left, half of it on the right.
    int width = twipsToPixels(kMargin) * 3 / 2 + twipsToPixels(kKeywordWidth);
    for (int index : kButtonOrder)
        width += twipsToPixels(kButtonGap) + buttonWidthFor(cmdAction[index]);
    return width;
}

void frmSelect::setUpColumns()
{
    // Wide enough for its header's caption in the style and font in use.
    const int flagWidth = qMax(twipsToPixels(kFlagColumnWidth),
                               dbGrid1->horizontalHeader()->sectionSizeHint(
                                   GroupStatements::kSelectedColumn));
    dbGrid1->setColumnWidth(GroupStatements::kSelectedColumn, flagWidth);
    dbGrid1->setColumnWidth(GroupStatements::kGroupNameColumn,
                            qMax(flagWidth, int(dbGrid1->width() * 1.6) - flagWidth));
}

void frmSelect::changeEvent(QEvent* event)
{
    // The status box shown while the window loads closes once the window is up.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            if (w->isVisible() && w->objectName() == QLatin1String("frmStatus"))
                w->close();
    }
    QDialog::changeEvent(event);
}

bool frmSelect::eventFilter(QObject* watched, QEvent* event)
{
    // A keyword takes no apostrophe, double quote, asterisk or blank.
    if (watched == cmbSelect[0]->lineEdit() && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && QStringLiteral("'\"* ").contains(text))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSelect::main(const QString& databasePath, qint16 slot, qint16 serverID)
{
    setDB(databasePath, slot, serverID);
    // The first entry of an empty list would become the current one, in place of the text the
    // box opened with.
    const QString text = cmbSelect[0]->currentText();
    cmbSelect[0]->addItem(GroupStatements::kAllKeyword);
    cmbSelect[0]->setCurrentIndex(-1);
    cmbSelect[0]->setEditText(text);
    Tag.clear();
}

bool frmSelect::openDataSource()
{
    if (db_.isOpen() && db_.databaseName() == databasePath_)
        return true;
    model_->clear();
    checkpointer_.reset();
    db_ = QSqlDatabase();
    db_ = openConnection(databasePath_, connectionName_);
    if (!db_.isOpen()) {
        qWarning("Group selection: cannot open %s: %s", qPrintable(databasePath_),
                 qPrintable(db_.lastError().text()));
        return false;
    }
    // A Select of many groups writes much of the file: the copy of the log into the file runs
    // beside the window rather than inside the click.
    checkpointer_ = std::make_unique<WalCheckpointer>(databasePath_, db_);
    return true;
}

void frmSelect::setDB(const QString& databasePath, qint16 slot, qint16 serverID)
{
    Hourglass hourglass;
    const std::optional<GroupStatements::FlagCounts> justCounted =
        std::exchange(justCounted_, std::nullopt);
    databasePath_ = databasePath;
    slot_ = slot;
    serverID_ = serverID;
    pump_.pump();
    if (!QFile::exists(databasePath)) {
        model_->clear();
        prompter_.info(QStringLiteral("Unable to find Database"),
                       QStringLiteral("Unable to locate ") + databasePath);
    } else {
        int count = 0;
        bool counted = false;
        if (dbGrid1->Tag != kNoRefresh) {
            if (openDataSource()
                && model_->setup(db_, serverID_, slot_, justCounted ? &*justCounted : nullptr)) {
                // The grid's query counts the list's groups in the same pass.
                count = model_->selectedCount();
                counted = true;
            } else if (db_.isOpen()) {
                qWarning("Group selection: cannot read the groups of server %d: %s",
                         int(serverID_), qPrintable(model_->lastError()));
            }
            moveQuietly(0);
            setUpColumns();
        }
        if (!counted && openDataSource()) {
            counted = GroupStatements::countSelected(db_, serverID_, slot_, count);
            if (!counted)
                qWarning("Group selection: cannot count the groups of list %d", int(slot_));
        }
        if (counted) {
            showCount(count);
            if (!ServerStatements::setListCount(db_, serverID_, slot_, count))
                qWarning("Group selection: cannot store the count of list %d", int(slot_));
        }
        pump_.pump();
    }
    pump_.pump();
}

void frmSelect::showCount(int count)
{
    lblStatus->setText(QStringLiteral("Total Groups Selected  %1").arg(count));
    showInListEditor(QStringLiteral(" %1 Selected Groups").arg(count));
    wizard_.setPostTo(QString::number(count));
}

void frmSelect::moveQuietly(int row)
{
    quietMove_ = true;
    if (row < model_->rowCount())
        dbGrid1->setCurrentIndex(model_->index(row, GroupStatements::kGroupNameColumn));
    dbGrid1->scrollToTop();
    quietMove_ = false;
}

void frmSelect::addToCmb()
{
    QComboBox* box = cmbSelect[0];
    const QString text = box->currentText();
    if (box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    box->addItem(text);
    box->setEditText(text);
}

void frmSelect::cmdAction_Click(int index)
{
    if (index == kFind) {
        doFind(false);
        dbGrid1->setFocus();
        return;
    }
    if (index == kClose)
        dbGrid1->Tag = kNoRefresh;
    // Select, Unselect, Refresh, and the recount of Close.
    dbGrid1->setFocus();
    const QString keyword = cmbSelect[0]->currentText();
    bool told = false;
    {
        Hourglass hourglass;
        const bool noKeyword = keyword == kPlaceholder || keyword.isEmpty();
        auto askForKeyword = [&](const QString& action) {
            prompter_.info(QStringLiteral("Ravenwire"),
                           QStringLiteral("You must enter a keyword before you can ") + action
                               + QStringLiteral(" groups."));
            cmbSelect[0]->setFocus();
            told = true;
        };
        if (index == kSelect) {
            if (noKeyword)
                askForKeyword(QStringLiteral("select"));
            else
                flagByKeyword(keyword, true);
        } else if (index == kUnselect) {
            if (noKeyword) {
                askForKeyword(QStringLiteral("unselect"));
            } else {
                addToCmb();
                flagByKeyword(keyword, false);
            }
        }
        pump_.pump();
        pump_.pump();
        if (!told)
            setDB(databasePath_, slot_, serverID_);
    }
    dbGrid1->setFocus();
    if (index != kClose)
        return;
    dbGrid1->Tag.clear();
    panel_.ShowLists(serverID_);
    accept();
    if (QWidget* wizard = wizard_.wizardWindow())
        wizard->show();
}

void frmSelect::flagByKeyword(const QString& keyword, bool select)
{
    // The flags and the list's count go in together, so that no crash leaves them apart. The
    // refresh that follows takes the counts made with them.
    GroupStatements::FlagCounts counts;
    QString error = QStringLiteral("the database cannot be opened");
    if (openDataSource()
        && GroupStatements::flagByKeywordAndStoreCount(db_, serverID_, slot_, keyword, select,
                                                       counts, error))
        justCounted_ = counts;
    else
        qWarning("Group selection: cannot %s by keyword in list %d: %s",
                 select ? "select" : "unselect", int(slot_), qPrintable(error));
}

void frmSelect::doFind(bool bAgain)
{
    QString text;
    if (bAgain && !keptFindText().isEmpty()) {
        text = keptFindText();
    } else {
        bool ok = false;
        text = prompter_.input(QStringLiteral("Ravenwire Find"), QStringLiteral("Find:"),
                               keptFindText(), &ok);
        if (!ok)
            text.clear();
    }
    if (text.isEmpty())
        return;
    keptFindText() = text;
    // A find moves the current row without a click: a marker left by a click on the current
    // row must not make that move toggle a group.
    Tag.clear();
    const int current = dbGrid1->currentIndex().row();
    int row = -1;
    {
        Hourglass hourglass;
        row = model_->find(text, bAgain ? current + 1 : 0);
    }
    if (row < 0) {
        prompter_.info(QStringLiteral("Ravenwire Find"),
                       (bAgain ? QStringLiteral("No more mathes for ")
                               : QStringLiteral("No match found for for "))
                           + text);
        return;
    }
    const QModelIndex found = model_->index(row, GroupStatements::kGroupNameColumn);
    dbGrid1->setCurrentIndex(found);
    dbGrid1->scrollTo(found, QAbstractItemView::PositionAtCenter);
}

void frmSelect::toggleCurrentRow()
{
    const int row = dbGrid1->currentIndex().row();
    if (row < 0)
        return;
    if (!model_->toggle(row))
        qWarning("Group selection: cannot save the flag of row %d: %s", row,
                 qPrintable(model_->lastError()));
}

void frmSelect::dbGrid1_MouseDown()
{
    Tag = kMarkerDown;
}

void frmSelect::dbGrid1_RowColChange()
{
    // A row changed by the keyboard, a find or a refresh toggles nothing.
    if (quietMove_ || Tag != kMarkerDown)
        return;
    toggleCurrentRow();
    Tag.clear();
    lblStatus->setText(QStringLiteral("Click ToTop! move selected groups to the top of the grid "
                                      "and to recalculate the number of groups selected."));
}

void frmSelect::dbGrid1_MouseUp()
{
    // Only the second click of a double click comes without a press.
    if (Tag == kMarkerDown)
        return;
    toggleCurrentRow();
    Tag.clear();
}

void frmSelect::dbGrid1_KeyDown(int keyCode, bool* handled)
{
    // A key may move the current row: a marker left by a click on the current row must not make
    // that move toggle a group.
    Tag.clear();
    if (keyCode != Qt::Key_Space)
        return;
    toggleCurrentRow();
    lblStatus->setText(QStringLiteral("Click Refresh to move selected groups to the top of the "
                                      "grid and to recalculate the number of groups selected."));
    Tag.clear();
    *handled = true;
}
