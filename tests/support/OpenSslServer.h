#pragma once
// A TLS server on 127.0.0.1 that serves a certificate whatever its key or signature:
// `openssl s_server` at security level 0. For the certificates this machine's policy refuses
// (a weak key, a SHA-1 signature), which neither INN nor Qt will serve. It speaks no NNTP: it
// is for what happens up to the end of the handshake.
#include <QProcess>
#include <QString>

class OpenSslServer {
public:
    ~OpenSslServer();
    // Starts it with this certificate and key (PEM files); false, with error(), when it did not
    // come up listening.
    bool start(const QString& certFile, const QString& keyFile);
    quint16 port() const { return port_; }
    QString error() const { return error_; }

private:
    QProcess process_;
    quint16 port_ = 0;
    QString error_;
};
