#include "QuarterLock.h"

#include "DataConn.h"
#include "Errors.h"

namespace quorvel {

const QString QuarterLock::kClosedState = QStringLiteral("QV001");

QString QuarterLock::rowClosedText(TDataCon& con, qint64 key)
{
    return con
        .exec(QStringLiteral("SELECT reason FROM quorvel_closed_rows WHERE dev_progid = $1 "
                             "ORDER BY closing_id LIMIT 1"),
              {key})
        .text(QStringLiteral("reason"));
}

QSet<qint64> QuarterLock::closedRows(TDataCon& con)
{
    const DbResult r = con.exec(QStringLiteral("SELECT dev_progid FROM quorvel_closed_rows"));
    QSet<qint64> keys;
    keys.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i)
        keys.insert(r.integer(i, QStringLiteral("dev_progid")));
    return keys;
}

bool QuarterLock::isClosedError(const DbError& e)
{
    return e.sqlState() == kClosedState;
}

QString QuarterLock::closedText(const DbError& e)
{
    if (!isClosedError(e))
        return {};
    // libpq's text: "ERROR:  <message>" (the severity in the server's
    // language) and then HINT / CONTEXT lines.
    QString first = e.text().section(QLatin1Char('\n'), 0, 0).trimmed();
    const int colon = first.indexOf(QLatin1String(":  "));
    if (colon >= 0)
        first = first.mid(colon + 3).trimmed();
    return first;
}

} // namespace quorvel
