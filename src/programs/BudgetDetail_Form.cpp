#include "BudgetDetail_Form.h"

#include "AmountEdit.h"
#include "AmountSave.h"
#include "ChangeHistory.h"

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
    m_version = a.version;
    m_chain = a.chain;
}

SaveOutcome TBudgetDetail_Forms::save(const QString& version)
{
    return AmountSave::saveBudget(ids, m_firstAmount->amount(), m_secondAmount->amount(), version);
}

QList<TConflict_forms::Field> TBudgetDetail_Forms::compare()
{
    const Amounts theirs = AmountSave::load(ids);
    const auto shown = [](const QString& column, const QString& value) {
        return ChangeHistory::formatValue(QStringLiteral("dev_prog"), column,
                                          value.isEmpty() ? QStringLiteral("0") : value);
    };
    return {{QStringLiteral("Appropriation"), shown(QStringLiteral("appropriation"), theirs.appropriation),
             shown(QStringLiteral("appropriation"), m_firstAmount->amount())},
            {QStringLiteral("Obligation"), shown(QStringLiteral("obligation"), theirs.obligation),
             shown(QStringLiteral("obligation"), m_secondAmount->amount())}};
}

} // namespace quorvel
