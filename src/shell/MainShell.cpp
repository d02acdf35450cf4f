#include "MainShell.h"

#include <QScreen>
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
    if (!window)
        return;
    QRect area;
    if (g_shell && g_shell->shellWindow() && g_shell->shellWindow()->isVisible())
        area = g_shell->shellWindow()->frameGeometry();
    if (area.isNull() && window->screen())
        area = window->screen()->availableGeometry();
    if (area.isNull())
        return;
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace quorvel
