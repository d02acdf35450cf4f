#include "ReportDocument.h"

#include "ReportText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace quorvel {

namespace {
constexpr double kEps = 1e-6;
} // namespace

double PlacedText::width() const
{
    return advance / 64.0 / kUnitsPerMm;
}

double PlacedText::left(const ReportElement& e) const
{
    return alignedLeft(e, width());
}

double fieldFontSize(const ReportElement& field, const QString& text, double width)
{
    if (!field.amount || width <= field.width)
        return field.fontPt;
    // A cut amount would print a different number.
    double pt = std::floor(field.fontPt * field.width / width * 10) / 10;
    while (pt > 1 && reportMetrics(pt, field.bold).width(text) > field.width)
        pt -= 0.1;
    return pt;
}

const QStringList& reportFields()
{
    static const QStringList fields = {
        QStringLiteral("bud_year"),         QStringLiteral("type_dev"),      QStringLiteral("title_dev"),
        QStringLiteral("specific_loc"),     QStringLiteral("mode_dev"),      QStringLiteral("num_benef"),
        QStringLiteral("appropriation"),    QStringLiteral("obligation"),    QStringLiteral("disbursement"),
        QStringLiteral("implement_period"), QStringLiteral("estimate_comp"), QStringLiteral("remark_status")};
    return fields;
}

