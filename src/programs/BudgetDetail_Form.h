#pragma once

#include "AmountEditorForm.h"

namespace quorvel {

// Appropriation and obligation of one row, for Budget offices.
class TBudgetDetail_Forms final : public AmountEditorForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBudgetDetail_Forms)
public:
    Q_INVOKABLE explicit TBudgetDetail_Forms(QWidget* parent = nullptr);

protected:
    SaveOutcome write(const QStringList& amounts, const QString& version) override;
};

} // namespace quorvel
