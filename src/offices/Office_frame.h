#pragma once

#include "CustomInfoFrames.h"

class QLineEdit;
class QTableView;
class QToolButton;

namespace quorvel {

class OfficeListModel;

// The office register: the list of offices with search, add, edit and delete.
class TOffice_frames final : public TCustomInfoFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOffice_frames)
public:
    Q_INVOKABLE explicit TOffice_frames(QWidget* parent = nullptr);
    ~TOffice_frames() override;

    // Fills the list.
    void AfterCreation() override;

    void onSearchEdited();
    void onAddClicked();    // "Add"
    void onEditClicked();   // "Edit"
    void onDeleteClicked(); // "Delete"

    OfficeListModel* listModel() const { return m_model; }

private:
    QString selectedOfficeId() const;

    QLineEdit* m_search = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_editButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QTableView* m_grid = nullptr;
    OfficeListModel* m_model = nullptr;
};

} // namespace quorvel
