#include "Transaction_frame.h"

#include "ButtonGuard.h"
#include "ChainRules.h"
#include "ChangeFeed.h"
#include "ChangeHistory.h"
#include "Conflict_form.h"
#include "DataConn.h"
#include "EditedProgram.h"
#include "ErrorGuard.h"
#include "ExportFile.h"
#include "History_form.h"
#include "ListFrameWidgets.h"
#include "MessageBoxes.h"
#include "MoreDetail_Form.h"
#include "NewDevProg_Form.h"
#include "ProgramListExport.h"
#include "QuarterLock.h"
#include "Session.h"
#include "TransactionListModel.h"
#include "TransactionOp_Form.h"
#include "TransactionRowDelegate.h"

#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const QString kViewAll = QStringLiteral("View All");

QString baseText()
{
    // The base text is kept by the main window once the data module is up;
    // before that the data module's own design text is the same statement.
    return session().orig_trans.isEmpty() ? TDataCon::kTransactionsSql : session().orig_trans;
}

} // namespace

TTransaction_frames::TTransaction_frames(QWidget* parent) : TCustomInfoFrame(parent)
{
    setObjectName(QStringLiteral("Transaction_frames"));

    m_searchLabel = new QLabel(QStringLiteral("Press enter to search"), this);
    m_searchLabel->setObjectName(QStringLiteral("sLabel1"));
    QFont small = m_searchLabel->font();
    small.setPixelSize(9);
    m_searchLabel->setFont(small);
    m_search = searchEdit(this);
    m_search->setAccessibleDescription(m_searchLabel->text());

    m_officeLabel = new QLabel(QStringLiteral("Office : "), this);
    QFont bold = m_officeLabel->font();
    bold.setBold(true);
    m_officeLabel->setFont(bold);
    m_office = new QComboBox(this);
    m_office->setObjectName(QStringLiteral("sComboBox1"));
    m_office->setAccessibleName(QStringLiteral("Office"));
    m_office->setMinimumContentsLength(30);
    m_office->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_officeLabel->setBuddy(m_office);
    m_office->installEventFilter(this);

    static const char* const buttonNames[3] = {"sSpeedButton1", "sSpeedButton2", "sSpeedButton3"};
    m_buttonPanel = buttonPanel(this, buttonNames, &m_addButton, &m_editButton, &m_deleteButton);

    m_model = new TransactionListModel(this);
    m_model->setQueryModel(DataCon ? DataCon->Transactions->model() : nullptr);
    m_grid = listGrid(this, m_model, QStringLiteral("Programs and projects"));
    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, pal.color(QPalette::Window));
    // The selection stays visible when the grid loses focus.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    m_grid->setPalette(pal);
    m_grid->verticalHeader()->setMinimumSectionSize(17);
    m_grid->verticalHeader()->setDefaultSectionSize(17);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->setItemDelegate(new TransactionRowDelegate(m_grid));
    // Enter on a row does what a click does.
    m_grid->installEventFilter(this);

    m_deletedProgramsButton = panelButton(this, "deletedProgramsButton", QStringLiteral("Deleted programs"));
    m_deletedProgramsButton->hide();
    // The history of the chain of the selected row, from anywhere in the list.
    auto* history = new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this);
    history->setContext(Qt::WidgetWithChildrenShortcut);
    connect(history, &QShortcut::activated, this, [this] { onHistoryShortcut(); });
    m_exportButton = panelButton(this, "exportButton", QStringLiteral("Export…"));
    m_exportButton->setToolTip(QStringLiteral("Export the rows shown to a spreadsheet (Ctrl+E)"));
    auto* exportKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), this);
    exportKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(exportKey, &QShortcut::activated, this, [this] { onExportClicked(); });
    connect(m_exportButton, &QToolButton::clicked, this, [this] { onExportClicked(); });
    if (DataCon) {
        guarded(this, [&] {
            connect(ChangeFeed::of(*DataCon), &ChangeFeed::changed, this,
                    [this](const QStringList& tables) { onOthersChanged(tables); });
        });
    }

    auto* searchBox = new QVBoxLayout;
    searchBox->setSpacing(0);
    searchBox->addWidget(m_searchLabel);
    searchBox->addWidget(m_search);
    auto* top = new QHBoxLayout;
    top->addLayout(searchBox);
    top->addWidget(m_exportButton, 0, Qt::AlignBottom);
    top->addSpacing(12);
    top->addWidget(m_officeLabel, 0, Qt::AlignBottom);
    top->addWidget(m_office, 0, Qt::AlignBottom);
    top->addStretch(1);
    top->addWidget(m_deletedProgramsButton, 0, Qt::AlignBottom);
    top->addWidget(m_buttonPanel, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    setTabOrder(m_search, m_exportButton);
    setTabOrder(m_exportButton, m_office);
    setTabOrder(m_office, m_addButton);
    setTabOrder(m_addButton, m_editButton);
    setTabOrder(m_editButton, m_deleteButton);
    setTabOrder(m_deleteButton, m_deletedProgramsButton);
    setTabOrder(m_deletedProgramsButton, m_grid);

    connect(m_search, &QLineEdit::returnPressed, this, [this] { onSearchEntered(); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            onSearchCleared();
    });
    connect(m_office, QOverload<int>::of(&QComboBox::activated), this, [this] { onOfficeChosen(); });
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& i) { onRowClicked(i); });
    connect(m_addButton, &QToolButton::clicked, this, [this] { onAddClicked(); });
    connect(m_editButton, &QToolButton::clicked, this, [this] { onEditClicked(); });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { onDeleteClicked(); });
    connect(m_deletedProgramsButton, &QToolButton::clicked, this, [this] { onDeletedProgramsClicked(); });

    AfterConstruction();
}

