#include "AmountEditorForm.h"

#include "ChangeHistory.h"
#include "DataConn.h"

#include "AmountEdit.h"
#include "ButtonGuard.h"
#include "ErrorGuard.h"
#include "FormPlacement.h"
#include "MessageBoxes.h"

#include <QGridLayout>
#include <QPushButton>

namespace quorvel {

AmountEditorForm::AmountEditorForm(const QString& caption1, const QString& caption2, QWidget* parent)
    : EditorDialog(parent)
{
    auto* grid = new QGridLayout;
    m_firstAmount = amountRow(grid, 0, "sEdit1", caption1);
    if (!caption2.isEmpty())
        m_secondAmount = amountRow(grid, 1, "sEdit2", caption2);
    m_saveButton = makeSaveButton();
    layOut(grid, m_saveButton);
    if (m_secondAmount)
        setTabChain({m_firstAmount, m_secondAmount, m_saveButton});
    else
        setTabChain({m_firstAmount, m_saveButton});
    resize(306, m_secondAmount ? 123 : 94);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
}

AmountEdit* AmountEditorForm::amountRow(QGridLayout* grid, int row, const char* name, const QString& caption)
{
    auto* box = new AmountEdit;
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption.trimmed().chopped(1).trimmed());
    // The box takes the whole width of its column.
    addRow(grid, row, caption, box, {});
    return box;
}

void AmountEditorForm::FormActivate()
{
    setEnabled(false);
    guarded(this, [&] { load(); });
    setEnabled(true);
}

void AmountEditorForm::onSaveClicked()
{
    const ButtonGuard busy(m_saveButton);
    guarded(this, [&] {
        const EditedProgram& program = editedProgram();
        QList<QPair<QString, QString>> amounts;
        for (const AmountEdit* box : {m_firstAmount, m_secondAmount})
            if (box)
                amounts.append({box->accessibleName(), box->amount()});
        const QString details = EditedProgram::saveDetails(
            program.title, EditedProgram::quarterAndYear(program.quarter, program.year, program.budgetYear),
            amounts);
        if (!Msg::question(this, QStringLiteral("Are you sure you want to save?"), details))
            return;
        const qint64 key = ids.toLongLong();
        const auto last = [&] {
            return ChangeHistory::lastChange(*DataCon, QStringLiteral("dev_prog"),
                                             m_chain.isEmpty() ? key : m_chain.toLongLong(), key);
        };
        if (!TConflict_forms::saveSettled(
                this, [&](bool overwrite) { return save(overwrite ? QString() : m_version); }, last,
                [this] { return compare(); }, [this] { load(); }))
            return;
        close();
        refreshTransactions();
    });
}

} // namespace quorvel
