#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel {

// Disables a control while an action runs and enables it again when the
// action ends, however it ends.
class ButtonGuard final
{
public:
    explicit ButtonGuard(QWidget* w) : m_w(w)
    {
        if (m_w)
            m_w->setEnabled(false);
    }
    ~ButtonGuard()
    {
        if (m_w)
            m_w->setEnabled(true);
    }
    ButtonGuard(const ButtonGuard&) = delete;
    ButtonGuard& operator=(const ButtonGuard&) = delete;

private:
    QPointer<QWidget> m_w;
};

} // namespace quorvel
