#include "MessageBoxes.h"

#include <QApplication>

namespace quorvel::Msg {
namespace {
struct Hook
{
    QList<QMessageBox::StandardButton> answers;
    bool autoAnswer = false;
    QMessageBox::StandardButton autoValue = QMessageBox::Yes;
    QList<Shown> shown;
};
Hook& hook()
{
    static Hook h;
    return h;
}

QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                 const QString& text, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton)
{
    Hook& h = hook();
    if (h.autoAnswer || !h.answers.isEmpty()) {
        h.shown.append({icon, title, text});
        return h.answers.isEmpty() ? h.autoValue : h.answers.takeFirst();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    box.setAccessibleName(text);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
} // namespace

void warning(QWidget* parent, const QString& text)
{
    show(parent, QMessageBox::Warning, {}, text, QMessageBox::Ok, QMessageBox::Ok);
}

void information(QWidget* parent, const QString& text)
{
    show(parent, QMessageBox::Information, {}, text, QMessageBox::Ok, QMessageBox::Ok);
}

void error(QWidget* parent, const QString& text, const QString& title)
{
    show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool question(QWidget* parent, const QString& text)
{
    return show(parent, QMessageBox::Question, {}, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes) == QMessageBox::Yes;
}

void queueAnswers(const QList<QMessageBox::StandardButton>& answers)
{
    hook().answers += answers;
}

void setAutoAnswer(bool on, QMessageBox::StandardButton answer)
{
    hook().autoAnswer = on;
    hook().autoValue = answer;
}

QList<Shown> takeShown()
{
    QList<Shown> out;
    out.swap(hook().shown);
    return out;
}

void clearTestHook()
{
    hook() = Hook{};
}

} // namespace quorvel::Msg
