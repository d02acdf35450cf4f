#pragma once

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

namespace quorvel::test {

// The visible columns fill the grid's width without running past it.
// Call it inside a test function, then check QTest::currentTestFailed().
inline void verifyColumnsFitGrid(QTableView* grid)
{
    int total = 0;
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
        if (!grid->isColumnHidden(c))
            total += grid->columnWidth(c);
    QVERIFY2(total <= grid->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(total).arg(grid->viewport()->width())));
    QVERIFY(total >= grid->viewport()->width() - 40);
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
}

} // namespace quorvel::test
