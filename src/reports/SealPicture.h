#pragma once

#include <QImage>

namespace quorvel {

// The city seal of the report's header: a square picture of 180 x 180
// pixels, drawn here once (a generic civic seal of the program's own).
const QImage& citySeal();

} // namespace quorvel
