#include "ReportDocument.h"

#include "DbResult.h"
#include "ReportText.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr double kEps = 1e-6;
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

ReportDocument::ReportDocument(std::vector<ReportRow> rows, QString quarterLine, const QLocale& locale,
                               const ReportTemplate& layout)
    : m_layout(layout), m_quarterLine(std::move(quarterLine))
{
    const auto& elements = m_layout.detail.elements;
    double lowestMemo = 0;
    for (int i = 0; i < int(elements.size()); ++i) {
        const ReportElement& e = elements[size_t(i)];
        if (e.kind != ElementKind::FieldText && e.kind != ElementKind::FieldMemo)
            continue;
        m_fieldElements.push_back(i);
        m_fieldColumn.push_back(int(reportFields().indexOf(e.text)));
        if (e.kind == ElementKind::FieldMemo) {
            m_memoElements.push_back(i);
            lowestMemo = std::max(lowestMemo, e.top + e.height);
            // Every memo of the template is Arial 8 pt.
            m_lineSpacing = ReportFontMetrics(e.fontPt, e.bold).lineSpacing();
        }
    }
    m_belowMemos = m_layout.detail.height - lowestMemo;
    prepare(std::move(rows), locale);
    paginate();
}

double ReportDocument::memoHeight(int memoSlot, int lines) const
{
    const ReportElement& e = m_layout.detail.elements[size_t(m_memoElements[size_t(memoSlot)])];
    return std::max(e.height, lines * m_lineSpacing);
}

double ReportDocument::rowHeight(const std::vector<int>& linesPerMemo) const
{
    double lowest = 0;
    for (size_t m = 0; m < m_memoElements.size(); ++m) {
        const ReportElement& e = m_layout.detail.elements[size_t(m_memoElements[m])];
        lowest = std::max(lowest, e.top + memoHeight(int(m), linesPerMemo[m]));
    }
    return std::max(m_layout.detail.height, lowest + m_belowMemos);
}

void ReportDocument::prepare(std::vector<ReportRow> rows, const QLocale& locale)
{
    const auto& elements = m_layout.detail.elements;
    std::vector<ReportFontMetrics> memoMetrics;
    for (int idx : m_memoElements)
        memoMetrics.emplace_back(elements[size_t(idx)].fontPt, elements[size_t(idx)].bold);

    m_rows.reserve(rows.size());
    for (ReportRow& in : rows) {
        PreparedRow out;
        out.texts.resize(m_fieldElements.size());
        size_t memo = 0;
        for (size_t f = 0; f < m_fieldElements.size(); ++f) {
            const ReportElement& e = elements[size_t(m_fieldElements[f])];
            const int col = m_fieldColumn[f];
            const QString value =
                col >= 0 && size_t(col) < in.values.size() ? in.values[size_t(col)] : QString();
            if (e.kind == ElementKind::FieldMemo) {
                out.memos.push_back(wrapMemo(value, memoMetrics[memo], e.width));
                ++memo;
            } else if (e.amount) {
                out.texts[f] = formatAmount(value, locale);
            } else {
                out.texts[f] = singleLine(value);
            }
        }
        m_rows.push_back(std::move(out));
    }
}

void ReportDocument::paginate()
{
    m_pages.clear();
    if (m_rows.empty()) {
        // No rows: one blank page, as the report engine prints it.
        ReportPage blank;
        blank.blank = true;
        m_pages.push_back(blank);
        return;
    }
    const double areaTop = m_layout.rowAreaTop();
    const double areaBottom = m_layout.rowAreaBottom();
    const double areaHeight = areaBottom - areaTop;
    const auto& elements = m_layout.detail.elements;
    const size_t memoCount = m_memoElements.size();

    m_pages.emplace_back();
    double y = areaTop;
    auto newPage = [&] {
        m_pages.emplace_back();
        y = areaTop;
    };

    std::vector<int> from(memoCount), remaining(memoCount), take(memoCount);
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const PreparedRow& row = m_rows[size_t(r)];
        for (size_t m = 0; m < memoCount; ++m) {
            from[m] = 0;
            remaining[m] = int(row.memos[m].size());
        }
        bool first = true;
        for (;;) {
            const double whole = rowHeight(remaining);
            const double avail = areaBottom - y;
            if (whole <= avail + kEps) {
                RowFragment part{r, y, whole, first, {}};
                for (size_t m = 0; m < memoCount; ++m)
                    part.memoLines.emplace_back(from[m], from[m] + remaining[m]);
                m_pages.back().rows.push_back(std::move(part));
                y += whole;
                break;
            }
            // A row that fits on a page of its own starts a new page; a taller
            // one is divided by memo lines, filling the space that is left.
            const bool pageHasRows = y > areaTop + kEps;
            if ((pageHasRows && whole <= areaHeight + kEps) || avail + kEps < m_layout.detail.height) {
                newPage();
                continue;
            }
            for (size_t m = 0; m < memoCount; ++m) {
                const ReportElement& e = elements[size_t(m_memoElements[m])];
                const double room = avail - m_belowMemos - e.top;
                int cap = room + kEps < e.height ? 0 : int(std::floor(room / m_lineSpacing + kEps));
                cap = std::max(cap, room + kEps >= e.height ? 1 : 0);
                take[m] = std::min(cap, remaining[m]);
            }
            RowFragment part{r, y, rowHeight(take), first, {}};
            for (size_t m = 0; m < memoCount; ++m) {
                part.memoLines.emplace_back(from[m], from[m] + take[m]);
                from[m] += take[m];
                remaining[m] -= take[m];
            }
            m_pages.back().rows.push_back(std::move(part));
            first = false;
            newPage();
        }
    }

    // The signatory block is never divided.
    const double summary = m_layout.summary.height;
    if (areaBottom - y + kEps < summary)
        newPage();
    m_pages.back().summary = true;
    m_pages.back().summaryTop = y;
}

} // namespace quorvel
