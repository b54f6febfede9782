#pragma once
// What assistive technology (a screen reader) sees of the progress window's log: a list whose
// items are the log's lines, read as they stand, the newest selected. Qt has no accessible
// interface of its own for a view built on QAbstractItemView, which would leave the log an empty
// scroll area.
class QAccessibleInterface;
class QObject;
class QString;

// The factory for QAccessible::installFactory: the interface of a LogView, or null.
QAccessibleInterface* logViewAccessibleFactory(const QString& className, QObject* object);
