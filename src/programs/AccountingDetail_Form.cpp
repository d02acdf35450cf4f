#include "AccountingDetail_Form.h"

#include "AmountEdit.h"
#include "AmountSave.h"

namespace quorvel {

TAccountingDetail_Forms::TAccountingDetail_Forms(QWidget* parent)
    : AmountEditorForm(QStringLiteral("Disbursement : "), QString(), parent)
{
    setObjectName(QStringLiteral("TAccountingDetail_Forms"));
}

void TAccountingDetail_Forms::load()
{
    m_firstAmount->setAmount(AmountSave::load(ids).disbursement);
}

void TAccountingDetail_Forms::save()
{
    AmountSave::saveAccounting(ids, m_firstAmount->amount());
}

} // namespace quorvel
