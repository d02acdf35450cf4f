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

namespace {
const QString kTable = QStringLiteral("dev_prog");
}

AmountEditorForm::AmountEditorForm(const QStringList& columns, QWidget* parent)
    : EditorDialog(parent), m_columns(columns)
{
    auto* grid = new QGridLayout;
    QList<QWidget*> order;
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString caption = ChangeHistory::caption(kTable, m_columns[i]);
        auto* box = new AmountEdit;
        box->setObjectName(QStringLiteral("sEdit%1").arg(i + 1));
        box->setAccessibleName(caption);
        // The box takes the whole width of its column.
        addRow(grid, i, caption + QStringLiteral(" : "), box, {});
        m_boxes << box;
        order << box;
    }
    m_saveButton = makeSaveButton();
    layOut(grid, m_saveButton);
    setTabChain(order << m_saveButton);
    resize(306, m_boxes.size() > 1 ? 123 : 94);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
}

void AmountEditorForm::FormActivate()
{
    setEnabled(false);
    guarded(this, [&] {
        m_loaded = AmountSave::load(ids);
        for (int i = 0; i < m_boxes.size(); ++i)
            m_boxes[i]->setAmount(m_loaded.value(m_columns[i]));
    });
    setEnabled(true);
}

FieldChanges AmountEditorForm::changes() const
{
    // NULL reads as 0, as the boxes show it.
    FieldChanges c;
    for (int i = 0; i < m_boxes.size(); ++i)
        c.add(m_columns[i], AmountEdit::plainText(m_loaded.value(m_columns[i])),
              AmountEdit::plainText(m_seen.value(m_columns[i])), m_boxes[i]->amount());
    return c;
}

void AmountEditorForm::onSaveClicked()
{
    const ButtonGuard busy(m_saveButton);
    guarded(this, [&] {
        const EditedProgram& program = editedProgram();
        QList<QPair<QString, QString>> amounts;
        for (const AmountEdit* box : m_boxes)
            amounts.append({box->accessibleName(), box->amount()});
        const QString details = EditedProgram::saveDetails(
            program.title, EditedProgram::quarterAndYear(program.quarter, program.year, program.budgetYear),
            amounts);
        if (!Msg::question(this, QStringLiteral("Are you sure you want to save?"), details))
            return;
        const auto save = [&](bool overTheirs) {
            QStringList typed;
            for (const AmountEdit* box : m_boxes)
                typed << box->amount();
            if (!overTheirs)
                return write(typed, m_loaded.version);
            // My changes over the row as the conflict showed it, in its version.
            const FieldChanges c = changes();
            QStringList kept;
            for (const QString& column : m_columns)
                kept << c.kept(column);
            return write(kept, m_seen.version);
        };
        const qint64 key = ids.toLongLong();
        const auto last = [&] {
            return ChangeHistory::lastChange(
                *DataCon, kTable, m_loaded.chain.isEmpty() ? key : m_loaded.chain.toLongLong(), key);
        };
        const auto compare = [&] {
            m_seen = AmountSave::load(ids);
            return TConflict_forms::fields(kTable, changes());
        };
        if (!TConflict_forms::saveSettled(this, save, last, compare, [this] { reload(); }))
            return;
        close();
        refreshTransactions();
    });
}

} // namespace quorvel
