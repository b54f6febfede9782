#include "ui/WidgetPrompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace {
// The program's texts break lines with a single carriage return; a message box breaks them
// at line feeds.
QString forDisplay(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A box's text often carries outside words (a server's reply, a file or group name): shown as
// they are, never as markup, and never as a link that opens anything.
void showAsPlainText(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setOpenExternalLinks(false);
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, forDisplay(text), QMessageBox::Ok, parent);
    showAsPlainText(box);
    box.exec();
}

bool askWithDefault(QWidget* parent, const QString& title, const QString& text,
                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, title, forDisplay(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    showAsPlainText(box);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
} // namespace

void WidgetPrompter::info(const QString& title, const QString& text)
{
    showBox(parent_, QMessageBox::Information, title, text);
}

void WidgetPrompter::error(const QString& title, const QString& text)
{
    showBox(parent_, QMessageBox::Critical, title, text);
}

void WidgetPrompter::plain(const QString& title, const QString& text)
{
    showBox(parent_, QMessageBox::NoIcon, title, text);
}

bool WidgetPrompter::ask(const QString& title, const QString& text)
{
    return askWithDefault(parent_, title, text, QMessageBox::Yes);
}

bool WidgetPrompter::askDefaultNo(const QString& title, const QString& text)
{
    return askWithDefault(parent_, title, text, QMessageBox::No);
}

QString WidgetPrompter::input(const QString& title, const QString& prompt,
                              const QString& defaultText, bool* ok)
{
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}

QString WidgetPrompter::chooseDirectory(const QString& title, const QString& startDir)
{
    if (chooser_)
        return chooser_(title, startDir);
    return QFileDialog::getExistingDirectory(parent_, title, startDir);
}
