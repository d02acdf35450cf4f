#include "TableExport.h"

#include "DbResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <xlsxwriter.h>

namespace quorvel {

namespace {

// Progress is told every so many rows: often enough for a bar to move,
// rarely enough to cost nothing against the writing.
constexpr int kProgressStep = 512;
// Widest column, in characters; longer texts still go in whole.
constexpr int kMaxColumnWidth = 60;

void refuseNonRegular(const QString& fileName)
{
    // A device, pipe or folder of that name would otherwise be swapped for a
    // file (as root, even /dev/null).
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile())
        throw ExportWriteError(
            QStringLiteral("Cannot write \"%1\": it exists and is not a regular file.").arg(fileName));
}

bool tell(const ExportProgress& progress, qint64 done, qint64 total)
{
    return !progress || progress(done, total);
}

bool startsGuarded(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '\'':
        return startsGuarded(text.mid(1));
    default:
        return false;
    }
}

// The longest line of a text, for fitting a column to it.
int longestLine(const QString& text)
{
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            longest = std::max(longest, run);
            run = 0;
        } else {
            ++run;
        }
    }
    return std::max(longest, run);
}

// Characters "#,##0.00" shows for an amount given as plain text.
int amountWidth(const QString& text)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    int whole = int(dot < 0 ? text.size() : dot);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        --whole;
    whole = std::max(whole, 1);
    return whole + (whole - 1) / 3 + 3 + (negative ? 1 : 0);
}

int cellWidth(ExportKind kind, const QString& text)
{
    if (text.isEmpty())
        return 0;
    switch (kind) {
    case ExportKind::Amount:
        return amountWidth(text);
    case ExportKind::MonthDate:
        return 9; // "Mar, 2025"
    case ExportKind::Integer:
        return int(text.size());
    case ExportKind::Text:
        break;
    }
    return longestLine(text);
}

// Column widths in characters: the header's (bold, so one more) or the
// widest value's, whichever is wider, within bounds.
QVector<int> fittedWidths(const ExportTable& table)
{
    QVector<int> widths;
    for (const ExportColumn& c : table.columns)
        widths.push_back(int(c.title.size()) + 1);
    const int rows = table.rows ? table.rows->rowCount() : 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < table.columns.size(); ++c)
            widths[c] = std::max(widths[c], cellWidth(table.columns[c].kind, table.rows->text(r, c)));
    for (int& w : widths)
        w = std::clamp(w + 2, 6, kMaxColumnWidth);
    return widths;
}

} // namespace

ResultExportRows::ResultExportRows(const DbResult& result, const QStringList& fields) : m_result(result)
{
    for (const QString& f : fields)
        m_columns.push_back(result.columnIndex(f));
}

int ResultExportRows::rowCount() const
{
    return m_result.rowCount();
}

QString ResultExportRows::text(int row, int column) const
{
    const int c = m_columns.value(column, -1);
    return c < 0 ? QString() : m_result.text(row, c);
}

QByteArray ResultExportRows::utf8(int row, int column) const
{
    const int c = m_columns.value(column, -1);
    return c < 0 ? QByteArray() : m_result.utf8(row, c);
}

ExportFormat exportFormatFor(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return ExportFormat::Csv;
    if (suffix == QLatin1String("xlsx"))
        return ExportFormat::Xlsx;
    throw ExportWriteError(
        QStringLiteral("Cannot write \"%1\": the name must end in .xlsx or .csv.").arg(fileName));
}

QDate exportDate(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    if (iso.isValid())
        return iso;
    // The report's own text: the month's full name and the year.
    return QLocale::c().toDate(text.simplified(), QStringLiteral("MMMM yyyy"));
}

bool writeExport(const ExportTable& table, const QString& fileName, const ExportProgress& progress)
{
    switch (exportFormatFor(fileName)) {
    case ExportFormat::Csv:
        return CsvTableWriter::write(table, fileName, progress);
    case ExportFormat::Xlsx:
        return XlsxTableWriter::write(table, fileName, progress);
    }
    return false;
}

// --- CSV ---------------------------------------------------------------

QString CsvTableWriter::guard(const QString& text)
{
    return startsGuarded(text) ? QLatin1Char('\'') + text : text;
}

QString CsvTableWriter::unguard(const QString& text)
{
    if (text.startsWith(QLatin1Char('\'')) && startsGuarded(text.mid(1)))
        return text.mid(1);
    return text;
}

QString CsvTableWriter::field(const QString& text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// The guard and the quoting on UTF-8 bytes: the same rules as guard() and
// field(), without a detour through QString for every cell.
bool bytesStartGuarded(const char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        switch (p[i]) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return true;
        case '\'':
            continue;
        default:
            return false;
        }
    }
    return false;
}

