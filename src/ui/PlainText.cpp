#include "ui/PlainText.h"

#include <QTextDocument>

// A tool tip has no text format of its own: it takes text that looks like markup as markup.
// Such text goes as markup whose words are the escaped text, so it shows literally.
QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped()
           + QStringLiteral("</p>");
}
