#pragma once
// The selection grid's two pictures, drawn in code: a green tick for a group in the list ("Y")
// and a red cross for one left out ("N").
#include <QPixmap>
#include <QSize>

QPixmap selectedPicture(QSize size);
QPixmap unselectedPicture(QSize size);
