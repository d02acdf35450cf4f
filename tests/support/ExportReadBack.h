#pragma once

// Reading exported files back the way a spreadsheet would: a small RFC 4180
// reader for CSV, and for XLSX the package's parts (unzip -p) read as XML.

#include <QDate>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QStringDecoder>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

namespace quorvel::test {

struct CsvFile
{
    QVector<QStringList> records;
    bool crlfOnly = true; // every record ends in CR LF
    bool hasBom = false;  // starts with a UTF-8 byte-order mark
    bool validUtf8 = true;
};

// RFC 4180: fields separated by commas, records by CR LF; a quoted field
// may hold commas, quotes (doubled) and line breaks.
inline CsvFile readCsv(const QString& path)
{
    CsvFile out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    out.hasBom = bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    out.validUtf8 = !decoder.hasError();
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\n') || i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))
                out.crlfOnly = false;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            record << field;
            out.records << record;
            record.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !record.isEmpty()) {
        record << field;
        out.records << record;
        out.crlfOnly = false;
    }
    return out;
}

inline QByteArray zipPart(const QString& path, const QString& part)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    unzip.waitForFinished(30000);
    return unzip.exitCode() == 0 ? unzip.readAllStandardOutput() : QByteArray();
}

struct XlsxCell
{
    QString type;  // "n" (number), "s" (shared string), "inlineStr", "str", "b"...
    QString value; // the text of a string cell, the number as written otherwise
    int style = 0;
    bool formula = false;
};

struct XlsxStyle
{
    QString numberFormat; // empty: General
    bool bold = false;
};

struct XlsxSheet
{
    QMap<QPair<int, int>, XlsxCell> cells; // (row, column), both from 0
    int frozenRows = 0;
    QString autoFilter;
    QVector<double> columnWidths; // per column from 0, 0 where none is set
    int rowCount() const
    {
        int n = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            n = std::max(n, it.key().first + 1);
        return n;
    }
    XlsxCell cell(int row, int column) const { return cells.value({row, column}); }
};

struct XlsxBook
{
    QStringList sheetNames;
    QVector<XlsxSheet> sheets;
    QVector<XlsxStyle> styles;
    bool anyFormula = false;
    XlsxStyle styleOf(const XlsxCell& c) const { return styles.value(c.style); }
};

inline QPair<int, int> cellRef(const QString& ref)
{
    int column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        column = column * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {ref.mid(i).toInt() - 1, column - 1};
}

inline XlsxBook readXlsx(const QString& path)
{
    XlsxBook book;
    {
        QXmlStreamReader x(zipPart(path, QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                book.sheetNames << x.attributes().value(QLatin1String("name")).toString();
        }
    }
    QStringList shared;
    {
        QXmlStreamReader x(zipPart(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    {
        QMap<int, QString> formats = {{14, QStringLiteral("m/d/yyyy")}};
        QVector<bool> fontBold;
        QXmlStreamReader x(zipPart(path, QStringLiteral("xl/styles.xml")));
        bool inFonts = false;
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                if (n == QLatin1String("numFmt"))
                    formats[x.attributes().value(QLatin1String("numFmtId")).toInt()] =
                        x.attributes().value(QLatin1String("formatCode")).toString();
                else if (n == QLatin1String("fonts"))
                    inFonts = true;
                else if (n == QLatin1String("font") && inFonts)
                    fontBold << false;
                else if (n == QLatin1String("b") && inFonts && !fontBold.isEmpty())
                    fontBold.back() = true;
                else if (n == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (n == QLatin1String("xf") && inXfs)
                    book.styles << XlsxStyle{
                        formats.value(x.attributes().value(QLatin1String("numFmtId")).toInt()),
                        fontBold.value(x.attributes().value(QLatin1String("fontId")).toInt())};
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("fonts"))
                    inFonts = false;
                if (x.name() == QLatin1String("cellXfs"))
                    inXfs = false;
            }
        }
    }
    for (int s = 0; s < book.sheetNames.size(); ++s) {
        XlsxSheet sheet;
        QXmlStreamReader x(zipPart(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1)));
        QPair<int, int> at;
        XlsxCell cell;
        bool inCell = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                const auto a = x.attributes();
                if (n == QLatin1String("pane") && a.value(QLatin1String("state")) == QLatin1String("frozen"))
                    sheet.frozenRows = a.value(QLatin1String("ySplit")).toInt();
                else if (n == QLatin1String("autoFilter"))
                    sheet.autoFilter = a.value(QLatin1String("ref")).toString();
                else if (n == QLatin1String("col")) {
                    const int min = a.value(QLatin1String("min")).toInt();
                    const int max = a.value(QLatin1String("max")).toInt();
                    for (int c = min; c <= max; ++c) {
                        if (sheet.columnWidths.size() < c)
                            sheet.columnWidths.resize(c);
                        sheet.columnWidths[c - 1] = a.value(QLatin1String("width")).toDouble();
                    }
                } else if (n == QLatin1String("c")) {
                    inCell = true;
                    at = cellRef(a.value(QLatin1String("r")).toString());
                    cell =
                        XlsxCell{a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString()
                                                                    : QStringLiteral("n"),
                                 {},
                                 a.value(QLatin1String("s")).toInt(),
                                 false};
                } else if (inCell && n == QLatin1String("f")) {
                    cell.formula = true;
                    book.anyFormula = true;
                } else if (inCell && n == QLatin1String("v")) {
                    const QString v = x.readElementText();
                    cell.value = cell.type == QLatin1String("s") ? shared.value(v.toInt()) : v;
                } else if (inCell && n == QLatin1String("t")) {
                    cell.value += x.readElementText();
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                sheet.cells.insert(at, cell);
                inCell = false;
            }
        }
        book.sheets << sheet;
    }
    return book;
}

// Excel's serial day number of a date (1900 date system).
inline double excelSerial(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

} // namespace quorvel::test
