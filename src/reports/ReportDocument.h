#pragma once

#include "DbResult.h"
#include "ReportLayout.h"

#include <QFont>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

namespace quorvel {

// The fields the detail band prints, in the report query's order.
const QStringList& reportFields();

// One row of the report query: a value per field of reportFields(), null
// where the server sent NULL.
struct ReportRow
{
    std::vector<QString> values;
};

std::vector<ReportRow> reportRows(const DbResult& result);

// The font size a field text prints in, given its width (mm) at its own
// size: its own, except for an amount wider than its box, which is set
// smaller to show every digit.
double fieldFontSize(const ReportElement& field, const QString& text, double width);

// The part of a row that lies on one page: its top (mm from the top of the
// printable area), its height, and the memo lines it shows.
struct RowFragment
{
    int row = 0;
    double top = 0;
    double height = 0;
    bool first = true;                          // field texts print with the row's first part only
    std::vector<std::pair<int, int>> memoLines; // per memo: [from, to)
};

struct ReportPage
{
    bool blank = false;
    std::vector<RowFragment> rows;
    bool summary = false;
    double summaryTop = 0;
};

// A text of a row as the layout placed it: measured once, here, so that
// drawing only paints. Its characters lie in the row's text.
struct PlacedText
{
    quint32 start = 0;
    quint32 length = 0;
    // Its width as measured, in 1/64 of a drawing unit (the font engine's
    // own fixed-point step, so kept exactly); see left().
    quint32 advance = 0;
    quint16 line = 0; // memo line (0 for a field text)
    quint8 field = 0; // index into fieldElements()
    quint8 font = 0;  // index into the document's fonts; kClipped marks a text cut at its box
    static constexpr quint8 kClipped = 0x80;

    double width() const; // mm
    // Where it starts (mm from the left margin) in its element.
    double left(const ReportElement& e) const;
};

// A font the report prints in, made once per document.
struct ReportFont
{
    double pointSize = 0;
    bool bold = false;
    QFont font;
    double ascent = 0; // mm
};

// A laid-out report: every page's bands are placed once, here; drawing a
// page (ReportRenderer) reads this and may happen in any order, any number
// of times, on any device.
//
// Rows are laid out in order as pages are asked for, so the first page of a
// long report is ready at once; asking for the page count lays out the rest.
// The source rows (the query's result) are let go once every row is laid out.
class ReportDocument final
{
public:
    struct PreparedRow
    {
        std::vector<QString> texts;     // per detail field element: the text printed
        std::vector<QStringList> memos; // per memo slot: wrapped lines
    };

    ReportDocument(std::vector<ReportRow> rows, QString quarterLine, const QLocale& locale = QLocale(),
                   const ReportTemplate& layout = Dep20Layout());
    // Rows read straight from the report query's result as they are laid out.
    static std::shared_ptr<const ReportDocument> fromResult(const DbResult& result, QString quarterLine,
                                                            const QLocale& locale = QLocale(),
                                                            const ReportTemplate& layout = Dep20Layout());
    // The same laid-out rows under another quarter line.
    std::shared_ptr<const ReportDocument> withQuarterLine(QString quarterLine) const;

private:
    struct Tag
    {
    };

public:
    ReportDocument(Tag, const DbResult& result, QString quarterLine, const QLocale& locale,
                   const ReportTemplate& layout);
    ReportDocument(Tag, const ReportDocument& other, QString quarterLine);
    ~ReportDocument();

    const ReportTemplate& layout() const { return m_layout; }
    const QString& quarterLine() const { return m_quarterLine; }
    int pageCount() const;
    const ReportPage& page(int index) const;
    const std::deque<ReportPage>& pages() const;
    int rowCount() const;
    PreparedRow row(int index) const;

    // Pages whose content is final so far (without laying out more).
    int pagesReady() const;
    // Rows placed so far, of rowCount().
    int rowsLaidOut() const;
    bool complete() const;
    // Lays out rows until `pages` pages are final or every row is placed;
    // returns the pages final then.
    int layOutPages(int pages) const;
    // Lays out about `rows` more rows; returns whether every row is placed.
    bool layOutMore(int rows) const;

    // Detail elements that print a field, and which of them are memos.
    const std::vector<int>& fieldElements() const;
    const std::vector<int>& memoElements() const;
    // Height of a memo of `lines` lines, and of a row part showing these lines.
    double memoHeight(int memoSlot, int lines) const;
    double rowHeight(const std::vector<int>& linesPerMemo) const;
    double memoLineSpacing() const;

    // What drawing reads: the placed texts of a row and their characters,
    // the fonts, and where each label of a band starts (mm, band x).
    struct RowTexts
    {
        const PlacedText* begin = nullptr;
        const PlacedText* end = nullptr;
        const QString* text = nullptr;
    };
    RowTexts placedTexts(int row) const;
    const ReportFont& font(int index) const;
    double labelLeft(const ReportBand& band, int element) const;
    const QString& labelText(const ReportElement& e) const;

    class Body;

private:
    std::shared_ptr<Body> m_body;
    const ReportTemplate& m_layout;
    QString m_quarterLine;
    std::vector<double> m_headerLefts;
    std::vector<double> m_summaryLefts;
};

} // namespace quorvel
