#pragma once

#include <QIdentityProxyModel>

namespace quorvel {

class QueryModel;

// How the program list shows the rows of `Transactions`: titles, the
// "mmm, yyyy" completion date, plain amounts and the row colours by status.
// It reads each cell from the query's model when the grid asks; nothing is copied.
class TransactionListModel final : public QIdentityProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransactionListModel)
public:
    explicit TransactionListModel(QObject* parent = nullptr);

    void setQueryModel(QueryModel* model);
    QueryModel* queryModel() const { return m_query; }

    // Column of a field, -1 if the list has none.
    int fieldColumn(const QString& field) const;
    // A field of a row as text (empty for NULL).
    QString fieldText(int row, const QString& field) const;

    // The grid's columns in their order: field, title (empty: hidden).
    struct GridColumn
    {
        const char* field;
        const char* title;
        int width;
    };
    static const QVector<GridColumn>& gridColumns();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QueryModel* m_query = nullptr;
};

} // namespace quorvel
