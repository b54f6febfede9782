#include "store/SettingsStore.h"

#include <QVariant>

namespace {
const QString kName = QStringLiteral("VantorelQuillet");
const QString kGroup = QStringLiteral("Settings");
} // namespace

SettingsStore::SettingsStore()
    : settings_(QSettings::IniFormat, QSettings::UserScope, kName, kName)
{
    settings_.beginGroup(kGroup);
    const QStringList all = settings_.childKeys();
    storedKeys_.reserve(all.size());
    // Of keys that differ only in case (a hand-edited file), the first listed is the one found.
    for (const QString& k : all)
        if (!storedKeys_.contains(k.toCaseFolded()))
            storedKeys_.insert(k.toCaseFolded(), k);
}

QString SettingsStore::storedKey(const QString& key) const
{
    // QSettings compares keys with regard to case; the store must not.
    return storedKeys_.value(key.toCaseFolded());
}

QString SettingsStore::read(const QString& key) const
{
    const QString k = storedKey(key);
    if (k.isEmpty())
        return {};
    const QVariant v = settings_.value(k);
    // A hand-edited value with unquoted commas comes back as a list: take it as it was written.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

void SettingsStore::write(const QString& key, const QString& value)
{
    const QString k = storedKey(key);
    if (!k.isEmpty() && k != key)
        settings_.remove(k);
    settings_.setValue(key, value);
    storedKeys_.insert(key.toCaseFolded(), key);
}

void SettingsStore::removeSection()
{
    // Within the group, an empty key names the group itself with everything in it.
    settings_.remove(QString());
    storedKeys_.clear();
}

QStringList SettingsStore::keys() const
{
    return settings_.childKeys();
}

QString SettingsStore::blankNumber(int n)
{
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

QString SettingsStore::plainNumber(int n)
{
    return QString::number(n);
}

std::optional<int> SettingsStore::readNumber(const QString& value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}
