/*
 * Paints laid-out report pages through a QPainter. Coordinates stay in millimetres and u() scales
 * them to painter units. drawPage() draws the header band, then each row part of the page, then
 * the summary when the page carries it. Labels and field texts are painted at the positions and
 * fonts the document already worked out. print() first finishes the document's layout and then
 * sends each requested page to a paged device, reporting progress and stopping when it is
 * cancelled.
 */
#include "ReportRenderer.h"

#include "Errors.h"
#include "ReportText.h"
#include "SealPicture.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace quorvel {

namespace {

// Converts millimetres into the painter's working units. drawPage() scales the painter so that
// kUnitsPerMm units equal one millimetre.
constexpr double u(double mm)
{
    return mm * kUnitsPerMm;
}

// Fonts and metrics are made once per size: a page draws hundreds of texts.
struct FontSet
{
    QFont font;
    ReportFontMetrics metrics;
};

const FontSet& fontFor(double pt, bool bold)
{
    // Entries are never erased, so returned references last for the whole program. The cache key
    // is the size in tenths of a point, so 8.0 and 8.04 pt share an entry.
    static std::map<std::pair<long, bool>, std::unique_ptr<FontSet>> cache;
    const auto key = std::make_pair(std::lround(pt * 10), bold);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache
                 .emplace(key, std::make_unique<FontSet>(
                                   FontSet{reportFont(pt, bold), ReportFontMetrics(pt, bold)}))
                 .first;
    return *it->second;
}

} // namespace

