#pragma once

#include <QStyledItemDelegate>

namespace quorvel {

// A selected row in a status colour keeps its colour instead of the
// selection colour, so the status stays readable.
class TransactionRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransactionRowDelegate)
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace quorvel
