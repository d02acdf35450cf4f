#pragma once

#include <QProxyStyle>

namespace quorvel {

// The platform style with its sizes (icons, indicators, scroll bars,
// margins) multiplied by the custom scale factor.
class TScaledStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TScaledStyle)
public:
    explicit TScaledStyle(QStyle* base);

    void setFactor(double factor) { m_factor = factor; }
    double factor() const { return m_factor; }

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    double m_factor = 1.0;
};

} // namespace quorvel
