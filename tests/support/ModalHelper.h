#pragma once

// Acting on the windows a test opens or a handler opens with exec().

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quorvel::test {

// A timer looks for the first visible top-level window of class T and hands
// it over (for windows that open after more than one turn of the loop).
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

// A form shown the way its opener shows it, but without the modal loop, so
// the test can go on acting on it: deleted on close, handed its input by
// `fill` before it is shown.
template <class Form> QPointer<Form> showForm(const std::function<void(Form*)>& fill = {})
{
    auto* form = new Form;
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (fill)
        fill(form);
    form->show();
    return form;
}

// Once the event loop runs again (inside the exec() of a handler), hands the
// active modal window to `read` if it is a T and then closes it, whatever
// it is. `seen` (optional) tells whether a T was there.
template <class T> void onNextModal(std::function<void(T*)> read, bool* seen = nullptr)
{
    QTimer::singleShot(0, [read, seen] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* t = qobject_cast<T*>(w)) {
            if (seen)
                *seen = true;
            if (read)
                read(t);
        }
        if (w)
            w->close();
    });
}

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
