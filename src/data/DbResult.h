#pragma once

#include <QString>
#include <QVariant>
#include <memory>

struct pg_result;

namespace quorvel {

// A statement's result, shared cheaply (the rows stay in libpq's buffer; no
// copy per cell). Reading a column of a row that does not exist gives empty
// text and 0, as the program's readers expect of an empty result.
class DbResult final
{
public:
    DbResult() = default;
    explicit DbResult(pg_result* res);

    int rowCount() const;
    int columnCount() const;
    QString columnName(int column) const;
    // -1 when the result has no such column.
    int columnIndex(const QString& name) const;
    bool isEmpty() const { return rowCount() == 0; }
    // Rows affected by an INSERT, UPDATE or DELETE.
    int affectedRows() const;

    bool isNull(int row, int column) const;
    QString text(int row, int column) const;
    // A value's UTF-8 bytes as the server sent them, without a copy: valid
    // while this result (or a copy of it) lives. Empty for NULL.
    QByteArray utf8(int row, int column) const;
    // Length of a value's text in bytes, without making the text (0 for NULL).
    int length(int row, int column) const;
    QVariant value(int row, int column) const; // typed by the column's server type; null -> invalid

    // By column name; an unknown name throws DbError like an unknown field.
    QString text(int row, const QString& column) const;
    QString text(const QString& column) const { return text(0, column); }
    qint64 integer(int row, const QString& column) const;
    qint64 integer(const QString& column) const { return integer(0, column); }
    double dbl(int row, const QString& column) const;
    double dbl(const QString& column) const { return dbl(0, column); }
    bool isNull(int row, const QString& column) const;
    bool isNull(const QString& column) const { return isNull(0, column); }
    QVariant value(int row, const QString& column) const;

    // Server type of a column (a PostgreSQL type oid).
    unsigned columnType(int column) const;

private:
    int requireColumn(const QString& name) const;
    std::shared_ptr<pg_result> m_res;
};

// Turns a text value into an SQL string literal: single quotes around it and
// every single quote inside doubled. Statements bind their values as
// parameters; this remains for the places that must show or produce a literal.
QString QuotedStr(const QString& s);

} // namespace quorvel
