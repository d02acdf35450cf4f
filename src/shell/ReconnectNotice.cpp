#include "ReconnectNotice.h"

#include "MainShell.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>

namespace quorvel {

const QString kReconnectingText = QStringLiteral("Reconnecting to the database…");

void showReconnecting(bool reconnecting)
{
    // Start-up work talks to the server from a pool thread: widgets and the
    // cursor belong to the window's thread.
    if (QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [reconnecting] { showReconnecting(reconnecting); }, Qt::QueuedConnection);
        return;
    }
    QStatusBar* bar = nullptr;
    if (MainShell* shell = mainShell())
        if (auto* window = qobject_cast<QMainWindow*>(shell->shellWindow()))
            bar = window->statusBar();
    if (reconnecting) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        if (bar) {
            bar->showMessage(kReconnectingText);
            bar->repaint(); // the wait blocks the event loop: paint now
        }
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    if (bar)
        bar->clearMessage();
}

} // namespace quorvel
