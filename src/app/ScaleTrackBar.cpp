#include "ScaleTrackBar.h"

#include "ScalingRules.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>
#include <QToolTip>

namespace quorvel {

TScaleTrackBar::TScaleTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(ScalingRules::MinPPI, ScalingRules::MaxPPI);
    setPageStep(ScalingRules::PageStep);
    setSingleStep(1);
    setValue(ScalingRules::DesignPPI);
    setTickPosition(QSlider::NoTicks);
    connect(this, &QSlider::sliderMoved, this, [this] { showValueTip(); });
}

QRect TScaleTrackBar::channelRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
}

void TScaleTrackBar::showValueTip()
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    QToolTip::showText(mapToGlobal(QPoint(handle.center().x(), handle.top() - 24)),
                       QString::number(sliderPosition()), this);
}

void TScaleTrackBar::paintEvent(QPaintEvent* e)
{
    QSlider::paintEvent(e);
    const QRect channel = channelRect();
    const int arrow = qMax(3, style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, nullptr, this) / 2 + 2);
    const int spacing = qMax(2, channel.height() / 3);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    const int top = channel.bottom() + spacing;
    for (const int v : ScalingRules::ArrowArray) {
        const int x = ScalingRules::markCentre(channel.left(), channel.width(), v);
        QPainterPath path;
        path.moveTo(x, top);
        path.lineTo(x - arrow, top + arrow + 1);
        path.lineTo(x + arrow, top + arrow + 1);
        path.closeSubpath();
        p.drawPath(path);
    }
}

void TScaleTrackBar::mousePressEvent(QMouseEvent* e)
{
    m_pressValue = value();
    QSlider::mousePressEvent(e);
}

void TScaleTrackBar::mouseReleaseEvent(QMouseEvent* e)
{
    QSlider::mouseReleaseEvent(e);
    QToolTip::hideText();
    // A click that moved nothing is no choice.
    if (value() != m_pressValue)
        emit userChanged();
}

void TScaleTrackBar::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit userChanged();
        return;
    }
    QSlider::keyPressEvent(e);
}

} // namespace quorvel
