#pragma once
// The open-window test of the server panel.
#include <QString>

// True when a top-level window whose objectName is `name` is open (shown).
bool isFormLoaded(const QString& name);
