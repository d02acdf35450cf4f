#include "OfficeListModel.h"

#include "DataConn.h"

#include <QFont>

namespace quorvel {

OfficeListModel::OfficeListModel(QObject* parent) : QIdentityProxyModel(parent) {}

void OfficeListModel::setQueryModel(QueryModel* model)
{
    m_query = model;
    setSourceModel(model);
}

const QVector<OfficeListModel::GridColumn>& OfficeListModel::gridColumns()
{
    static const QVector<GridColumn> columns = {
        {"off_name", "Office", 150},      {"officeid", "", 0},
        {"off_contact", "Contact", 40},   {"head_fname", "Firstname", 50},
        {"head_mname", "Middlename", 82}, {"head_lname", "Lastname", 82},
        {"head_ext", "Extname", 82},      {"positions", "Position", 87},
        {"sig_display", "Signature", 82},
    };
    return columns;
}

int OfficeListModel::fieldColumn(const QString& field) const
{
    return m_query ? m_query->fieldIndex(field) : -1;
}

QString OfficeListModel::fieldText(int row, const QString& field) const
{
    if (!m_query || row < 0 || row >= m_query->rowCount())
        return {};
    const int source = m_query->result().columnIndex(field);
    return source < 0 ? QString() : m_query->result().text(row, source);
}

QVariant OfficeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_query)
        return QIdentityProxyModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: {
        const QString field = m_query->fieldName(section);
        for (const GridColumn& c : gridColumns())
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
