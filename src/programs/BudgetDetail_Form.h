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
    void load() override;
    SaveOutcome save(const QString& version) override;
    QList<TConflict_forms::Field> compare() override;
};

} // namespace quorvel
