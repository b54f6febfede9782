#pragma once
// What the crash tests and their task program agree on.
#include <QString>

// The name of the i-th group the fake server lists to the import task.
inline QString crashGroupName(int i)
{
    return QStringLiteral("crash.group%1.test").arg(i, 6, 10, QLatin1Char('0'));
}
