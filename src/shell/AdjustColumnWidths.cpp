#include "AdjustColumnWidths.h"

#include <QEvent>
#include <QHash>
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

QVector<int> fitColumns(const QVector<ColumnFit>& columns, int room, int minText)
{
    QVector<int> widths(columns.size(), 0);
    int fixed = 0;
    int designSum = 0;
    QVector<int> text;
    QVector<int> whole;
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnFit& c = columns[i];
        if (c.user >= 0) {
            widths[i] = c.user;
        } else if (c.whole > 0) {
            widths[i] = qMax(c.whole, c.design);
            whole.append(i);
        } else {
            text.append(i);
            designSum += qMax(1, c.design);
            continue;
        }
        fixed += widths[i];
    }
    const int rest = room - fixed;
    if (!text.isEmpty()) {
        if (rest <= minText * text.size()) {
            for (int i : text)
                widths[i] = minText;
            return widths;
        }
        int given = 0;
        for (int i : text) {
            widths[i] = int(qint64(rest) * qMax(1, columns[i].design) / designSum);
            given += widths[i];
        }
        // What the division left over, a pixel each from the last column back.
        for (int k = text.size() - 1; given < rest; k = (k + text.size() - 1) % text.size(), ++given)
            ++widths[text[k]];
        // A column below the minimum takes it from the widest ones.
        for (int i : text) {
            while (widths[i] < minText) {
                int widest = text.first();
                for (int j : text)
                    if (widths[j] > widths[widest])
                        widest = j;
                if (widths[widest] <= minText)
                    break;
                --widths[widest];
                ++widths[i];
            }
        }
    } else if (!whole.isEmpty() && rest > 0) {
        for (int k = 0; k < whole.size(); ++k)
            widths[whole[k]] += rest / whole.size() + (k < rest % whole.size() ? 1 : 0);
    }
    return widths;
}

namespace {
void fitGrid(QTableView* grid);

const char* const kFitting = "quorvelFittingColumns";

// Per list, per field: the width a user dragged the column to.
QHash<QString, QHash<QString, int>>& userWidths()
{
    static QHash<QString, QHash<QString, int>> widths;
    return widths;
}

QString listName(const QTableView* grid)
{
    return grid->model() ? grid->model()->objectName() : QString();
}

QString fieldOf(const QTableView* grid, int column)
{
    return grid->model()->headerData(column, Qt::Horizontal, FieldNameRole).toString();
}

// A frame's resize comes before its layout has given the grid its final
// width (and before the grid's row indicator has its width), so a frame's
// first fit works on stale sizes. The grid fits itself again once its own
// size has settled.
class RefitOnResize final : public QObject
{
public:
    explicit RefitOnResize(QTableView* grid) : QObject(grid), m_grid(grid)
    {
        // A width the user drags a column to is his for the rest of the run.
        // Only a resize made by the mouse on the header counts: the lists set
        // widths of their own after every reload.
        grid->horizontalHeader()->viewport()->installEventFilter(this);
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
            if (!m_grid || !m_mouseOnHeader || m_grid->property(kFitting).toBool() || !m_grid->model())
                return;
            const QString list = listName(m_grid);
            const QString field = fieldOf(m_grid, column);
            if (!list.isEmpty() && !field.isEmpty())
                userWidths()[list][field] = width;
        });
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (m_grid && watched == m_grid->horizontalHeader()->viewport()) {
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
                m_mouseOnHeader = true;
            else if (e->type() == QEvent::MouseButtonRelease)
                m_mouseOnHeader = false;
            return false;
        }
        if ((e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::FontChange) &&
            !m_pending) {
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
    bool m_mouseOnHeader = false;
};

// Room a cell's text needs besides the text itself: the style's margin on
// either side and the grid line.
int cellPadding(const QTableView* grid)
{
    return 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 3;
}

void fitGrid(QTableView* grid)
{
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    QHeaderView* header = grid->horizontalHeader();
    const QString list = listName(grid);
    const QHash<QString, int> user = list.isEmpty() ? QHash<QString, int>() : userWidths().value(list);
    QVector<int> cols;
    QVector<ColumnFit> fits;
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        ColumnFit fit;
        const QVariant design = model->headerData(c, Qt::Horizontal, DesignWidthRole);
        fit.design = design.isValid() ? design.toInt() : grid->columnWidth(c);
        if (model->headerData(c, Qt::Horizontal, WholeValuesRole).toBool()) {
            const QString widest = model->headerData(c, Qt::Horizontal, WidestValueRole).toString();
            fit.whole = grid->fontMetrics().horizontalAdvance(widest) + cellPadding(grid);
        }
        fit.user = user.value(fieldOf(grid, c), -1);
        cols.append(c);
        fits.append(fit);
    }
    // A grid whose model says nothing of its columns keeps the plain rule.
    if (!model->headerData(cols.value(0, 0), Qt::Horizontal, DesignWidthRole).isValid()) {
        QVector<int> widths;
        for (int c : cols)
            widths.append(grid->columnWidth(c));
        GridMetrics m;
        m.gridWidth = grid->width() - 2 * grid->frameWidth();
        if (grid->verticalHeader()->isVisible())
            m.gridWidth -= grid->verticalHeader()->width();
        m.scrollBarWidth = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        fitColumnWidths(widths, m);
        grid->setProperty(kFitting, true);
        for (int i = 0; i < cols.size(); ++i)
            grid->setColumnWidth(cols[i], qMax(widths[i], 10));
        grid->setProperty(kFitting, false);
        return;
    }
    // Qt gives the real row-indicator and border widths, so they come off the
    // grid's width directly.
    int room = grid->width() - 2 * grid->frameWidth();
    if (grid->verticalHeader()->isVisible())
        room -= grid->verticalHeader()->width();
    room -= grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const QVector<int> widths = fitColumns(fits, room, grid->fontMetrics().averageCharWidth() * 6);
    grid->setProperty(kFitting, true);
    for (int i = 0; i < cols.size(); ++i)
        grid->setColumnWidth(cols[i], qMax(widths[i], 10));
    grid->setProperty(kFitting, false);
}
} // namespace

QString rememberedColumnWidths(const QString& listName)
{
    const QHash<QString, int> widths = userWidths().value(listName);
    QStringList keys = widths.keys();
    keys.sort();
    QStringList parts;
    for (const QString& field : keys)
        parts.append(field + QLatin1Char('=') + QString::number(widths.value(field)));
    return parts.join(QLatin1Char(';'));
}

void restoreColumnWidths(const QString& listName, const QString& text)
{
    QHash<QString, int> widths;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        bool ok = false;
        const int width = part.mid(eq + 1).toInt(&ok);
        // A hand-edited or damaged entry is passed over, never trusted blindly.
        if (eq > 0 && ok && width >= 10 && width <= 10000)
            widths.insert(part.left(eq).trimmed(), width);
    }
    if (widths.isEmpty())
        userWidths().remove(listName);
    else
        userWidths().insert(listName, widths);
}

QStringList listsWithRememberedWidths()
{
    QStringList names = userWidths().keys();
    names.sort();
    return names;
}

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
