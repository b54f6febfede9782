#pragma once
// The statements on tblMaster, the group rows of every server.
#include <QSqlDatabase>
#include <QStringList>

namespace GroupStatements {

// The Details of the server's groups whose flag in list `slot` is "Y", in stored order.
// False when the slot is not 1..15 or the query fails (then `details` is empty).
bool readListGroups(QSqlDatabase& db, int serverID, int slot, QStringList& details);

} // namespace GroupStatements
