#include "ScalingRules.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace quorvel {

int ScalingRules::snap(int position)
{
    for (const int v : ArrowArray) {
        const int d = std::abs(v - position);
        if (d == 1 || d == 2)
            return v;
    }
    return position;
}

int ScalingRules::markCentre(int channelLeft, int channelWidth, int value)
{
    return channelLeft + 3 + channelWidth * (value - MinPPI) / (MaxPPI - MinPPI + 3);
}

bool ScalingRules::previewSwitch(const QStringList& arguments)
{
    return arguments.size() >= 2 && arguments.at(1) == QLatin1String("/acpreview");
}

QString ScalingRules::captionToName(const QString& caption)
{
    // "&&" shows one ampersand; a single "&" only marks the shortcut.
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&')) {
            name += caption.at(i);
        } else if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            name += QLatin1Char('&');
            ++i;
        }
    }
    return name;
}

QList<int> ScalingRules::columnSizes(int count)
{
    QList<int> sizes;
    for (int left = count; left > 0; left -= ItemsPerColumn)
        sizes.append(qMin(left, ItemsPerColumn));
    return sizes;
}

QString ScalingRules::scaleStyleSheet(const QString& sheet, double factor)
{
    if (qFuzzyCompare(factor, 1.0))
        return sheet;
    static const QRegularExpression length(QStringLiteral("(?<![\\w.#])(\\d+(?:\\.\\d+)?)(px|pt)\\b"));
    QString out;
    out.reserve(sheet.size());
    qsizetype last = 0;
    auto it = length.globalMatch(sheet);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(sheet).mid(last, m.capturedStart() - last);
        const double v = m.captured(1).toDouble() * factor;
        if (m.captured(2) == QLatin1String("px")) {
            // A hairline stays at least one pixel wide.
            const long px = (v > 0 && v < 1) ? 1 : std::lround(v);
            out += QString::number(px);
        } else {
            out += QString::number(std::round(v * 10) / 10);
        }
        out += m.captured(2);
        last = m.capturedEnd();
    }
    out += QStringView(sheet).mid(last);
    return out;
}

} // namespace quorvel
