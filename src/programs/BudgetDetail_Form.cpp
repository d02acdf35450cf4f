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
    sEdit1->setAmount(a.appropriation);
    sEdit2->setAmount(a.obligation);
}

void TBudgetDetail_Forms::save()
{
    AmountSave::saveBudget(ids, sEdit1->amount(), sEdit2->amount());
}

} // namespace quorvel
