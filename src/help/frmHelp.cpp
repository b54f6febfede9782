#include "help/frmHelp.h"

#include "help/HelpTopics.h"
#include "help/Pictures.h"
#include "ui/WindowPlacement.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<frmHelp> openHelp;

// Black ground, green text, Arial 8.25 pt: the look of both panes.
void paintPane(QWidget* w)
{
    QPalette pal = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::black);
        pal.setColor(group, QPalette::Text, QColor(0, 255, 0));
        pal.setColor(group, QPalette::Window, Qt::black);
        pal.setColor(group, QPalette::WindowText, QColor(0, 255, 0));
    }
    w->setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    w->setFont(f);
}

} // namespace

frmHelp* frmHelp::open(qint16 currStep, QWidget* owner)
{
    if (!openHelp) {
        frmHelp* help = new frmHelp(currStep);
        help->setAttribute(Qt::WA_DeleteOnClose);
        if (owner) {
            QObject::connect(owner, &QObject::destroyed, help, [help] { delete help; });
            placeBeside(help, owner);
        }
        openHelp = help;
    }
    openHelp->show();
    openHelp->raise();
    openHelp->activateWindow();
    return openHelp;
}

frmHelp* frmHelp::current()
{
    return openHelp;
}

frmHelp::frmHelp(qint16 currStep)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help on Ravenwire"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(212, 208, 200));
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(600, 300);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(8, 8, 262, 244);
    paintPane(List1);

    lbldetails = new QPlainTextEdit(this);
    lbldetails->setObjectName(QStringLiteral("lbldetails"));
    lbldetails->setGeometry(276, 8, 316, 244);
    lbldetails->setReadOnly(true);
    lbldetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    paintPane(lbldetails);

    Image1[1] = new QLabel(this);
    Image1[1]->setObjectName(QStringLiteral("Image1(1)"));
    Image1[1]->setGeometry(8, 258, 36, 36);
    Image1[1]->setPixmap(smallRaven(QSize(36, 36)));

    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(512, 264, 80, 26);

    for (const HelpTopic& t : helpTopics())
        List1->addItem(t.title);
    connect(List1, &QListWidget::currentRowChanged, this, &frmHelp::List1_Click);
    connect(Command1, &QPushButton::clicked, this, &frmHelp::Command1_Click);
    List1->setCurrentRow(helpTopicForStep(currStep));
}

void frmHelp::List1_Click()
{
    const int row = List1->currentRow();
    if (row >= 0 && row < helpTopics().size())
        lbldetails->setPlainText(helpTopics().at(row).text);
}

void frmHelp::Command1_Click()
{
    close();
}
