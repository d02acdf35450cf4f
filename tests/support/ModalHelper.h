#pragma once

// Acting on a modal window that a handler opens with exec(): a timer looks
// for the first visible top-level window of the class and hands it over.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quorvel::test {

class ModalWatcher final
{
public:
    ModalWatcher() = default;
    ~ModalWatcher() { stop(); }
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    template <typename T> void whenShown(std::function<void(T*)> act)
    {
        stop();
        m_timer = new QTimer;
        m_timer->setInterval(5);
        QObject::connect(m_timer, &QTimer::timeout, [this, act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<T*>(w);
                if (d && d->isVisible()) {
                    stop();
                    ++m_seen;
                    act(d);
                    return;
                }
            }
        });
        m_timer->start();
    }
    int seen() const { return m_seen; }
    void stop()
    {
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
        m_timer = nullptr;
    }

private:
    QPointer<QTimer> m_timer;
    int m_seen = 0;
};

// Closes every dialog a test left open and lets the ones that delete
// themselves on close go, so the next test starts without them.
inline void closeOpenDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w))
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace quorvel::test
