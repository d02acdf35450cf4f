#include "AccountingDetail_Form.h"

#include "AmountEdit.h"
#include "AmountSave.h"
#include "ChangeHistory.h"

namespace quorvel {

TAccountingDetail_Forms::TAccountingDetail_Forms(QWidget* parent)
    : AmountEditorForm(QStringLiteral("Disbursement : "), QString(), parent)
{
    setObjectName(QStringLiteral("TAccountingDetail_Forms"));
}

void TAccountingDetail_Forms::load()
{
    const Amounts a = AmountSave::load(ids);
    m_firstAmount->setAmount(a.disbursement);
    m_version = a.version;
    m_chain = a.chain;
}

SaveOutcome TAccountingDetail_Forms::save(const QString& version)
{
    return AmountSave::saveAccounting(ids, m_firstAmount->amount(), version);
}

QList<TConflict_forms::Field> TAccountingDetail_Forms::compare()
{
    const Amounts theirs = AmountSave::load(ids);
    const auto shown = [](const QString& value) {
        return ChangeHistory::formatValue(QStringLiteral("dev_prog"), QStringLiteral("disbursement"),
                                          value.isEmpty() ? QStringLiteral("0") : value);
    };
    return {{QStringLiteral("Disbursement"), shown(theirs.disbursement), shown(m_firstAmount->amount())}};
}

} // namespace quorvel
