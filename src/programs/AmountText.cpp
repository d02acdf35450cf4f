#include "AmountText.h"

namespace quorvel::AmountText {

QString plain(const QString& value)
{
    QString v = value.trimmed();
    // A negative amount cannot be typed, but one stored in the row is loaded
    // and saved as it is, not turned into 0.
    const bool negative = v.startsWith(QLatin1Char('-'));
    if (negative)
        v.remove(0, 1);
    // Only what the box itself can hold is expected here (digits and one point,
    // as the database writes a numeric); anything else reads as 0.
    const int point = v.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? v : v.left(point);
    QString frac = point < 0 ? QString() : v.mid(point + 1);
    for (const QString* part : {&whole, &frac})
        for (const QChar c : *part)
            if (!c.isDigit() || c.unicode() > 127)
                return QStringLiteral("0");
    frac = frac.left(kDecimals);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const QString number = frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
    return negative && number != QLatin1String("0") ? QLatin1Char('-') + number : number;
}

QString shown(const QString& value)
{
    QString number = plain(value);
    const bool negative = number.startsWith(QLatin1Char('-'));
    if (negative)
        number.remove(0, 1);
    const int point = number.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? number : number.left(point);
    const QString frac =
        (point < 0 ? QString() : number.mid(point + 1)).leftJustified(kDecimals, QLatin1Char('0'));
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += whole[i];
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + QLatin1Char('.') + frac;
}

} // namespace quorvel::AmountText
