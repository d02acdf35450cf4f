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

constexpr double u(double mm)
{
    return mm * kUnitsPerMm;
}

// Where a one-line text starts so that its alignment point stays put.
double textLeft(const ReportElement& e, double textWidthMm)
{
    switch (e.align) {
    case TextAlign::Centre:
        return e.left + (e.width - textWidthMm) / 2;
    case TextAlign::Right:
        return e.left + e.width - textWidthMm;
    case TextAlign::Left:
        break;
    }
    return e.left;
}

// Fonts and metrics are made once per size: a page draws hundreds of texts.
struct FontSet
{
    QFont font;
    ReportFontMetrics metrics;
};

const FontSet& fontFor(double pt, bool bold)
{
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
    const QPageSize size(QSizeF(layout.paperHeight, layout.paperWidth), QPageSize::Millimeter,
                         layout.paperName, QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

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
    for (const ReportElement& e : band.elements) {
        switch (e.kind) {
        case ElementKind::Rule:
            drawRule(p, e, top + e.top, top + e.top + e.height);
            break;
        case ElementKind::Image:
            p.drawImage(QRectF(u(e.left), u(top + e.top), u(e.width), u(e.height)), citySeal());
            break;
        case ElementKind::Label: {
            // Labels never wrap or cut: the text keeps its alignment point.
            const QString& text = e.name == QLatin1String("ppLabel3") ? m_doc.quarterLine() : e.text;
            const FontSet& fs = fontFor(e.fontPt, e.bold);
            p.setFont(fs.font);
            const QRectF at = labelRect(e, text);
            p.drawText(QPointF(u(at.left()), u(top + e.top + fs.metrics.ascent())), text);
            break;
        }
        case ElementKind::FieldText:
        case ElementKind::FieldMemo:
            break;
        }
    }
}

double ReportRenderer::fieldFontSize(const ReportElement& field, const QString& text)
{
    const double w = fontFor(field.fontPt, field.bold).metrics.width(text);
    if (!field.amount || w <= field.width)
        return field.fontPt;
    // A cut amount would print a different number.
    double pt = std::floor(field.fontPt * field.width / w * 10) / 10;
    while (pt > 1 && fontFor(pt, field.bold).metrics.width(text) > field.width)
        pt -= 0.1;
    return pt;
}

QRectF ReportRenderer::labelRect(const ReportElement& label, const QString& text)
{
    const FontSet& fs = fontFor(label.fontPt, label.bold);
    const double w = fs.metrics.width(text);
    return QRectF(textLeft(label, w), label.top, w, fs.metrics.lineSpacing());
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
    const ReportTemplate& layout = m_doc.layout();
    const auto& elements = layout.detail.elements;
    const ReportDocument::PreparedRow& row = m_doc.row(part.row);
    const double top = part.top;

    for (const QLineF& line : detailRules(m_doc, part))
        p.drawLine(QLineF(line.p1() * kUnitsPerMm, line.p2() * kUnitsPerMm));

    const std::vector<int>& fields = m_doc.fieldElements();
    size_t memo = 0;
    for (size_t f = 0; f < fields.size(); ++f) {
        const ReportElement& e = elements[size_t(fields[f])];
        const FontSet& fs = fontFor(e.fontPt, e.bold);
        if (e.kind == ElementKind::FieldMemo) {
            const QStringList& lines = row.memos[memo];
            const auto [from, to] = part.memoLines[memo];
            ++memo;
            if (from >= to)
                continue;
            p.setFont(fs.font);
            const double spacing = m_doc.memoLineSpacing();
            for (int i = from; i < to; ++i) {
                const QString& line = lines[i];
                if (line.isEmpty())
                    continue;
                const double x = textLeft(e, fs.metrics.width(line));
                p.drawText(QPointF(u(x), u(top + e.top + (i - from) * spacing + fs.metrics.ascent())), line);
            }
            continue;
        }
        if (!part.first)
            continue;
        const QString& text = row.texts[f];
        if (text.isEmpty())
            continue;
        const double pt = e.amount ? fieldFontSize(e, text) : e.fontPt;
        const FontSet& font = pt == e.fontPt ? fs : fontFor(pt, e.bold);
        p.setFont(font.font);
        const double w = font.metrics.width(text);
        const QPointF at(u(textLeft(e, w)), u(top + e.top + font.metrics.ascent()));
        if (w <= e.width) {
            p.drawText(at, text);
            continue;
        }
        // A field text is cut at its box.
        p.save();
        p.setClipRect(QRectF(u(e.left), u(top + e.top), u(e.width), u(e.height)), Qt::IntersectClip);
        p.drawText(at, text);
        p.restore();
    }
}

void ReportRenderer::drawPage(QPainter& painter, int index, double pixelsPerMm) const
{
    const ReportPage& page = m_doc.page(index);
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

void ReportRenderer::print(QPagedPaintDevice& device, int from, int to, int copies) const
{
    const int count = m_doc.pageCount();
    if (from <= 0)
        from = 1;
    if (to <= 0 || to > count)
        to = count;
    device.setPageLayout(reportPageLayout(m_doc.layout()));
    QPainter painter;
    if (!painter.begin(&device))
        throw QuorvelError(QStringLiteral("The report could not be started on the output device."));
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    bool first = true;
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (int i = from; i <= to; ++i) {
            if (!first)
                device.newPage();
            first = false;
            drawPage(painter, i - 1, pixelsPerMm);
        }
    }
    painter.end();
}

} // namespace quorvel
