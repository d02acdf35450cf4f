#include "DbResult.h"

#include "Errors.h"

#include <QDate>
#include <QDateTime>
#include <libpq-fe.h>

namespace quorvel {
namespace {
// Server type oids the program reads.
enum : unsigned {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
};
} // namespace

DbResult::DbResult(pg_result* res) : m_res(res, &PQclear) {}

int DbResult::rowCount() const
{
    return m_res ? PQntuples(m_res.get()) : 0;
}
int DbResult::columnCount() const
{
    return m_res ? PQnfields(m_res.get()) : 0;
}

QString DbResult::columnName(int column) const
{
    if (!m_res || column < 0 || column >= columnCount())
        return {};
    return QString::fromUtf8(PQfname(m_res.get(), column));
}

int DbResult::columnIndex(const QString& name) const
{
    if (!m_res)
        return -1;
    // Field names are matched without regard to case, like the data-aware
    // controls matched field names.
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (QString::compare(QString::fromUtf8(PQfname(m_res.get(), i)), name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DbResult::affectedRows() const
{
    if (!m_res)
        return 0;
    return QByteArray(PQcmdTuples(m_res.get())).toInt();
}

unsigned DbResult::columnType(int column) const
{
    return (m_res && column >= 0 && column < columnCount()) ? PQftype(m_res.get(), column) : 0;
}

bool DbResult::isNull(int row, int column) const
{
    if (!m_res || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return true;
    return PQgetisnull(m_res.get(), row, column) != 0;
}

QString DbResult::text(int row, int column) const
{
    if (isNull(row, column))
        return {};
    return QString::fromUtf8(PQgetvalue(m_res.get(), row, column), PQgetlength(m_res.get(), row, column));
}

QByteArray DbResult::utf8(int row, int column) const
{
    if (isNull(row, column))
        return {};
    return QByteArray::fromRawData(PQgetvalue(m_res.get(), row, column), PQgetlength(m_res.get(), row, column));
}

int DbResult::length(int row, int column) const
{
    if (isNull(row, column))
        return 0;
    return PQgetlength(m_res.get(), row, column);
}

QVariant DbResult::value(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const char* raw = PQgetvalue(m_res.get(), row, column);
    switch (columnType(column)) {
    case kBool:
        return QVariant(raw[0] == 't');
    case kInt2:
    case kInt4:
        return QVariant(QByteArray::fromRawData(raw, int(strlen(raw))).toInt());
    case kInt8:
    case kOid:
        return QVariant(QByteArray::fromRawData(raw, int(strlen(raw))).toLongLong());
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QVariant(QByteArray::fromRawData(raw, int(strlen(raw))).toDouble());
    case kDate:
        return QVariant(QDate::fromString(QString::fromLatin1(raw), Qt::ISODate));
    case kTimestamp:
    case kTimestampTz: {
        // "2025-03-01 00:00:00[.ffffff][+zz]": the local wall time is what the rows mean.
        QString t = QString::fromLatin1(raw).left(19);
        return QVariant(QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    default:
        return QVariant(text(row, column));
    }
}

int DbResult::requireColumn(const QString& name) const
{
    if (!m_res)
        return -1;
    const int c = columnIndex(name);
    if (c < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(name));
    return c;
}

QString DbResult::text(int row, const QString& column) const
{
    return text(row, requireColumn(column));
}

qint64 DbResult::integer(int row, const QString& column) const
{
    const QString t = text(row, column).trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (ok)
        return v;
    const double d = t.toDouble(&ok);
    if (ok)
        return static_cast<qint64>(d);
    throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(t));
}

double DbResult::dbl(int row, const QString& column) const
{
    const QString t = text(row, column).trimmed();
    return t.isEmpty() ? 0.0 : t.toDouble();
}

bool DbResult::isNull(int row, const QString& column) const
{
    return isNull(row, requireColumn(column));
}

QVariant DbResult::value(int row, const QString& column) const
{
    return value(row, requireColumn(column));
}

QString QuotedStr(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace quorvel
