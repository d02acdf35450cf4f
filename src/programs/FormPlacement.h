#pragma once

class QWidget;

namespace quorvel {

// Editors open without an owner (each is created for one use) but centred
// on the program's main window, or on the screen when there is none.
void centreOnMainWindow(QWidget* window);

// Opens the list query again with its current text and parameters, so the
// program list shows a save under the filter and search it had.
void refreshTransactions();

} // namespace quorvel
