#include "SaveOutcome.h"

#include "DataConn.h"

namespace quorvel {

SaveOutcome rowOutcome(TDataCon& con, const QString& table, const QString& keyColumn, const QVariant& key)
{
    const bool exists =
        !con.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = $1").arg(table, keyColumn), {key}).isEmpty();
    return exists ? SaveOutcome::Changed : SaveOutcome::Deleted;
}

} // namespace quorvel
