// The design of the main window: the logo, the eight step frames and the button row.
#include "wizard/frmMain.h"

#include "engine/ArticleContent.h"
#include "help/Pictures.h"
#include "servers/ServerPanel.h"
#include "ui/Named.h"
#include "ui/TextBoxes.h"
#include "ui/Twips.h"
#include "wizard/ClickableLabel.h"
#include "wizard/WordOverlayRadioButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Places of the window's parts, in pixels of the 430 x 294 window.
constexpr QRect kLogo(6, 6, 96, 242);
constexpr QRect kStep(108, 4, 316, 244);
constexpr int kButtonTop = 260;
constexpr int kButtonWidth = 74;
constexpr int kButtonHeight = 26;

// Shows an entry that holds line breaks on one line; the entry's text is kept as it is.
class OneLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        return oneLine(value.toString());
    }
};


QLabel* wrappedLabel(const QString& text, QWidget* parent, const QString& name)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setWordWrap(true);
    return label;
}

QPushButton* ellipsisButton(QWidget* parent, const QString& name)
{
    auto* b = named(new QPushButton(QStringLiteral("..."), parent), name);
    b->setFixedWidth(28);
    return b;
}

QVBoxLayout* frameLayout(QFrame* frame)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(5);
    return layout;
}

} // namespace

