#include "Office_frame.h"

#include "AddOff_Form.h"
#include "AdjustColumnWidths.h"
#include "ButtonGuard.h"
#include "DataConn.h"
#include "ElidedHeaderView.h"
#include "ErrorGuard.h"
#include "MessageBoxes.h"
#include "OfficeListModel.h"
#include "OfficeRules.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QToolButton* panelButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setAccessibleName(caption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

TOffice_frames::TOffice_frames(QWidget* parent) : TCustomInfoFrame(parent)
{
    setObjectName(QStringLiteral("Office_frames"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("sEdit1"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(250);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("sPanel1"));
    m_addButton = panelButton(panel, "sButton1", QStringLiteral("Add"));
    m_editButton = panelButton(panel, "sButton2", QStringLiteral("Edit"));
    m_deleteButton = panelButton(panel, "sButton3", QStringLiteral("Delete"));
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_addButton);
    panelLayout->addWidget(m_editButton);
    panelLayout->addWidget(m_deleteButton);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("sDBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Offices"));
    // Narrow columns show their titles shortened with "…" instead of cut off.
    ElidedHeaderView::install(m_grid);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new OfficeListModel(this);
    m_model->setQueryModel(DataCon ? DataCon->Office_list->model() : nullptr);
    m_grid->setModel(m_model);
    // A reload resets the header: the columns are laid out again each time.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TOffice_frames::arrangeColumns);
    arrangeColumns();
    m_grid->installEventFilter(this);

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
    setTabOrder(m_deleteButton, m_grid);

    connect(m_search, &QLineEdit::textChanged, this, [this] { sEdit1Change(); });
    connect(m_addButton, &QToolButton::clicked, this, [this] { sButton1Click(); });
    connect(m_editButton, &QToolButton::clicked, this, [this] { sButton2Click(); });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { sButton3Click(); });
}

TOffice_frames::~TOffice_frames() = default;

void TOffice_frames::AfterCreation()
{
    guarded(this, [&] {
        DataCon->Office_list->setParam(QStringLiteral("value"), QStringLiteral("%"));
        DataCon->Office_list->open();
    });
}

void TOffice_frames::arrangeColumns()
{
    m_model->arrangeColumns(m_grid);
}

bool TOffice_frames::eventFilter(QObject* watched, QEvent* e)
{
    // The columns are fitted when the grid itself has its new size (the
    // frame's own resize comes before its layout has sized the grid), and
    // again once it is shown, when its row indicator counts.
    if (watched == m_grid && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        AdjustColumnWidths(m_grid);
    return TCustomInfoFrame::eventFilter(watched, e);
}

void TOffice_frames::sEdit1Change()
{
    guarded(this, [&] {
        DataCon->Office_list->setParam(QStringLiteral("value"), OfficeRules::searchPattern(m_search->text()));
        DataCon->Office_list->open();
    });
}

QString TOffice_frames::selectedOfficeId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || !m_grid->selectionModel()->isRowSelected(current.row(), {}))
        return {};
    return m_model->fieldText(current.row(), QStringLiteral("officeid"));
}

void TOffice_frames::sButton1Click()
{
    ButtonGuard busy(m_addButton);
    auto* editor = new TAddOff_Forms;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->status = QStringLiteral("save");
    editor->exec();
}

void TOffice_frames::sButton2Click()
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

void TOffice_frames::sButton3Click()
{
    ButtonGuard busy(m_deleteButton);
    const QString id = selectedOfficeId();
    if (id.isEmpty())
        return;
    guarded(this, [&] {
        if (!Msg::question(this, QStringLiteral("Are you sure you want to delete?")))
            return;
        switch (OfficeRules::remove(*DataCon, id)) {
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

} // namespace quorvel
