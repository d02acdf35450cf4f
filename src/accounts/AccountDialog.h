#pragma once

class QDialog;
class QLineEdit;
class QWidget;

namespace quorvel {

// The look the account windows share: fixed size, a close button only, no
// title text, centred on the main window when it is shown.
void setupAccountDialog(QDialog* dialog);

// A password input: every character shown as "*", whatever the style would
// draw instead.
void setPasswordInput(QLineEdit* edit);
// Brings the password inputs of a window that is being shown up to date.
void refreshPasswordInputs(QWidget* window);

} // namespace quorvel
