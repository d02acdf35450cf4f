#pragma once

#include <QWidget>

class QToolButton;

namespace quorvel {

// The action chooser: a small borderless window at the mouse offering the amount editor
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

    // Shown at `globalPos`; it closes on a press elsewhere, when another
    // window becomes active, or on Escape.
    void popupAt(const QPoint& globalPos);

    void onAmountDetailsClicked();
    void onMoreDetailsClicked();
    void onHistoryClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QToolButton* m_amountDetailsButton = nullptr; // "Add amount details"
    QToolButton* m_moreDetailsButton = nullptr;   // "Add more details"
    QToolButton* m_historyButton = nullptr;       // "History" of the row's chain
};

// The one instance, created at program start.
extern TTransactionOp_Forms* TransactionOp_Forms;

} // namespace quorvel
