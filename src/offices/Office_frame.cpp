#include "Office_frame.h"

#include "AddOff_Form.h"
#include "ButtonGuard.h"
#include "ChangeFeed.h"
#include "ChangeHistory.h"
#include "Conflict_form.h"
#include "DataConn.h"
#include "ErrorGuard.h"
#include "History_form.h"
#include "ListFrameWidgets.h"
#include "MessageBoxes.h"
#include "OfficeListModel.h"
#include "OfficeRules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

TOffice_frames::TOffice_frames(QWidget* parent) : TCustomInfoFrame(parent)
{
    setObjectName(QStringLiteral("Office_frames"));
    m_search = searchEdit(this);
    m_search->setMinimumWidth(250);

    static const char* const buttonNames[3] = {"sButton1", "sButton2", "sButton3"};
    QFrame* panel = buttonPanel(this, buttonNames, &m_addButton, &m_editButton, &m_deleteButton);
    m_historyButton = panelButton(panel, "historyButton", QStringLiteral("History"));
    panel->layout()->addWidget(m_historyButton);

    m_model = new OfficeListModel(this);
    m_model->setQueryModel(DataCon ? DataCon->Office_list->model() : nullptr);
    m_grid = listGrid(this, m_model, QStringLiteral("Offices"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_search);
    top->addStretch(1);
    top->addWidget(panel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    setTabOrder(m_search, m_addButton);
    setTabOrder(m_addButton, m_editButton);
    setTabOrder(m_editButton, m_deleteButton);
    setTabOrder(m_deleteButton, m_historyButton);
    setTabOrder(m_historyButton, m_grid);

    connect(m_search, &QLineEdit::textChanged, this, [this] { onSearchEdited(); });
    connect(m_addButton, &QToolButton::clicked, this, [this] { onAddClicked(); });
    connect(m_editButton, &QToolButton::clicked, this, [this] { onEditClicked(); });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { onDeleteClicked(); });
    connect(m_historyButton, &QToolButton::clicked, this, [this] { onHistoryClicked(); });
    if (DataCon) {
        guarded(this, [&] {
            connect(ChangeFeed::of(*DataCon), &ChangeFeed::changed, this,
                    [this](const QStringList& tables) { onOthersChanged(tables); });
        });
    }
}

TOffice_frames::~TOffice_frames() = default;

void TOffice_frames::AfterCreation()
{
    guarded(this, [&] {
        DataCon->Office_list->setParam(QStringLiteral("value"), QStringLiteral("%"));
        DataCon->Office_list->open();
    });
}

void TOffice_frames::onSearchEdited()
{
    guarded(this, [&] {
        DataCon->Office_list->setParam(QStringLiteral("value"), OfficeRules::searchPattern(m_search->text()));
        DataCon->Office_list->open();
    });
}

QString TOffice_frames::selectedOfficeId() const
{
    const int row = selectedRow(m_grid);
    return row < 0 ? QString() : m_model->fieldText(row, QStringLiteral("officeid"));
}

void TOffice_frames::onAddClicked()
{
    ButtonGuard busy(m_addButton);
    auto* editor = new TAddOff_Forms;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->status = QStringLiteral("save");
    editor->exec();
}

void TOffice_frames::onEditClicked()
{
    ButtonGuard busy(m_editButton);
    const QString id = selectedOfficeId();
    if (id.isEmpty())
        return;
    auto* editor = new TAddOff_Forms;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->status = QStringLiteral("edit");
    editor->id_off = id;
    editor->exec();
}

void TOffice_frames::onDeleteClicked()
{
    ButtonGuard busy(m_deleteButton);
    const QString id = selectedOfficeId();
    if (id.isEmpty())
        return;
    guarded(this, [&] {
        // Asked only when the delete can happen; the delete itself checks again.
        OfficeRules::DeleteResult result = OfficeRules::checkRemove(*DataCon, id);
        if (result == OfficeRules::DeleteResult::Deleted) {
            // The version asked about: a change by another client meanwhile is
            // shown before anything goes.
            const std::optional<OfficeRecord> asked = OfficeRules::read(*DataCon, id);
            const QString version = asked ? asked->version : QString();
            if (!Msg::question(this, QStringLiteral("Are you sure you want to delete?")))
                return;
            result = OfficeRules::remove(*DataCon, id, version);
            while (result == OfficeRules::DeleteResult::Changed) {
                // What they changed since the question was asked.
                const OfficeRecord now = OfficeRules::read(*DataCon, id).value_or(OfficeRecord{});
                const OfficeRecord before = asked.value_or(OfficeRecord{});
                const auto choice = TConflict_forms::askDelete(
                    this,
                    ChangeHistory::lastChange(*DataCon, QStringLiteral("offices"), id.toLongLong(),
                                              id.toLongLong()),
                    TConflict_forms::fields(QStringLiteral("offices"),
                                            OfficeRules::changes(before, now, before)));
                if (choice == TConflict_forms::Choice::Cancel)
                    return;
                if (choice == TConflict_forms::Choice::Reload) {
                    DataCon->Office_list->open();
                    return;
                }
                // The office as shown goes; a change after that is asked about again.
                result = OfficeRules::remove(*DataCon, id, now.version);
            }
        }
        switch (result) {
        case OfficeRules::DeleteResult::Changed:
        case OfficeRules::DeleteResult::Deleted:
            break;
        case OfficeRules::DeleteResult::HasAccounts:
            Msg::warning(
                this, QStringLiteral("Unable to delete this office: user accounts are registered under it."));
            return;
        case OfficeRules::DeleteResult::HasPrograms:
            Msg::warning(this, QStringLiteral(
                                   "Unable to delete this office: programs/projects are recorded under it."));
            return;
        case OfficeRules::DeleteResult::Missing:
            Msg::warning(this, QStringLiteral("This office no longer exists."));
            break;
        }
        DataCon->Office_list->open();
    });
}

void TOffice_frames::onHistoryClicked()
{
    ButtonGuard busy(m_historyButton);
    const qint64 id = selectedOfficeId().toLongLong();
    if (id == 0)
        return;
    guarded(this, [&] { THistory_forms::open(THistory_forms::View::Office, id, this); });
}

void TOffice_frames::onOthersChanged(const QStringList& tables)
{
    if (!tables.contains(QStringLiteral("offices")) || !DataCon)
        return;
    guarded(this, [&] {
        reloadKeepingPlace(m_grid, m_model, QStringLiteral("officeid"), [] { DataCon->Office_list->open(); });
    });
}

} // namespace quorvel
