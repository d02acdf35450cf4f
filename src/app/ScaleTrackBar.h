#pragma once

#include <QSlider>

namespace quorvel {

// The track bar of the scaling popup: its value in a tooltip above the
// thumb while dragged, a mark under the channel at each snap value, and a
// signal when the user lets go after changing it (mouse released), or
// presses Enter.
class TScaleTrackBar final : public QSlider
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TScaleTrackBar)
public:
    explicit TScaleTrackBar(QWidget* parent = nullptr);

    // The channel the thumb runs in, in widget coordinates.
    QRect channelRect() const;

signals:
    void userChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showValueTip();

    int m_pressValue = 0;
};

} // namespace quorvel
