#include "AdjustColumnWidths.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace quorvel {

void fitColumnWidths(QVector<int>& widths, const GridMetrics& m)
{
    const int n = widths.size();
    if (n == 0)
        return;
    int sum = 0;
    for (int w : widths)
        sum += w;
    if (m.columnLines)
        sum += n;
    int avail = m.gridWidth - m.scrollBarWidth;
    if (m.rowIndicator)
        avail -= m.columnLines ? 12 : 11;
    if (m.border)
        avail -= m.border3d ? 4 : 2;
    if (sum < avail) {
        const int add = (avail - sum) / n;
        for (int& w : widths)
            w += add;
    } else if (sum > avail) {
        const int diff = sum - avail;
        const int cut = diff / n + (diff % n != 0 ? 1 : 0);
        for (int& w : widths)
            w -= cut;
    }
}

void AdjustColumnWidths(QTableView* grid)
{
    if (!grid || !grid->model())
        return;
    QHeaderView* header = grid->horizontalHeader();
    QVector<int> cols;
    QVector<int> widths;
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        cols.append(c);
        widths.append(grid->columnWidth(c));
    }
    // Qt gives the real row-indicator and border widths, so they come off the
    // grid's width directly instead of through the fixed allowances.
    GridMetrics m;
    m.gridWidth = grid->width() - 2 * grid->frameWidth();
    if (grid->verticalHeader()->isVisible())
        m.gridWidth -= grid->verticalHeader()->width();
    m.scrollBarWidth = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    fitColumnWidths(widths, m);
    for (int i = 0; i < cols.size(); ++i)
        grid->setColumnWidth(cols[i], qMax(widths[i], 10));
}

} // namespace quorvel
