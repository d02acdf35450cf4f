#include "ListFrameWidgets.h"

#include "AdjustColumnWidths.h"
#include "ElidedHeaderView.h"
#include "GridListModel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace quorvel {

namespace {
// Fits the columns when the grid itself has its new size (the frame's own
// resize comes before its layout has sized the grid), and again once it is
// shown, when its row indicator counts.
class ColumnFitter final : public QObject
{
public:
    explicit ColumnFitter(QTableView* grid) : QObject(grid), m_grid(grid) { grid->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_grid && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
            AdjustColumnWidths(m_grid);
        return false;
    }

private:
    QTableView* m_grid;
};
} // namespace

QLineEdit* searchEdit(QWidget* parent)
{
    auto* search = new QLineEdit(parent);
    search->setObjectName(QStringLiteral("sEdit1"));
    search->setPlaceholderText(QStringLiteral("Search"));
    search->setAccessibleName(QStringLiteral("Search"));
    search->setClearButtonEnabled(true);
    return search;
}

QToolButton* panelButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setAccessibleName(caption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QFrame* buttonPanel(QWidget* parent, const char* const names[3], QToolButton** add, QToolButton** edit,
                    QToolButton** remove)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("sPanel1"));
    *add = panelButton(panel, names[0], QStringLiteral("Add"));
    *edit = panelButton(panel, names[1], QStringLiteral("Edit"));
    *remove = panelButton(panel, names[2], QStringLiteral("Delete"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(*add);
    layout->addWidget(*edit);
    layout->addWidget(*remove);
    return panel;
}

QTableView* listGrid(QWidget* parent, GridListModel* model, const QString& accessibleName)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("sDBGrid1"));
    grid->setAccessibleName(accessibleName);
    // Narrow columns show their titles shortened with "…" instead of cut off.
    ElidedHeaderView::install(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setModel(model);
    QObject::connect(model, &QAbstractItemModel::modelReset, grid,
                     [model, grid] { model->arrangeColumns(grid); });
    model->arrangeColumns(grid);
    new ColumnFitter(grid);
    return grid;
}

int selectedRow(const QTableView* grid)
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || !grid->selectionModel()->isRowSelected(current.row(), {}))
        return -1;
    return current.row();
}

} // namespace quorvel
