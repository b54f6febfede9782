#include "servers/ConnectionBoxes.h"

QString proposedPort(const QString& portText, ConnectionSecurity from, ConnectionSecurity to)
{
    const std::optional<quint16> typed = parsePort(portText);
    if (portText.trimmed().isEmpty() || (typed && *typed == usualPort(from)))
        return QString::number(usualPort(to));
    return portText;
}

QString readConnectionBoxes(const QString& addressText, const QString& portText,
                            ConnectionSecurity security, ServerEndpoint& endpoint)
{
    const std::optional<ServerAddress> address = parseServerAddress(addressText);
    if (!address)
        return QStringLiteral("Please make sure the News Server is a host name or address, "
                              "followed by a colon and a port from 1 to 65535 when it names one "
                              "(news.yourisp.com:563 or [2001:db8::1]:119)");
    const std::optional<quint16> port = parsePort(portText);
    if (!port)
        return QStringLiteral("Please make sure the Port is a number from 1 to 65535");
    if (address->port && *address->port != *port)
        return QStringLiteral("The News Server names port ") + QString::number(*address->port)
               + QStringLiteral(" and the Port box holds ") + QString::number(*port)
               + QStringLiteral(".  Please make them the same, or leave the port out of the "
                                "News Server.");
    endpoint = ServerEndpoint();
    endpoint.host = address->host;
    endpoint.connection.port = *port;
    endpoint.connection.security = security;
    return {};
}

bool sameEndpoint(const ServerEndpoint& a, const ServerEndpoint& b)
{
    return a.host.compare(b.host, Qt::CaseInsensitive) == 0
           && a.connection.port == b.connection.port
           && a.connection.security == b.connection.security;
}
