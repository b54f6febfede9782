#include "wizard/WordOverlayRadioButton.h"

#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>

WordOverlayRadioButton::WordOverlayRadioButton(const QString& caption, const QString& word,
                                               QWidget* parent)
    : QRadioButton(caption, parent)
{
    const qsizetype at = caption.indexOf(word, 0, Qt::CaseInsensitive);
    before_ = at < 0 ? caption : caption.left(at);
    after_ = at < 0 ? QString() : caption.mid(at + word.size());
}

void WordOverlayRadioButton::setOverlay(QLabel* label)
{
    overlay_ = label;
    placeOverlay();
    updateGeometry();
}

int WordOverlayRadioButton::gapWidth() const
{
    return overlay_ ? overlay_->sizeHint().width() : 0;
}

QRect WordOverlayRadioButton::textArea() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, this);
}

QSize WordOverlayRadioButton::sizeHint() const
{
    QSize s = QRadioButton::sizeHint();
    const QFontMetrics fm = fontMetrics();
    const int drawn = fm.horizontalAdvance(before_) + gapWidth() + fm.horizontalAdvance(after_);
    const int plain = fm.horizontalAdvance(text());
    if (drawn > plain)
        s.rwidth() += drawn - plain;
    return s;
}

void WordOverlayRadioButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    p.drawControl(QStyle::CE_RadioButton, opt);

    const QRect area = textArea();
    const QFontMetrics fm = fontMetrics();
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                             QPalette::WindowText));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    p.drawText(area, flags, before_);
    QRect rest = area;
    rest.setLeft(area.left() + fm.horizontalAdvance(before_) + gapWidth());
    p.drawText(rest, flags, after_);
}

void WordOverlayRadioButton::resizeEvent(QResizeEvent* event)
{
    QRadioButton::resizeEvent(event);
    placeOverlay();
}

void WordOverlayRadioButton::placeOverlay()
{
    if (!overlay_)
        return;
    const QRect area = textArea();
    const QSize hint = overlay_->sizeHint();
    overlay_->setGeometry(area.left() + fontMetrics().horizontalAdvance(before_),
                          area.top() + (area.height() - hint.height()) / 2, hint.width(),
                          hint.height());
}
