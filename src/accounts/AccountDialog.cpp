#include "AccountDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QMainWindow>

namespace quorvel {

void setupAccountDialog(QDialog* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(QString());
    dialog->setModal(true);
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void centreOnMainWindow(QDialog* dialog)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
            dialog->move(w->frameGeometry().center() - dialog->rect().center());
            return;
        }
    }
}

} // namespace quorvel
