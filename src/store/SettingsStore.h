#pragma once
// The per-user store of the wizard's choices: one INI file per user, organisation and
// application "VantorelQuillet", every key in the group "Settings". Keys are found without
// regard to case; every value is text. The group's keys are listed once, when the store is
// made, and kept by their case-folded names, so each read and write costs the same however
// many keys the group holds. A store sees the keys as they were when it was made, and its own
// writes; make a new one to see another store's writes.
#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>

class SettingsStore {
public:
    SettingsStore();

    // The value of `key` (found without regard to case); an absent key reads as empty text.
    QString read(const QString& key) const;
    // Writes `value` under `key`, replacing a key that differs only in case.
    void write(const QString& key, const QString& value);
    // Deletes the whole group with all its keys.
    void removeSection();
    // The keys the group holds now, as stored.
    QStringList keys() const;
    // Writes what is pending to the file.
    void sync() { settings_.sync(); }

    // Numbers in the two written forms: " 3" (a blank in front when not negative, "-1"
    // otherwise) and plain "3".
    static QString blankNumber(int n);
    static QString plainNumber(int n);
    // The whole number a value holds, leading and trailing blanks ignored; nothing when the
    // value is empty or not a whole number.
    static std::optional<int> readNumber(const QString& value);

private:
    QString storedKey(const QString& key) const;

    mutable QSettings settings_;
    // Every key of the group as stored, by its case-folded name.
    QHash<QString, QString> storedKeys_;
};
