#pragma once

#include "GridListModel.h"

#include <QSet>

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

    // Rows of closed quarters carry a small lock beside their quarter. Read
    // again after each opening of the list (queued, outside the opening) and
    // when another client closes or reopens a quarter.
    void refreshClosedRows();
    bool isClosedRow(int row) const;

private:
    QSet<qint64> m_closedRows;
};

} // namespace quorvel
