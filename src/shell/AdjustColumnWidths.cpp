#include "AdjustColumnWidths.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTimer>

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

namespace {
void fitGrid(QTableView* grid);

// A frame's resize comes before its layout has given the grid its final
// width (and before the grid's row indicator has its width), so a frame's
// first fit works on stale sizes. The grid fits itself again once its own
// size has settled.
class RefitOnResize final : public QObject
{
public:
    explicit RefitOnResize(QTableView* grid) : QObject(grid), m_grid(grid) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() == QEvent::Resize || e->type() == QEvent::Show) && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                if (m_grid && m_grid->isVisible())
                    fitGrid(m_grid);
            });
        }
        return false;
    }

private:
    QPointer<QTableView> m_grid;
    bool m_pending = false;
};

void fitGrid(QTableView* grid)
{
    if (!grid->model())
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
} // namespace

void AdjustColumnWidths(QTableView* grid)
{
    if (!grid)
        return;
    static const char* const kRefits = "quorvelRefitsColumns";
    if (!grid->property(kRefits).toBool()) {
        grid->setProperty(kRefits, true);
        grid->installEventFilter(new RefitOnResize(grid));
    }
    fitGrid(grid);
}

} // namespace quorvel
