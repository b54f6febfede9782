// Encrypting the conversation: TLS from the first byte, or STARTTLS (RFC 4642) after the
// greeting, and the judgement of the server's certificate. Nothing but STARTTLS is sent before
// the connection is encrypted with a certificate that is accepted, and a server that will not
// encrypt is never spoken to in the clear instead.
#include "engine/NntpConversation.h"

#include "common/Clock.h"
#include "common/EventPump.h"
#include "common/Prompter.h"
#include "engine/CertificateCheck.h"
#include "engine/NntpDisplay.h"

#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {
const QString kTitle = QStringLiteral("Ravenwire");
// A STARTTLS answer that never ends its line is not buffered without end.
constexpr qsizetype kLongestAnswer = 4096;

// The reply line as it can be shown: without its line end.
QString shownReply(const QByteArray& line)
{
    return QString::fromLatin1(line.trimmed());
}
} // namespace

void NntpConversation::addCaCertificates(const QList<QSslCertificate>& authorities)
{
    extraAuthorities_ += authorities;
}

void NntpConversation::awaitSocket(const std::function<bool()>& done, int seconds)
{
    ws_->flush();
    const qint64 end = clock_.nowMs() + qint64(seconds) * 1000;
    while (!done() && !s.aborted && ws_->state() == QAbstractSocket::ConnectedState
           && clock_.nowMs() < end)
        pump_.idle();
}

NntpConversation::Secured NntpConversation::notEncrypted(const QString& host,
                                                         const QString& cause)
{
    ws_->abort();
    display_->addLogLine(QStringLiteral("WARNING [NOT ENCRYPTED]: ") + cause
                        + QStringLiteral("; nothing more was sent"));
    prompter_.info(kTitle, QStringLiteral("Ravenwire could not make an encrypted connection to ")
                               + host + QStringLiteral(": ") + cause
                               + QStringLiteral(".  Nothing more was sent to the server, and "
                                                "Ravenwire never falls back to an unencrypted "
                                                "connection."));
    return Secured::No;
}

NntpConversation::Secured NntpConversation::secureConnection(const QString& host,
                                                             ServerConnection& connection,
                                                             int timeout)
{
    auto* tls = qobject_cast<QSslSocket*>(ws_.get());
    if (!tls || !QSslSocket::supportsSsl())
        return notEncrypted(host, QStringLiteral("TLS is not available on this computer"));
    if (connection.security == ConnectionSecurity::StartTls && !startTls(host, timeout)) {
        ws_->abort();
        return Secured::No;
    }
    encryptionRequired_ = true;

    trustedInHandshake_ = connection.trustedCertificate;
    handshakeCertificate_ = QSslCertificate();
    handshakeErrors_.clear();
    // Errors ignored for an earlier connection are never ignored for this one.
    tls->ignoreSslErrors(QList<QSslError>());
    tls->setPeerVerifyName(host);
    if (!extraAuthorities_.isEmpty()) {
        QSslConfiguration config = tls->sslConfiguration();
        config.addCaCertificates(extraAuthorities_);
        tls->setSslConfiguration(config);
    }
    display_->setStatus(QStringLiteral("Encrypting the connection..."));
    tls->startClientEncryption();
    awaitSocket([tls] { return tls->isEncrypted(); }, timeout);
    if (s.aborted) {
        ws_->abort();
        return Secured::No;
    }

    if (tls->isEncrypted()) {
        // Judged again here: a certificate that verified is still refused when another one is
        // trusted for the server.
        const QList<QSslError> errors = tls->sslHandshakeErrors();
        const QSslCertificate certificate = tls->peerCertificate();
        if (judgeCertificate(certificate, errors, connection.trustedCertificate)
            == CertificateVerdict::Accept) {
            display_->addLogLine(encryptionLogLine(tls->sessionCipher()));
            return Secured::Yes;
        }
        handshakeCertificate_ = certificate;
        handshakeErrors_ = errors;
    } else if (handshakeCertificate_.isNull()) {
        return notEncrypted(host, ws_->state() == QAbstractSocket::ConnectedState
                                      ? QStringLiteral("the server did not complete the "
                                                       "encryption within ")
                                            + QString::number(timeout)
                                            + QStringLiteral(" seconds")
                                      : ws_->errorString());
    }
    const QString cause = ws_->errorString();
    ws_->abort();

    switch (judgeCertificate(handshakeCertificate_, handshakeErrors_,
                             connection.trustedCertificate)) {
    case CertificateVerdict::Accept:
        // The certificate was fine; the handshake failed for another reason.
        return notEncrypted(host, cause);
    case CertificateVerdict::Refuse:
        display_->addLogLine(QStringLiteral("WARNING [CERTIFICATE REFUSED]: ")
                            + certificateFingerprint(handshakeCertificate_)
                            + QStringLiteral(" is not the certificate trusted for ") + host);
        prompter_.info(kTitle, untrustedCertificateMessage(host, handshakeCertificate_,
                                                           connection.trustedCertificate));
        return Secured::No;
    case CertificateVerdict::BelowPolicy: {
        const QString shortfall = policyShortfall(handshakeCertificate_);
        display_->addLogLine(QStringLiteral("WARNING [CERTIFICATE REFUSED]: ")
                            + certificateFingerprint(handshakeCertificate_)
                            + QStringLiteral(" is below the security policy (") + shortfall
                            + QStringLiteral(")"));
        prompter_.info(kTitle, belowPolicyMessage(host, handshakeCertificate_, shortfall));
        return Secured::No;
    }
    case CertificateVerdict::Ask:
        break;
    }
    if (!prompter_.askDefaultNo(kTitle,
                               trustQuestion(host, handshakeCertificate_, handshakeErrors_))) {
        display_->addLogLine(QStringLiteral("WARNING [CERTIFICATE NOT TRUSTED]: nothing more was "
                                           "sent"));
        return Secured::No;
    }
    const QString fingerprint = certificateFingerprint(handshakeCertificate_);
    connection.trustedCertificate = fingerprint;
    display_->addLogLine(QStringLiteral("Certificate trusted: ") + fingerprint);
    QString error = QStringLiteral("there is no server to keep it with");
    if (!trustCertificate || !trustCertificate(fingerprint, error))
        display_->addLogLine(QStringLiteral("WARNING [CERTIFICATE NOT KEPT]: ") + error
                            + QStringLiteral("; the next connection asks again"));
    return Secured::TrustedNow;
}

