#pragma once
// Plain rules of the server editor's connection boxes: the port a choice of security proposes,
// and reading the address, port and security boxes into how the server is reached.
#include "engine/ServerAddress.h"

#include <QString>

// The port box after the security changed from `from` to `to`: the usual port of `to` when the
// box is empty or still holds the usual port of `from`; else what the user typed, unchanged.
QString proposedPort(const QString& portText, ConnectionSecurity from, ConnectionSecurity to);

// Reads the boxes: the host of the address and the port and security. The port is the one the
// address names, which must then agree with the port box. An empty text when they are fine
// (`endpoint` filled, without a trusted certificate); else the message that names the box.
QString readConnectionBoxes(const QString& addressText, const QString& portText,
                            ConnectionSecurity security, ServerEndpoint& endpoint);

// Whether two ways of reaching a server are the same host, port and security (a certificate
// trusted for one is trusted for the other).
bool sameEndpoint(const ServerEndpoint& a, const ServerEndpoint& b);
