#pragma once

#include <functional>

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

// Loading what a window shows each time it becomes active, except at the
// activation that the error box of a failed load causes when it closes: a
// lasting fault would otherwise bring the box back for ever.
class LoadOnActivation final
{
public:
    // Runs `load` under the error display of `window`.
    void run(QWidget* window, const std::function<void()>& load);

private:
    bool m_loading = false;
    bool m_skipNext = false;
};

} // namespace quorvel
