#include "NewDevProg_Form.h"

#include "ChangeHistory.h"
#include "DataConn.h"

#include "ButtonGuard.h"
#include "ChoiceOnly.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "FormPlacement.h"
#include "MessageBoxes.h"
#include "ProgramColumns.h"
#include "ProgramEntry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel {

TNewDevProg_Forms::TNewDevProg_Forms(QWidget* parent) : EditorDialog(parent)
{
    m_budgetYearEdit = new QLineEdit;
    m_budgetYearEdit->setObjectName(QStringLiteral("sEdit1"));
    m_budgetYearEdit->setAccessibleName(QStringLiteral("Budget Year"));
    m_budgetYearEdit->setFixedWidth(164);
    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("sComboBox1"));
    m_typeBox->setAccessibleName(QStringLiteral("Type"));
    m_typeBox->addItems({QStringLiteral("Infrastructure"), QStringLiteral("Non-infrastructure")});
    m_typeBox->setCurrentIndex(-1);
    m_typeBox->setFixedWidth(164);
    ChoiceOnly::install(m_typeBox);
    m_titleEdit = new QLineEdit;
    m_titleEdit->setObjectName(QStringLiteral("sEdit2"));
    m_titleEdit->setMaxLength(ProgramColumns::kTitle);
    m_titleEdit->setAccessibleName(QStringLiteral("Title"));
    m_titleEdit->setFixedWidth(361);
    m_locationEdit = new QLineEdit;
    m_locationEdit->setObjectName(QStringLiteral("sEdit3"));
    m_locationEdit->setMaxLength(ProgramColumns::kLocation);
    m_locationEdit->setAccessibleName(QStringLiteral("Location"));
    m_locationEdit->setFixedWidth(361);
    m_beneficiariesEdit = new QLineEdit;
    m_beneficiariesEdit->setObjectName(QStringLiteral("sEdit4"));
    m_beneficiariesEdit->setMaxLength(ProgramColumns::kBeneficiaries);
    m_beneficiariesEdit->setAccessibleName(QStringLiteral("Number of Beneficiaries"));
    m_beneficiariesEdit->setFixedWidth(361);
    m_officeBox = new QComboBox;
    m_officeBox->setObjectName(QStringLiteral("sComboBox3"));
    m_officeBox->setAccessibleName(QStringLiteral("Office"));
    m_officeBox->setFixedWidth(361);
    ChoiceOnly::install(m_officeBox);
    m_saveButton = makeSaveButton();
    m_saveButton->setFixedWidth(75);

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& caption, QWidget* w) { addRow(grid, row++, caption, w); };
    add(QStringLiteral("Budget Year : "), m_budgetYearEdit);
    add(QStringLiteral("Type : "), m_typeBox);
    add(QStringLiteral("Title  : "), m_titleEdit);
    add(QStringLiteral("Location  : "), m_locationEdit);
    add(QStringLiteral("Number of\nBeneficiarias : "), m_beneficiariesEdit);
    add(QStringLiteral("Office : "), m_officeBox);
    layOut(grid, m_saveButton);
    setTabChain({m_budgetYearEdit, m_typeBox, m_titleEdit, m_locationEdit, m_beneficiariesEdit, m_officeBox,
                 m_saveButton});

    connect(m_officeBox, qOverload<int>(&QComboBox::activated), this, [this] { onOfficeChosen(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
}

void TNewDevProg_Forms::FormActivate()
{
    setEnabled(false);
    guarded(this, [&] {
        m_officeBox->clear();
        m_officeBox->addItems(ProgramEntry::implementingOffices());
        m_officeBox->setCurrentIndex(-1);
        if (status == QLatin1String("edit")) {
            const ProgramEntryRow row = ProgramEntry::load(ids);
            off_id = row.officeid;
            m_loaded = row;
            m_budgetYearEdit->setText(row.bud_year);
            m_typeBox->setCurrentIndex(m_typeBox->findText(row.type_dev, Qt::MatchExactly));
            m_titleEdit->setText(row.title_dev);
            m_locationEdit->setText(row.specific_loc);
            m_beneficiariesEdit->setText(row.num_benef);
            m_officeBox->setCurrentIndex(row.found ? m_officeBox->findText(row.off_name, Qt::MatchExactly)
                                                   : -1);
        }
    });
    setEnabled(true);
    m_budgetYearEdit->setFocus();
}

void TNewDevProg_Forms::onOfficeChosen()
{
    guarded(this, [&] { off_id = ProgramEntry::officeIdOf(m_officeBox->currentText()); });
}

void TNewDevProg_Forms::onSaveClicked()
{
    const ButtonGuard busy(m_saveButton);
    guarded(this, [&] {
        ProgramEntryInput in;
        in.bud_year = m_budgetYearEdit->text();
        in.type_dev = m_typeBox->currentIndex() >= 0 ? m_typeBox->currentText() : QString();
        in.title_dev = m_titleEdit->text();
        in.specific_loc = m_locationEdit->text();
        in.num_benef = m_beneficiariesEdit->text();
        in.officeChosen = m_officeBox->currentIndex() >= 0;
        in.off_id = off_id;
        if (!ProgramEntry::complete(in))
            return;
        // The title and budget year as they will be stored; a new row has no quarter yet.
        const EditedProgram& program = editedProgram();
        const QString details = EditedProgram::saveDetails(
            in.title_dev.trimmed(),
            EditedProgram::quarterAndYear(program.quarter, program.year, in.bud_year));
        if (!Msg::question(this, QStringLiteral("Are you sure you want to save?"), details))
            return;
        const auto save = [&](bool overTheirs) {
            if (!overTheirs)
                return ProgramEntry::save(status, ids, in, m_loaded.version);
            // My changes over the row as the conflict showed it, in its version.
            return ProgramEntry::save(status, ids,
                                      ProgramEntry::kept(ProgramEntry::changes(m_loaded, m_seen, in), in),
                                      m_seen.version);
        };
        const auto last = [&] {
            return ChangeHistory::lastChange(*DataCon, QStringLiteral("dev_prog"),
                                             m_loaded.chain.isEmpty() ? ids : m_loaded.chain.toLongLong(),
                                             ids);
        };
        if (!saveSettledOrClose(
                save, last, [&] { return compare(in); }, [this] { reload(); }))
            return;
        close();
        refreshTransactions();
    });
}

QList<TConflict_forms::Field> TNewDevProg_Forms::compare(const ProgramEntryInput& mine)
{
    m_seen = ProgramEntry::load(ids);
    // The office reads by its name.
    QHash<QString, QString> offices{{QString::number(m_loaded.officeid), m_loaded.off_name},
                                    {QString::number(m_seen.officeid), m_seen.off_name},
                                    {QString::number(mine.off_id), m_officeBox->currentText()}};
    const QString table = QStringLiteral("dev_prog");
    return TConflict_forms::fields(table, ProgramEntry::changes(m_loaded, m_seen, mine),
                                   [&](const QString& column, const QString& value) {
                                       return column == QLatin1String("officeid")
                                                  ? offices.value(value, value)
                                                  : ChangeHistory::formatValue(table, column, value);
                                   });
}

} // namespace quorvel
