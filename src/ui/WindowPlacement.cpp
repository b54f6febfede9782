#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// `from` moved as little as needed to keep a length `length` inside [low, high]; `low` where
// it cannot fit.
int clampInto(int from, int length, int low, int high)
{
    return std::max(low, std::min(from, high - length + 1));
}

// The size of a window's frame: its own size and, before it is shown, the frame that `like` (a
// shown window of the same kind) has around its own.
QSize frameSizeOf(const QWidget* window, const QWidget* like)
{
    if (window->isVisible() || !like)
        return window->frameGeometry().size();
    return window->size() + (like->frameGeometry().size() - like->size());
}

} // namespace

bool isOnScreens(const QRect& frame, const QList<QRect>& screens)
{
    if (!frame.isValid())
        return false;
    QRegion outside(frame);
    for (const QRect& screen : screens)
        outside -= screen;
    return outside.isEmpty();
}

QPoint centredIn(const QSize& size, const QRect& area)
{
    const int x = area.left() + (area.width() - size.width()) / 2;
    const int y = area.top() + (area.height() - size.height()) / 2;
    return {std::max(area.left(), x), std::max(area.top(), y)};
}

QPoint besideFrame(const QRect& owner, const QSize& size, const QRect& area)
{
    const int w = size.width();
    const int h = size.height();
    const int levelY = clampInto(owner.top(), h, area.top(), area.bottom());
    const int levelX = clampInto(owner.left(), w, area.left(), area.right());
    if (owner.right() + w <= area.right())
        return {owner.right() + 1, levelY};
    if (owner.left() - w >= area.left())
        return {owner.left() - w, levelY};
    if (owner.bottom() + h <= area.bottom())
        return {levelX, owner.bottom() + 1};
    if (owner.top() - h >= area.top())
        return {levelX, owner.top() - h};
    const int roomRight = area.right() - owner.right();
    const int roomLeft = owner.left() - area.left();
    const int x = roomRight >= roomLeft ? clampInto(area.right() - w + 1, w, area.left(), area.right())
                                        : area.left();
    return {x, levelY};
}

void placeBeside(QWidget* window, const QWidget* owner)
{
    if (!owner || !owner->isVisible())
        return;
    const QScreen* screen = owner->screen();
    if (!screen)
        return;
    window->move(besideFrame(owner->frameGeometry(), frameSizeOf(window, owner),
                             screen->availableGeometry()));
}

void keepOnScreens(QWidget* window)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    const QSize size = frameSizeOf(window, nullptr);
    if (isOnScreens(QRect(window->pos(), size), screens))
        return;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        window->move(centredIn(size, primary->availableGeometry()));
}
