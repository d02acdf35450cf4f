#pragma once

namespace quorvel {

// Custom display scaling as a frame that places its own children sees it.
// On the application object: the factor in force (a double; absent means 1).
inline constexpr const char* kScaleFactorProperty = "quorvelScaleFactor";
// On a widget: it places its children itself for the factor in force, so the
// scaler leaves their places alone (their fonts and sizes it still scales).
inline constexpr const char* kPlacesChildrenProperty = "quorvelPlacesChildren";

} // namespace quorvel
