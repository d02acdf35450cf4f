#include "NewDevProg_Form.h"

#include "ButtonGuard.h"
#include "ChoiceOnly.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "FormPlacement.h"
#include "MainShell.h"
#include "MessageBoxes.h"
#include "ProgramEntry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {
QLabel* boldLabel(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(buddy);
    return l;
}
} // namespace

TNewDevProg_Forms::TNewDevProg_Forms(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    sEdit1 = new QLineEdit;
    sEdit1->setObjectName(QStringLiteral("sEdit1"));
    sEdit1->setAccessibleName(QStringLiteral("Budget Year"));
    sEdit1->setFixedWidth(164);
    sComboBox1 = new QComboBox;
    sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    sComboBox1->setAccessibleName(QStringLiteral("Type"));
    sComboBox1->addItems({QStringLiteral("Infrastructure"), QStringLiteral("Non-infrastructure")});
    sComboBox1->setCurrentIndex(-1);
    sComboBox1->setFixedWidth(164);
    ChoiceOnly::install(sComboBox1);
    sEdit2 = new QLineEdit;
    sEdit2->setObjectName(QStringLiteral("sEdit2"));
    sEdit2->setAccessibleName(QStringLiteral("Title"));
    sEdit2->setFixedWidth(361);
    sEdit3 = new QLineEdit;
    sEdit3->setObjectName(QStringLiteral("sEdit3"));
    sEdit3->setAccessibleName(QStringLiteral("Location"));
    sEdit3->setFixedWidth(361);
    sEdit4 = new QLineEdit;
    sEdit4->setObjectName(QStringLiteral("sEdit4"));
    sEdit4->setAccessibleName(QStringLiteral("Number of Beneficiaries"));
    sEdit4->setFixedWidth(361);
    sComboBox3 = new QComboBox;
    sComboBox3->setObjectName(QStringLiteral("sComboBox3"));
    sComboBox3->setAccessibleName(QStringLiteral("Office"));
    sComboBox3->setFixedWidth(361);
    ChoiceOnly::install(sComboBox3);
    sButton1 = new QPushButton(QStringLiteral("Save"));
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setAccessibleName(QStringLiteral("Save"));
    sButton1->setFixedWidth(75);
    sButton1->setCursor(Qt::PointingHandCursor);
    sButton1->setAutoDefault(false);

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(boldLabel(caption, w), row, 0);
        grid->addWidget(w, row++, 1, Qt::AlignLeft);
    };
    add(QStringLiteral("Budget Year : "), sEdit1);
    add(QStringLiteral("Type : "), sComboBox1);
    add(QStringLiteral("Title  : "), sEdit2);
    add(QStringLiteral("Location  : "), sEdit3);
    add(QStringLiteral("Number of\nBeneficiarias : "), sEdit4);
    add(QStringLiteral("Office : "), sComboBox3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sButton1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    setTabOrder(sEdit1, sComboBox1);
    setTabOrder(sComboBox1, sEdit2);
    setTabOrder(sEdit2, sEdit3);
    setTabOrder(sEdit3, sEdit4);
    setTabOrder(sEdit4, sComboBox3);
    setTabOrder(sComboBox3, sButton1);

    connect(sComboBox3, qOverload<int>(&QComboBox::activated), this, [this] { sComboBox3Click(); });
    connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });
}

void TNewDevProg_Forms::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Loading once on opening: the question box must not reset what was typed.
    if (m_loaded)
        return;
    m_loaded = true;
    centreOnMainWindow(this);
    FormActivate();
}

void TNewDevProg_Forms::FormActivate()
{
    setEnabled(false);
    guarded(this, [&] {
        sComboBox3->clear();
        sComboBox3->addItems(ProgramEntry::implementingOffices());
        sComboBox3->setCurrentIndex(-1);
        if (status == QLatin1String("edit")) {
            const ProgramEntryRow row = ProgramEntry::load(ids);
            off_id = row.officeid;
            sEdit1->setText(row.bud_year);
            sComboBox1->setCurrentIndex(sComboBox1->findText(row.type_dev, Qt::MatchExactly));
            sEdit2->setText(row.title_dev);
            sEdit3->setText(row.specific_loc);
            sEdit4->setText(row.num_benef);
            sComboBox3->setCurrentIndex(row.found ? sComboBox3->findText(row.off_name, Qt::MatchExactly)
                                                  : -1);
        }
    });
    setEnabled(true);
    sEdit1->setFocus();
}

void TNewDevProg_Forms::sComboBox3Click()
{
    guarded(this, [&] { off_id = ProgramEntry::officeIdOf(sComboBox3->currentText()); });
}

void TNewDevProg_Forms::sButton1Click()
{
    const ButtonGuard busy(sButton1);
    guarded(this, [&] {
        ProgramEntryInput in;
        in.bud_year = sEdit1->text();
        in.type_dev = sComboBox1->currentIndex() >= 0 ? sComboBox1->currentText() : QString();
        in.title_dev = sEdit2->text();
        in.specific_loc = sEdit3->text();
        in.num_benef = sEdit4->text();
        in.officeChosen = sComboBox3->currentIndex() >= 0;
        in.off_id = off_id;
        if (!ProgramEntry::complete(in))
            return;
        if (!Msg::question(this, QStringLiteral("Are you sure you want to save?")))
            return;
        try {
            ProgramEntry::save(status, ids, in);
        } catch (const OutcomeUnknownError&) {
            // Whether it was saved only the list can tell now.
            close();
            refreshTransactions();
            throw;
        }
        close();
        refreshTransactions();
    });
}

} // namespace quorvel