std::vector<ReportRow> reportRows(const DbResult& result)
{
    const QStringList& fields = reportFields();
    std::vector<int> columns;
    for (const QString& f : fields)
        columns.push_back(result.columnIndex(f));
    std::vector<ReportRow> rows;
    rows.reserve(size_t(result.rowCount()));
    for (int r = 0; r < result.rowCount(); ++r) {
        ReportRow row;
        row.values.reserve(columns.size());
        for (int c : columns)
            row.values.push_back(c < 0 || result.isNull(r, c) ? QString() : result.text(r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------------------

// The rows as laid out, shared by the documents that differ only in their
// quarter line. Rows are read from the source, measured and placed in order;
// the source goes once the last row is placed.
class ReportDocument::Body final
{
public:
    Body(const ReportTemplate& layout, const QLocale& locale);

    const ReportTemplate& layout;
    const QLocale locale;
    std::vector<int> fieldElements;
    std::vector<int> fieldColumn; // per field element: index into reportFields()
    std::vector<int> memoElements;
    std::vector<int> memoField; // per memo slot: its index in fieldElements
    double lineSpacing = 0;
    double belowMemos = 0; // from the lowest memo's bottom to the band's bottom
    std::vector<ReportFont> fonts;

    // Source, until every row is placed.
    std::vector<ReportRow> inputRows;
    DbResult inputResult;
    std::vector<int> resultColumns; // per reportFields(): column of the result
    int rowTotal = 0;

    // Laid out so far.
    std::vector<QString> rowText;      // per row: the characters of its texts
    std::vector<quint32> textBegin{0}; // per row: first of its placed texts; one more at the end
    std::vector<PlacedText> texts;
    std::vector<quint32> memoLineCount; // per row and memo slot
    std::deque<ReportPage> pages;
    int rowsPlaced = 0;
    bool done = false;

    int fontIndex(double pt, bool bold);
    double memoHeight(int memoSlot, int lines) const;
    double rowHeight(const std::vector<int>& linesPerMemo) const;
    int ready() const { return done ? int(pages.size()) : std::max(0, int(pages.size()) - 1); }
    void placeNextRow();
    void finish();

private:
    QString sourceValue(int row, int field);
    void prepareRow(int row);
    void paginateRow(int row);

    double m_y = 0;
    // Scratch of prepareRow, kept to spare allocations.
    QStringList m_lines;
    std::vector<double> m_widths;
    std::vector<int> m_from, m_remaining, m_take;
};

ReportDocument::Body::Body(const ReportTemplate& layoutIn, const QLocale& localeIn)
    : layout(layoutIn), locale(localeIn)
{
    const auto& elements = layout.detail.elements;
    double lowestMemo = 0;
    for (int i = 0; i < int(elements.size()); ++i) {
        const ReportElement& e = elements[size_t(i)];
        if (e.kind != ElementKind::FieldText && e.kind != ElementKind::FieldMemo)
            continue;
        fieldElements.push_back(i);
        fieldColumn.push_back(int(reportFields().indexOf(e.text)));
        fontIndex(e.fontPt, e.bold);
        if (e.kind == ElementKind::FieldMemo) {
            memoElements.push_back(i);
            memoField.push_back(int(fieldElements.size()) - 1);
            lowestMemo = std::max(lowestMemo, e.top + e.height);
            // Every memo of the template is Arial 8 pt.
            lineSpacing = reportMetrics(e.fontPt, e.bold).lineSpacing();
        }
    }
    belowMemos = layout.detail.height - lowestMemo;
    m_y = layout.rowAreaTop();
}

int ReportDocument::Body::fontIndex(double pt, bool bold)
{
    // Sizes are told apart in tenths of a point, as the metrics are.
    for (size_t i = 0; i < fonts.size(); ++i)
        if (std::lround(fonts[i].pointSize * 10) == std::lround(pt * 10) && fonts[i].bold == bold)
            return int(i);
    fonts.push_back({pt, bold, reportFont(pt, bold), reportMetrics(pt, bold).ascent()});
    return int(fonts.size()) - 1;
}

double ReportDocument::Body::memoHeight(int memoSlot, int lines) const
{
    const ReportElement& e = layout.detail.elements[size_t(memoElements[size_t(memoSlot)])];
    return std::max(e.height, lines * lineSpacing);
}

double ReportDocument::Body::rowHeight(const std::vector<int>& linesPerMemo) const
{
    double lowest = 0;
    for (size_t m = 0; m < memoElements.size(); ++m) {
        const ReportElement& e = layout.detail.elements[size_t(memoElements[m])];
        lowest = std::max(lowest, e.top + memoHeight(int(m), linesPerMemo[m]));
    }
    return std::max(layout.detail.height, lowest + belowMemos);
}

QString ReportDocument::Body::sourceValue(int row, int field)
{
    const int col = fieldColumn[size_t(field)];
    if (col < 0)
        return {};
    if (!inputRows.empty()) {
        std::vector<QString>& values = inputRows[size_t(row)].values;
        // Taken, not copied: the source row is not read again.
        return size_t(col) < values.size() ? std::move(values[size_t(col)]) : QString();
    }
    const int c = resultColumns[size_t(col)];
    return c < 0 || inputResult.isNull(row, c) ? QString() : inputResult.text(row, c);
}

void ReportDocument::Body::prepareRow(int row)
{
    const auto& elements = layout.detail.elements;
    QString chars;
    const auto place = [&](const QString& text, double widthMm, int line, int field, int font) {
        PlacedText t;
        t.start = quint32(chars.size());
        t.length = quint32(text.size());
        t.advance = quint32(std::llround(widthMm * kUnitsPerMm * 64));
        t.line = quint16(std::min(line, int(std::numeric_limits<quint16>::max())));
        t.field = quint8(field);
        t.font = quint8(font);
        chars += text;
        texts.push_back(t);
        return &texts.back();
    };
    for (size_t f = 0; f < fieldElements.size(); ++f) {
        const ReportElement& e = elements[size_t(fieldElements[f])];
        const QString value = sourceValue(row, int(f));
        if (e.kind == ElementKind::FieldMemo) {
            const ReportFontMetrics& fm = reportMetrics(e.fontPt, e.bold);
            wrapMemo(value, fm, e.width, m_lines, m_widths);
            memoLineCount.push_back(quint32(m_lines.size()));
            const int font = fontIndex(e.fontPt, e.bold);
            for (int i = 0; i < int(m_lines.size()); ++i)
                if (!m_lines[i].isEmpty())
                    place(m_lines[i], m_widths[size_t(i)], i, int(f), font);
            continue;
        }
        const QString text = e.amount ? formatAmount(value, locale) : singleLine(value);
        if (text.isEmpty())
            continue;
        // An amount wider than its box is set smaller to show every digit;
        // other field texts are cut at the box.
        double w = reportMetrics(e.fontPt, e.bold).width(text);
        double pt = e.fontPt;
        if (e.amount && w > e.width) {
            pt = fieldFontSize(e, text, w);
            w = reportMetrics(pt, e.bold).width(text);
        }
        PlacedText* t = place(text, w, 0, int(f), fontIndex(pt, e.bold));
        if (w > e.width)
            t->font |= PlacedText::kClipped;
    }
    chars.squeeze();
    rowText.push_back(std::move(chars));
    textBegin.push_back(quint32(texts.size()));
}

void ReportDocument::Body::paginateRow(int r)
{
    const double areaTop = layout.rowAreaTop();
    const double areaBottom = layout.rowAreaBottom();
    const double areaHeight = areaBottom - areaTop;
    const auto& elements = layout.detail.elements;
    const size_t memoCount = memoElements.size();
    if (pages.empty())
        pages.emplace_back();
    const auto newPage = [&] {
        pages.emplace_back();
        m_y = areaTop;
    };

    m_from.assign(memoCount, 0);
    m_remaining.resize(memoCount);
    m_take.resize(memoCount);
    for (size_t m = 0; m < memoCount; ++m)
        m_remaining[m] = int(memoLineCount[size_t(r) * memoCount + m]);
    bool first = true;
    for (;;) {
        const double whole = rowHeight(m_remaining);
        const double avail = areaBottom - m_y;
        if (whole <= avail + kEps) {
            RowFragment part{r, m_y, whole, first, {}};
            part.memoLines.reserve(memoCount);
            for (size_t m = 0; m < memoCount; ++m)
                part.memoLines.emplace_back(m_from[m], m_from[m] + m_remaining[m]);
            pages.back().rows.push_back(std::move(part));
            m_y += whole;
            return;
        }
        // A row that fits on a page of its own starts a new page; a taller
        // one is divided by memo lines, filling the space that is left.
        const bool pageHasRows = m_y > areaTop + kEps;
        if ((pageHasRows && whole <= areaHeight + kEps) || avail + kEps < layout.detail.height) {
            newPage();
            continue;
        }
        for (size_t m = 0; m < memoCount; ++m) {
            const ReportElement& e = elements[size_t(memoElements[m])];
            const double room = avail - belowMemos - e.top;
            int cap = room + kEps < e.height ? 0 : int(std::floor(room / lineSpacing + kEps));
            cap = std::max(cap, room + kEps >= e.height ? 1 : 0);
            m_take[m] = std::min(cap, m_remaining[m]);
        }
        RowFragment part{r, m_y, rowHeight(m_take), first, {}};
        part.memoLines.reserve(memoCount);
        for (size_t m = 0; m < memoCount; ++m) {
            part.memoLines.emplace_back(m_from[m], m_from[m] + m_take[m]);
            m_from[m] += m_take[m];
            m_remaining[m] -= m_take[m];
        }
        pages.back().rows.push_back(std::move(part));
        first = false;
        newPage();
    }
}

void ReportDocument::Body::placeNextRow()
{
    const int r = rowsPlaced;
    prepareRow(r);
    paginateRow(r);
    ++rowsPlaced;
    if (rowsPlaced == rowTotal)
        finish();
}

void ReportDocument::Body::finish()
{
    done = true;
    // The query's rows are no longer needed.
    inputRows = {};
    inputResult = DbResult();
    texts.shrink_to_fit();
    if (rowTotal == 0) {
        // No rows: one blank page, as the report engine prints it.
        pages.clear();
        ReportPage blank;
        blank.blank = true;
        pages.push_back(blank);
        return;
    }
    // The signatory block is never divided.
    if (layout.rowAreaBottom() - m_y + kEps < layout.summary.height) {
        pages.emplace_back();
        m_y = layout.rowAreaTop();
    }
    pages.back().summary = true;
    pages.back().summaryTop = m_y;
}

// ---------------------------------------------------------------------------

namespace {
std::vector<double> bandLefts(const ReportBand& band, const QString& quarterLine)
{
    std::vector<double> lefts(band.elements.size(), 0);
    for (size_t i = 0; i < band.elements.size(); ++i) {
        const ReportElement& e = band.elements[i];
        if (e.kind != ElementKind::Label)
            continue;
        const QString& text = e.name == QLatin1String("ppLabel3") ? quarterLine : e.text;
        lefts[i] = alignedLeft(e, reportMetrics(e.fontPt, e.bold).width(text));
    }
    return lefts;
}
} // namespace

ReportDocument::ReportDocument(std::vector<ReportRow> rows, QString quarterLine, const QLocale& locale,
                               const ReportTemplate& layout)
    : m_body(std::make_shared<Body>(layout, locale)), m_layout(layout), m_quarterLine(std::move(quarterLine)),
      m_headerLefts(bandLefts(layout.header, m_quarterLine)),
      m_summaryLefts(bandLefts(layout.summary, m_quarterLine))
{
    m_body->rowTotal = int(rows.size());
    m_body->inputRows = std::move(rows);
    if (m_body->rowTotal == 0)
        m_body->finish();
}

std::shared_ptr<const ReportDocument> ReportDocument::fromResult(const DbResult& result, QString quarterLine,
                                                                 const QLocale& locale,
                                                                 const ReportTemplate& layout)
{
    return std::make_shared<const ReportDocument>(Tag{}, result, std::move(quarterLine), locale, layout);
}

std::shared_ptr<const ReportDocument> ReportDocument::withQuarterLine(QString quarterLine) const
{
    return std::make_shared<const ReportDocument>(Tag{}, *this, std::move(quarterLine));
}

ReportDocument::ReportDocument(Tag, const DbResult& result, QString quarterLine, const QLocale& locale,
                               const ReportTemplate& layout)
    : m_body(std::make_shared<Body>(layout, locale)), m_layout(layout), m_quarterLine(std::move(quarterLine)),
      m_headerLefts(bandLefts(layout.header, m_quarterLine)),
      m_summaryLefts(bandLefts(layout.summary, m_quarterLine))
{
    for (const QString& f : reportFields())
        m_body->resultColumns.push_back(result.columnIndex(f));
    m_body->rowTotal = result.rowCount();
    m_body->inputResult = result;
    if (m_body->rowTotal == 0)
        m_body->finish();
}

ReportDocument::ReportDocument(Tag, const ReportDocument& other, QString quarterLine)
    : m_body(other.m_body), m_layout(other.m_layout), m_quarterLine(std::move(quarterLine)),
      m_headerLefts(bandLefts(m_layout.header, m_quarterLine)),
      m_summaryLefts(bandLefts(m_layout.summary, m_quarterLine))
{
}

ReportDocument::~ReportDocument() = default;

bool ReportDocument::complete() const
{
    return m_body->done;
}

int ReportDocument::pagesReady() const
{
    return m_body->ready();
}

int ReportDocument::rowsLaidOut() const
{
    return m_body->rowsPlaced;
}

int ReportDocument::layOutPages(int pages) const
{
    Body& b = *m_body;
    while (!b.done && b.ready() < pages)
        b.placeNextRow();
    return b.ready();
}

bool ReportDocument::layOutMore(int rows) const
{
    Body& b = *m_body;
    for (int i = 0; i < rows && !b.done; ++i)
        b.placeNextRow();
    return b.done;
}

int ReportDocument::pageCount() const
{
    return layOutPages(std::numeric_limits<int>::max());
}

const ReportPage& ReportDocument::page(int index) const
{
    layOutPages(index + 1);
    return m_body->pages.at(size_t(index));
}

const std::deque<ReportPage>& ReportDocument::pages() const
{
    pageCount();
    return m_body->pages;
}

int ReportDocument::rowCount() const
{
    return m_body->rowTotal;
}

ReportDocument::PreparedRow ReportDocument::row(int index) const
{
    Body& b = *m_body;
    if (index < 0 || index >= b.rowTotal)
        throw std::out_of_range("report row");
    while (b.rowsPlaced <= index)
        b.placeNextRow();
    PreparedRow out;
    out.texts.resize(b.fieldElements.size());
    const size_t memoCount = b.memoElements.size();
    std::vector<int> memoSlot(b.fieldElements.size(), -1);
    for (size_t m = 0; m < memoCount; ++m) {
        memoSlot[size_t(b.memoField[m])] = int(m);
        out.memos.emplace_back();
        for (quint32 i = 0; i < b.memoLineCount[size_t(index) * memoCount + m]; ++i)
            out.memos.back() << QString();
    }
    const RowTexts placed = placedTexts(index);
    for (const PlacedText* t = placed.begin; t != placed.end; ++t) {
        const QString text = placed.text->mid(qsizetype(t->start), qsizetype(t->length));
        const int slot = memoSlot[t->field];
        if (slot < 0)
            out.texts[t->field] = text;
        else
            out.memos[size_t(slot)][t->line] = text;
    }
    return out;
}

const std::vector<int>& ReportDocument::fieldElements() const
{
    return m_body->fieldElements;
}

const std::vector<int>& ReportDocument::memoElements() const
{
    return m_body->memoElements;
}

double ReportDocument::memoHeight(int memoSlot, int lines) const
{
    return m_body->memoHeight(memoSlot, lines);
}

double ReportDocument::rowHeight(const std::vector<int>& linesPerMemo) const
{
    return m_body->rowHeight(linesPerMemo);
}

double ReportDocument::memoLineSpacing() const
{
    return m_body->lineSpacing;
}

ReportDocument::RowTexts ReportDocument::placedTexts(int row) const
{
    const Body& b = *m_body;
    const PlacedText* base = b.texts.data();
    return {base + b.textBegin[size_t(row)], base + b.textBegin[size_t(row) + 1], &b.rowText[size_t(row)]};
}

const ReportFont& ReportDocument::font(int index) const
{
    return m_body->fonts[size_t(index & ~PlacedText::kClipped)];
}

double ReportDocument::labelLeft(const ReportBand& band, int element) const
{
    if (&band == &m_layout.header)
        return m_headerLefts[size_t(element)];
    if (&band == &m_layout.summary)
        return m_summaryLefts[size_t(element)];
    const ReportElement& e = band.elements[size_t(element)];
    return alignedLeft(e, reportMetrics(e.fontPt, e.bold).width(labelText(e)));
}

const QString& ReportDocument::labelText(const ReportElement& e) const
{
    return e.name == QLatin1String("ppLabel3") ? m_quarterLine : e.text;
}

} // namespace quorvel