bool NntpConversation::startTls(const QString& host, int timeout)
{
    // The greeting comes in the clear, before STARTTLS.
    waitFor(s.greeted, timeout);
    if (s.aborted)
        return false;
    if (!s.greeted) {
        notEncrypted(host, QStringLiteral("the server did not greet within ")
                               + QString::number(timeout) + QStringLiteral(" seconds"));
        return false;
    }
    startTlsReply_.clear();
    startTlsAnswered_ = false;
    awaitingStartTls_ = true;
    send("STARTTLS\r\n");
    // From here on nothing goes out until the connection is encrypted.
    encryptionRequired_ = true;
    awaitSocket([this] { return startTlsAnswered_; }, timeout);
    // What came after the answer was sent before the encryption, by the server or by anyone on
    // the way: it is never taken for the server's words.
    ws_->readAll();
    s.partialReply.clear();
    awaitingStartTls_ = false;
    if (s.aborted)
        return false;
    const QByteArray answer = startTlsReply_;
    if (startTlsAnswered_ && answer.startsWith("382 "))
        return true;
    notEncrypted(host, startTlsAnswered_
                           ? QStringLiteral("the server refused STARTTLS or does not offer it (")
                                 + shownReply(answer) + QStringLiteral(")")
                           : QStringLiteral("the server did not answer STARTTLS"));
    return false;
}

void NntpConversation::takeStartTlsAnswer()
{
    const QByteArray data = ws_->readAll();
    if (startTlsAnswered_)
        return;
    startTlsReply_ += data;
    const qsizetype end = startTlsReply_.indexOf('\n');
    if (end >= 0)
        startTlsReply_.truncate(end + 1);
    if (end >= 0 || startTlsReply_.size() > kLongestAnswer)
        startTlsAnswered_ = true;
}

void NntpConversation::ws_SslErrors(const QList<QSslError>& errors)
{
    auto* tls = qobject_cast<QSslSocket*>(ws_.get());
    if (!tls)
        return;
    const QSslCertificate certificate = tls->peerCertificate();
    if (judgeCertificate(certificate, errors, trustedInHandshake_) == CertificateVerdict::Accept
        && !trustedInHandshake_.isEmpty()) {
        tls->ignoreSslErrors(errors);
        return;
    }
    handshakeCertificate_ = certificate;
    handshakeErrors_ = errors;
}
