#pragma once

#include <QWidget>

class QToolButton;

namespace quorvel {

// The action chooser: a small popup at the mouse offering the amount editor
// of the user's office and the status editor for the clicked row. One
// instance serves the whole run; the list fills its fields at every click.
class TTransactionOp_Forms final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTransactionOp_Forms)
public:
    Q_INVOKABLE explicit TTransactionOp_Forms(QWidget* parent = nullptr);

    QString ex_year; // the row's budget year
    QString id;      // the row's key
    QString sub_id;  // its chain id
    QString oper_id; // the user's control level

    // Which of the two choices the clicked row offers.
    void setChoicesEnabled(bool amountDetails, bool moreDetails);

    // Borderless popup at `globalPos`; it closes when it loses the focus.
    void popupAt(const QPoint& globalPos);

    void onAmountDetailsClicked();
    void onMoreDetailsClicked();

private:
    QToolButton* m_amountDetailsButton = nullptr; // "Add amount details"
    QToolButton* m_moreDetailsButton = nullptr;   // "Add more details"
};

// The one instance, created at program start.
extern TTransactionOp_Forms* TransactionOp_Forms;

} // namespace quorvel
