/*
 * Lays a list of menu actions out as a grid of radio buttons, filling each column top to bottom
 * before starting the next. Each button mirrors its action's text, tick and bold weight. A click
 * triggers the action, resyncs the button and emits chosen so the holding menu can close. The
 * widget's own event filter watches every button and turns arrow keys into grid moves through
 * moveFocus, and Enter or Space into clicks. When the widget is shown, keyboard focus goes to the
 * ticked button, or else to the first one.
 */
#include "SkinColumns.h"

#include "ScalingRules.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTimer>

namespace quorvel {

TSkinColumns::TSkinColumns(const QList<QAction*>& actions, QWidget* parent)
    : QWidget(parent), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("SkinColumns"));
    setAccessibleName(QStringLiteral("External skins"));
    m_grid->setContentsMargins(4, 2, 4, 2);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(2);
    // per fixes the grid's shape for both placement and key moves; with 20 per column, item 45
    // sits at row 45 % 20 = 5, column 45 / 20 = 2.
    const int per = ScalingRules::ItemsPerColumn;
    for (int i = 0; i < actions.size(); ++i) {
        QAction* a = actions.at(i);
        auto* b = new QRadioButton(this);
        // Exclusivity is left to the actions, so a button shows only what sync copies from its
        // action, never a tick set by its neighbours.
        b->setAutoExclusive(false);
        b->setFocusPolicy(Qt::StrongFocus);
        const auto sync = [a, b] {
            b->setText(a->text());
            b->setAccessibleName(ScalingRules::captionToName(a->text()));
            b->setChecked(a->isChecked());
            QFont f = b->font();
            f.setBold(a->font().bold());
            b->setFont(f);
        };
        sync();
        // The button follows every change its action reports, not only the state it had when
        // built.
        connect(a, &QAction::changed, b, sync);
        connect(b, &QRadioButton::clicked, this, [this, a, sync] {
            a->trigger();
            // A click on a non-exclusive radio button toggles it even when it was already ticked,
            // so the button is set back from the action's state after the trigger.
            sync();
            emit chosen();
        });
        b->installEventFilter(this);
        // A new column after every twentieth item.
        m_grid->addWidget(b, i % per, i / per);
        m_buttons << b;
    }
    if (!m_buttons.isEmpty())
        setFocusProxy(m_buttons.first());
    // The menu hands the keyboard only to an item widget that takes focus.
    setFocusPolicy(Qt::StrongFocus);
}

void TSkinColumns::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The opened list takes the keyboard at once (the menu does not pass it
    // on by itself), on the skin in use where one is ticked.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || m_buttons.isEmpty())
            return;
        QRadioButton* target = m_buttons.first();
        for (QRadioButton* b : m_buttons) {
            if (b->isChecked()) {
                target = b;
                break;
            }
        }
        target->setFocus(Qt::PopupFocusReason);
    });
}

QList<int> TSkinColumns::columnSizes() const
{
    QList<int> sizes;
    // Counts the occupied cells of each column and skips empty columns, so 45 items at 20 per
    // column give [20, 20, 5].
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        int n = 0;
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            if (m_grid->itemAtPosition(r, c))
                ++n;
        }
        if (n > 0)
            sizes << n;
    }
    return sizes;
}

void TSkinColumns::moveFocus(int from, int rowStep, int columnStep)
{
    const int per = ScalingRules::ItemsPerColumn;
    const int row = from % per + rowStep;
    const int column = from / per + columnStep;
    // Moves never wrap: a step off the top or bottom of a column, or left of the first column, is
    // ignored. A column to the right is bounded by the item count. From item 25 at 20 per column,
    // Right gives 45, and focus moves only when there are at least 46 items.
    if (row < 0 || row >= per || column < 0)
        return;
    const int to = column * per + row;
    if (to < m_buttons.size())
        m_buttons.at(to)->setFocus(Qt::TabFocusReason);
}

bool TSkinColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int i = m_buttons.indexOf(static_cast<QRadioButton*>(watched));
    if (i < 0)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    // Up, Down and Right are consumed even at an edge, so the menu never moves its own highlight
    // away from the grid.
    case Qt::Key_Up:
        moveFocus(i, -1, 0);
        return true;
    case Qt::Key_Down:
        moveFocus(i, 1, 0);
        return true;
    case Qt::Key_Left:
        if (i < ScalingRules::ItemsPerColumn)
            return false; // the menu closes the sub-menu
        moveFocus(i, 0, -1);
        return true;
    case Qt::Key_Right:
        moveFocus(i, 0, 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_buttons.at(i)->click();
        return true;
    default:
        return false;
    }
}

} // namespace quorvel
