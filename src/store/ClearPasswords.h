#pragma once
// Sealing the passwords that an older file still holds in the clear.
#include "store/PasswordVault.h"

#include <QSqlDatabase>
#include <QString>

// Seals every clear password of tblServers in one transaction, then rebuilds the file and
// empties its write-ahead log, so that no clear copy stays behind in a free page or a log
// frame. Returns how many were sealed, or -1 with the reason in `error`: a failed sealing
// leaves every password as it was (the next opening tries again); a failed rebuild leaves them
// sealed.
int sealClearPasswords(QSqlDatabase& db, PasswordVault& vault, QString& error);
