#pragma once
// The program's pictures, drawn in code: the raven logo of the main window, the small raven of
// the help window, the status box's picture and the post button's picture.
#include <QPixmap>
#include <QSize>

// The tall logo beside the wizard's steps: a raven on a wire over a dark blue sky, with the
// product name below.
QPixmap ravenwireLogo(QSize size);

// A small raven head on a transparent ground.
QPixmap smallRaven(QSize size);

// The status box's picture: a database drum with a clock hand.
QPixmap statusPicture(QSize size);

// The post button's picture: an envelope with an arrow.
QPixmap postPicture(QSize size);
