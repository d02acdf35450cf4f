#include "BudgetDetail_Form.h"

namespace quorvel {

TBudgetDetail_Forms::TBudgetDetail_Forms(QWidget* parent)
    : AmountEditorForm({QStringLiteral("appropriation"), QStringLiteral("obligation")}, parent)
{
    setObjectName(QStringLiteral("TBudgetDetail_Forms"));
}

SaveOutcome TBudgetDetail_Forms::write(const QStringList& amounts, const QString& version)
{
    return AmountSave::saveBudget(ids, amounts.value(0), amounts.value(1), version);
}

} // namespace quorvel
