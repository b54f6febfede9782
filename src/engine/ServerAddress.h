#pragma once
// A news server's address as the user types it: a host name, an IPv4 address, an IPv6 address
// (bare, or in brackets), optionally followed by ":" and a port ("news.example:563",
// "[::1]:119"), the connection security with its usual ports, and how a stored server is
// reached.
#include <QString>
#include <QtGlobal>

#include <optional>

enum class ConnectionSecurity { None, StartTls, Tls };

// The port a security is usually served on: 119 in the clear and for STARTTLS, 563 for TLS.
quint16 usualPort(ConnectionSecurity security);

// The names stored in the database and shown in the server editor: "None", "STARTTLS", "TLS".
QString securityName(ConnectionSecurity security);
// The security of a stored name (compared without regard to case); None for anything else.
ConnectionSecurity securityFromName(const QString& name);

// How a connection to a news server is made: the port, the security, and the SHA-256
// fingerprint of the certificate the user chose to trust for it (empty when none).
struct ServerConnection {
    quint16 port = 119;
    ConnectionSecurity security = ConnectionSecurity::None;
    QString trustedCertificate;
};

struct ServerAddress {
    QString host;                // without brackets
    std::optional<quint16> port; // when the address names one
};

// A host as it can be reached: an IP address (IPv4, or IPv6 with an optional zone), or a DNS
// name of labels of letters, digits, "-" and "_" joined by "." (at most 63 characters a label,
// 253 in all). A name with non-ASCII letters gives its ASCII form. Nothing for anything else
// (blanks, control characters, "/", "@", empty labels...).
std::optional<QString> reachableHost(const QString& host);

// Splits an address into host and port. Nothing when the host is missing or is not a
// reachableHost (brackets hold an IPv6 address), or the port is not a number from 1 to 65535
// ("host:", "host:0", "host:70000", "[::1]x", "[x:5]").
std::optional<ServerAddress> parseServerAddress(const QString& text);

// A port typed on its own: a number from 1 to 65535, blanks around it ignored.
std::optional<quint16> parsePort(const QString& text);

struct ServerRow;

// Where and how the server of a row is reached: the host of its address; the port that the
// address names, or else the row's own (the usual one of its security when that is not a port);
// its security and its trusted certificate. An address that does not parse is taken as it is
// (and refused when a connection to it is requested).
struct ServerEndpoint {
    QString host;
    ServerConnection connection;
};
ServerEndpoint endpointOf(const ServerRow& row);
