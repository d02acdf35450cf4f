#pragma once

#include <QVariantMap>

#include "CustomInfoFrames.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPoint;
class QTableView;
class QToolButton;

namespace quorvel {

class TransactionListModel;

// The program list: rows of `Transactions` coloured by status, narrowed by
// office and title, with the rights of the user's control level; opening
// it carries unfinished programs into the current year.
class TTransaction_frames final : public TCustomInfoFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTransaction_frames)
public:
    Q_INVOKABLE explicit TTransaction_frames(QWidget* parent = nullptr);
    ~TTransaction_frames() override;

    // The year roll-over, once the main window has placed the frame.
    void AfterCreation() override;

    // Handlers (the controls call them; public so the list can be driven
    // the way a user drives it).
    void onOfficeChosen();
    void onSearchEntered();
    void onSearchCleared();
    void onRowClicked(const QModelIndex& index);
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    // Ctrl+H: the history of the selected row's chain.
    void onHistoryShortcut();
    // Level 1: what deleted rows held and who deleted them.
    void onDeletedProgramsClicked();
    // Narrows the list to the office of that name, as choosing it in the
    // selector does; nothing happens where the level offers no choice or
    // the selector has no such office.
    void chooseOffice(const QString& officeName);
    // "Export…" and Ctrl+E: the rows shown to a file the user picks.
    void onExportClicked();
    // The rows shown, with the office choice and search in force, to
    // `fileName` (.xlsx or .csv); false when cancelled.
    bool exportTo(const QString& fileName);
    // Another client changed programs: the list again, as the user left it.
    void onOthersChanged(const QStringList& tables);

    QString operationid; // control level of the user's office
    QString trans_offid; // office last chosen in the selector

    TransactionListModel* listModel() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void AfterConstruction();
    // A click on a row, or Enter on it: `at` is where the chooser opens.
    void openRow(const QModelIndex& index, const QPoint& at);
    void reload(const QString& suffix, const QVariantMap& params);
    // The selected row's key, 0 when no row is selected.
    qint64 selectedKey() const;
    // The entry form, modal: "save" for a new program, "edit" for row `key`.
    void openEntryForm(const QString& status, qint64 key);
    void refreshList();

    QString m_unfilteredSuffix; // the list's last load without a title search
    QVariantMap m_unfilteredParams;
    bool m_titleFiltered = false;
    QLabel* m_searchLabel = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_officeLabel = nullptr;
    QComboBox* m_office = nullptr;
    QFrame* m_buttonPanel = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_editButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QToolButton* m_deletedProgramsButton = nullptr;
    QToolButton* m_exportButton = nullptr;
    QString m_searchText; // the title search as typed, for the export's notes
    QTableView* m_grid = nullptr;
    TransactionListModel* m_model = nullptr;
};

} // namespace quorvel
