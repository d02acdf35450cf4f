#include "ScaledStyle.h"

#include <cmath>

namespace quorvel {

TScaledStyle::TScaledStyle(QStyle* base) : QProxyStyle(base) {}

int TScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int v = QProxyStyle::pixelMetric(metric, option, widget);
    if (v <= 0 || qFuzzyCompare(m_factor, 1.0))
        return v;
    return int(std::lround(v * m_factor));
}

} // namespace quorvel
