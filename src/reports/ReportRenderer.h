#pragma once

#include "ReportDocument.h"

#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <functional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace quorvel {

// Draws the pages of a laid-out report. Drawing has no side effects, so a
// page may be drawn any number of times (the preview draws only what shows).
class ReportRenderer final
{
public:
    explicit ReportRenderer(const ReportDocument& document) : m_doc(document) {}

    // Draws page `index` (0-based) with the painter's origin at the paper's
    // top-left corner and `pixelsPerMm` device pixels to the millimetre.
    void drawPage(QPainter& painter, int index, double pixelsPerMm) const;

    // Told how far long work has come (steps done of a total); answers
    // false to cancel.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Prints pages `from` to `to` (1-based, inclusive; 0 means all) on a
    // printer or PDF writer whose page is the full paper (no margins),
    // `copies` times over (for printers that cannot make copies themselves).
    // The rows not yet laid out are placed first; `progress` hears of both
    // halves (laying out, then drawing). False when it cancelled: the device
    // has then had no more pages drawn.
    bool print(QPagedPaintDevice& device, int from = 0, int to = 0, int copies = 1,
               const Progress& progress = {}) const;

    // Where a label's text stands (mm, band coordinates): one line at its
    // natural width around the point its alignment names.
    static QRectF labelRect(const ReportElement& label, const QString& text);

    // The font size a field text prints in: its own, except for an amount
    // wider than its box, which is set smaller to show every digit.
    static double fieldFontSize(const ReportElement& field, const QString& text);

    // The rules of a row part, in mm from the top-left of the printable area.
    static std::vector<QLineF> detailRules(const ReportDocument& document, const RowFragment& part);

private:
    void drawBand(QPainter& p, const ReportBand& band, double top) const;
    void drawRow(QPainter& p, const RowFragment& part) const;
    void drawRule(QPainter& p, const ReportElement& e, double top, double bottom) const;
    // Per field element: its memo slot, -1 for a field text.
    const std::vector<int>& memoFieldSlots() const;

    const ReportDocument& m_doc;
    mutable std::vector<int> m_memoSlots;
};

// The page size and layout of the report: paper "long", 215.9 x 330.201 mm
// in landscape, no device margins (the report keeps its own).
QPageLayout reportPageLayout(const ReportTemplate& layout = Dep20Layout());

} // namespace quorvel
