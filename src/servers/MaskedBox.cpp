#include "servers/MaskedBox.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {
// The style decides the masking character (often a bullet); these boxes show "*".
class StarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void showStars(QLineEdit* box)
{
    auto* style = new StarStyle;
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}
