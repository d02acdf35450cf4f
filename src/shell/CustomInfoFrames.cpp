#include "CustomInfoFrames.h"

namespace quorvel {

TCustomInfoFrame::TCustomInfoFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CustomInfoFrame"));
    resize(809, 502);
}

} // namespace quorvel
