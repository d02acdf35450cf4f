#include "StatusEditorForm.h"

#include "ChangeHistory.h"
#include "DataConn.h"

#include "AmountEdit.h"
#include "ButtonGuard.h"
#include "ChoiceOnly.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "FormPlacement.h"
#include "MessageBoxes.h"
#include "ProgramColumns.h"
#include "StatusSave.h"
#include "TextLimit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quorvel {

namespace {
// The small plain caption above the month and the year box.
QLabel* smallCaption(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    l->setBuddy(buddy);
    return l;
}

QComboBox* choiceList(const char* name, const QString& accessible, const QStringList& items)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(accessible);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setMinimumWidth(164);
    return c;
}

AmountEdit* amountBox(const char* name, const QString& accessible)
{
    auto* a = new AmountEdit;
    a->setObjectName(QLatin1String(name));
    a->setAccessibleName(accessible);
    a->setMinimumWidth(164);
    return a;
}

QString chosen(const QComboBox* c)
{
    return c->currentIndex() >= 0 ? c->currentText() : QString();
}
} // namespace

StatusEditorForm::StatusEditorForm(bool withAmounts, QWidget* parent)
    : EditorDialog(parent), m_withAmounts(withAmounts)
{
    m_mechanismBox = choiceList("sComboBox4", QStringLiteral("Mechanism"),
                                {QStringLiteral("Contract"), QStringLiteral("Administration")});
    m_beneficiariesEdit = new QLineEdit;
    m_beneficiariesEdit->setObjectName(QStringLiteral("sEdit1"));
    m_beneficiariesEdit->setMaxLength(ProgramColumns::kBeneficiaries);
    m_beneficiariesEdit->setAccessibleName(QStringLiteral("Number of Beneficiaries"));
    m_quarterBox = choiceList("sComboBox1", QStringLiteral("Implementation"),
                              {QStringLiteral("1 Quarter"), QStringLiteral("2 Quarter"),
                               QStringLiteral("3 Quarter"), QStringLiteral("4 Quarter")});
    m_monthBox = choiceList("sComboBox2", QStringLiteral("Estimated Period Month"), {});
    m_monthBox->setMinimumWidth(70);
    m_yearEdit = new QLineEdit;
    m_yearEdit->setObjectName(QStringLiteral("sEdit2"));
    m_yearEdit->setAccessibleName(QStringLiteral("Estimated Period Year"));
    m_yearEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_yearEdit->setFixedWidth(70);
    m_remarksMemo = new QPlainTextEdit;
    m_remarksMemo->setObjectName(QStringLiteral("sMemo1"));
    limitLength(m_remarksMemo, ProgramColumns::kRemarks);
    m_remarksMemo->setAccessibleName(QStringLiteral("Remarks on the Program"));
    m_remarksMemo->setFixedSize(164, 89);
    m_remarksMemo->setTabChangesFocus(true);
    m_statusBox =
        choiceList("sComboBox3", QStringLiteral("Project Status"),
                   {QStringLiteral("No implementation"), QStringLiteral("Initial"), QStringLiteral("Partial"),
                    QStringLiteral("Completed"), QStringLiteral("Reverted")});
    m_saveButton = makeSaveButton();
    if (m_withAmounts) {
        m_appropriationEdit = amountBox("sCurrencyEdit1", QStringLiteral("Appropriation"));
        m_obligationEdit = amountBox("sCurrencyEdit2", QStringLiteral("Obligation"));
        m_disbursementEdit = amountBox("sCurrencyEdit3", QStringLiteral("Disbursement"));
    } else {
        // The status editor's lists are choice-only; the full editor's take typed keys.
        for (QComboBox* c : {m_mechanismBox, m_quarterBox, m_monthBox, m_statusBox})
            ChoiceOnly::install(c);
    }

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& caption, QWidget* w) { addRow(grid, row++, caption, w); };
    add(QStringLiteral("Mechanism : "), m_mechanismBox);
    add(QStringLiteral("Number of\nBeneficiarias : "), m_beneficiariesEdit);
    if (m_withAmounts) {
        add(QStringLiteral("Appropriation : "), m_appropriationEdit);
        add(QStringLiteral("Obligation : "), m_obligationEdit);
        add(QStringLiteral("Disbursement : "), m_disbursementEdit);
    }
    add(QStringLiteral("Implementation : "), m_quarterBox);

    m_estimatedPeriodLabel = captionLabel(QStringLiteral("Estimated Period : "), m_monthBox);
    m_estimatedPeriodLabel->setObjectName(QStringLiteral("sLabel1"));
    m_estimatedPeriodLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    auto* period = new QGridLayout;
    period->addWidget(smallCaption(QStringLiteral("Month "), m_monthBox), 0, 0);
    period->addWidget(smallCaption(QStringLiteral("Year"), m_yearEdit), 0, 1);
    period->addWidget(m_monthBox, 1, 0);
    period->addWidget(m_yearEdit, 1, 1);
    grid->addWidget(m_estimatedPeriodLabel, row, 0);
    grid->addLayout(period, row++, 1, Qt::AlignLeft);

    QLabel* remarks = captionLabel(QStringLiteral("Remarks on \nthe Program : "), m_remarksMemo);
    remarks->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(remarks, row, 0);
    grid->addWidget(m_remarksMemo, row++, 1, Qt::AlignLeft);
    add(QStringLiteral("Project Status : "), m_statusBox);

    // Why "Save" is greyed, where the eye looks for it.
    m_reasonLabel = new QLabel;
    m_reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    m_reasonLabel->setWordWrap(true);
    layOut(grid, m_saveButton, m_reasonLabel);

    QList<QWidget*> order{m_mechanismBox, m_beneficiariesEdit};
    if (m_withAmounts)
        order << m_appropriationEdit << m_obligationEdit << m_disbursementEdit;
    order << m_quarterBox << m_monthBox << m_yearEdit << m_remarksMemo << m_statusBox << m_saveButton;
    setTabChain(order);
    resize(380, m_withAmounts ? 468 : 358);

    connect(m_quarterBox, qOverload<int>(&QComboBox::activated), this, [this] { onQuarterChosen(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
}

void StatusEditorForm::FormActivate()
{
    setEnabled(false);
    guarded(this, [&] {
        m_monthBox->clear();
        const StatusSave::Months m = StatusSave::monthList();
        years = m.years;
        m_yearEdit->setText(m.years);
        m_monthBox->addItems(m.months);
        m_monthBox->setCurrentIndex(-1);

        const StatusRow row = StatusSave::loadRow(ids, m_withAmounts);
        if (m_withAmounts) {
            m_appropriationEdit->setAmount(row.appropriation);
            m_obligationEdit->setAmount(row.obligation);
            m_disbursementEdit->setAmount(row.disbursement);
        }
        check_year = row.exclucive_years;
        m_loaded = row;
        m_beneficiariesEdit->setText(row.num_benef);
        m_mechanismBox->setCurrentIndex(m_mechanismBox->findText(row.mode_dev, Qt::MatchExactly));
        m_quarterBox->setCurrentIndex(m_quarterBox->findText(row.implement_period, Qt::MatchExactly));
        if (row.estimateMonth > 0) {
            // Matched by position: the server's month names are in calendar order.
            m_monthBox->setCurrentIndex(row.estimateMonth <= m_monthBox->count() ? row.estimateMonth - 1
                                                                                 : -1);
            m_yearEdit->setText(row.estimateYear);
        } else {
            m_monthBox->setCurrentIndex(m_monthBox->count() >= 12 ? 11 : -1);
        }
        m_remarksMemo->setPlainText(row.remark_status);
        m_statusBox->setCurrentIndex(m_statusBox->findText(row.dis_status, Qt::MatchExactly));

        if (StatusSave::chainFinished(sub_ids))
            lockFinishedChain();
    });
    setEnabled(true);
}

void StatusEditorForm::lockFinishedChain()
{
    // Combo boxes have no read-only state; disabled they can neither be
    // opened nor changed.
    for (QComboBox* c : {m_mechanismBox, m_quarterBox, m_monthBox, m_statusBox})
        c->setEnabled(false);
    m_beneficiariesEdit->setReadOnly(true);
    m_yearEdit->setReadOnly(true);
    m_remarksMemo->setReadOnly(true);
    // Skins style read-only boxes by that property, which a style sheet only
    // reads when it polishes a widget; without a skin the ground says it.
    for (QWidget* w : {static_cast<QWidget*>(m_beneficiariesEdit), static_cast<QWidget*>(m_yearEdit),
                       static_cast<QWidget*>(m_remarksMemo)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        w->setPalette(p);
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
    m_saveButton->setEnabled(false);
    m_reasonLabel->setText(QStringLiteral("This program is completed."));
}

void StatusEditorForm::onQuarterChosen()
{
    guarded(this, [&] {
        if (sub_ids.isEmpty())
            return;
        const bool taken = StatusSave::quarterTaken(sub_ids, ids, m_quarterBox->currentText());
        m_saveButton->setEnabled(!taken);
        m_reasonLabel->setText(taken ? QStringLiteral("This quarter is already recorded for this program.")
                                     : QString());
    });
}

void StatusEditorForm::onSaveClicked()
{
    if (!m_saveButton->isEnabled())
        return;
    const ButtonGuard busy(m_saveButton);
    guarded(this, [&] {
        StatusInput in;
        in.num_benef = m_beneficiariesEdit->text();
        in.year = m_yearEdit->text();
        in.quarter = chosen(m_quarterBox);
        in.month = m_monthBox->currentIndex() + 1;
        in.status = chosen(m_statusBox);
        in.mechanism = chosen(m_mechanismBox);
        in.remarks = m_remarksMemo->toPlainText();
        if (m_withAmounts) {
            in.withAmounts = true;
            in.appropriation = m_appropriationEdit->amount();
            in.obligation = m_obligationEdit->amount();
            in.disbursement = m_disbursementEdit->amount();
        }
        if (!StatusSave::complete(in))
            return;
        if (const QString problem = StatusSave::inputProblem(in); !problem.isEmpty()) {
            Msg::warning(this, problem);
            return;
        }
        if (!Msg::question(this, QStringLiteral("Are you sure you want to save?"), saveDetails(in)))
            return;
        const auto save = [&](bool overTheirs) {
            if (!overTheirs)
                return StatusSave::save({ex_years, ids, sub_ids, years, check_year, m_loaded.version}, in);
            // My changes over the row as the conflict showed it, in its version.
            const StatusInput kept = StatusSave::kept(StatusSave::changes(m_loaded, m_seen, in), in);
            return StatusSave::save(
                {ex_years, ids, m_seen.chain, years, m_seen.exclucive_years, m_seen.version}, kept);
        };
        const qint64 key = ids.toLongLong();
        const auto last = [&] {
            return ChangeHistory::lastChange(*DataCon, QStringLiteral("dev_prog"),
                                             sub_ids.isEmpty() ? key : sub_ids.toLongLong(), key);
        };
        if (!saveSettledOrClose(
                save, last, [&] { return compare(in); }, [this] { reload(); }))
            return;
        close();
        refreshTransactions();
    });
}

QString StatusEditorForm::saveDetails(const StatusInput& in) const
{
    const EditedProgram& program = editedProgram();
    // The year the row stands in once saved: its stamp's, or the one the
    // save is about to give it.
    const QString year = !check_year.isEmpty() ? check_year.left(4)
                         : StatusSave::stampsSaveDate(years, program.budgetYear, !sub_ids.isEmpty())
                             ? years
                             : program.budgetYear;
    QList<QPair<QString, QString>> amounts;
    if (in.withAmounts)
        amounts = {{QStringLiteral("Appropriation"), in.appropriation},
                   {QStringLiteral("Obligation"), in.obligation},
                   {QStringLiteral("Disbursement"), in.disbursement}};
    return EditedProgram::saveDetails(
        program.title, EditedProgram::quarterAndYear(in.quarter, year, program.budgetYear), amounts);
}

QList<TConflict_forms::Field> StatusEditorForm::compare(const StatusInput& mine)
{
    m_seen = StatusSave::loadRow(ids, m_withAmounts);
    return TConflict_forms::fields(QStringLiteral("dev_prog"), StatusSave::changes(m_loaded, m_seen, mine));
}

} // namespace quorvel
