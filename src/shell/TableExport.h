#pragma once

#include "Errors.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <utility>

namespace quorvel {

class DbResult;

// What a column holds decides how a spreadsheet gets it.
enum class ExportKind {
    Text,      // a string, never a formula
    Integer,   // a whole number
    Amount,    // a number shown "#,##0.00"
    MonthDate, // a date shown "mmm, yyyy"
};

struct ExportColumn
{
    QString title;
    ExportKind kind = ExportKind::Text;
};

// The rows to write: one text per cell as the server gives it (empty for
// NULL). Amounts are plain numbers with a dot; dates are ISO
// ("2025-03-01", with or without a time) or a month name and year
// ("March 2025").
class ExportRows
{
public:
    virtual ~ExportRows() = default;
    virtual int rowCount() const = 0;
    virtual QString text(int row, int column) const = 0;
    // The same as UTF-8 (the CSV writer works in bytes).
    virtual QByteArray utf8(int row, int column) const { return text(row, column).toUtf8(); }

protected:
    ExportRows() = default;
    ExportRows(const ExportRows&) = default;
    ExportRows& operator=(const ExportRows&) = default;
};

// Rows of a query result, the named fields in the export's column order.
class ResultExportRows final : public ExportRows
{
public:
    ResultExportRows(const DbResult& result, const QStringList& fields);
    int rowCount() const override;
    QString text(int row, int column) const override;
    QByteArray utf8(int row, int column) const override;

private:
    const DbResult& m_result;
    QVector<int> m_columns; // result column per export column, -1: absent
};

struct ExportTable
{
    QString sheetName; // the office's name, or "All offices"
    QVector<ExportColumn> columns;
    const ExportRows* rows = nullptr;
    // The "About" sheet: who exported, when, the choices in force.
    QVector<std::pair<QString, QString>> about;
};

// Told how many rows are written of how many; answers false to cancel.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

enum class ExportFormat { Csv, Xlsx };

class ExportWriteError final : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

// The format a file name asks for by its suffix (.csv or .xlsx, any letter
// case); throws ExportWriteError for any other.
ExportFormat exportFormatFor(const QString& fileName);

// A date cell's value, invalid when the text is empty or no date.
QDate exportDate(const QString& text);

// Writes the table to `fileName` in the format its suffix names. The file
// appears only complete: an error throws ExportWriteError and a cancel
// returns false, and either leaves no file (an existing one stays as it
// was). Only a regular file is replaced.
bool writeExport(const ExportTable& table, const QString& fileName, const ExportProgress& progress = {});

// RFC 4180: UTF-8 without a byte-order mark, comma separated, CRLF line
// ends, a header row; amounts as plain numbers with a dot, dates ISO.
class CsvTableWriter final
{
public:
    static bool write(const ExportTable& table, const QString& fileName, const ExportProgress& progress);

    // A text a spreadsheet would run as a formula (it starts with = + - @,
    // a tab or a carriage return) gets a leading apostrophe; so does a text
    // that already starts with an apostrophe before such a character, so
    // that unguard() gives back exactly what was written.
    static QString guard(const QString& text);
    static QString unguard(const QString& text);
    // One field as it stands in the file: quoted when it holds a comma, a
    // quote or a line break, inner quotes doubled.
    static QString field(const QString& text);
};

// An .xlsx workbook through libxlsxwriter in its constant-memory mode: one
// sheet of the rows (header frozen and bold, autofilter, fitted widths,
// numbers and dates as such, texts always strings) and a sheet "About".
class XlsxTableWriter final
{
public:
    static bool write(const ExportTable& table, const QString& fileName, const ExportProgress& progress);

    // A sheet name Excel accepts: none of []:*?/\ , at most 31 characters,
    // not empty, no apostrophe at either end, not "History".
    static QString sheetName(const QString& wanted);
};

} // namespace quorvel
