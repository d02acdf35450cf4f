#pragma once

#include <QIdentityProxyModel>

namespace quorvel {

class QueryModel;

// The office grid's view of `Office_list`: column titles, centred and bold.
class OfficeListModel final : public QIdentityProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeListModel)
public:
    explicit OfficeListModel(QObject* parent = nullptr);

    void setQueryModel(QueryModel* model);
    int fieldColumn(const QString& field) const;
    QString fieldText(int row, const QString& field) const;

    struct GridColumn
    {
        const char* field;
        const char* title; // empty: hidden
        int width;
    };
    static const QVector<GridColumn>& gridColumns();

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QueryModel* m_query = nullptr;
};

} // namespace quorvel
