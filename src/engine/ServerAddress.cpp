#include "engine/ServerAddress.h"

#include "store/ServerRow.h"

#include <QHostAddress>
#include <QUrl>

#include <algorithm>

quint16 usualPort(ConnectionSecurity security)
{
    return security == ConnectionSecurity::Tls ? 563 : 119;
}

QString securityName(ConnectionSecurity security)
{
    switch (security) {
    case ConnectionSecurity::StartTls:
        return QStringLiteral("STARTTLS");
    case ConnectionSecurity::Tls:
        return QStringLiteral("TLS");
    case ConnectionSecurity::None:
        break;
    }
    return QStringLiteral("None");
}

ConnectionSecurity securityFromName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.compare(QStringLiteral("STARTTLS"), Qt::CaseInsensitive) == 0)
        return ConnectionSecurity::StartTls;
    if (n.compare(QStringLiteral("TLS"), Qt::CaseInsensitive) == 0)
        return ConnectionSecurity::Tls;
    return ConnectionSecurity::None;
}

std::optional<quint16> parsePort(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5)
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int port = t.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

namespace {
bool isLabelCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
           || c == QLatin1Char('_');
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
           || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool isDnsName(const QString& name)
{
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (const QStringView label : QStringView(name).split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63)
            return false;
        for (QChar c : label)
            if (!isLabelCharacter(c))
                return false;
    }
    return true;
}

// An IPv6 address, with a zone of label characters after "%" when it has one.
bool isIpv6Address(const QString& text)
{
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    const QString address = percent < 0 ? text : text.left(percent);
    for (QChar c : address)
        if (!isHexDigit(c) && c != QLatin1Char(':') && c != QLatin1Char('.'))
            return false;
    if (percent >= 0) {
        const QString zone = text.mid(percent + 1);
        if (zone.isEmpty() || !std::all_of(zone.begin(), zone.end(), isLabelCharacter))
            return false;
    }
    QHostAddress parsed;
    return parsed.setAddress(text) && parsed.protocol() == QAbstractSocket::IPv6Protocol;
}

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
}
} // namespace

std::optional<QString> reachableHost(const QString& host)
{
    if (host.contains(QLatin1Char(':')))
        return isIpv6Address(host) ? std::optional<QString>(host) : std::nullopt;
    // Only a name with non-ASCII letters is converted: an ASCII name stays as it was typed.
    const QString name = isAscii(host) ? host : QString::fromLatin1(QUrl::toAce(host));
    return isDnsName(name) ? std::optional<QString>(name) : std::nullopt;
}

std::optional<ServerAddress> parseServerAddress(const QString& text)
{
    const QString t = text.trimmed();
    ServerAddress address;
    QString portText;
    bool hasPort = false;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        address.host = t.mid(1, close - 1);
        if (!isIpv6Address(address.host))
            return std::nullopt;
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            hasPort = true;
            portText = rest.mid(1);
        }
    } else if (t.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        address.host = t.left(colon);
        hasPort = true;
        portText = t.mid(colon + 1);
    } else {
        // No colon, or a bare IPv6 address (several colons, no port).
        address.host = t;
    }
    const std::optional<QString> host = reachableHost(address.host);
    if (!host)
        return std::nullopt;
    address.host = *host;
    if (hasPort) {
        address.port = parsePort(portText);
        if (!address.port || portText != portText.trimmed())
            return std::nullopt;
    }
    return address;
}

ServerEndpoint endpointOf(const ServerRow& row)
{
    ServerEndpoint endpoint;
    ServerConnection& c = endpoint.connection;
    c.security = securityFromName(row.security);
    c.port = row.port >= 1 && row.port <= 65535 ? quint16(row.port) : usualPort(c.security);
    c.trustedCertificate = row.trustedCertificate.trimmed();
    const std::optional<ServerAddress> address = parseServerAddress(row.address);
    endpoint.host = address ? address->host : row.address.trimmed();
    if (address && address->port)
        c.port = *address->port;
    return endpoint;
}