TTransaction_frames::~TTransaction_frames() = default;

void TTransaction_frames::AfterConstruction()
{
    setEnabled(false);
    m_office->clear();
    // Without the user's office row nothing is granted and every row is listed.
    m_buttonPanel->hide();
    m_officeLabel->hide();
    m_office->hide();
    guarded(this, [&] {
        TDataCon& con = *DataCon;
        const QString& officeid = session().officeid;
        operationid = ChainRules::controlLevel(con, officeid);
        const bool implementing = ChainRules::implementingFlag(con, officeid) != 0;
        if (implementing)
            reload(ChainRules::kOfficeSuffix, {{QStringLiteral("value"), officeid}});
        else
            reload(ChainRules::kAllSuffix, {});
        m_office->addItems(ChainRules::implementingOffices(con));
        m_office->addItem(kViewAll);
        m_office->setCurrentIndex(implementing ? -1 : m_office->count() - 1);
        m_buttonPanel->setVisible(ChainRules::buttonsShown(operationid));
        m_deletedProgramsButton->setVisible(operationid == QLatin1String("1"));
        m_officeLabel->setVisible(ChainRules::selectorShown(operationid));
        m_office->setVisible(ChainRules::selectorShown(operationid));
    });
    setEnabled(true);
}

void TTransaction_frames::AfterCreation()
{
    // The list already shown keeps its rows; the new open rows appear at the
    // next reload.
    guarded(this, [&] { ChainRules::rollOver(*DataCon); });
    setEnabled(true);
}

void TTransaction_frames::reload(const QString& suffix, const QVariantMap& params)
{
    // What the list shows without a title search, for when the search is cleared.
    const bool titleSearch = suffix == ChainRules::kTitleSuffix || suffix == ChainRules::kOfficeTitleSuffix;
    if (!titleSearch) {
        m_unfilteredSuffix = suffix;
        m_unfilteredParams = params;
    }
    m_titleFiltered = titleSearch;
    if (!titleSearch)
        m_searchText.clear();
    TQuery* list = DataCon->Transactions;
    list->setSql(baseText() + suffix);
    for (auto it = params.begin(); it != params.end(); ++it)
        list->setParam(it.key(), it.value());
    list->open();
}

void TTransaction_frames::refreshList()
{
    DataCon->Transactions->open();
}

bool TTransaction_frames::eventFilter(QObject* watched, QEvent* e)
{
    // The office selector is chosen from its list only: typed text is ignored.
    if (watched == m_office && e->type() == QEvent::KeyPress &&
        !static_cast<QKeyEvent*>(e)->text().trimmed().isEmpty())
        return true;
    if (watched == m_grid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const QModelIndex current = m_grid->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
            const QRect cell = m_grid->visualRect(current);
            openRow(current, m_grid->viewport()->mapToGlobal(cell.center()));
            // The grid was disabled meanwhile, which took its focus away.
            m_grid->setFocus();
            return true;
        }
    }
    return TCustomInfoFrame::eventFilter(watched, e);
}

void TTransaction_frames::onOfficeChosen()
{
    ButtonGuard busy(m_office);
    guarded(this, [&] {
        if (m_office->currentText() == kViewAll) {
            reload(ChainRules::kAllSuffix, {});
            return;
        }
        trans_offid = ChainRules::officeIdByName(*DataCon, m_office->currentText());
        // An office renamed or removed meanwhile matches nothing: an empty list.
        reload(ChainRules::kOfficeSuffix,
               {{QStringLiteral("value"), trans_offid.isEmpty() ? QVariant() : QVariant(trans_offid)}});
    });
}

