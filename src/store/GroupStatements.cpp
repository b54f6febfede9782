#include "store/GroupStatements.h"

#include "store/DatabaseConnection.h"

#include <QSqlQuery>
#include <QVariant>

namespace GroupStatements {

bool readListGroups(QSqlDatabase& db, int serverID, int slot, QStringList& details)
{
    details.clear();
    const QString flag = slotColumn(slot, "");
    if (flag.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Details FROM tblMaster WHERE ServerID = ? AND %1 = 'Y' ORDER BY ID")
                  .arg(flag));
    q.addBindValue(serverID);
    if (!q.exec())
        return false;
    while (q.next())
        details << q.value(0).toString();
    return true;
}

} // namespace GroupStatements
