#pragma once
// The Message-IDs a run gives its articles when it must find them again (yEnc parts, the
// arrival check, the NZB file): 128 random bits and a count, at a domain taken from the From
// address when it is a usable DNS name.
#include <QByteArray>
#include <QString>

// The domain of `email` when it is a valid DNS name with a dot, else "ravenwire.invalid".
QByteArray messageIdDomain(const QString& email);

// A new Message-ID with its angle brackets: "<" 32 hex digits "." a count "@" domain ">".
// No two calls in one program return the same one.
QByteArray newMessageId(const QByteArray& domain);
