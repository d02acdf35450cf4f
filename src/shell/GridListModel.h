#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <QVector>

class QTableView;

namespace quorvel {

class QueryModel;

// A list frame's view of a query: the grid's columns in their order with
// their titles (centred, bold) and design widths; fields not listed, or
// listed without a title, stay hidden. Cells are read from the query's model
// when the grid asks; nothing is copied.
class GridListModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridListModel)
public:
    struct GridColumn
    {
        const char* field;
        const char* title; // empty: hidden
        int width;         // design width; a text column's share of the room
        bool whole = false; // values never cut (amounts, years, dates, phone numbers)
    };

    explicit GridListModel(QVector<GridColumn> columns, QObject* parent = nullptr);

    void setQueryModel(QueryModel* model);
    QueryModel* queryModel() const { return m_query; }
    const QVector<GridColumn>& gridColumns() const { return m_columns; }

    // Column of a field, -1 if the list has none.
    int fieldColumn(const QString& field) const;
    // A field of a row as text (empty for NULL).
    QString fieldText(int row, const QString& field) const;

    // Orders, shows and sizes the grid's columns, then fits them to its
    // width. A model reset forgets the header's order, so call it after each.
    void arrangeColumns(QTableView* grid) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Cells of text columns carry their whole text as tooltip, since a narrow
    // column shows them shortened.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    QueryModel* m_query = nullptr;

private:
    const GridColumn* gridColumn(int section) const;
    QString widestValue(int section) const;

    QVector<GridColumn> m_columns;
    mutable QHash<int, QString> m_widest; // per section, until the next reset
};

} // namespace quorvel
