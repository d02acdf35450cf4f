#include "MainShell.h"

#include <QWidget>

namespace quorvel {
namespace {
MainShell* g_shell = nullptr;
}

MainShell* mainShell()
{
    return g_shell;
}

void setMainShell(MainShell* shell)
{
    g_shell = shell;
}

void centreOnMainWindow(QWidget* window)
{
    if (!window || !g_shell || !g_shell->shellWindow())
        return;
    const QRect host = g_shell->shellWindow()->frameGeometry();
    window->move(host.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace quorvel
