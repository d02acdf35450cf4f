#pragma once

namespace quorvel {

// Opens the list query again with its current text and parameters, so the
// program list shows a save under the filter and search it had.
void refreshTransactions();

} // namespace quorvel