QPageLayout reportPageLayout(const ReportTemplate& layout)
{
    // The size is given with its short side first and then turned to landscape. ExactMatch keeps
    // the 215.9 by 330.201 mm custom size and does not snap to a standard paper size.
    const QPageSize size(QSizeF(layout.paperHeight, layout.paperWidth), QPageSize::Millimeter,
                         layout.paperName, QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// `top` and `bottom` are the rule's final y positions in mm. A Top rule uses only `top` and runs
// across the width, and a Right rule sits at left plus width.
void ReportRenderer::drawRule(QPainter& p, const ReportElement& e, double top, double bottom) const
{
    switch (e.edge) {
    case RuleEdge::Top:
        p.drawLine(QPointF(u(e.left), u(top)), QPointF(u(e.left + e.width), u(top)));
        break;
    case RuleEdge::Left:
        p.drawLine(QPointF(u(e.left), u(top)), QPointF(u(e.left), u(bottom)));
        break;
    case RuleEdge::Right:
        p.drawLine(QPointF(u(e.left + e.width), u(top)), QPointF(u(e.left + e.width), u(bottom)));
        break;
    }
}

void ReportRenderer::drawBand(QPainter& p, const ReportBand& band, double top) const
{
    for (int i = 0; i < int(band.elements.size()); ++i) {
        const ReportElement& e = band.elements[size_t(i)];
        switch (e.kind) {
        case ElementKind::Rule:
            drawRule(p, e, top + e.top, top + e.top + e.height);
            break;
        case ElementKind::Image:
            // The seal picture is scaled into the element's box whatever its own aspect ratio.
            p.drawImage(QRectF(u(e.left), u(top + e.top), u(e.width), u(e.height)), citySeal());
            break;
        case ElementKind::Label: {
            // Labels never wrap or cut: the text keeps its alignment point,
            // placed once per document.
            const FontSet& fs = fontFor(e.fontPt, e.bold);
            p.setFont(fs.font);
            // The baseline sits one ascent below the element's top. The x position comes from the
            // document's placement for this band and element index, so it does not depend on the
            // painter.
            p.drawText(QPointF(u(m_doc.labelLeft(band, i)), u(top + e.top + fs.metrics.ascent())),
                       m_doc.labelText(e));
            break;
        }
        // Field elements are never drawn from a band here. Row data is painted by drawRow() from
        // the document's placed texts.
        case ElementKind::FieldText:
        case ElementKind::FieldMemo:
            break;
        }
    }
}

double ReportRenderer::fieldFontSize(const ReportElement& field, const QString& text)
{
    // Measures the text at the field's own font and lets the free function choose the size from
    // that width.
    return quorvel::fieldFontSize(field, text, fontFor(field.fontPt, field.bold).metrics.width(text));
}

QRectF ReportRenderer::labelRect(const ReportElement& label, const QString& text)
{
    const FontSet& fs = fontFor(label.fontPt, label.bold);
    const double w = fs.metrics.width(text);
    // The rectangle is in band coordinates, not offset by the band's top on the page, and its
    // height is one line spacing.
    return QRectF(alignedLeft(label, w), label.top, w, fs.metrics.lineSpacing());
}

std::vector<QLineF> ReportRenderer::detailRules(const ReportDocument& document, const RowFragment& part)
{
    const ReportBand& band = document.layout().detail;
    // Anchored rules keep their distance to the band's bottom; stretching
    // ones run down to it, so a taller row is framed over its full height.
    const double growth = part.height - band.height;
    std::vector<QLineF> lines;
    for (const ReportElement& e : band.elements) {
        if (e.kind != ElementKind::Rule)
            continue;
        const double t = part.top + e.top + (e.anchoredBottom ? growth : 0);
        const double b = e.stretches ? part.top + part.height : t + e.height;
        switch (e.edge) {
        case RuleEdge::Top:
            lines.emplace_back(e.left, t, e.left + e.width, t);
            break;
        case RuleEdge::Left:
            lines.emplace_back(e.left, t, e.left, b);
            break;
        case RuleEdge::Right:
            lines.emplace_back(e.left + e.width, t, e.left + e.width, b);
            break;
        }
    }
    return lines;
}

void ReportRenderer::drawRow(QPainter& p, const RowFragment& part) const
{
    const auto& elements = m_doc.layout().detail.elements;
    const std::vector<int>& fields = m_doc.fieldElements();
    const double top = part.top;

    for (const QLineF& line : detailRules(m_doc, part))
        p.drawLine(QLineF(line.p1() * kUnitsPerMm, line.p2() * kUnitsPerMm));

    // Everything below was measured and placed by the layout: here the
    // texts are only painted.
    const ReportDocument::RowTexts placed = m_doc.placedTexts(part.row);
    const double spacing = m_doc.memoLineSpacing();
    const std::vector<int>& memoFields = memoFieldSlots();
    int currentFont = -1;
    for (const PlacedText* t = placed.begin; t != placed.end; ++t) {
        const ReportElement& e = elements[size_t(fields[t->field])];
        double y = top + e.top;
        const int slot = memoFields[t->field];
        if (slot >= 0) {
            const auto [from, to] = part.memoLines[size_t(slot)];
            if (t->line < from || t->line >= to)
                continue;
            y += (t->line - from) * spacing;
        } else if (!part.first) {
            continue;
        }
        const ReportFont& font = m_doc.font(t->font);
        // The clipped flag is packed into the font index and is masked off to tell real font
        // changes apart.
        const int fontIndex = t->font & ~PlacedText::kClipped;
        if (fontIndex != currentFont) {
            p.setFont(font.font);
            currentFont = fontIndex;
        }
        // fromRawData shares the document's buffer without copying, so `text` is used only while
        // `placed` is alive.
        const QString text = QString::fromRawData(placed.text->constData() + t->start, qsizetype(t->length));
        const QPointF at(u(t->left(e)), u(y + font.ascent));
        if (!(t->font & PlacedText::kClipped)) {
            p.drawText(at, text);
            continue;
        }
        // A field text is cut at its box.
        p.save();
        p.setClipRect(QRectF(u(e.left), u(top + e.top), u(e.width), u(e.height)), Qt::IntersectClip);
        p.drawText(at, text);
        p.restore();
        // Restoring the painter state after a clipped text makes the next text set its font again.
        currentFont = -1;
    }
}

const std::vector<int>& ReportRenderer::memoFieldSlots() const
{
    // Built once per renderer. If there are no field elements the vector stays empty and is
    // rebuilt on each call. A field listed twice among the memos gets the later slot.
    if (m_memoSlots.empty()) {
        const std::vector<int>& fields = m_doc.fieldElements();
        const std::vector<int>& memos = m_doc.memoElements();
        m_memoSlots.assign(fields.size(), -1);
        for (size_t f = 0; f < fields.size(); ++f)
            for (size_t m = 0; m < memos.size(); ++m)
                if (memos[m] == fields[f])
                    m_memoSlots[f] = int(m);
    }
    return m_memoSlots;
}

void ReportRenderer::drawPage(QPainter& painter, int index, double pixelsPerMm) const
{
    const ReportPage& page = m_doc.page(index);
    // A blank page returns before any state change or drawing, so it stays empty.
    if (page.blank)
        return;
    const ReportTemplate& layout = m_doc.layout();
    painter.save();
    painter.scale(pixelsPerMm / kUnitsPerMm, pixelsPerMm / kUnitsPerMm);
    painter.translate(u(layout.margin), u(layout.margin));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPen pen(Qt::black);
    // The pen is 0.75 pt, converted to millimetres (about 0.265 mm), matching the rules' default
    // weight.
    pen.setWidthF(u(0.75 * 25.4 / 72.0));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    drawBand(painter, layout.header, 0);
    for (const RowFragment& part : page.rows)
        drawRow(painter, part);
    if (page.summary)
        drawBand(painter, layout.summary, page.summaryTop);
    painter.restore();
}

bool ReportRenderer::print(QPagedPaintDevice& device, int from, int to, int copies,
                           const Progress& progress) const
{
    // Laying out the rest and drawing count as one half each.
    const qint64 rows = std::max(1, m_doc.rowCount());
    // Layout continues in steps of 256 until the document reports that it is done. Each step
    // reports the rows laid out so far against a total of twice the row count.
    while (!m_doc.layOutMore(256)) {
        if (progress && !progress(m_doc.rowsLaidOut(), 2 * rows))
            return false;
    }
    const int count = m_doc.pageCount();
    // A value of 0 or less means from the first page or to the last page. A `to` past the page
    // count is cut back to it, and a `from` after `to` prints no page.
    if (from <= 0)
        from = 1;
    if (to <= 0 || to > count)
        to = count;
    device.setPageLayout(reportPageLayout(m_doc.layout()));
    QPainter painter;
    if (!painter.begin(&device))
        throw QuorvelError(QStringLiteral("The report could not be started on the output device."));
    // The logical DPI gives the device pixels per millimetre for this device's resolution.
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    const qint64 pages = qint64(to - from + 1) * std::max(1, copies);
    qint64 drawn = 0;
    bool first = true;
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (int i = from; i <= to; ++i) {
            // The drawing half runs from `rows` to 2·rows. With 100 rows and 4 pages, the report
            // before the third page is 100 + 2·100/4 = 150 of 200.
            if (progress && !progress(rows + drawn * rows / std::max<qint64>(1, pages), 2 * rows)) {
                painter.end();
                return false;
            }
            // The device already holds a first page when painting begins, so a new page is started
            // only between pages.
            if (!first)
                device.newPage();
            first = false;
            drawPage(painter, i - 1, pixelsPerMm);
            ++drawn;
        }
    }
    painter.end();
    // A final report of 2·rows out of 2·rows marks completion. Its return value is ignored because
    // nothing is left to cancel.
    if (progress)
        progress(2 * rows, 2 * rows);
    return true;
}

} // namespace quorvel
