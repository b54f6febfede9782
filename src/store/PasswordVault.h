#pragma once
// Keeps server passwords protected at rest: each value is sealed with libsodium's secretbox
// under a random per-user key, so the database file alone never reveals a password.
#include "common/ProgramPaths.h"

#include <QByteArray>
#include <QString>

class PasswordVault {
public:
    // The marker in front of every sealed value; a value without it is an old, unprotected one.
    static const QString kMarker;

    explicit PasswordVault(const ProgramPaths& paths);

    // The stored form of a clear password: the marker and base64(nonce + sealed bytes). The empty
    // text and a single blank (no password) are stored as they are. False when the key file can
    // be neither read nor made; then nothing may be stored.
    bool protect(const QString& clear, QString& stored);

    // The clear password of a stored value. A value without the marker is returned as it stands.
    // A sealed value that cannot be opened (the key file gone or refused, another key, damage)
    // gives an empty text and false. Never makes a key file: a new key opens nothing.
    bool reveal(const QString& stored, QString& clear);

    // Whether a stored value carries the marker.
    static bool isProtected(const QString& stored);

    // Whether a value means "no password" (empty, or the single blank), which is never sealed.
    static bool isNoPassword(const QString& value);

    // Why the last protect or reveal failed, in words for the user; empty after a success.
    QString problem() const { return problem_; }

private:
    bool loadKey(bool mayCreate);

    QString keyPath_;
    QByteArray key_;
    QString problem_;
};
