/*
 * Turns report text into measured, laid-out pieces: fonts sized in hundredths of a millimetre,
 * metrics cached per size, memo text wrapped into lines with each line's width, and amounts
 * formatted as text. reportFont builds the font and ReportFontMetrics wraps its metrics.
 * reportMetrics keeps one metrics object per size, so wrapMemo and the drawing code can keep
 * asking for the same sizes cheaply. The wrapping functions record each line's width as they
 * measure it, and breakLongWord splits words that are too wide.
 */
#include "ReportText.h"

#include <QRegularExpression>
#include <cmath>
#include <map>
#include <memory>

namespace quorvel {

QFont reportFont(double pointSize, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    // Points become report units: 10 pt is 10 * 25.4 / 72 = 3.528 mm, times kUnitsPerMm gives
    // 352.8, rounded to 353 pixels.
    f.setPixelSize(int(std::lround(pointSize * 25.4 / 72.0 * kUnitsPerMm)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

ReportFontMetrics::ReportFontMetrics(double pointSize, bool bold) : m_fm(reportFont(pointSize, bold)) {}

const ReportFontMetrics& reportMetrics(double pointSize, bool bold)
{
    static std::map<std::pair<long, bool>, std::unique_ptr<ReportFontMetrics>> cache;
    // The size is keyed in tenths of a point, so 9.0 and 9.04 both map to 90 and share the metrics
    // made first.
    const auto key = std::make_pair(std::lround(pointSize * 10), bold);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, std::make_unique<ReportFontMetrics>(pointSize, bold)).first;
    // Each entry lives in a unique_ptr inside a map that is never cleared, so the returned
    // reference stays valid for the run.
    return *it->second;
}

namespace {

// Breaks a word that is wider than the box into pieces that fit.
void breakLongWord(QString word, double wordWidth, const ReportFontMetrics& fm, double width,
                   QStringList& out, std::vector<double>& widths, QString& rest, double& restWidth)
{
    // A single character wider than the box is not split further; it is kept as the rest.
    while (word.size() > 1 && wordWidth > width) {
        int fit = 1;
        // Stays -1 when even one character overflows; fit then stays 1 and that piece is measured
        // separately below.
        double fitWidth = -1;
        // Widths grow with the length: find the longest prefix that fits.
        int lo = 1;
        int hi = int(word.size()) - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const double w = fm.width(word.left(mid));
            if (w <= width) {
                fit = mid;
                fitWidth = w;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        out << word.left(fit);
        widths.push_back(fitWidth >= 0 ? fitWidth : fm.width(word.left(fit)));
        word = word.mid(fit);
        wordWidth = fm.width(word);
    }
    // The last piece that fits becomes the open line, so the words after it can still join it.
    rest = word;
    restWidth = wordWidth;
}

} // namespace

QStringList wrapMemo(const QString& text, const ReportFontMetrics& fm, double width)
{
    QStringList lines;
    std::vector<double> widths;
    wrapMemo(text, fm, width, lines, widths);
    return lines;
}

void wrapMemo(const QString& text, const ReportFontMetrics& fm, double width, QStringList& lines,
              std::vector<double>& widths)
{
    lines.clear();
    widths.clear();
    // A null text gives no lines, but an empty one still gives one empty line.
    if (text.isNull())
        return;
    // Plain text skips the three copy-and-replace passes and the split.
    const bool plain = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
                       !text.contains(QLatin1Char('\t'));
    QString normal = text;
    if (!plain) {
        // "\r\n" is replaced first, so it becomes one break and not two.
        normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        normal.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    const QStringList paragraphs = plain ? QStringList{normal} : normal.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        const double whole = fm.width(paragraph);
        // A paragraph that fits keeps its own spacing, and an empty paragraph stays as an empty
        // line; only wrapped paragraphs lose repeated blanks.
        if (whole <= width) {
            lines << paragraph;
            widths.push_back(whole);
            continue;
        }
        // With SkipEmptyParts, a run of blanks at a wrap point leaves no empty word and so no
        // stray space on a line.
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        double lineWidth = 0;
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            const double w = fm.width(candidate);
            if (w <= width) {
                line = candidate;
                lineWidth = w;
                continue;
            }
            if (!line.isEmpty()) {
                lines << line;
                widths.push_back(lineWidth);
            }
            // A lone word was measured as the candidate already.
            const double wordWidth = line.isEmpty() ? w : fm.width(word);
            // Even when the word fits, this call only hands it back as the new open line, with its
            // width.
            breakLongWord(word, wordWidth, fm, width, lines, widths, line, lineWidth);
        }
        // Pushed even when empty, so a paragraph made only of blanks still takes one line.
        lines << line;
        widths.push_back(lineWidth);
    }
}

QString singleLine(const QString& text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString s = text;
    // "\r\n" becomes one blank before the lone '\r' and '\n' are replaced, so the pair does not
    // turn into two blanks.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString formatAmount(const QString& numericText, const QLocale& locale)
{
    QString s = numericText.trimmed();
    if (s.isEmpty())
        return {};
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.startsWith(QLatin1Char('-'));
        // The sign is taken off so that only digits and a dot are left for the pattern below.
        s.remove(0, 1);
    }
    // Exponent forms do not come from a numeric column; read them as a double.
    static const QRegularExpression plain(QStringLiteral("^[0-9]*(\\.[0-9]*)?$"));
    if (!plain.match(s).hasMatch()) {
        bool ok = false;
        // The untrimmed original text is parsed with its sign, e.g. "1e3" gives 1000 and is then
        // formatted as "1000.00".
        const double v = numericText.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return numericText;
        return formatAmount(QString::number(v, 'f', 2), locale);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Only the third decimal decides: "9.995" rounds up, while "9.9949" does not.
    const bool roundUp = frac.size() > 2 && frac.at(2) >= QLatin1Char('5');
    frac = frac.left(2).leftJustified(2, QLatin1Char('0'));
    QString digits = whole + frac;
    // The carry runs across the whole-number digits too: "9.995" gives digits "999", which become
    // "000", then "1" is prepended to make "1000", i.e. 10.00.
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    whole = digits.left(digits.size() - 2);
    frac = digits.right(2);
    // Strips leading zeros from input such as "007.5", keeping one "0" for amounts under one.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // A value that rounds to zero drops its sign, so "-0.004" gives "0.00" and not "-0.00".
    const bool zero = whole == QLatin1String("0") && frac == QLatin1String("00");

    QString grouped;
    const QString group = locale.groupSeparator();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it:
        // "1234567" gives 1, 234, 567.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += group;
        grouped += whole[i];
    }
    QString out = grouped + locale.decimalPoint() + frac;
    if (negative && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace quorvel
