#pragma once
// Gives a control its objectName (the control's own name, so tests find it) as it is made.
#include <QString>

template <typename W> W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
