#pragma once
// Outside words (a subject, a file or group name, a server's reply) shown where Qt would take
// text that looks like markup as markup.
#include <QString>

// A tool tip that shows `text` exactly as it is, spaces included, however it looks.
QString plainToolTip(const QString& text);
