#pragma once
// A row of tblServers: one news server with its fifteen group-list slots.
#include <QString>
#include <QVariant>

#include <array>

// The most connections a posting run opens to one server together.
inline constexpr int kMostConnections = 50;

struct ListSlot {
    QString name;   // a free slot has no name, an empty one or a blank
    QString email;  // the From address of the list's articles
    QVariant count; // groups in the list when last counted; null when never counted

    // A slot is in use when its name, trimmed of blanks, is not empty.
    bool inUse() const { return !name.trimmed().isEmpty(); }
};

struct ServerRow {
    int serverID = 0;
    QString description;
    QString address;
    QString username;
    QString password;          // always the clear value here
    bool passwordRead = true;  // false when a stored password could not be opened
    QString passwordProblem;   // then why, and the stored value, which a save keeps
    QString unreadPassword;
    QString email;
    std::array<ListSlot, 15> lists; // lists[0] is slot 1
    // How the server is reached: its port, its security as stored ("None", "STARTTLS" or
    // "TLS"), and the SHA-256 fingerprint of the certificate the user chose to trust for it
    // (empty when none).
    int port = 119;
    QString security = QStringLiteral("None");
    QString trustedCertificate;
    // Connections a posting run opens to the server together, 1 to kMostConnections.
    int connections = 1;

    // The slot numbered 1..15 (the caller checks the number).
    ListSlot& list(int slot) { return lists[std::size_t(slot - 1)]; }
    const ListSlot& list(int slot) const { return lists[std::size_t(slot - 1)]; }
};
