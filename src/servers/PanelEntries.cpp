#include "servers/PanelEntries.h"

QString listEntryText(const ListSlot& list)
{
    const QString count = list.count.isNull() ? QString() : QString::number(list.count.toInt());
    return list.name + QStringLiteral("  (") + count + QStringLiteral(")");
}

int lowestFreeSlot(const QList<int>& used)
{
    for (int slot = 1; slot <= 15; ++slot)
        if (!used.contains(slot))
            return slot;
    return 0;
}

int numberInTag(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    qsizetype end = i;
    while (end < text.size() && text[end].isDigit() && end - i < 9)
        ++end;
    return text.mid(i, end - i).toInt();
}

QString shownLogOnValue(const QString& stored)
{
    return stored == QStringLiteral(" ") ? QString() : stored;
}
