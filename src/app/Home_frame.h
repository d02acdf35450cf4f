#pragma once

#include "CustomInfoFrames.h"

class QLabel;

namespace quorvel {

// The frame shown before sign-in and whenever another tab is chosen: one
// centred picture.
class THome_frames final : public TCustomInfoFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THome_frames)
public:
    Q_INVOKABLE explicit THome_frames(QWidget* parent = nullptr);
    QLabel* picture() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLabel* m_picture;
};

} // namespace quorvel
