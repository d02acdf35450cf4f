#include "MessageBoxes.h"

#include <QApplication>
#include <QScreen>
#include <QShowEvent>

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

// The window a box belongs to: its parent's window when that is shown, else
// the active window, else any shown main window.
QWidget* anchorFor(QWidget* parent)
{
    if (parent && parent->window()->isVisible())
        return parent->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowType() == Qt::Window)
            return w;
    }
    return nullptr;
}

// Qt places a box before it knows its final size (and where the parent is not
// shown yet, at the screen's corner). Placing it once its size is settled,
// before it is mapped, puts it in the middle of the window it belongs to.
class CentredMessageBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        if (!e->spontaneous())
            centreOn(this, anchorFor(parentWidget()));
    }
};

QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                 const QString& text, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton, const QString& details = {},
                                 const QString& informative = {})
{
    Hook& h = hook();
    if (h.autoAnswer || !h.answers.isEmpty()) {
        h.shown.append({icon, title, text, details, informative});
        return h.answers.isEmpty() ? h.autoValue : h.answers.takeFirst();
    }
    CentredMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    if (!details.isEmpty())
        box.setDetailedText(details);
    if (!informative.isEmpty()) {
        // Titles are the users' own texts, never markup: escaped, as rich
        // text, so a title starting with "<" is not read as a tag.
        box.setInformativeText(QStringLiteral("<html>") + informative.toHtmlEscaped().replace(
                                                              QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    box.setAccessibleName(text);
    if (!informative.isEmpty())
        box.setAccessibleDescription(informative);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
} // namespace

void centreOn(QWidget* window, QWidget* anchor)
{
    QScreen* screen = anchor ? anchor->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = anchor ? anchor->frameGeometry().center() : area.center();
    QRect r = window->frameGeometry();
    r.moveCenter(centre);
    if (area.isValid()) {
        // Whole on the screen, the title bar first.
        r.moveRight(qMin(r.right(), area.right()));
        r.moveBottom(qMin(r.bottom(), area.bottom()));
        r.moveLeft(qMax(r.left(), area.left()));
        r.moveTop(qMax(r.top(), area.top()));
    }
    window->move(r.topLeft());
}

void warning(QWidget* parent, const QString& text)
{
    show(parent, QMessageBox::Warning, {}, text, QMessageBox::Ok, QMessageBox::Ok);
}

void information(QWidget* parent, const QString& text)
{
    show(parent, QMessageBox::Information, {}, text, QMessageBox::Ok, QMessageBox::Ok);
}

void error(QWidget* parent, const QString& text, const QString& title, const QString& details)
{
    show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok, details);
}

bool question(QWidget* parent, const QString& text, const QString& informative)
{
    return show(parent, QMessageBox::Question, {}, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                {}, informative) == QMessageBox::Yes;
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
