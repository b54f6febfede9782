#include "ui/Forms.h"

#include <QApplication>
#include <QWidget>

bool isFormLoaded(const QString& name)
{
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w->isVisible() && w->objectName() == name)
            return true;
    }
    return false;
}