void appendField(QByteArray& out, const QByteArray& value, bool guard)
{
    const char* p = value.constData();
    const qsizetype n = value.size();
    const bool quote =
        std::any_of(p, p + n, [](char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; });
    if (quote)
        out += '"';
    if (guard && bytesStartGuarded(p, n))
        out += '\'';
    if (!quote) {
        out.append(p, n);
        return;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '"')
            out += '"';
        out += p[i];
    }
    out += '"';
}

bool isIsoDate(const QByteArray& v)
{
    if (v.size() < 10 || v.at(4) != '-' || v.at(7) != '-' || (v.size() > 10 && v.at(10) != ' '))
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (v.at(i) < '0' || v.at(i) > '9')
            return false;
    return true;
}

} // namespace

bool CsvTableWriter::write(const ExportTable& table, const QString& fileName, const ExportProgress& progress)
{
    refuseNonRegular(fileName);
    const int rows = table.rows ? table.rows->rowCount() : 0;
    if (!tell(progress, 0, rows))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportWriteError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));

    QByteArray buffer;
    buffer.reserve(1 << 17);
    const auto flush = [&] {
        if (file.write(buffer) != buffer.size())
            throw ExportWriteError(
                QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
        buffer.clear();
    };
    for (int c = 0; c < table.columns.size(); ++c) {
        if (c > 0)
            buffer += ',';
        appendField(buffer, table.columns[c].title.toUtf8(), true);
    }
    buffer += "\r\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < table.columns.size(); ++c) {
            if (c > 0)
                buffer += ',';
            const QByteArray value = table.rows->utf8(r, c);
            switch (table.columns[c].kind) {
            case ExportKind::Text:
                appendField(buffer, value, true);
                break;
            case ExportKind::MonthDate: {
                if (isIsoDate(value)) {
                    buffer.append(value.constData(), 10);
                    break;
                }
                const QDate d = exportDate(QString::fromUtf8(value));
                if (d.isValid())
                    buffer += d.toString(Qt::ISODate).toLatin1();
                else
                    appendField(buffer, value, true);
                break;
            }
            case ExportKind::Integer:
            case ExportKind::Amount:
                // The server's own text: digits, a dot, maybe a minus; never
                // grouped, so no quoting and no guard (a number is no formula).
                buffer += value;
                break;
            }
        }
        buffer += "\r\n";
        if ((r + 1) % kProgressStep == 0) {
            flush();
            if (!tell(progress, r + 1, rows)) {
                file.cancelWriting();
                return false;
            }
        }
    }
    flush();
    if (!tell(progress, rows, rows)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw ExportWriteError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    return true;
}

// --- XLSX --------------------------------------------------------------

QString XlsxTableWriter::sheetName(const QString& wanted)
{
    QString name = wanted;
    for (QChar& ch : name)
        if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // Excel keeps this name for itself; "About" is the second sheet's.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("About"), Qt::CaseInsensitive) == 0)
        name += QLatin1String(" rows");
    // A cut between the halves of a surrogate pair would leave half a character.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name.trimmed().isEmpty() ? QStringLiteral("Rows") : name;
}

