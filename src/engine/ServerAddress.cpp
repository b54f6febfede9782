#include "engine/ServerAddress.h"

#include "store/ServerRow.h"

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
    if (address.host.isEmpty() || address.host.contains(QLatin1Char(' ')))
        return std::nullopt;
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
