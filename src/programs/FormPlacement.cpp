#include "FormPlacement.h"

#include "DataConn.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace quorvel {

void centreOnMainWindow(QWidget* window)
{
    QRect area;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != window && w->isVisible() && qobject_cast<QMainWindow*>(w)) {
            area = w->frameGeometry();
            break;
        }
    }
    if (area.isNull() && window->screen())
        area = window->screen()->availableGeometry();
    if (area.isNull())
        return;
    QRect r = window->frameGeometry();
    r.moveCenter(area.center());
    window->move(r.topLeft());
}

void refreshTransactions()
{
    if (DataCon && DataCon->Transactions)
        DataCon->Transactions->open();
}

} // namespace quorvel
