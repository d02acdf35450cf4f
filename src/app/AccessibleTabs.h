#pragma once

namespace quorvel {

// Tab strips as assistive tools see them: one page tab per tab, named by its
// caption, and a tab hidden with QTabBar::setTabVisible reported invisible
// (Qt's own interface reports every tab as showing). Installed once; later
// calls do nothing.
void installAccessibleTabs();

} // namespace quorvel
