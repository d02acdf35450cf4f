#include "StatusEditorForm.h"

#include "AmountEdit.h"
#include "ButtonGuard.h"
#include "ChoiceOnly.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "FormPlacement.h"
#include "MainShell.h"
#include "MessageBoxes.h"
#include "StatusSave.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {
QLabel* captionLabel(const QString& text, QWidget* buddy, bool bold = true)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(bold);
    if (!bold)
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
    : QDialog(parent), m_withAmounts(withAmounts)
{
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    sComboBox4 = choiceList("sComboBox4", QStringLiteral("Mechanism"),
                            {QStringLiteral("Contract"), QStringLiteral("Administration")});
    sEdit1 = new QLineEdit;
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit1->setAccessibleName(QStringLiteral("Number of Beneficiaries"));
    sComboBox1 = choiceList("sComboBox1", QStringLiteral("Implementation"),
                            {QStringLiteral("1 Quarter"), QStringLiteral("2 Quarter"),
                             QStringLiteral("3 Quarter"), QStringLiteral("4 Quarter")});
    sComboBox2 = choiceList("sComboBox2", QStringLiteral("Estimated Period Month"), {});
    sComboBox2->setMinimumWidth(70);
    sEdit2 = new QLineEdit;
    sEdit2->setObjectName(QStringLiteral("sEdit2"));
    sEdit2->setAccessibleName(QStringLiteral("Estimated Period Year"));
    sEdit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sEdit2->setFixedWidth(70);
    sMemo1 = new QPlainTextEdit;
    sMemo1->setObjectName(QStringLiteral("sMemo1"));
    sMemo1->setAccessibleName(QStringLiteral("Remarks on the Program"));
    sMemo1->setFixedSize(164, 89);
    sMemo1->setTabChangesFocus(true);
    sComboBox3 =
        choiceList("sComboBox3", QStringLiteral("Project Status"),
                   {QStringLiteral("No implementation"), QStringLiteral("Initial"), QStringLiteral("Partial"),
                    QStringLiteral("Completed"), QStringLiteral("Reverted")});
    sButton1 = new QPushButton(QStringLiteral("Save"));
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setAccessibleName(QStringLiteral("Save"));
    sButton1->setCursor(Qt::PointingHandCursor);
    sButton1->setAutoDefault(false);
    if (m_withAmounts) {
        sCurrencyEdit1 = amountBox("sCurrencyEdit1", QStringLiteral("Appropriation"));
        sCurrencyEdit2 = amountBox("sCurrencyEdit2", QStringLiteral("Obligation"));
        sCurrencyEdit3 = amountBox("sCurrencyEdit3", QStringLiteral("Disbursement"));
    } else {
        // The status editor's lists are choice-only; the full editor's take typed keys.
        for (QComboBox* c : {sComboBox4, sComboBox1, sComboBox2, sComboBox3})
            ChoiceOnly::install(c);
    }

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& caption, QWidget* w) {
        QLabel* l = captionLabel(caption, w);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row++, 1, Qt::AlignLeft);
    };
    add(QStringLiteral("Mechanism : "), sComboBox4);
    add(QStringLiteral("Number of\nBeneficiarias : "), sEdit1);
    if (m_withAmounts) {
        add(QStringLiteral("Appropriation : "), sCurrencyEdit1);
        add(QStringLiteral("Obligation : "), sCurrencyEdit2);
        add(QStringLiteral("Disbursement : "), sCurrencyEdit3);
    }
    add(QStringLiteral("Implementation : "), sComboBox1);

    sLabel1 = captionLabel(QStringLiteral("Estimated Period : "), sComboBox2);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    auto* period = new QGridLayout;
    period->addWidget(captionLabel(QStringLiteral("Month "), sComboBox2, false), 0, 0);
    period->addWidget(captionLabel(QStringLiteral("Year"), sEdit2, false), 0, 1);
    period->addWidget(sComboBox2, 1, 0);
    period->addWidget(sEdit2, 1, 1);
    grid->addWidget(sLabel1, row, 0);
    grid->addLayout(period, row++, 1, Qt::AlignLeft);

    QLabel* remarks = captionLabel(QStringLiteral("Remarks on \nthe Program : "), sMemo1);
    remarks->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(remarks, row, 0);
    grid->addWidget(sMemo1, row++, 1, Qt::AlignLeft);
    add(QStringLiteral("Project Status : "), sComboBox3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sButton1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addStretch();
    outer->addLayout(buttons);

    QList<QWidget*> order{sComboBox4, sEdit1};
    if (m_withAmounts)
        order << sCurrencyEdit1 << sCurrencyEdit2 << sCurrencyEdit3;
    order << sComboBox1 << sComboBox2 << sEdit2 << sMemo1 << sComboBox3 << sButton1;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    resize(380, m_withAmounts ? 468 : 358);

    connect(sComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { sComboBox1Click(); });
    connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });
}

void StatusEditorForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Loaded once on opening; the question box must not reset what was chosen.
    if (m_loaded)
        return;
    m_loaded = true;
    centreOnMainWindow(this);
    FormActivate();
}

void StatusEditorForm::FormActivate()
{
    setEnabled(false);
    guarded(this, [&] {
        sComboBox2->clear();
        const StatusSave::Months m = StatusSave::monthList();
        years = m.years;
        sEdit2->setText(m.years);
        sComboBox2->addItems(m.months);
        sComboBox2->setCurrentIndex(-1);

        const StatusRow row = StatusSave::loadRow(ids, m_withAmounts);
        if (m_withAmounts) {
            sCurrencyEdit1->setAmount(row.appropriation);
            sCurrencyEdit2->setAmount(row.obligation);
            sCurrencyEdit3->setAmount(row.disbursement);
        }
        check_year = row.exclucive_years;
        sEdit1->setText(row.num_benef);
        sComboBox4->setCurrentIndex(sComboBox4->findText(row.mode_dev, Qt::MatchExactly));
        sComboBox1->setCurrentIndex(sComboBox1->findText(row.implement_period, Qt::MatchExactly));
        if (row.estimateMonth > 0) {
            // Matched by position: the server's month names are in calendar order.
            sComboBox2->setCurrentIndex(row.estimateMonth <= sComboBox2->count() ? row.estimateMonth - 1
                                                                                 : -1);
            sEdit2->setText(row.estimateYear);
        } else {
            sComboBox2->setCurrentIndex(sComboBox2->count() >= 12 ? 11 : -1);
        }
        sMemo1->setPlainText(row.remark_status);
        sComboBox3->setCurrentIndex(sComboBox3->findText(row.dis_status, Qt::MatchExactly));

        if (StatusSave::chainFinished(sub_ids))
            lockFinishedChain();
    });
    setEnabled(true);
}

void StatusEditorForm::lockFinishedChain()
{
    // Combo boxes have no read-only state; disabled they can neither be
    // opened nor changed.
    for (QComboBox* c : {sComboBox4, sComboBox1, sComboBox2, sComboBox3})
        c->setEnabled(false);
    sEdit1->setReadOnly(true);
    sEdit2->setReadOnly(true);
    sMemo1->setReadOnly(true);
    sButton1->setEnabled(false);
}

void StatusEditorForm::sComboBox1Click()
{
    guarded(this, [&] {
        if (sub_ids.isEmpty())
            return;
        sButton1->setEnabled(!StatusSave::quarterTaken(sub_ids, ids, sComboBox1->currentText()));
    });
}

void StatusEditorForm::sButton1Click()
{
    if (!sButton1->isEnabled())
        return;
    const ButtonGuard busy(sButton1);
    guarded(this, [&] {
        StatusInput in;
        in.num_benef = sEdit1->text();
        in.year = sEdit2->text();
        in.quarter = chosen(sComboBox1);
        in.month = sComboBox2->currentIndex() + 1;
        in.status = chosen(sComboBox3);
        in.mechanism = chosen(sComboBox4);
        in.remarks = sMemo1->toPlainText();
        if (m_withAmounts) {
            in.withAmounts = true;
            in.appropriation = sCurrencyEdit1->amount();
            in.obligation = sCurrencyEdit2->amount();
            in.disbursement = sCurrencyEdit3->amount();
        }
        if (!StatusSave::complete(in))
            return;
        if (!Msg::question(this, QStringLiteral("Are you sure you want to save?")))
            return;
        bool saved = false;
        try {
            saved = StatusSave::save({ex_years, ids, sub_ids, years, check_year}, in);
        } catch (const OutcomeUnknownError&) {
            // Whether it was saved only the list can tell now.
            close();
            refreshTransactions();
            throw;
        }
        if (!saved)
            Msg::warning(this, StatusSave::kGoneText);
        close();
        refreshTransactions();
    });
}

} // namespace quorvel
