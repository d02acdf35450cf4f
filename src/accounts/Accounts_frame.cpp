#include "Accounts_frame.h"

#include "AccountRules.h"
#include "ButtonGuard.h"
#include "ErrorGuard.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {
struct Column
{
    const char* field;
    const char* title;
};
const Column kColumns[] = {{"usernames", "User name"},      {"fullname", "Name"},
                           {"designation", "Position"},     {"off_name", "Office"},
                           {"oper_res", "Level"},           {"account_state", "State"},
                           {"last_sign_in", "Last sign-in"}};

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(caption);
    return b;
}
} // namespace

TAccounts_frames::TAccounts_frames(QWidget* parent) : TCustomInfoFrame(parent)
{
    setObjectName(QStringLiteral("TAccounts_frames"));
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("accountsGrid"));
    m_grid->setAccessibleName(QStringLiteral("Accounts"));
    m_grid->setColumnCount(int(std::size(kColumns)));
    QStringList titles;
    for (const Column& c : kColumns)
        titles << QLatin1String(c.title);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_confirmButton = button(QStringLiteral("Confirm"), "confirmButton", this);
    m_suspendButton = button(QStringLiteral("Suspend"), "suspendButton", this);
    m_officeBox = new QComboBox(this);
    m_officeBox->setObjectName(QStringLiteral("officeBox"));
    m_officeBox->setAccessibleName(QStringLiteral("Move to office"));
    m_moveButton = button(QStringLiteral("Move to office"), "moveButton", this);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_confirmButton);
    buttons->addWidget(m_suspendButton);
    buttons->addSpacing(16);
    buttons->addWidget(m_officeBox, 1);
    buttons->addWidget(m_moveButton);
    buttons->addStretch(1);
    buttons->addWidget(m_countLabel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    connect(m_confirmButton, &QPushButton::clicked, this, [this] { onConfirmClicked(); });
    connect(m_suspendButton, &QPushButton::clicked, this, [this] { onSuspendClicked(); });
    connect(m_moveButton, &QPushButton::clicked, this, [this] { onMoveClicked(); });
}

void TAccounts_frames::AfterCreation()
{
    guarded(this, [&] {
        const DbResult offices =
            DataCon->exec(QStringLiteral("SELECT officeid, off_name FROM offices ORDER BY off_name"));
        m_officeBox->clear();
        for (int i = 0; i < offices.rowCount(); ++i)
            m_officeBox->addItem(offices.text(i, QStringLiteral("off_name")),
                                 offices.text(i, QStringLiteral("officeid")));
        reload();
    });
}

void TAccounts_frames::reload()
{
    const QString selected = selectedAccount();
    m_rows = AccountRules::list(*DataCon);
    m_grid->setRowCount(m_rows.rowCount());
    int pending = 0;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            auto* item = new QTableWidgetItem(m_rows.text(r, QLatin1String(kColumns[c].field)));
            item->setData(Qt::UserRole, m_rows.text(r, QStringLiteral("end_userid")));
            m_grid->setItem(r, c, item);
        }
        if (m_rows.text(r, QStringLiteral("account_state")) == QLatin1String("pending"))
            ++pending;
        if (m_rows.text(r, QStringLiteral("end_userid")) == selected)
            m_grid->selectRow(r);
    }
    m_grid->resizeColumnsToContents();
    m_countLabel->setText(QStringLiteral("%1 waiting for confirmation").arg(pending));
}

QString TAccounts_frames::selectedAccount() const
{
    const QList<QTableWidgetItem*> items = m_grid->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(Qt::UserRole).toString();
}

void TAccounts_frames::setSelected(const QString& state, const QString& officeid)
{
    const QString id = selectedAccount();
    if (id.isEmpty())
        return;
    AccountRules::setAccount(*DataCon, id, state, officeid);
    reload();
}

void TAccounts_frames::onConfirmClicked()
{
    const ButtonGuard busy(m_confirmButton);
    guarded(this, [&] { setSelected(QStringLiteral("confirmed")); });
}

void TAccounts_frames::onSuspendClicked()
{
    const ButtonGuard busy(m_suspendButton);
    guarded(this, [&] {
        if (selectedAccount().isEmpty() ||
            !Msg::question(this,
                           QStringLiteral("Suspend this account? Its sign-in and any session it has end "
                                          "at once.")))
            return;
        setSelected(QStringLiteral("suspended"));
    });
}

void TAccounts_frames::onMoveClicked()
{
    const ButtonGuard busy(m_moveButton);
    guarded(this, [&] {
        const int row = m_grid->currentRow();
        if (selectedAccount().isEmpty() || m_officeBox->currentIndex() < 0 || row < 0)
            return;
        // The account keeps its state; only its office (and so its level) moves.
        setSelected(m_rows.text(row, QStringLiteral("account_state")), m_officeBox->currentData().toString());
    });
}

} // namespace quorvel
