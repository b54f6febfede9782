#pragma once
// A transparent picture of the given size, for drawing on.
#include <QPixmap>

inline QPixmap blankPicture(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}
