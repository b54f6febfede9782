#include "help/frmStatus.h"

#include "help/Pictures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

frmStatus::frmStatus(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Status"));
    setFixedSize(340, 56);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 40, 40);
    Image1->setPixmap(statusPicture(QSize(40, 40)));

    lblStatus = new QLabel(QStringLiteral("Status"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(56, 8, 276, 40);
    lblStatus->setWordWrap(true);
    lblStatus->setTextFormat(Qt::PlainText); // may name a list or a server
}

void frmStatus::showEvent(QShowEvent* event)
{
    // centred on the screen
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    QWidget::showEvent(event);
}
