#include "ListFrameWidgets.h"

#include "ElidedHeaderView.h"
#include "GridListModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTableView>
#include <QToolButton>

namespace quorvel {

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
    return grid;
}

} // namespace quorvel
