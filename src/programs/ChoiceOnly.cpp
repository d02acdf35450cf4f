#include "ChoiceOnly.h"

#include <QKeyEvent>

namespace quorvel {

void ChoiceOnly::install(QObject* target)
{
    target->installEventFilter(new ChoiceOnly(target));
}

bool ChoiceOnly::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        if (!t.isEmpty() && t[0].isPrint() && t[0] != QLatin1Char(' '))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
