#pragma once
// Judging a news server's certificate, and the texts that tell the user about it. A certificate
// that verifies against the system's trust store and the host name is accepted; one that does
// not is accepted only when the user chose to trust exactly it for this server; once a
// certificate is trusted for a server, every other one is refused.
#include "engine/ServerAddress.h"

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslError>
#include <QString>

// The certificate's SHA-256 fingerprint as it is shown and stored: 32 pairs of upper-case hex
// digits separated by colons.
QString certificateFingerprint(const QSslCertificate& certificate);

// Why a certificate is below the security policy, which no trust can make up for: "the key is
// too weak" (RSA, DSA or DH under 2048 bits, elliptic curves under 224), "signed with SHA-1";
// empty when it is not.
QString policyShortfall(const QSslCertificate& certificate);

enum class CertificateVerdict {
    Accept,      // verified, or exactly the certificate trusted for the server
    Ask,         // did not verify and no certificate is trusted for the server: the user decides
    Refuse,      // not the certificate trusted for the server, or no certificate at all
    BelowPolicy  // its key or signature is below the policy (policyShortfall): never trusted
};
// `errors` are the verification's findings (none when it verified); `trusted` the fingerprint
// trusted for the server (empty when none).
CertificateVerdict judgeCertificate(const QSslCertificate& certificate,
                                    const QList<QSslError>& errors, const QString& trusted);

// The question whether to trust a certificate that did not verify: the reasons and the
// fingerprint.
QString trustQuestion(const QString& host, const QSslCertificate& certificate,
                      const QList<QSslError>& errors);
// The report of a certificate below the policy, naming why.
QString belowPolicyMessage(const QString& host, const QSslCertificate& certificate,
                           const QString& shortfall);
// The report of a certificate that is not the one trusted for the server.
QString untrustedCertificateMessage(const QString& host, const QSslCertificate& certificate,
                                    const QString& trusted);

// The log line of an encrypted connection: its protocol version and cipher.
QString encryptionLogLine(const QSslCipher& cipher);

// Whether a password sent now to `peer` would cross a network unencrypted: the connection is
// not encrypted and the peer is not this machine.
bool passwordGoesUnencrypted(ConnectionSecurity security, const QHostAddress& peer);
