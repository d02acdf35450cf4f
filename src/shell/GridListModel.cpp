#include "GridListModel.h"

#include "AdjustColumnWidths.h"
#include "DataConn.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

namespace quorvel {

GridListModel::GridListModel(QVector<GridColumn> columns, QObject* parent)
    : QIdentityProxyModel(parent), m_columns(std::move(columns))
{
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_widest.clear(); });
}

const GridListModel::GridColumn* GridListModel::gridColumn(int section) const
{
    if (!m_query)
        return nullptr;
    const QString field = m_query->fieldName(section);
    for (const GridColumn& c : m_columns)
        if (field == QLatin1String(c.field))
            return &c;
    return nullptr;
}

QString GridListModel::widestValue(int section) const
{
    const auto cached = m_widest.constFind(section);
    if (cached != m_widest.cend())
        return *cached;
    // The longest values by their stored text; of those, the widest as shown.
    // Digits are equally wide in the fonts used, so this is the widest value
    // without making the text of every row.
    QString widest;
    const DbResult& result = m_query->result();
    const int column = result.columnIndex(m_query->fieldName(section));
    if (column >= 0) {
        int longest = 0;
        QVector<int> rows;
        for (int r = 0; r < result.rowCount(); ++r) {
            const int len = result.length(r, column);
            if (len > longest) {
                longest = len;
                rows.clear();
            }
            if (len == longest && len > 0 && rows.size() < 8)
                rows.append(r);
        }
        const QFontMetrics metrics{QFont()};
        for (int r : rows) {
            const QString shown = data(index(r, section), Qt::DisplayRole).toString();
            if (metrics.horizontalAdvance(shown) > metrics.horizontalAdvance(widest))
                widest = shown;
        }
    }
    m_widest.insert(section, widest);
    return widest;
}

QVariant GridListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ToolTipRole && index.isValid()) {
        const GridColumn* c = gridColumn(index.column());
        if (c && !c->whole)
            return data(index, Qt::DisplayRole);
    }
    return QIdentityProxyModel::data(index, role);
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
    case WholeValuesRole: {
        const GridColumn* c = gridColumn(section);
        return c && c->whole;
    }
    case WidestValueRole:
        return widestValue(section);
    case DesignWidthRole: {
        const GridColumn* c = gridColumn(section);
        return c ? QVariant(c->width) : QVariant();
    }
    case FieldNameRole:
        return m_query->fieldName(section);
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