void TTransaction_frames::onSearchEntered()
{
    const QString typed = m_search->text();
    if (typed.trimmed().isEmpty())
        return;
    guarded(this, [&] {
        const QString pattern = ChainRules::titlePattern(typed);
        m_searchText = typed;
        if (m_office->currentText() == kViewAll) {
            reload(ChainRules::kTitleSuffix, {{QStringLiteral("value1"), pattern}});
        } else {
            const QString office = trans_offid.isEmpty() ? session().officeid : trans_offid;
            reload(ChainRules::kOfficeTitleSuffix,
                   {{QStringLiteral("value"), office}, {QStringLiteral("value1"), pattern}});
        }
    });
}

void TTransaction_frames::onSearchCleared()
{
    // The box emptied (its clear button, or every letter deleted): the list
    // the search narrowed comes back.
    if (!m_titleFiltered)
        return;
    guarded(this, [&] { reload(m_unfilteredSuffix, m_unfilteredParams); });
}

qint64 TTransaction_frames::selectedKey() const
{
    const int row = selectedRow(m_grid);
    return row < 0 ? 0 : m_model->fieldText(row, QStringLiteral("dev_progid")).toLongLong();
}

void TTransaction_frames::openEntryForm(const QString& status, qint64 key)
{
    auto* form = new TNewDevProg_Forms;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->status = status;
    form->ids = key;
    form->exec();
}

void TTransaction_frames::onRowClicked(const QModelIndex& index)
{
    openRow(index, QCursor::pos());
}

void TTransaction_frames::openRow(const QModelIndex& index, const QPoint& at)
{
    if (!index.isValid())
        return;
    ButtonGuard busy(m_grid);
    guarded(this, [&] {
        const int row = index.row();
        const QString id = m_model->fieldText(row, QStringLiteral("dev_progid"));
        if (id.toLongLong() == 0)
            return;
        const QString year = m_model->fieldText(row, QStringLiteral("bud_year"));
        const QString chain = m_model->fieldText(row, QStringLiteral("devs_progid"));
        const bool own = m_model->fieldText(row, QStringLiteral("officeid")) == session().officeid;
        const ChainRules::RowAction action = ChainRules::rowAction(operationid, own);
        if (action.fullControl) {
            auto* editor = new TFullControl_forms;
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->ex_years = year;
            editor->ids = id;
            editor->sub_ids = chain;
            editor->exec();
            return;
        }
        TTransactionOp_Forms* chooser = TransactionOp_Forms;
        if (!chooser)
            return;
        chooser->ex_year = year;
        chooser->id = id;
        chooser->sub_id = chain;
        chooser->oper_id = operationid;
        chooser->setChoicesEnabled(action.amountEnabled, action.detailEnabled);
        chooser->popupAt(at);
    });
}

void TTransaction_frames::onAddClicked()
{
    ButtonGuard busy(m_addButton);
    guarded(this, [&] { openEntryForm(QStringLiteral("save"), 0); });
}

void TTransaction_frames::onEditClicked()
{
    ButtonGuard busy(m_editButton);
    const qint64 key = selectedKey();
    if (key == 0)
        return;
    guarded(this, [&] { openEntryForm(QStringLiteral("edit"), key); });
}

