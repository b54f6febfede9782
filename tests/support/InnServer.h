#pragma once
// A private INN news server on 127.0.0.1 for one test, started in a folder of its own on a free
// port by inn-sandbox.sh (beside this file) and stopped again when the object goes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class InnServer {
public:
    enum class Mode { Open, Auth, AuthPost };

    InnServer() = default;
    InnServer(const InnServer&) = delete;
    InnServer& operator=(const InnServer&) = delete;
    ~InnServer() { stop(); }

    // Creates the instance with these groups and accounts ("user:pass" separated by blanks)
    // and waits for its greeting. On false, error() says why.
    bool start(Mode mode, const QStringList& groups, const QString& users = "tester:secret");
    void stop();

    quint16 port() const { return port_; }
    QString dir() const { return dir_; }
    QString error() const { return error_; }

    // Serves this certificate (PEM files) for STARTTLS on port() and on every TLS listener;
    // it may be changed while the server runs (each connection reads it anew).
    bool serveCertificate(const QString& certFile, const QString& keyFile);
    // Starts a listener on a free port of 127.0.0.1 that speaks TLS from the first byte
    // (serveCertificate first). 0 when it could not start (error() says why).
    quint16 listenTls();

    // The groups the server lists: the first field of every line of its active file, each
    // exactly its bytes, sorted.
    QList<QByteArray> activeGroups() const;
    // The same names as text (each byte one character), sorted.
    QStringList activeGroupNames() const;

    // Removes the article of this Message-ID from the server, as if it had been lost (ctlinnd
    // cancel: no cancel message goes out). False when the server did not do it.
    bool removeArticle(const QByteArray& messageId);

    // The articles stored in a group, in article number order, in wire format (CR LF line ends,
    // dot-stuffing kept).
    QList<QByteArray> articles(const QString& group) const;

private:
    bool runScript(const QStringList& args, int timeoutMs = 30000);

    QString dir_;
    quint16 port_ = 0;
    QString error_;
};
