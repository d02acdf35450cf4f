#pragma once

// Small builders of dev_prog rows and offices for the program-list tests.
#include "DataConn.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>

namespace quorvel::test {

// Inserts one row with the given columns; returns its dev_progid.
inline qint64 addRow(TDataCon& d, const QVariantMap& columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        values << it.value();
        marks << QStringLiteral("$%1").arg(values.size());
    }
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO dev_prog DEFAULT VALUES RETURNING dev_progid")
                            : QStringLiteral("INSERT INTO dev_prog (%1) VALUES (%2) RETURNING dev_progid")
                                  .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    return d.exec(sql, values).integer(QStringLiteral("dev_progid"));
}

// A chain head: its chain id is its own key.
inline qint64 addHead(TDataCon& d, QVariantMap columns)
{
    const qint64 id = addRow(d, columns);
    d.exec(QStringLiteral("UPDATE dev_prog SET devs_progid = dev_progid WHERE dev_progid = $1"), {id});
    return id;
}

inline QString yearDate(int yearsBack, int month = 1)
{
    return QDate(QDate::currentDate().year() - yearsBack, month, 1).toString(Qt::ISODate);
}

inline qint64 addOffice(TDataCon& d, const QString& name, int level, int implementor)
{
    return d
        .exec(QStringLiteral("INSERT INTO offices (off_name, oper_res, implementor_off) VALUES ($1, $2, $3) "
                             "RETURNING officeid"),
              {name, level, implementor})
        .integer(QStringLiteral("officeid"));
}

inline qint64 count(TDataCon& d, const QString& sql, const QVariantList& params = {})
{
    const DbResult r = d.exec(sql, params);
    return r.integer(0, r.columnName(0));
}

} // namespace quorvel::test
