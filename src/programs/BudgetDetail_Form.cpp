#include "BudgetDetail_Form.h"

#include "AmountEdit.h"
#include "AmountSave.h"

namespace quorvel {

TBudgetDetail_Forms::TBudgetDetail_Forms(QWidget* parent)
    : AmountEditorForm(QStringLiteral("Appropriation : "), QStringLiteral("Obligation : "), parent)
{
    setObjectName(QStringLiteral("TBudgetDetail_Forms"));
}

void TBudgetDetail_Forms::load()
{
    const Amounts a = AmountSave::load(ids);
    m_firstAmount->setAmount(a.appropriation);
    m_secondAmount->setAmount(a.obligation);
}

void TBudgetDetail_Forms::save()
{
    AmountSave::saveBudget(ids, m_firstAmount->amount(), m_secondAmount->amount());
}

} // namespace quorvel
