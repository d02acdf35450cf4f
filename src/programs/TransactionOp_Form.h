#pragma once

#include <QWidget>

class QToolButton;

namespace quorvel {

// The action chooser (stand-in until the real chooser is merged).
class TTransactionOp_Forms final : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTransactionOp_Forms(QWidget* parent = nullptr);

    QString ex_year;
    QString id;
    QString sub_id;
    QString oper_id;
    QToolButton* sSpeedButton1 = nullptr; // "Add amount details"
    QToolButton* sSpeedButton2 = nullptr; // "Add more details"

    void popupAt(const QPoint& globalPos);
};

extern TTransactionOp_Forms* TransactionOp_Forms;

} // namespace quorvel
