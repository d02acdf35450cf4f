#pragma once

class QDialog;

namespace quorvel {

// The look the account windows share: fixed size, a close button only, no
// title text, centred on the main window when it is shown.
void setupAccountDialog(QDialog* dialog);

} // namespace quorvel
