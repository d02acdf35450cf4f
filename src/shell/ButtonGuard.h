#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel {

// Disables a control while an action runs and gives it back its own state
// when the action ends, however it ends: a control that was disabled on
// purpose (a Save with nothing it may save) stays disabled.
class ButtonGuard final
{
public:
    explicit ButtonGuard(QWidget* w) : m_w(w), m_wasEnabled(w && !w->testAttribute(Qt::WA_ForceDisabled))
    {
        if (m_w)
            m_w->setEnabled(false);
    }
    ~ButtonGuard()
    {
        if (m_w && m_wasEnabled)
            m_w->setEnabled(true);
    }
    ButtonGuard(const ButtonGuard&) = delete;
    ButtonGuard& operator=(const ButtonGuard&) = delete;

private:
    QPointer<QWidget> m_w;
    bool m_wasEnabled;
};

} // namespace quorvel
