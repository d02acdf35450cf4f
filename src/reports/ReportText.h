#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

namespace quorvel {

// The report draws in hundredths of a millimetre: fonts are sized in those
// units, unhinted, so a text measures the same on the screen, the printer
// and a PDF, and the page layout does not depend on the device.
constexpr double kUnitsPerMm = 100.0;

// Arial of the given size in points (Liberation Sans stands in for it).
QFont reportFont(double pointSize, bool bold);

// Metrics of reportFont(), in millimetres.
class ReportFontMetrics final
{
public:
    ReportFontMetrics(double pointSize, bool bold);
    double width(const QString& text) const { return m_fm.horizontalAdvance(text) / kUnitsPerMm; }
    double ascent() const { return m_fm.ascent() / kUnitsPerMm; }
    double lineSpacing() const { return m_fm.lineSpacing() / kUnitsPerMm; }
    const QFontMetricsF& units() const { return m_fm; }

private:
    QFontMetricsF m_fm;
};

// A memo's lines: wrapped at word boundaries to `width` mm, empty lines kept.
// A word wider than the box is broken at the last character that fits, so
// no text is lost. A null value has no lines.
QStringList wrapMemo(const QString& text, const ReportFontMetrics& fm, double width);
// The same, with each line's width (mm) as the wrapping measured it, so a
// line is never measured again.
void wrapMemo(const QString& text, const ReportFontMetrics& fm, double width, QStringList& lines,
              std::vector<double>& widths);

// Metrics of reportFont(), made once per size and kept for the run (layout
// and drawing ask for the same few sizes over and over).
const ReportFontMetrics& reportMetrics(double pointSize, bool bold);

// One line of a field text: line breaks become blanks.
QString singleLine(const QString& text);

// "#,0.00;-#,0.00" with the locale's separators, from the server's text of
// a numeric value; a null (or empty) value gives empty text. Rounds half
// away from zero to two decimals without going through a double, so the
// largest amounts keep every digit.
QString formatAmount(const QString& numericText, const QLocale& locale = QLocale());

} // namespace quorvel
