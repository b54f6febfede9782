#include "help/AboutBox.h"

#include "common/Prompter.h"

void showAboutBox(Prompter& prompter)
{
    prompter.info(QStringLiteral("About Ravenwire"),
                  QStringLiteral("Ravenwire ") + QStringLiteral("Version 3.20"));
}
