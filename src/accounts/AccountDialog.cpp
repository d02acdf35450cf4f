#include "AccountDialog.h"

#include "ErrorGuard.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>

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

void setPasswordInput(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

void refreshPasswordInputs(QWidget* window)
{
    // Under a skin the input's own rule only takes effect once it is
    // polished, and a line edit reads its password character on a style
    // change alone.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (edit->echoMode() != QLineEdit::Password)
            continue;
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(edit, &styleChange);
    }
}

void LoadOnActivation::run(QWidget* window, const std::function<void()>& load)
{
    if (m_loading)
        return;
    if (m_skipNext) {
        m_skipNext = false;
        return;
    }
    m_loading = true;
    m_skipNext = !guarded(window, load);
    m_loading = false;
}

} // namespace quorvel
