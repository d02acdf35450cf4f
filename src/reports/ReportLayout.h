#pragma once

#include <QString>
#include <vector>

namespace quorvel {

// The report template as data: bands and their elements, every position in
// millimetres (x from the left margin, y from the top of the band).
enum class ElementKind { Label, FieldText, FieldMemo, Rule, Image };
enum class RuleEdge { Top, Left, Right };
enum class TextAlign { Left, Centre, Right };

struct ReportElement
{
    QString name;
    ElementKind kind = ElementKind::Label;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    QString text; // caption of a label, field name of a field
    double fontPt = 0;
    bool bold = false;
    TextAlign align = TextAlign::Left;
    RuleEdge edge = RuleEdge::Top;
    double weightPt = 0.75;
    bool amount = false;         // "#,0.00;-#,0.00"
    bool anchoredBottom = false; // keeps its distance to the band's bottom
    bool stretches = false;      // rule: runs down to the band's bottom
};

struct ReportBand
{
    QString name;
    double height = 0;
    std::vector<ReportElement> elements;
};

struct ReportTemplate
{
    QString paperName;
    double paperWidth = 0; // landscape
    double paperHeight = 0;
    double margin = 0;
    QString jobName;
    ReportBand header;
    ReportBand detail;
    ReportBand summary;
    ReportBand footer;

    double printableWidth() const { return paperWidth - 2 * margin; }
    double printableHeight() const { return paperHeight - 2 * margin; }
    // The space rows may use on a page, between header and footer.
    double rowAreaTop() const { return header.height; }
    double rowAreaBottom() const { return printableHeight() - footer.height; }
    const ReportElement* find(const QString& name) const;
};

// The quarterly "20% DEVELOPMENT PROGRAM" report.
const ReportTemplate& Dep20Layout();

// The caption of the quarter line before a quarter has been chosen.
inline const QString kQuarterLineDefault = QStringLiteral("For the Quarter Ended");

// Where a one-line text of the given width starts inside element `e` so that
// its alignment point stays put (millimetres).
double alignedLeft(const ReportElement& e, double textWidthMm);

} // namespace quorvel
