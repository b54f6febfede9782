#pragma once
// The row of the editors' two buttons at the foot of their layout: "&OK" (Command1, the default
// button) and "&Cancel" (Command2), to the right.
#include "ui/Named.h"

#include <QBoxLayout>
#include <QPushButton>

inline void addOkCancelRow(QWidget* editor, QBoxLayout* layout, QPushButton*& ok,
                           QPushButton*& cancel)
{
    auto* buttons = new QHBoxLayout;
    ok = named(new QPushButton(QStringLiteral("&OK"), editor), QStringLiteral("Command1"));
    ok->setDefault(true);
    cancel = named(new QPushButton(QStringLiteral("&Cancel"), editor), QStringLiteral("Command2"));
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}
