#include "TransactionOp_Form.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

TTransactionOp_Forms* TransactionOp_Forms = nullptr;

TTransactionOp_Forms::TTransactionOp_Forms(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("TransactionOp_Forms"));
    auto* layout = new QVBoxLayout(this);
    sSpeedButton1 = new QToolButton(this);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setText(QStringLiteral("Add amount details"));
    sSpeedButton1->setAccessibleName(sSpeedButton1->text());
    sSpeedButton2 = new QToolButton(this);
    sSpeedButton2->setObjectName(QStringLiteral("sSpeedButton2"));
    sSpeedButton2->setText(QStringLiteral("Add more details"));
    sSpeedButton2->setAccessibleName(sSpeedButton2->text());
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("fieldsLabel"));
    layout->addWidget(sSpeedButton1);
    layout->addWidget(sSpeedButton2);
    layout->addWidget(text);
}

void TTransactionOp_Forms::popupAt(const QPoint& globalPos)
{
    if (auto* text = findChild<QLabel*>(QStringLiteral("fieldsLabel")))
        text->setText(
            QStringLiteral("ex_year: %1\nid: %2\nsub_id: %3\noper_id: %4").arg(ex_year, id, sub_id, oper_id));
    adjustSize();
    move(globalPos);
    show();
}

} // namespace quorvel
