#pragma once

#include "CustomInfoFrames.h"
#include "DbResult.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quorvel {

// "Accounts" on the Library tab: every account with its state (pending,
// confirmed, suspended), office, level and last sign-in; a level-1 user
// confirms new accounts, suspends and moves them to another office.
class TAccounts_frames final : public TCustomInfoFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAccounts_frames)
public:
    Q_INVOKABLE explicit TAccounts_frames(QWidget* parent = nullptr);

    void AfterCreation() override;

    void onConfirmClicked();
    void onSuspendClicked();
    void onMoveClicked(); // to the office chosen beside it
    void reload();

    QTableWidget* grid() const { return m_grid; }

private:
    // The selected account's key; empty when none is selected.
    QString selectedAccount() const;
    void setSelected(const QString& state, const QString& officeid = {});

    QTableWidget* m_grid = nullptr;
    QPushButton* m_confirmButton = nullptr;
    QPushButton* m_suspendButton = nullptr;
    QComboBox* m_officeBox = nullptr;
    QPushButton* m_moveButton = nullptr;
    QLabel* m_countLabel = nullptr;
    DbResult m_rows;
};

} // namespace quorvel
