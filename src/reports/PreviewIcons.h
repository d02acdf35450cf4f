#pragma once

#include <QIcon>

namespace quorvel {

// The preview bar's icons, drawn here so they look the same with any theme.
enum class PreviewIcon { Print, WholePage, PageWidth, Zoom100, First, Prior, Next, Last, SavePdf };

QIcon previewIcon(PreviewIcon kind);

} // namespace quorvel
