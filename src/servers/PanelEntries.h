#pragma once
// Plain rules of the server panel and its editors: the text of a list's entry, the slot a new
// list takes, the number a Tag text carries, and how the log-on boxes show a stored value.
#include "store/ServerRow.h"

#include <QList>
#include <QString>

// The entry of a list in lstSelected: the name as stored, two blanks, and the group count in
// brackets (empty brackets when the list was never counted).
QString listEntryText(const ListSlot& list);

// The lowest slot 1..15 that `used` does not hold; 0 when every slot is used.
int lowestFreeSlot(const QList<int>& used);

// The number a Tag text hands back: the digits after its leading blanks (" 30" gives 30, " 3"
// gives 3); 0 when it starts with none.
int numberInTag(const QString& text);

// What the user name and password boxes show of a stored value: a single blank is the mark of
// "none" and shows as empty; every other value shows exactly as stored, blanks included.
QString shownLogOnValue(const QString& stored);
