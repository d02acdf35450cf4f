#pragma once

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

// Fits the visible columns of a grid to its width.
void AdjustColumnWidths(QTableView* grid);

} // namespace quorvel
