#pragma once

#include <QString>

class QFrame;
class QLineEdit;
class QTableView;
class QToolButton;
class QWidget;

namespace quorvel {

class GridListModel;

// The pieces both list frames are made of.

// The search box at the top left ("sEdit1").
QLineEdit* searchEdit(QWidget* parent);

// A flat button of the top-right panel, with a hand cursor.
QToolButton* panelButton(QWidget* parent, const char* name, const QString& caption);

// The "Add", "Edit", "Delete" panel; the buttons get the given object names.
QFrame* buttonPanel(QWidget* parent, const char* const names[3], QToolButton** add, QToolButton** edit,
                    QToolButton** remove);

// The read-only, row-selecting grid over `model`, its columns laid out again
// after every reload (a model reset forgets them) and fitted to the grid's
// width whenever it is resized or shown.
QTableView* listGrid(QWidget* parent, GridListModel* model, const QString& accessibleName);

// The grid's selected row, or -1 when none is selected (an empty list, or a
// current cell without a selection).
int selectedRow(const QTableView* grid);

} // namespace quorvel
