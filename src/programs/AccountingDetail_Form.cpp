#include "AccountingDetail_Form.h"

namespace quorvel {

TAccountingDetail_Forms::TAccountingDetail_Forms(QWidget* parent)
    : AmountEditorForm({QStringLiteral("disbursement")}, parent)
{
    setObjectName(QStringLiteral("TAccountingDetail_Forms"));
}

SaveOutcome TAccountingDetail_Forms::write(const QStringList& amounts, const QString& version)
{
    return AmountSave::saveAccounting(ids, amounts.value(0), version);
}

} // namespace quorvel
