#pragma once

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QtTest>

namespace quorvel::test {

// The middle of a bar of a grouped bar series, in its chart view's viewport:
// the group stands centred on its category, its bars side by side.
inline QPoint barCentre(QChartView* view, QBarSeries* series, int set, int category)
{
    QChart* chart = view->chart();
    const qreal group = series->barWidth();
    const qreal x = category - group / 2 + (set + 0.5) * group / series->count();
    const qreal value = series->barSets().at(set)->at(category);
    const QPointF inChart = chart->mapToPosition(QPointF(x, value / 2), series);
    return view->mapFromScene(chart->mapToScene(inChart));
}

// A click as a user makes it: the mouse pressed and released on the bar.
inline void clickBar(QChartView* view, QBarSeries* series, int set, int category)
{
    const QPoint at = barCentre(view, series, set, category);
    QTest::mouseMove(view->viewport(), at);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace quorvel::test
