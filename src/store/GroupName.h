#pragma once
// Group names are bytes: a name goes back to the server exactly as the server listed it. A name
// that is valid UTF-8 is stored as text and shown as such; any other bytes (Latin-1, say) are
// stored as a blob and shown decoded as Latin-1. Both are read back as the same bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QVariant;

// Whether the name is valid UTF-8 (and so stored as text).
bool isUtf8GroupName(QByteArrayView name);

// The name as the program shows it: decoded as UTF-8 when it is valid UTF-8, else as Latin-1.
QString groupNameText(QByteArrayView name);

// The name's folded form, the first part of the selection grid's order: the shown name
// case-folded, as UTF-8. Null when that is the name's own bytes (as for most names, which are
// lower case already), so the name itself is its key.
QByteArray groupNameKey(QByteArrayView name);

// The bytes of a Details value read from the database, whether text or blob.
QByteArray groupNameBytes(const QVariant& value);

// A Newsgroups value (names joined by ",") as the program shows it: each name decoded on its own.
QString groupLineText(QByteArrayView line);