namespace {

struct WorkbookCloser
{
    void operator()(lxw_workbook* wb) const
    {
        // Only reached on an error or a cancel: the workbook is dropped
        // unwritten (closing would write it out first) and the staged name
        // goes with its QTemporaryFile.
        if (wb)
            lxw_workbook_free(wb);
    }
};

void check(lxw_error rc, const QString& fileName)
{
    if (rc != LXW_NO_ERROR)
        throw ExportWriteError(
            QStringLiteral("Cannot write \"%1\": %2").arg(fileName, QString::fromUtf8(lxw_strerror(rc))));
}

// New files get the usual mode (0666 less the umask) rather than the
// temporary file's 0600; a replaced file keeps its own.
void setFinalMode(const QString& staged, const QString& target)
{
    struct stat st = {};
    const QByteArray targetPath = QFile::encodeName(target);
    mode_t mode = 0;
    if (::stat(targetPath.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(QFile::encodeName(staged).constData(), mode);
}

} // namespace

bool XlsxTableWriter::write(const ExportTable& table, const QString& fileName, const ExportProgress& progress)
{
    refuseNonRegular(fileName);
    const int rows = table.rows ? table.rows->rowCount() : 0;
    if (!tell(progress, 0, rows))
        return false;

    // libxlsxwriter writes the file when the workbook closes: it writes a
    // hidden name beside the target, which is renamed over the target only
    // once complete.
    // A link is written through, as QSaveFile does for CSV: its target is
    // replaced, the link stays.
    const QFileInfo named(fileName);
    const QFileInfo target(named.isSymLink() ? named.symLinkTarget() : named.absoluteFilePath());
    QTemporaryFile staged(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!staged.open())
        throw ExportWriteError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, staged.errorString()));
    staged.close();
    const QByteArray stagedPath = QFile::encodeName(staged.fileName());

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new_opt(stagedPath.constData(), &options));
    if (!book)
        throw ExportWriteError(
            QStringLiteral("Cannot write \"%1\": the workbook was not created.").arg(fileName));
    lxw_workbook* wb = book.get();

    lxw_format* header = workbook_add_format(wb);
    format_set_bold(header);
    lxw_format* amount = workbook_add_format(wb);
    format_set_num_format(amount, "#,##0.00");
    lxw_format* month = workbook_add_format(wb);
    format_set_num_format(month, "mmm, yyyy");

    const QByteArray sheet = sheetName(table.sheetName).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());
    lxw_worksheet* about = workbook_add_worksheet(wb, "About");
    if (!ws || !about)
        throw ExportWriteError(
            QStringLiteral("Cannot write \"%1\": the sheets were not created.").arg(fileName));

    const auto columns = lxw_col_t(table.columns.size());
    const QVector<int> widths = fittedWidths(table);
    for (lxw_col_t c = 0; c < columns; ++c)
        check(worksheet_set_column(ws, c, c, widths[int(c)], nullptr), fileName);
    for (lxw_col_t c = 0; c < columns; ++c)
        check(worksheet_write_string(ws, 0, c, table.columns[int(c)].title.toUtf8().constData(), header),
              fileName);
    worksheet_freeze_panes(ws, 1, 0);
    if (columns > 0)
        check(worksheet_autofilter(ws, 0, 0, lxw_row_t(rows), columns - 1), fileName);

    for (int r = 0; r < rows; ++r) {
        const auto row = lxw_row_t(r + 1);
        for (lxw_col_t c = 0; c < columns; ++c) {
            const QString text = table.rows->text(r, int(c));
            if (text.isEmpty())
                continue;
            lxw_error rc = LXW_NO_ERROR;
            switch (table.columns[int(c)].kind) {
            case ExportKind::Integer:
            case ExportKind::Amount: {
                bool ok = false;
                const double value = text.toDouble(&ok);
                if (ok) {
                    rc = worksheet_write_number(ws, row, c, value,
                                                table.columns[int(c)].kind == ExportKind::Amount ? amount
                                                                                                 : nullptr);
                    break;
                }
                rc = worksheet_write_string(ws, row, c, text.toUtf8().constData(), nullptr);
                break;
            }
            case ExportKind::MonthDate: {
                const QDate d = exportDate(text);
                if (d.isValid()) {
                    lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0.0};
                    rc = worksheet_write_datetime(ws, row, c, &when, month);
                    break;
                }
                rc = worksheet_write_string(ws, row, c, text.toUtf8().constData(), nullptr);
                break;
            }
            case ExportKind::Text:
                // A string cell is never run as a formula, whatever it starts with.
                rc = worksheet_write_string(ws, row, c, text.toUtf8().constData(), nullptr);
                break;
            }
            check(rc, fileName);
        }
        if ((r + 1) % kProgressStep == 0 && !tell(progress, r + 1, rows))
            return false; // the staged file goes with `staged`
    }

    int longestKey = 0;
    int longestValue = 0;
    for (const auto& [key, value] : table.about) {
        longestKey = std::max(longestKey, int(key.size()));
        longestValue = std::max(longestValue, longestLine(value));
    }
    check(worksheet_set_column(about, 0, 0, std::clamp(longestKey + 2, 8, kMaxColumnWidth), header),
          fileName);
    check(worksheet_set_column(about, 1, 1, std::clamp(longestValue + 2, 8, kMaxColumnWidth * 2), nullptr),
          fileName);
    lxw_row_t aboutRow = 0;
    for (const auto& [key, value] : table.about) {
        check(worksheet_write_string(about, aboutRow, 0, key.toUtf8().constData(), header), fileName);
        if (!value.isEmpty())
            check(worksheet_write_string(about, aboutRow, 1, value.toUtf8().constData(), nullptr), fileName);
        ++aboutRow;
    }

    if (!tell(progress, rows, rows))
        return false;
    lxw_workbook* const closing = book.release();
    check(workbook_close(closing), fileName);
    setFinalMode(staged.fileName(), fileName);
    if (std::rename(stagedPath.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw ExportWriteError(QStringLiteral("Cannot write \"%1\": %2")
                                   .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    staged.setAutoRemove(false);
    return true;
}

} // namespace quorvel
