#pragma once
// Where windows go on the screens. The rules are plain geometry (first group), so they are
// tested without windows; the second group applies them to windows and the screens they are on.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// True when the whole of `frame` lies on the screens (each given by its geometry), so that the
// window can be seen and moved; false when any part of it is off every screen.
bool isOnScreens(const QRect& frame, const QList<QRect>& screens);

// The top-left corner that centres a frame of `size` in `area` (kept inside it where it fits).
QPoint centredIn(const QSize& size, const QRect& area);

// The top-left corner for a frame of `size` beside the frame `owner`, within `area` (the free
// part of the screen): to the right of the owner where it fits, else to its left, else below
// it, else above it, level with the owner's top or left edge as far as the area allows. Where
// none fits, against the edge of the area on the side with the most room, so that as little of
// the owner is covered as the area allows.
QPoint besideFrame(const QRect& owner, const QSize& size, const QRect& area);

// Moves the top-level `window` beside the shown window `owner` (before `window` is shown),
// on the owner's screen.
void placeBeside(QWidget* window, const QWidget* owner);

// Leaves the top-level `window` where it is when the whole of it is on the screens; else
// centres it on the primary screen. For a place restored from saved settings, which may be off
// every screen (a smaller monitor since, or a damaged file).
void keepOnScreens(QWidget* window);
