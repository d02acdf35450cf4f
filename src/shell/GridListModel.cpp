#include "GridListModel.h"

#include "AdjustColumnWidths.h"
#include "DataConn.h"

#include <QFont>
#include <QHeaderView>
#include <QTableView>

namespace quorvel {

GridListModel::GridListModel(QVector<GridColumn> columns, QObject* parent)
    : QIdentityProxyModel(parent), m_columns(std::move(columns))
{
}

void GridListModel::setQueryModel(QueryModel* model)
{
    m_query = model;
    setSourceModel(model);
}

int GridListModel::fieldColumn(const QString& field) const
{
    return m_query ? m_query->fieldIndex(field) : -1;
}

QString GridListModel::fieldText(int row, const QString& field) const
{
    if (!m_query || row < 0 || row >= m_query->rowCount())
        return {};
    const int source = m_query->result().columnIndex(field);
    return source < 0 ? QString() : m_query->result().text(row, source);
}

void GridListModel::arrangeColumns(QTableView* grid) const
{
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < columnCount(); ++c)
        grid->setColumnHidden(c, true);
    for (int i = 0; i < m_columns.size(); ++i) {
        const int logical = fieldColumn(QLatin1String(m_columns[i].field));
        if (logical < 0)
            continue;
        header->moveSection(header->visualIndex(logical), i);
        if (m_columns[i].width > 0) {
            grid->setColumnHidden(logical, false);
            grid->setColumnWidth(logical, m_columns[i].width);
        }
    }
    AdjustColumnWidths(grid);
}

QVariant GridListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_query)
        return QIdentityProxyModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: { // the whole title where a narrow column cuts it
        const QString field = m_query->fieldName(section);
        for (const GridColumn& c : m_columns)
            if (field == QLatin1String(c.field))
                return QString::fromLatin1(c.title);
        return QString();
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    default:
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
}

} // namespace quorvel
