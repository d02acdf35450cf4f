/*
 * Builds the single quarterly report template as plain data: a header band with the seal, titles
 * and column captions, a detail band holding one row's rules and fields, a summary band of
 * signature lines, and an empty footer. Dep20Layout() builds it once and every caller shares it.
 * find() looks elements up by name, and alignedLeft() turns an element's alignment into the x
 * where a measured one-line text begins.
 */
#include "ReportLayout.h"

namespace quorvel {

namespace {

// Produces a label element. The coordinates are millimetres in band space, `text` is UTF-8, and
// `name` is Latin-1. Kind-specific fields keep their defaults, so the rule edge stays Top and
// amount formatting stays off.
ReportElement label(const char* name, double l, double t, double w, double h, const char* text, double pt,
                    bool bold, TextAlign align)
{
    ReportElement e;
    e.name = QString::fromLatin1(name);
    e.kind = ElementKind::Label;
    e.left = l;
    e.top = t;
    e.width = w;
    e.height = h;
    e.text = QString::fromUtf8(text);
    e.fontPt = pt;
    e.bold = bold;
    e.align = align;
    return e;
}

// Produces a rule element. Only `edge` and the two bottom-related flags change how it is drawn.
// Header and summary rules leave both flags false, so they keep their fixed band position and
// length. The detail band sets them so rules follow a row that grows.
ReportElement rule(const char* name, RuleEdge edge, double l, double t, double w, double h,
                   bool anchored = false, bool stretches = false)
{
    ReportElement e;
    e.name = QString::fromLatin1(name);
    e.kind = ElementKind::Rule;
    e.edge = edge;
    e.left = l;
    e.top = t;
    e.width = w;
    e.height = h;
    e.anchoredBottom = anchored;
    e.stretches = stretches;
    return e;
}

// Produces a data field. `fieldName` is kept in `text` as the column the value comes from, the
// font is always 8 pt and never bold, and `amount` marks the three money columns for number
// formatting.
ReportElement field(const char* name, ElementKind kind, double l, double t, double w, double h,
                    const char* fieldName, TextAlign align, bool amount = false)
{
    ReportElement e;
    e.name = QString::fromLatin1(name);
    e.kind = kind;
    e.left = l;
    e.top = t;
    e.width = w;
    e.height = h;
    e.text = QString::fromLatin1(fieldName);
    e.fontPt = 8;
    e.align = align;
    e.amount = amount;
    return e;
}

// Short aliases that keep the element tables below one entry per line.
constexpr auto C = TextAlign::Centre;
constexpr auto L = TextAlign::Left;
constexpr auto R = TextAlign::Right;
constexpr auto Top = RuleEdge::Top;
constexpr auto Left = RuleEdge::Left;
constexpr auto Right = RuleEdge::Right;
constexpr auto Text = ElementKind::FieldText;
constexpr auto Memo = ElementKind::FieldMemo;

ReportBand headerBand()
{
    // Band height 49.213 mm. The detail rows start right below this, since rowAreaTop() returns
    // it.
    ReportBand b{QStringLiteral("ppHeaderBand1"), 49.213, {}};
    // The seal is the only image element. The renderer draws it from its own picture into this
    // box.
    ReportElement seal;
    seal.name = QStringLiteral("ppImage1");
    seal.kind = ElementKind::Image;
    seal.left = 64.043;
    seal.top = 1.058;
    seal.width = 22.490;
    seal.height = 21.960;
    seal.align = C;
    b.elements = {
        seal,
        label("ppLabel1", 129.911, 5.026, 60.854, 4.762, "20% DEVELOPMENT PROGRAM", 11, true, C),
        label("ppLabel2", 92.869, 10.848, 134.938, 4.762,
              "Report of Fund Utilization and Status of Program/Project Implementation", 11, true, C),
        label("ppLabel3", 140.494, 16.670, 42.333, 4.763, "For the Quarter Ended", 11, true, C),
        rule("ppLine1", Top, -0.265, 28.046, 318.294, 1.323),
        rule("ppLine2", Left, -0.265, 28.046, 2.117, 21.167),
        rule("ppLine10", Left, 132.086, 28.046, 0.263, 21.194),
        rule("ppLine11", Left, 157.483, 28.046, 0.263, 21.194),
        rule("ppLine14", Left, 231.309, 28.046, 0.263, 21.194),
        rule("ppLine16", Left, 258.718, 28.046, 0.263, 21.194),
        rule("ppLine15", Left, 287.454, 28.046, 0.263, 21.194),
        rule("ppLine6", Right, 316.711, 28.046, 1.320, 21.194),
        rule("ppLine3", Left, 13.226, 28.047, 0.263, 21.166),
        rule("ppLine4", Left, 39.464, 28.047, 0.263, 21.166),
        rule("ppLine7", Left, 81.560, 28.047, 0.263, 21.166),
        rule("ppLine8", Left, 104.295, 28.047, 0.263, 21.166),
        label("ppLabel6", 20.373, 29.104, 10.848, 3.969, "Type of", 9, true, C),
        label("ppLabel13", 109.009, 29.104, 18.256, 3.969, "Mechanism/", 9, true, C),
        label("ppLabel16", 137.319, 29.104, 15.081, 3.969, "Estimated", 9, true, C),
        label("ppLabel27", 260.351, 29.104, 25.664, 3.969, "Estimated Period", 9, true, C),
        label("ppLabel30", 293.688, 29.104, 18.256, 3.969, "Remarks on", 9, true, C),
        label("ppLabel21", 188.648, 31.217, 11.642, 3.968, "Amount", 9, true, C),
        label("ppLabel4", 1.323, 31.221, 10.583, 3.969, "Budget", 9, true, C),
        label("ppLabel9", 55.563, 31.221, 10.054, 3.969, "Title of", 9, true, C),
        label("ppLabel11", 86.784, 31.221, 12.170, 3.969, "Specific", 9, true, C),
        label("ppLabel25", 233.363, 31.221, 23.283, 3.969, "Implementation", 9, true, C),
        label("ppLabel7", 18.785, 33.867, 14.023, 3.968, "Program/", 9, true, C),
        label("ppLabel14", 112.184, 33.867, 11.906, 3.968, "Mode of", 9, true, C),
        label("ppLabel17", 137.054, 33.867, 15.611, 3.968, "Number of", 9, true, C),
        label("ppLabel28", 262.996, 33.867, 20.638, 3.968, "of Completion", 9, true, C),
        label("ppLabel31", 292.894, 33.867, 19.580, 3.968, "the Program/", 9, true, C),
        label("ppLabel5", 3.175, 35.719, 6.879, 3.969, "Year", 9, true, C),
        label("ppLabel10", 48.154, 35.719, 24.871, 3.969, "Program/Project", 9, true, C),
        label("ppLabel12", 86.519, 35.719, 12.965, 3.969, "Location", 9, true, C),
        label("ppLabel26", 240.242, 35.719, 9.790, 3.969, "Period", 9, true, C),
        rule("ppLine17", Top, 157.427, 37.039, 74.083, 0.259),
        rule("ppLine12", Left, 182.089, 37.042, 0.263, 12.171),
        rule("ppLine13", Left, 206.699, 37.042, 0.263, 12.171),
        label("ppLabel8", 20.373, 38.894, 10.848, 3.969, "Project", 9, true, C),
        label("ppLabel15", 106.627, 38.894, 23.284, 3.969, "Implementation", 9, true, C),
        label("ppLabel18", 134.938, 38.894, 19.844, 3.969, "Beneficiaries", 9, true, C),
        label("ppLabel22", 159.544, 38.894, 20.373, 3.969, "Appropriation", 9, true, C),
        label("ppLabel23", 186.796, 38.894, 15.081, 3.969, "Obligation", 9, true, C),
        label("ppLabel24", 209.286, 38.894, 19.314, 3.969, "Disbursment", 9, true, C),
        label("ppLabel29", 262.467, 38.894, 21.167, 3.969, "(Month & Year)", 9, false, C),
        label("ppLabel32", 292.101, 38.894, 21.431, 3.969, "Project Status", 9, true, C),
        label("ppLabel20", 5.027, 44.450, 2.911, 3.175, "(a)", 7, false, C),
        label("ppLabel19", 24.871, 44.450, 2.910, 3.175, "(b)", 7, false, C),
        label("ppLabel35", 56.886, 44.450, 2.910, 3.175, "(c)", 7, false, L),
        label("ppLabel36", 91.546, 44.450, 2.910, 3.175, "(d)", 7, false, C),
        label("ppLabel37", 115.359, 44.450, 2.910, 3.175, "(e)", 7, false, L),
        label("ppLabel38", 143.669, 44.450, 2.646, 3.175, "(f)", 7, false, C),
        label("ppLabel39", 168.540, 44.450, 2.910, 3.175, "(g)", 7, false, C),
        label("ppLabel40", 193.146, 44.450, 2.911, 3.175, "(h)", 7, false, C),
        label("ppLabel41", 218.017, 44.450, 2.117, 3.175, "(i)", 7, false, C),
        label("ppLabel42", 243.946, 44.450, 2.117, 3.175, "(j)", 7, false, C),
        label("ppLabel43", 271.728, 44.450, 2.910, 3.175, "(k)", 7, false, C),
        label("ppLabel44", 301.626, 44.450, 2.116, 3.175, "(l)", 7, false, C),
        rule("ppLine9", Top, -0.264, 48.953, 318.294, 0.259),
    };
    return b;
}

ReportBand detailBand()
{
    // The standard row height is 6.085 mm. Memo fields that need more lines produce taller row
    // parts.
    ReportBand b{QStringLiteral("ppDetailBand1"), 6.085, {}};
    // Anchored to the band's bottom and stretched to it: in a taller row
    // they move down with it and still end at its bottom edge.
    b.elements = {
        rule("ppLine18", Left, 13.226, -9.790, 2.117, 2.905, true, true),
        rule("ppLine20", Left, 39.464, -9.790, 2.117, 2.905, true, true),
        rule("ppLine21", Left, 81.558, -9.790, 2.117, 2.905, true, true),
        rule("ppLine22", Left, 104.295, -9.790, 2.117, 2.905, true, true),
        rule("ppLine23", Left, 132.071, -9.790, 2.117, 2.905, true, true),
        rule("ppLine24", Left, 157.467, -9.790, 2.117, 2.905, true, true),
        rule("ppLine25", Left, 182.072, -9.790, 2.117, 2.905, true, true),
        rule("ppLine26", Left, 206.698, -9.790, 2.117, 2.905, true, true),
        rule("ppLine27", Left, 231.308, -9.790, 2.117, 2.905, true, true),
        rule("ppLine28", Left, 258.717, -9.790, 2.117, 2.905, true, true),
        rule("ppLine29", Left, 287.455, -9.790, 2.117, 2.905, true, true),
        rule("ppLine30", Right, 315.958, -9.790, 2.117, 2.905, true, true),
        rule("ppLine19", Left, -0.265, -9.785, 2.117, 2.905, true, true),
        rule("ppLine31", Left, -0.264, 0.000, 2.099, 3.969, false, true),
        rule("ppLine32", Left, 13.226, 0.000, 2.099, 3.969, false, true),
        rule("ppLine33", Left, 39.464, 0.000, 2.099, 3.969, false, true),
        rule("ppLine34", Left, 81.558, 0.000, 2.099, 3.969, false, true),
        rule("ppLine35", Left, 104.295, 0.000, 2.099, 3.969, false, true),
        rule("ppLine36", Left, 132.071, 0.000, 2.099, 3.969, false, true),
        rule("ppLine37", Left, 157.467, 0.000, 2.099, 3.969, false, true),
        rule("ppLine38", Left, 182.072, 0.000, 2.099, 3.969, false, true),
        rule("ppLine39", Left, 206.698, 0.000, 2.099, 3.969, false, true),
        rule("ppLine40", Left, 231.308, 0.000, 2.099, 3.969, false, true),
        rule("ppLine41", Left, 258.717, 0.000, 2.099, 3.969, false, true),
        rule("ppLine42", Left, 287.455, 0.000, 2.099, 3.969, false, true),
        rule("ppLine43", Right, 315.958, 0.000, 2.099, 3.969, false, true),
        field("ppDBMemo2", Memo, 82.766, 0.527, 20.593, 4.203, "specific_loc", L),
        field("ppDBText4", Text, 158.738, 0.528, 22.498, 4.233, "appropriation", R, true),
        field("ppDBText2", Text, 14.537, 0.529, 24.088, 4.233, "type_dev", C),
        field("ppDBMemo1", Memo, 40.746, 0.529, 39.423, 4.229, "title_dev", L),
        field("ppDBText3", Text, 105.543, 0.529, 25.678, 4.233, "mode_dev", C),
        field("ppDBMemo3", Memo, 133.430, 0.529, 23.243, 4.203, "num_benef", L),
        field("ppDBText5", Text, 183.395, 0.529, 22.498, 4.233, "obligation", R, true),
        field("ppDBText6", Text, 207.737, 0.529, 22.498, 4.233, "disbursement", R, true),
        field("ppDBMemo4", Memo, 232.460, 0.529, 25.363, 4.203, "implement_period", C),
        field("ppDBMemo5", Memo, 259.864, 0.529, 26.953, 4.203, "estimate_comp", L),
        field("ppDBMemo6", Memo, 288.375, 0.529, 28.543, 4.203, "remark_status", L),
        field("ppDBText1", Text, 1.281, 0.530, 10.573, 4.233, "bud_year", C),
        rule("ppLine5", Top, -0.264, 5.818, 318.294, 0.259, true, false),
    };
    return b;
}

ReportBand summaryBand()
{
    // The summary is 71.967 mm tall and holds the signature block: caption lines over rules, with
    // each title below its rule.
    ReportBand b{QStringLiteral("ppSummaryBand1"), 71.967, {}};
    b.elements = {
        label("ppLabel33", 182.034, 2.644, 19.579, 3.969, "Submitted by:", 9, false, L),
        rule("ppLine44", Top, 182.034, 17.727, 61.913, 0.529),
        label("ppLabel34", 182.034, 18.521, 41.275, 3.969, "Head of Implementing Office", 9, false, L),
        label("ppLabel45", 1.323, 22.215, 24.342, 3.968, "Certified Correct:", 9, false, L),
        rule("ppLine45", Top, 1.323, 37.558, 52.123, 0.529),
        rule("ppLine46", Top, 61.743, 37.571, 52.917, 0.529),
        rule("ppLine47", Top, 123.371, 37.571, 51.594, 0.529),
        rule("ppLine48", Top, 186.366, 37.571, 51.594, 0.529),
        rule("ppLine49", Top, 251.192, 37.571, 51.594, 0.529),
        label("ppLabel46", 1.323, 38.365, 47.625, 3.968, "City Planning & Dev't Coordinator", 9, false, L),
        label("ppLabel47", 61.617, 38.365, 26.458, 3.968, "City Budget Officer", 9, false, L),
        label("ppLabel48", 123.296, 38.365, 21.961, 3.968, "City Accountant", 9, false, L),
        label("ppLabel49", 186.267, 38.365, 20.373, 3.968, "City Treasurer", 9, false, L),
        label("ppLabel50", 251.090, 38.365, 25.400, 3.968, "City Administrator", 9, false, L),
        label("ppLabel51", 182.034, 48.683, 12.435, 3.969, "Attested:", 9, false, L),
        rule("ppLine50", Top, 182.034, 63.837, 61.913, 0.529),
        label("ppLabel52", 182.034, 64.558, 14.552, 3.969, "City Mayor", 9, false, L),
    };
    return b;
}

ReportTemplate makeLayout()
{
    ReportTemplate t;
    t.paperName = QStringLiteral("long");
    // The sizes are the landscape paper, 330.201 by 215.9 mm. With a margin of 6.35 mm the
    // printable area is 317.501 by 203.2 mm.
    t.paperWidth = 330.201;
    t.paperHeight = 215.900;
    t.margin = 6.350;
    t.jobName = QStringLiteral("Report");
    t.header = headerBand();
    t.detail = detailBand();
    t.summary = summaryBand();
    // The footer band has no elements and only reserves 6.615 mm. The row area therefore runs from
    // 49.213 to 196.585 mm, which is 147.372 mm and fits about 24 rows of standard height.
    t.footer = ReportBand{QStringLiteral("ppFooterBand1"), 6.615, {}};
    return t;
}

} // namespace

const ReportElement* ReportTemplate::find(const QString& name) const
{
    // Bands are searched as header, detail, summary, footer and elements in stored order, so the
    // first element with a given name wins. The result points into this template and is null when
    // no element carries the name.
    for (const ReportBand* b : {&header, &detail, &summary, &footer})
        for (const ReportElement& e : b->elements)
            if (e.name == name)
                return &e;
    return nullptr;
}

const ReportTemplate& Dep20Layout()
{
    // Built on the first call and then shared, so pointers from find() stay valid for the rest of
    // the program.
    static const ReportTemplate layout = makeLayout();
    return layout;
}

// Example with Centre: an element with left 129.911 and width 60.854 and a text 50 mm wide starts
// at 129.911 + 5.427 = 135.338. A text wider than its box starts left of the box for Centre and
// Right.
double alignedLeft(const ReportElement& e, double textWidthMm)
{
    switch (e.align) {
    case TextAlign::Centre:
        return e.left + (e.width - textWidthMm) / 2;
    case TextAlign::Right:
        return e.left + e.width - textWidthMm;
    case TextAlign::Left:
        break;
    }
    // Left alignment, and any value that falls out of the switch, start at the element's own left
    // edge.
    return e.left;
}

} // namespace quorvel
