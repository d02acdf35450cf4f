#pragma once

#include <QString>
#include <QVector>

class QTableView;

namespace quorvel {

struct GridMetrics
{
    int gridWidth = 0;
    int scrollBarWidth = 0;
    bool rowIndicator = false;
    bool columnLines = false;
    bool border = false;
    bool border3d = false;
};

// Spreads the difference between the columns' total width and the grid's
// available width evenly over the columns (integer division; when shrinking,
// one pixel more per column for a remainder).
void fitColumnWidths(QVector<int>& widths, const GridMetrics& m);

// Header data roles through which a list's model tells the fitting about its
// columns (a grid whose model gives none fits every column as a text column).
enum ColumnFitRole {
    // bool: the column's values are never cut (amounts, years, dates, phone numbers).
    WholeValuesRole = 0x0110,
    // QString: the widest value the column holds in the current result.
    WidestValueRole,
    // int: the column's share of the room left for text columns.
    DesignWidthRole,
    // QString: the field behind the column, under which a user's width is kept.
    FieldNameRole,
};

// One visible column as the fitting sees it.
struct ColumnFit
{
    int design = 0; // share of the room for a text column
    int whole = 0;  // > 0: never narrower than this (its widest value)
    int user = -1;  // >= 0: the width the user dragged it to; kept as it is
};

// Fills `room`: columns the user sized keep their width, whole-value columns
// get at least their widest value, and text columns share what is left in
// proportion to their design widths (never below `minText`); with no text
// column the whole-value columns share the rest.
QVector<int> fitColumns(const QVector<ColumnFit>& columns, int room, int minText);

// Fits the visible columns of a grid to its width, and again whenever the
// grid's size settles or changes.
void AdjustColumnWidths(QTableView* grid);

// Widths users dragged columns to, kept for the run per list (`listName` is
// the model's objectName) and stored with the window placement as
// "field=width;field=width".
QString rememberedColumnWidths(const QString& listName);
void restoreColumnWidths(const QString& listName, const QString& text);
QStringList listsWithRememberedWidths();

} // namespace quorvel
