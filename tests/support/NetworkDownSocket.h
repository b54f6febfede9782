#pragma once
// A socket that fails every connection request at once, the way a machine without a network
// does.
#include <QTcpSocket>

class NetworkDownSocket : public QTcpSocket {
public:
    using QTcpSocket::connectToHost;
    void connectToHost(const QString&, quint16, OpenMode, NetworkLayerProtocol) override
    {
        setSocketError(QAbstractSocket::NetworkError);
        setErrorString(QStringLiteral("Network is down."));
        emit errorOccurred(QAbstractSocket::NetworkError);
    }
};
