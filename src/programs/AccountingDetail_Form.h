#pragma once

#include "AmountEditorForm.h"

namespace quorvel {

// Disbursement of one row, for Accounting offices.
class TAccountingDetail_Forms final : public AmountEditorForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAccountingDetail_Forms)
public:
    Q_INVOKABLE explicit TAccountingDetail_Forms(QWidget* parent = nullptr);

protected:
    SaveOutcome write(const QStringList& amounts, const QString& version) override;
};

} // namespace quorvel
