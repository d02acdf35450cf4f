#pragma once

#include "GridListModel.h"

namespace quorvel {

// How the program list shows the rows of `Transactions`: titles, the
// "mmm, yyyy" completion date, plain amounts and the row colours by status.
// It reads each cell from the query's model when the grid asks; nothing is copied.
class TransactionListModel final : public GridListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransactionListModel)
public:
    explicit TransactionListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace quorvel