void frmMain::buildWindow()
{
    setObjectName(QStringLiteral("frmMain"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setFixedSize(twipsToPixels(6450), twipsToPixels(4415));

    Picture1[0] = named(new ClickableLabel(this), QStringLiteral("Picture1(0)"));
    Picture1[0]->setGeometry(kLogo);
    Picture1[0]->setPixmap(ravenwireLogo(kLogo.size()));
    Picture1[0]->setFrameShape(QFrame::Panel);
    Picture1[0]->setFrameShadow(QFrame::Sunken);

    for (int i = 0; i < 8; ++i) {
        step[i] = named(new QFrame(this), QStringLiteral("step(%1)").arg(i));
        step[i]->setFrameShape(QFrame::StyledPanel);
        step[i]->setFrameShadow(QFrame::Sunken);
        step[i]->setGeometry(kStep);
        step[i]->setVisible(i == 0);
    }
    buildStep0();
    buildStep1();
    buildStep2();
    buildStep3();
    buildStep4();
    buildStep5();
    buildStep6();
    buildStep7();
    buildButtonRow();
}

void frmMain::buildButtonRow()
{
    auto* line = named(new QFrame(this), QStringLiteral("lineButtons"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(6, kButtonTop - 8, width() - 12, 2);

    auto place = [](QPushButton* b, int left) {
        b->setGeometry(left, kButtonTop, kButtonWidth, kButtonHeight);
    };
    cmdAction[2] = named(new QPushButton(QStringLiteral("&Help"), this),
                         QStringLiteral("cmdAction(2)"));
    place(cmdAction[2], 6);
    cmdAction[0] = named(new QPushButton(QStringLiteral("&Close"), this),
                         QStringLiteral("cmdAction(0)"));
    place(cmdAction[0], 84);
    cmdPrev = named(new QPushButton(QStringLiteral("< &Prev"), this), QStringLiteral("cmdPrev"));
    place(cmdPrev, 192);
    cmdPrev->setEnabled(false);
    cmdNext = named(new QPushButton(QStringLiteral("&Next >"), this), QStringLiteral("cmdNext"));
    place(cmdNext, 270);

    // The post button and the stand-in that covers it on every step but the last.
    cmdAction[1] = named(new QPushButton(this), QStringLiteral("cmdAction(1)"));
    place(cmdAction[1], 350);
    cmdAction[1]->setIcon(QIcon(postPicture(QSize(40, 20))));
    cmdAction[1]->setIconSize(QSize(40, 20));
    // The button shows only a picture: its name says what it does.
    cmdAction[1]->setAccessibleName(QStringLiteral("Start posting"));
    cmdAction[1]->setToolTip(QStringLiteral("Start posting"));
    cmdAction[1]->setEnabled(false);
    cmdDummy = named(new QPushButton(QStringLiteral("&Start"), this), QStringLiteral("cmdDummy"));
    place(cmdDummy, 350);
    cmdDummy->setEnabled(false);
    cmdDummy->raise();
}

void frmMain::buildStep0()
{
    auto* layout = frameLayout(step[0]);
    auto* title = named(new QLabel(QStringLiteral("Ravenwire 3.20"), step[0]),
                        QStringLiteral("lblWelcomeTitle"));
    QFont big = title->font();
    big.setPointSize(12);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);
    Label6 = wrappedLabel(QString(), step[0], QStringLiteral("Label6"));
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(Label6, 1);
}

void frmMain::buildStep1()
{
    auto* layout = frameLayout(step[1]);
    panel = new ServerPanel(*this, paths_, prompter_, pump_, work_, step[1]);
    layout->addWidget(panel);
}

void frmMain::buildStep2()
{
    auto* layout = frameLayout(step[2]);
    layout->addWidget(named(new QLabel(QStringLiteral("Enter a subject, then click on Add"),
                                       step[2]),
                            QStringLiteral("lblSubjectPrompt")));
    auto* entry = new QHBoxLayout;
    txtSubject = named(new QLineEdit(step[2]), QStringLiteral("txtSubject"));
    cmdAdd = named(new QPushButton(QStringLiteral("&Add"), step[2]), QStringLiteral("cmdAdd"));
    cmdAdd->setDefault(true);
    cmdAdd->setFixedWidth(56);
    entry->addWidget(txtSubject, 1);
    entry->addWidget(cmdAdd);
    layout->addLayout(entry);

    auto* list = new QHBoxLayout;
    lstSubjects = named(new QListWidget(step[2]), QStringLiteral("lstSubjects"));
    lstSubjects->setItemDelegate(new OneLineDelegate(lstSubjects));
    Command3 = named(new QPushButton(QStringLiteral("&Del"), step[2]), QStringLiteral("Command3"));
    Command3->setFixedWidth(56);
    list->addWidget(lstSubjects, 1);
    list->addWidget(Command3, 0, Qt::AlignTop);
    layout->addLayout(list, 1);

    layout->addWidget(named(new QLabel(QStringLiteral("Load subjects (*.txt files only) from "
                                                      "files in..."),
                                       step[2]),
                            QStringLiteral("lblSubjectLoad")));
    auto* from = new QHBoxLayout;
    lblSubjectFilesFrom = named(new QLabel(step[2]), QStringLiteral("lblSubjectFilesFrom"));
    lblSubjectFilesFrom->setTextFormat(Qt::PlainText); // a folder's name
    lblSubjectFilesFrom->setFrameShape(QFrame::Panel);
    lblSubjectFilesFrom->setFrameShadow(QFrame::Sunken);
    lblSubjectFilesFrom->setToolTip(QStringLiteral("Click on button to change/load subject files"));
    lblSubjectFilesFrom->setMinimumWidth(10);
    lblSubjectFilesFrom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cmdAttachmentPath[3] = ellipsisButton(step[2], QStringLiteral("cmdAttachmentPath(3)"));
    from->addWidget(lblSubjectFilesFrom, 1);
    from->addWidget(cmdAttachmentPath[3]);
    layout->addLayout(from);

    highlightOnFocus(txtSubject);
    discardTypedQuotes(txtSubject);
}

void frmMain::buildStep3()
{
    auto* layout = frameLayout(step[3]);
    QFont bold = font();
    bold.setBold(true);
    QPalette darkBlue = palette();
    darkBlue.setColor(QPalette::WindowText, QColor(0, 0, 128));

    const QString captions[2] = {
        QStringLiteral("Load messages from '.txt' files in this directory"),
        QStringLiteral(" or Use Message below")};
    const QString words[2] = {QStringLiteral("messages"), QStringLiteral("message")};
    for (int i = 0; i < 2; ++i) {
        auto* option = new WordOverlayRadioButton(captions[i], words[i], step[3]);
        optBodyFrom[i] = named(option, QStringLiteral("optBodyFrom(%1)").arg(i));
        Label1[4 + i] = named(new ClickableLabel(words[i], option),
                              QStringLiteral("Label1(%1)").arg(4 + i));
        Label1[4 + i]->setFont(bold);
        Label1[4 + i]->setPalette(darkBlue);
        option->setOverlay(Label1[4 + i]);
    }
    layout->addWidget(optBodyFrom[0]);
    auto* dir = new QHBoxLayout;
    dir->addSpacing(20);
    txtBodyFileAndPath = named(new QLineEdit(step[3]), QStringLiteral("txtBodyFileAndPath"));
    cmdAttachmentPath[4] = ellipsisButton(step[3], QStringLiteral("cmdAttachmentPath(4)"));
    dir->addWidget(txtBodyFileAndPath, 1);
    dir->addWidget(cmdAttachmentPath[4]);
    layout->addLayout(dir);
    layout->addWidget(optBodyFrom[1]);
    txtMessage = named(new QPlainTextEdit(step[3]), QStringLiteral("txtMessage"));
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The selection stays shown when the box loses the focus.
    QPalette keep = txtMessage->palette();
    keep.setColor(QPalette::Inactive, QPalette::Highlight,
                  keep.color(QPalette::Active, QPalette::Highlight));
    keep.setColor(QPalette::Inactive, QPalette::HighlightedText,
                  keep.color(QPalette::Active, QPalette::HighlightedText));
    txtMessage->setPalette(keep);
    layout->addWidget(txtMessage, 1);
    // Tab and Shift+Tab move the focus, as in every other box.
    txtMessage->setTabChangesFocus(true);
    discardTypedQuotes(txtMessage);

    chkMime = named(
        new QCheckBox(QStringLiteral("Mark the character set of non-ASCII text (MIME)"), step[3]),
        QStringLiteral("chkMime"));
    layout->addWidget(chkMime);
    auto* longLines = new QHBoxLayout;
    longLines->addSpacing(20);
    auto* longLinesLabel = named(new QLabel(QStringLiteral("Lines over 998 bytes:"), step[3]),
                                 QStringLiteral("lblLongLines"));
    longLines->addWidget(longLinesLabel);
    cmbLongLines = named(new QComboBox(step[3]), QStringLiteral("cmbLongLines"));
    cmbLongLines->addItem(QStringLiteral("Send as they are"));
    cmbLongLines->addItem(QStringLiteral("Send as quoted-printable"));
    longLinesLabel->setBuddy(cmbLongLines);
    longLines->addWidget(cmbLongLines, 1);
    layout->addLayout(longLines);

    // The typed message is chosen at first.
    optBodyFrom[1]->setChecked(true);
    showBodySource(false);
    // The long-line choice matters only while character sets are marked.
    cmbLongLines->setEnabled(false);
}

void frmMain::buildStep4()
{
    auto* layout = frameLayout(step[4]);
    optAtt[0] = named(new QRadioButton(QStringLiteral("I don't have any attachments to send"),
                                       step[4]),
                      QStringLiteral("optAtt(0)"));
    optAtt[1] = named(new QRadioButton(QStringLiteral("Please send attachments from directory"),
                                       step[4]),
                      QStringLiteral("optAtt(1)"));
    optAtt[0]->setChecked(true);
    layout->addWidget(optAtt[0]);
    layout->addWidget(optAtt[1]);
    layout->addSpacing(4);

    layout->addWidget(named(new QLabel(QStringLiteral("Enter path where attachments are "
                                                      "located.  "),
                                       step[4]),
                            QStringLiteral("lblAttachmentPath")));
    auto* dir = new QHBoxLayout;
    txtAttachmentPath = named(new QLineEdit(QStringLiteral(" "), step[4]),
                              QStringLiteral("txtAttachmentPath"));
    cmdAttachmentPath[0] = ellipsisButton(step[4], QStringLiteral("cmdAttachmentPath(0)"));
    dir->addWidget(txtAttachmentPath, 1);
    dir->addWidget(cmdAttachmentPath[0]);
    layout->addLayout(dir);

    layout->addWidget(wrappedLabel(QStringLiteral("What type of attachment do you want to send?"),
                                   step[4], QStringLiteral("lblAttachType")));
    cmbAttachType = named(new QComboBox(step[4]), QStringLiteral("cmbAttachType"));
    cmbAttachType->addItem(QStringLiteral("Binary (Images, Programs, Zip Files)"));
    cmbAttachType->addItem(QStringLiteral("Text (Any Text Based File)"));
    cmbAttachType->addItem(QStringLiteral("Binary, yEnc (Usenet standard)"));
    layout->addWidget(cmbAttachType);

    // yEnc only: the part size and where the run's NZB file goes.
    auto* yenc = new QGridLayout;
    yenc->addWidget(named(new QLabel(QStringLiteral("Part size (bytes):"), step[4]),
                          QStringLiteral("lblYencPartSize")),
                    0, 0);
    spnYencPartSize = named(new QSpinBox(step[4]), QStringLiteral("spnYencPartSize"));
    spnYencPartSize->setRange(1000, 100 * 1000 * 1000);
    spnYencPartSize->setGroupSeparatorShown(true);
    spnYencPartSize->setValue(716800);
    yenc->addWidget(spnYencPartSize, 0, 1);
    yenc->addWidget(named(new QLabel(QStringLiteral("NZB folder:"), step[4]),
                          QStringLiteral("lblNzbFolder")),
                    1, 0);
    txtNzbFolder = named(new QLineEdit(step[4]), QStringLiteral("txtNzbFolder"));
    txtNzbFolder->setPlaceholderText(QStringLiteral("an nzb folder beside the database"));
    yenc->addWidget(txtNzbFolder, 1, 1, 1, 2);
    yenc->setColumnStretch(2, 1);
    layout->addLayout(yenc);
    connect(cmbAttachType, &QComboBox::currentIndexChanged, this,
            [this] { showAttachmentControls(optAtt[1]->isChecked()); });

    layout->addWidget(wrappedLabel(QStringLiteral("How many attachments do you want to send with "
                                                  "each post?"),
                                   step[4], QStringLiteral("lblHowManyAtt")));
    cmbHowManyAtt = named(new QComboBox(step[4]), QStringLiteral("cmbHowManyAtt"));
    cmbHowManyAtt->setFixedWidth(110);
    layout->addWidget(cmbHowManyAtt);
    layout->addStretch(1);

    // No attachments at first: their controls are disabled.
    optAtt_Click(0);
}

void frmMain::buildStep5()
{
    auto* layout = frameLayout(step[5]);
    layout->addWidget(wrappedLabel(QStringLiteral("Use these options to help ensure that your "
                                                  "posts make it to and stay on the news "
                                                  "servers."),
                                   step[5], QStringLiteral("lblOptionsIntro")));
    layout->addSpacing(8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(named(new QLabel(QStringLiteral("1)"), step[5]), QStringLiteral("lblOption1")),
                    0, 0);
    chkScramble = named(new QCheckBox(QStringLiteral("Scramble Email Username"), step[5]),
                        QStringLiteral("chkScramble"));
    grid->addWidget(chkScramble, 0, 1, 1, 2);
    grid->addWidget(named(new QLabel(QStringLiteral("2)"), step[5]), QStringLiteral("lblOption2")),
                    1, 0);
    grid->addWidget(named(new QLabel(QStringLiteral("Delay Between Postings"), step[5]),
                          QStringLiteral("lblWait")),
                    1, 1);
    cmbWait = named(new QComboBox(step[5]), QStringLiteral("cmbWait"));
    grid->addWidget(cmbWait, 1, 2);
    grid->addWidget(named(new QLabel(QStringLiteral("3)"), step[5]), QStringLiteral("lblOption3")),
                    2, 0);
    chkCheckArrival = named(new QCheckBox(QStringLiteral("Check that every article arrived; "
                                                         "post missing ones again"),
                                          step[5]),
                            QStringLiteral("chkCheckArrival"));
    grid->addWidget(chkCheckArrival, 2, 1, 1, 2);
    grid->addWidget(named(new QLabel(QStringLiteral("Tries"), step[5]),
                          QStringLiteral("lblCheckTries")),
                    3, 1);
    cmbCheckTries = named(new QComboBox(step[5]), QStringLiteral("cmbCheckTries"));
    for (int tries = 1; tries <= 5; ++tries)
        cmbCheckTries->addItem(QString::number(tries), tries);
    cmbCheckTries->setCurrentIndex(1);
    cmbCheckTries->setEnabled(false);
    grid->addWidget(cmbCheckTries, 3, 2);
    connect(chkCheckArrival, &QCheckBox::toggled, cmbCheckTries, &QWidget::setEnabled);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
}

void frmMain::buildStep6()
{
    auto* layout = frameLayout(step[6]);
    layout->addWidget(wrappedLabel(QStringLiteral("With Ravenwire, you have the option of "
                                                  "cross-posting (posting to more that one group "
                                                  "at a time) to your news server.  This results "
                                                  "in less actual sends (faster posting)."),
                                   step[6], QStringLiteral("lblCrossPostIntro")));
    layout->addSpacing(4);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    grid->addWidget(named(new QLabel(QStringLiteral("Selected Groups:"), step[6]),
                          QStringLiteral("lblSelectedGroups")),
                    0, 0);
    cmbPostTo =
        named(new ClickableLabel(QStringLiteral("0"), step[6]), QStringLiteral("cmbPostTo"));
    grid->addWidget(cmbPostTo, 0, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("Cross Post:"), step[6]),
                          QStringLiteral("lblCrossPost")),
                    1, 0);
    cmbCrossPost = named(new QComboBox(step[6]), QStringLiteral("cmbCrossPost"));
    cmbCrossPost->setToolTip(QStringLiteral("Number of groups to Cross Post to"));
    grid->addWidget(cmbCrossPost, 1, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("# Groups / Cross-Post = "), step[6]),
                          QStringLiteral("lblGroupsPerLot")),
                    2, 0);
    lblTotalSends = named(new QLabel(QStringLiteral("Total Sends 0"), step[6]),
                          QStringLiteral("lblTotalSends"));
    grid->addWidget(lblTotalSends, 2, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* line = named(new QFrame(step[6]), QStringLiteral("lineTimeout"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* timeout = new QHBoxLayout;
    timeout->addWidget(named(new QLabel(QStringLiteral("Connection Timeout:"), step[6]),
                             QStringLiteral("lblTimeout")));
    cmbTimeout2 = named(new QComboBox(step[6]), QStringLiteral("cmbTimeout2"));
    timeout->addWidget(cmbTimeout2);
    timeout->addStretch(1);
    layout->addLayout(timeout);
    layout->addStretch(1);
}

void frmMain::buildStep7()
{
    auto* layout = frameLayout(step[7]);
    lstSummary = named(new QListWidget(step[7]), QStringLiteral("lstSummary"));
    QPalette grey = lstSummary->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        grey.setColor(group, QPalette::Base, QColor(212, 208, 200));
    lstSummary->setPalette(grey);
    layout->addWidget(lstSummary, 1);
}