void TTransaction_frames::onDeleteClicked()
{
    ButtonGuard busy(m_deleteButton);
    const qint64 key = selectedKey();
    if (key == 0)
        return;
    guarded(this, [&] {
        auto refused = [this](ChainRules::DeleteRule rule) {
            switch (rule) {
            case ChainRules::DeleteRule::Finished:
                Msg::warning(this, QStringLiteral("Unable to delete this program/project."));
                return true;
            case ChainRules::DeleteRule::LaterRows:
                Msg::warning(this, QStringLiteral("Delete the last quarter before you delete this data!"));
                return true;
            case ChainRules::DeleteRule::Missing:
                // Another client deleted it a moment ago: show the list as it is now.
                Msg::warning(this, QStringLiteral("This program/project no longer exists."));
                refreshList();
                return true;
            case ChainRules::DeleteRule::Changed:
            case ChainRules::DeleteRule::Allowed:
                break;
            }
            return false;
        };
        QString version;
        if (refused(ChainRules::checkDelete(*DataCon, key, &version)))
            return;
        // A row of a closed quarter cannot go (the database refuses it): say so before asking.
        if (const QString closed = QuarterLock::rowClosedText(*DataCon, key); !closed.isEmpty()) {
            Msg::warning(this, closed);
            return;
        }
        // The row as asked about, to show what another user changes meanwhile.
        const QList<QPair<QString, QString>> asked = ChainRules::storedFields(*DataCon, key);
        if (!Msg::question(this, QStringLiteral("Are you sure you want to delete?"),
                           EditedProgram::load(*DataCon, key).lines().join(QLatin1Char('\n'))))
            return;
        for (;;) {
            const ChainRules::DeleteRule rule = ChainRules::deleteRow(*DataCon, key, version);
            if (rule != ChainRules::DeleteRule::Changed) {
                if (refused(rule))
                    return;
                break;
            }
            // Changed by another client while the question was open: nothing deleted yet.
            const QString chain =
                DataCon->exec(QStringLiteral("SELECT devs_progid FROM dev_prog WHERE dev_progid = $1"), {key})
                    .text(QStringLiteral("devs_progid"));
            const QList<QPair<QString, QString>> now = ChainRules::storedFields(*DataCon, key, &version);
            const auto choice = TConflict_forms::askDelete(
                this,
                ChangeHistory::lastChange(*DataCon, QStringLiteral("dev_prog"),
                                          chain.isEmpty() ? key : chain.toLongLong(), key),
                TConflict_forms::fields(QStringLiteral("dev_prog"), FieldChanges::since(asked, now)));
            if (choice == TConflict_forms::Choice::Cancel)
                return;
            if (choice == TConflict_forms::Choice::Reload)
                break;
            // "Delete anyway": the row as shown goes; a change after that is asked about again.
        }
        refreshList();
    });
}

void TTransaction_frames::onHistoryShortcut()
{
    const int row = selectedRow(m_grid);
    if (row < 0)
        return;
    const QString chain = m_model->fieldText(row, QStringLiteral("devs_progid"));
    const qint64 subject =
        (chain.isEmpty() ? m_model->fieldText(row, QStringLiteral("dev_progid")) : chain).toLongLong();
    if (subject == 0)
        return;
    guarded(this, [&] { THistory_forms::open(THistory_forms::View::Chain, subject, this); });
}

void TTransaction_frames::onDeletedProgramsClicked()
{
    ButtonGuard busy(m_deletedProgramsButton);
    guarded(this, [&] { THistory_forms::open(THistory_forms::View::DeletedPrograms, 0, this); });
}

void TTransaction_frames::onOthersChanged(const QStringList& tables)
{
    if (tables.contains(QStringLiteral("quarter_closings")))
        m_model->refreshClosedRows();
    if (!tables.contains(QStringLiteral("dev_prog")) || !DataCon)
        return;
    guarded(this, [&] {
        reloadKeepingPlace(m_grid, m_model, QStringLiteral("dev_progid"),
                           [] { DataCon->Transactions->open(); });
    });
}

void TTransaction_frames::chooseOffice(const QString& officeName)
{
    if (m_office->isHidden())
        return;
    const int index = m_office->findText(officeName, Qt::MatchFixedString);
    if (index < 0)
        return;
    m_office->setCurrentIndex(index);
    onOfficeChosen();
}

void TTransaction_frames::onExportClicked()
{
    ButtonGuard busy(m_exportButton);
    guarded(this, [&] {
        QString office = m_office->currentIndex() >= 0 ? m_office->currentText() : QString();
        if (office.isEmpty() || office == kViewAll)
            office = ProgramListExport::kAllOffices;
        const QString fileName = ExportFile::ask(this, ExportFile::suggestedName(office));
        if (!fileName.isEmpty())
            exportTo(fileName);
    });
}

bool TTransaction_frames::exportTo(const QString& fileName)
{
    // The office the rows belong to: the one chosen, or the user's own when
    // the list opened on it; "View All" lists every office.
    QString office;
    if (m_office->currentIndex() >= 0 && m_office->currentText() != kViewAll)
        office = m_office->currentText();
    else if (m_office->currentIndex() < 0)
        office = ProgramListExport::officeName(*DataCon, session().officeid);
    std::unique_ptr<ExportRows> rows;
    const ExportTable table =
        ProgramListExport::table(DataCon->Transactions->result(), rows, office,
                                 m_titleFiltered ? m_searchText : QString(), ExportFile::aboutHeader());
    return ExportFile::write(this, table, fileName);
}

} // namespace quorvel
