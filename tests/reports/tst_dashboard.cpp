// The fund-utilisation dashboard: its figures against sums the test makes
// itself from the rows it wrote, the charts and rates showing them, the
// status colours of the list, the click-through to the program list, and
// the saved pictures.
#include "ChartClicks.h"
#include "Child.h"
#include "DashboardData.h"
#include "Dashboard_frame.h"
#include "DataConn.h"
#include "DbFixture.h"
#include "Errors.h"
#include "MainShell.h"
#include "MessageBoxes.h"
#include "SkinManager.h"
#include "SkinRows.h"
#include "StatusColours.h"

#include <QAbstractAxis>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QValueAxis>
#include <QtTest>
#include <algorithm>
#include <map>

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Row
{
    qint64 office;
    int year; // 0: no year (an open row)
    QString quarter;
    QString status;
    std::optional<qint64> cents[3]; // appropriation, obligation, disbursement
};

struct Sums
{
    qint64 cents[3] = {0, 0, 0};
};

class RecordingShell : public MainShell
{
public:
    QWidget window;
    QStringList opened;
    void setTabShown(Tab, bool) override {}
    void setTabStripVisible(bool) override {}
    void setTabStripEnabled(bool) override {}
    void refreshTabStrip() override {}
    void setGreeting(const QString&) override {}
    void endProgram() override {}
    QWidget* shellWindow() override { return &window; }
    void openProgramList(const QString& officeName) override { opened << officeName; }
};

const QStringList kOffices = {QStringLiteral("City Engineering Office"), QStringLiteral("City Health Office"),
                              QStringLiteral("Agriculture Office")};

// Rows of every kind: three implementing offices and one that is not, two
// years, quarter texts in other letter cases, statuses with and without a
// colour, missing amounts, open rows.
std::vector<Row> makeRows(TDataCon& d, QVector<qint64>& officeIds, quint32 seed)
{
    officeIds.clear();
    for (const QString& name : kOffices)
        officeIds << d.exec(QStringLiteral("INSERT INTO offices (off_name, oper_res, implementor_off) "
                                           "VALUES ($1, 0, 1) RETURNING officeid"),
                            {name})
                         .integer(QStringLiteral("officeid"));
    const qint64 notImplementing =
        d.exec(QStringLiteral("INSERT INTO offices (off_name, oper_res, implementor_off) "
                              "VALUES ('City Budget Office', 2, 0) RETURNING officeid"))
            .integer(QStringLiteral("officeid"));
    QRandomGenerator random(seed);
    const QStringList quarters = {QStringLiteral("1 Quarter"), QStringLiteral("2 Quarter"),
                                  QStringLiteral("3 Quarter"), QStringLiteral("4 QUARTER"),
                                  QStringLiteral("3 quarter")};
    const QStringList statuses = {QStringLiteral("Completed"),
                                  QStringLiteral("Partial"),
                                  QStringLiteral("Initial"),
                                  QStringLiteral("No implementation"),
                                  QStringLiteral("Reverted"),
                                  QStringLiteral("completed"),
                                  QString()};
    std::vector<Row> rows;
    for (int i = 0; i < 160; ++i) {
        Row r;
        const int o = int(random.bounded(4));
        r.office = o < 3 ? officeIds.at(o) : notImplementing;
        r.year = random.bounded(8) == 0 ? 0 : 2023 + int(random.bounded(2));
        r.quarter = r.year ? quarters.at(int(random.bounded(quarters.size()))) : QString();
        r.status = statuses.at(int(random.bounded(statuses.size())));
        for (auto& c : r.cents)
            if (random.bounded(5) != 0)
                c = qint64(random.bounded(500000000));
        rows.push_back(r);
        const auto amount = [](const std::optional<qint64>& c) {
            return c ? QVariant(QStringLiteral("%1.%2").arg(*c / 100).arg(*c % 100, 2, 10, QLatin1Char('0')))
                     : QVariant();
        };
        const qint64 key =
            d.exec(QStringLiteral("INSERT INTO dev_prog (title_dev, officeid, implement_period, dis_status, "
                                  "exclucive_years, appropriation, obligation, disbursement) "
                                  "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING dev_progid"),
                   {QStringLiteral("Program %1").arg(i), r.office,
                    r.quarter.isEmpty() ? QVariant() : r.quarter, r.status.isEmpty() ? QVariant() : r.status,
                    r.year ? QVariant(QStringLiteral("%1-01-01").arg(r.year)) : QVariant(),
                    amount(r.cents[0]), amount(r.cents[1]), amount(r.cents[2])})
                .integer(QStringLiteral("dev_progid"));
        d.exec(QStringLiteral("UPDATE dev_prog SET devs_progid = $1 WHERE dev_progid = $1"), {key});
    }
    return rows;
}

// The tooltip window on show, if any.
QWidget* visibleToolTip()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

bool sameQuarter(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qint64 cents(double amount)
{
    return qRound64(amount * 100);
}

// The texts the chart shows left of its plot area (its value axis's labels),
// from the top down.
QStringList valueAxisLabels(QChartView* view)
{
    QChart* chart = view->chart();
    const QRectF plot = chart->mapToScene(chart->plotArea()).boundingRect();
    std::vector<std::pair<qreal, QString>> found;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QRectF r = text->sceneBoundingRect();
        if (r.right() <= plot.left() + 1 && r.center().y() >= plot.top() - r.height() &&
            r.center().y() <= plot.bottom() + r.height())
            found.emplace_back(r.center().y(), text->toPlainText());
    }
    std::sort(found.begin(), found.end());
    QStringList labels;
    for (const auto& f : found)
        labels << f.second;
    return labels;
}

// Labels bottom up from 0 in even steps of 1, 2 or 5 times a power of ten,
// written with thousands separators; the last one at or above `top`.
void verifyRoundSteps(const QStringList& topDown, double top)
{
    QStringList labels = topDown;
    std::reverse(labels.begin(), labels.end());
    QVERIFY2(labels.size() >= 2, qPrintable(labels.join(QLatin1Char('|'))));
    const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})*$"));
    QVector<qint64> values;
    for (const QString& l : labels) {
        QVERIFY2(grouped.match(l).hasMatch(), qPrintable(l));
        values << QString(l).remove(QLatin1Char(',')).toLongLong();
    }
    QCOMPARE(values.first(), qint64(0));
    const qint64 step = values.at(1);
    qint64 power = 1;
    while (power * 10 <= step)
        power *= 10;
    QVERIFY2(step == power || step == 2 * power || step == 5 * power, qPrintable(QString::number(step)));
    for (int i = 1; i < values.size(); ++i)
        QCOMPARE(values.at(i) - values.at(i - 1), step);
    QVERIFY(double(values.last()) >= top);
}

} // namespace

class TestDashboard final : public QObject
{
    Q_OBJECT

private slots:
    void init() { Msg::setAutoAnswer(true); }
    void cleanup()
    {
        Msg::clearTestHook();
        setMainShell(nullptr);
    }

    void figuresAgainstIndependentSums_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("quarter");
        QTest::newRow("2024 3rd") << 7u << 2024 << "3 Quarter";
        QTest::newRow("2023 1st") << 11u << 2023 << "1 Quarter";
        QTest::newRow("2024 4th") << 23u << 2024 << "4 Quarter";
        QTest::newRow("a year without rows") << 5u << 2019 << "2 Quarter";
    }
    void figuresAgainstIndependentSums()
    {
        QFETCH(quint32, seed);
        QFETCH(int, year);
        QFETCH(QString, quarter);
        DbFixture db;
        TDataCon& d = *db.data();
        QVector<qint64> officeIds;
        const std::vector<Row> rows = makeRows(d, officeIds, seed);

        std::map<qint64, Sums> perOffice;
        std::map<QString, int> statusCounts; // by the text as stored, "" for none
        int listed = 0;
        std::array<Sums, 4> perQuarter;
        const QStringList quarterNames = {QStringLiteral("1 Quarter"), QStringLiteral("2 Quarter"),
                                          QStringLiteral("3 Quarter"), QStringLiteral("4 Quarter")};
        for (const Row& r : rows) {
            if (r.year != year)
                continue;
            for (int q = 0; q < 4; ++q)
                if (sameQuarter(r.quarter, quarterNames.at(q)))
                    for (int k = 0; k < 3; ++k)
                        perQuarter[size_t(q)].cents[k] += r.cents[k].value_or(0);
            if (!sameQuarter(r.quarter, quarter))
                continue;
            for (int k = 0; k < 3; ++k)
                perOffice[r.office].cents[k] += r.cents[k].value_or(0);
            // The status counts cover the rows behind the office bars.
            if (officeIds.contains(r.office)) {
                ++statusCounts[r.status];
                ++listed;
            }
        }

        const DashboardFigures f = DashboardFigures::load(d, year, quarter);
        // Implementing offices only, by name.
        QStringList names;
        for (const OfficeFigures& o : f.offices)
            names << o.name;
        QStringList sorted = kOffices;
        sorted.sort();
        QCOMPARE(names, sorted);
        for (const OfficeFigures& o : f.offices) {
            const Sums want = perOffice[o.officeid.toLongLong()];
            QCOMPARE(cents(o.money.appropriation), want.cents[0]);
            QCOMPARE(cents(o.money.obligation), want.cents[1]);
            QCOMPARE(cents(o.money.disbursement), want.cents[2]);
        }
        // Every status counted, "Reverted", other letter cases and none too.
        for (const auto& [status, rows] : statusCounts)
            QCOMPARE(f.rowsOf(status), rows);
        QCOMPARE(f.totalRows(), listed);
        // The five choices, any other text found ("completed"), then none.
        int others = 0;
        for (const auto& [status, rows] : statusCounts)
            others += !status.isEmpty() && !DashboardFigures::shownStatuses().contains(status);
        QCOMPARE(int(f.statuses.size()), DashboardFigures::shownStatuses().size() + others + 1);
        for (int i = 0; i < DashboardFigures::shownStatuses().size(); ++i)
            QCOMPARE(f.statuses[size_t(i)].status, DashboardFigures::shownStatuses().at(i));
        QCOMPARE(f.statuses.back().status, QString());
        for (int q = 0; q < 4; ++q) {
            QCOMPARE(cents(f.quarters[size_t(q)].appropriation), perQuarter[size_t(q)].cents[0]);
            QCOMPARE(cents(f.quarters[size_t(q)].obligation), perQuarter[size_t(q)].cents[1]);
            QCOMPARE(cents(f.quarters[size_t(q)].disbursement), perQuarter[size_t(q)].cents[2]);
        }

        // The frame shows the same figures.
        TDashboard_frames frame;
        auto* yearBox = child<QComboBox>(&frame, "dashboardYear");
        auto* quarterBox = child<QComboBox>(&frame, "dashboardQuarter");
        int y = yearBox->findText(QString::number(year));
        if (y < 0) {
            // A year without rows is not offered; the figures are all zero.
            QVERIFY(std::all_of(f.offices.begin(), f.offices.end(),
                                [](const OfficeFigures& o) { return o.money.appropriation == 0; }));
            return;
        }
        yearBox->setCurrentIndex(y);
        emit yearBox->activated(y);
        quarterBox->setCurrentIndex(quarterBox->findText(quarter));
        emit quarterBox->activated(quarterBox->currentIndex());
        auto* bars = qobject_cast<QBarSeries*>(frame.officeChart()->series().value(0));
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 3);
        for (int i = 0; i < int(f.offices.size()); ++i) {
            const Sums want = perOffice[f.offices[size_t(i)].officeid.toLongLong()];
            for (int k = 0; k < 3; ++k)
                QCOMPARE(qRound64(bars->barSets().at(k)->at(i) * 100), want.cents[k]);
            const QString rate = frame.ratesTable()->item(i, 1)->text();
            if (want.cents[0] == 0)
                QCOMPARE(rate, QStringLiteral("–"));
            else
                QCOMPARE(rate,
                         QLocale(QLocale::English).toString(want.cents[1] * 100.0 / want.cents[0], 'f', 1) +
                             QStringLiteral(" %"));
        }
        auto* statusBars = qobject_cast<QBarSeries*>(frame.statusChart()->series().value(0));
        QVERIFY(statusBars);
        // A bar for every status some row has, in the figures' order.
        std::vector<StatusCount> shown;
        std::copy_if(f.statuses.begin(), f.statuses.end(), std::back_inserter(shown),
                     [](const StatusCount& c) { return c.rows > 0; });
        QCOMPARE(statusBars->count(), int(shown.size()));
        int shownTotal = 0;
        for (int s = 0; s < statusBars->count(); ++s) {
            QBarSet* set = statusBars->barSets().at(s);
            const QString status = shown[size_t(s)].status;
            QCOMPARE(set->label(), status.isEmpty() ? QStringLiteral("No status") : status);
            QCOMPARE(int(set->at(0)), statusCounts[status]);
            shownTotal += int(set->at(0));
            // The list's colour of that status.
            if (statusColours(status).background.isValid())
                QCOMPARE(set->color(), statusColours(status).background);
        }
        QCOMPARE(shownTotal, listed);
        QCOMPARE(frame.trendChart()->series().size(), 3);
        auto* appropriations = qobject_cast<QLineSeries*>(frame.trendChart()->series().at(0));
        for (int q = 0; q < 4; ++q)
            QCOMPARE(qRound64(appropriations->at(q).y() * 100), perQuarter[size_t(q)].cents[0]);
    }

    // A click on an office's bar (of any of its three amounts), made with
    // the mouse, opens the program list of that office. The list replaces
    // the dashboard (the main window deletes it), so it opens once the
    // mouse release is over, never under the bar that is handling it.
    void clickOnABarOpensTheOfficesList_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("office");
        QTest::newRow("appropriation, first office") << 0 << 0;
        QTest::newRow("obligation, second office") << 1 << 1;
        QTest::newRow("disbursement, third office") << 2 << 2;
    }
    void clickOnABarOpensTheOfficesList()
    {
        QFETCH(int, set);
        QFETCH(int, office);
        DbFixture db;
        db.run(QStringLiteral(
            "INSERT INTO offices (officeid, off_name, oper_res, implementor_off) OVERRIDING SYSTEM VALUE "
            "VALUES "
            "(1, 'Agriculture Office', 0, 1), (2, 'City Engineering Office', 0, 1), "
            "(3, 'City Health Office', 0, 1);"
            "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years, appropriation, "
            "obligation, disbursement) VALUES "
            "('Farm road', 1, '1 Quarter', '2024-01-01', 900, 600, 300),"
            "('Bridge', 2, '1 Quarter', '2024-01-01', 800, 700, 500),"
            "('Clinic', 3, '1 Quarter', '2024-01-01', 1000, 800, 600)"));
        struct ReplacingShell final : RecordingShell
        {
            QPointer<QWidget> dashboard;
            void openProgramList(const QString& officeName) override
            {
                RecordingShell::openProgramList(officeName);
                delete dashboard.data(); // as the main window replaces its frame
            }
        } shell;
        setMainShell(&shell);
        auto* frame = new TDashboard_frames;
        shell.dashboard = frame;
        frame->resize(1000, 640);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        auto* view = child<QChartView>(frame, "dashboardOffices");
        auto* bars = qobject_cast<QBarSeries*>(frame->officeChart()->series().value(0));
        QVERIFY(bars);
        const QString name = frame->figures().offices.at(size_t(office)).name;
        QSignalSpy clicked(bars->barSets().at(set), &QBarSet::clicked);

        clickBar(view, bars, set, office);
        QCOMPARE(clicked.count(), 1);
        // The release is over and the dashboard still stands.
        QVERIFY(!shell.dashboard.isNull());
        QTRY_COMPARE(shell.opened, QStringList{name});
        QVERIFY(shell.dashboard.isNull());
    }

    // The amounts on round steps with thousands separators; the count of
    // programs on whole numbers, a grid line on each of them.
    void axesOnRoundSteps()
    {
        DbFixture db;
        db.run(QStringLiteral(
            "INSERT INTO offices (officeid, off_name, off_short, oper_res, implementor_off) "
            "OVERRIDING SYSTEM VALUE VALUES (1, 'City Engineering Office', 'CEO', 0, 1),"
            "(2, 'City Health Office', 'CHO', 0, 1);"
            "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years, dis_status, "
            "appropriation, obligation, disbursement) SELECT 'Road ' || g, 1 + g % 2, '2 Quarter', "
            "'2024-01-01', 'Partial', 1234567.89, 456789, 12345 FROM generate_series(1, 7) g"));
        TDashboard_frames frame;
        frame.resize(1000, 640);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const double highest = 4 * 1234567.89; // office 2 has four of the seven rows
        QTRY_VERIFY(!valueAxisLabels(child<QChartView>(&frame, "dashboardOffices")).isEmpty());
        verifyRoundSteps(valueAxisLabels(child<QChartView>(&frame, "dashboardOffices")), highest);
        if (QTest::currentTestFailed())
            return;
        verifyRoundSteps(valueAxisLabels(child<QChartView>(&frame, "dashboardTrend")), 7 * 1234567.89);
        if (QTest::currentTestFailed())
            return;
        const QStringList counts = valueAxisLabels(child<QChartView>(&frame, "dashboardStatuses"));
        verifyRoundSteps(counts, 7);
        // A grid line on each whole number shown.
        auto* countAxis = qobject_cast<QValueAxis*>(frame.statusChart()->axes(Qt::Vertical).value(0));
        QVERIFY(countAxis);
        QCOMPARE(countAxis->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(countAxis->tickAnchor(), 0.0);
        QCOMPARE(countAxis->tickInterval(), std::round(countAxis->tickInterval()));
    }

    // Office names under the bars are never cut: the short name where the
    // office has one, else the name over several lines; the whole name is
    // in the rates beside the chart and in the bar's tooltip.
    void officeNamesReadable_data()
    {
        QTest::addColumn<bool>("shortNames");
        QTest::newRow("with short names") << true;
        QTest::newRow("without") << false;
    }
    void officeNamesReadable()
    {
        QFETCH(bool, shortNames);
        DbFixture db;
        TDataCon& d = *db.data();
        const QStringList names = {QStringLiteral("City Planning and Development Office"),
                                   QStringLiteral("City Engineering Office"),
                                   QStringLiteral("City Health Office"),
                                   QStringLiteral("City Social Welfare and Development Office"),
                                   QStringLiteral("City Agriculture Office")};
        const QStringList shorts = {QStringLiteral("CPDO"), QStringLiteral("CEO"), QStringLiteral("CHO"),
                                    QStringLiteral("CSWDO"), QStringLiteral("CAgO")};
        for (int i = 0; i < names.size(); ++i) {
            const qint64 id =
                d.exec(QStringLiteral("INSERT INTO offices (off_name, off_short, oper_res, "
                                      "implementor_off) VALUES ($1, $2, 0, 1) RETURNING officeid"),
                       {names.at(i), shortNames ? QVariant(shorts.at(i)) : QVariant()})
                    .integer(QStringLiteral("officeid"));
            d.exec(QStringLiteral(
                       "INSERT INTO dev_prog (title_dev, officeid, implement_period, exclucive_years, "
                       "appropriation) VALUES ('Road', $1, '1 Quarter', '2024-01-01', $2)"),
                   {id, 1000 * (i + 1)});
        }
        TDashboard_frames frame;
        frame.resize(873, 430); // the frame's room in a main window of 889 x 542
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* axis = qobject_cast<QBarCategoryAxis*>(frame.officeChart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        QTRY_VERIFY(frame.officeChart()->plotArea().width() > 0);
        QVERIFY(!axis->labelsTruncated());
        // Without short names, the initials; beside the chart, each name
        // with what stands for it under the bars.
        const QStringList want = shortNames ? shorts : QStringList{"CPDO", "CEO", "CHO", "CSWDO", "CAO"};
        QStringList byName = names;
        std::sort(byName.begin(), byName.end());
        for (int r = 0; r < frame.ratesTable()->rowCount(); ++r) {
            const int i = int(names.indexOf(byName.at(r)));
            QCOMPARE(axis->categories().at(r), want.at(i));
            QCOMPARE(frame.ratesTable()->item(r, 0)->text(),
                     QStringLiteral("%1 (%2)").arg(names.at(i), want.at(i)));
        }
    }

    // A rate that shows no figure, or one above 100 %, says why.
    void rateToolTips_data()
    {
        QTest::addColumn<QString>("appropriation");
        QTest::addColumn<QString>("obligation");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("above 100 %")
            << "1000"
            << "1500"
            << "150.0 %"
            << "Above 100 %: 1,500.00 obligated against an appropriation of 1,000.00; "
               "more was obligated than appropriated.";
        QTest::newRow("nothing appropriated") << "0"
                                              << "500"
                                              << "–"
                                              << "No rate: nothing was appropriated for this quarter, yet "
                                                 "500.00 was obligated.";
        QTest::newRow("no figures") << "0"
                                    << "0"
                                    << "–"
                                    << "No rate: nothing was appropriated for this quarter.";
        QTest::newRow("within") << "1000"
                                << "250"
                                << "25.0 %"
                                << "250.00 obligated of 1,000.00 appropriated.";
    }
    void rateToolTips()
    {
        QFETCH(QString, appropriation);
        QFETCH(QString, obligation);
        QFETCH(QString, rate);
        QFETCH(QString, toolTip);
        DbFixture db;
        db.run(QStringLiteral("INSERT INTO offices (officeid, off_name, oper_res, implementor_off) "
                              "OVERRIDING SYSTEM VALUE VALUES (1, 'City Health Office', 0, 1)"));
        db.data()->exec(QStringLiteral("INSERT INTO dev_prog (title_dev, officeid, implement_period, "
                                       "exclucive_years, appropriation, obligation) "
                                       "VALUES ('Clinic', 1, '1 Quarter', '2024-01-01', $1, $2)"),
                        {appropriation, obligation});
        TDashboard_frames frame;
        QTableWidgetItem* cell = frame.ratesTable()->item(0, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(), rate);
        QCOMPARE(cell->toolTip(), toolTip);
    }

    // The charts' tooltips have the skin's tooltip colours, as every other
    // tooltip has.
    void toolTipsReadableInEverySkin_data() { addEverySkinRow(); }
    void toolTipsReadableInEverySkin()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        DbFixture db;
        TSkinManager skins;
        skins.setSkinDirectory(folder);
        const QString sheet = skins.styleSheetOf(name);
        const QRegularExpressionMatch rule =
            QRegularExpression(QStringLiteral("QToolTip\\s*\\{[^}]*background-color:\\s*(#[0-9a-fA-F]{6})"))
                .match(sheet);
        QVERIFY2(rule.hasMatch(), qPrintable(name));
        const QColor tipBackground(rule.captured(1));
        qApp->setStyleSheet(sheet);
        const auto restore = qScopeGuard([] {
            QToolTip::hideText();
            qApp->setStyleSheet(QString());
        });
        TDashboard_frames frame;
        frame.resize(1000, 640);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* view = child<QChartView>(&frame, "dashboardOffices");
        QToolTip::showText(view->mapToGlobal(QPoint(40, 40)), QStringLiteral("City Health Office"), view);
        QWidget* tip = nullptr;
        QTRY_VERIFY((tip = visibleToolTip()) != nullptr);
        const QImage picture = tip->grab().toImage();
        // Inside the border, in the padding: the tooltip's own background.
        QCOMPARE(picture.pixelColor(QPoint(2, 2) * picture.devicePixelRatio()), tipBackground);
    }

    // Saved pictures hold what the screen shows: the skin's background
    // behind the charts (painted by the windows around the dashboard), with
    // no transparent pixel for a viewer to fill with white under light text.
    void savedPicturesInEverySkin_data() { addEverySkinRow(); }
    void savedPicturesInEverySkin()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        DbFixture db;
        QVector<qint64> ids;
        makeRows(*db.data(), ids, 3);
        TSkinManager skins;
        skins.setSkinDirectory(folder);
        qApp->setStyleSheet(skins.styleSheetOf(name));
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QMainWindow window;
        auto* frame = new TDashboard_frames;
        window.setCentralWidget(frame);
        window.resize(1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50); // the skin's colours reach the charts once the change has gone round

        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("dashboard.png"));
        frame->savePng(png);
        const QImage saved = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!saved.isNull());
        const QImage screen = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QPoint origin = frame->board()->mapTo(&window, QPoint(0, 0)) * screen.devicePixelRatio();
        QCOMPARE(saved.size(), frame->board()->size() * frame->board()->devicePixelRatioF());
        for (int y = 0; y < saved.height(); y += 7)
            for (int x = 0; x < saved.width(); x += 7)
                QVERIFY2(qAlpha(saved.pixel(x, y)) == 255, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        for (const char* chart : {"dashboardOffices", "dashboardStatuses", "dashboardTrend"}) {
            const QPoint corner = child<QChartView>(frame, chart)->mapTo(frame->board(), QPoint(6, 6));
            QCOMPARE(saved.pixelColor(corner * saved.devicePixelRatio()),
                     screen.pixelColor(origin + corner * screen.devicePixelRatio()));
        }

        // The PDF has the same background under the board.
        const QString pdf = dir.filePath(QStringLiteral("dashboard.pdf"));
        frame->savePdf(pdf);
        const QString stem = dir.filePath(QStringLiteral("page"));
        QProcess raster;
        raster.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), pdf, stem});
        QVERIFY(raster.waitForFinished(30000));
        const QImage page(stem + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        // The board fills the page inside its 10 mm margins across or down;
        // a point at its top right, beyond the caption's text.
        const double margin = 10 / 25.4 * 30;
        const QSize board = frame->board()->size();
        const double scale = std::min((page.width() - 2 * margin) / board.width(),
                                      (page.height() - 2 * margin) / board.height());
        const QPoint inBoard(board.width() - 12, 3);
        const QColor want = screen.pixelColor(origin + inBoard * screen.devicePixelRatio());
        const QColor got = page.pixelColor(
            QPoint(qRound(margin + inBoard.x() * scale), qRound(margin + inBoard.y() * scale)));
        QVERIFY2(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                         std::abs(got.blue() - want.blue()) <
                     30,
                 qPrintable(QStringLiteral("%1 against %2").arg(got.name(), want.name())));
    }

    // "Change DPI" sets larger fonts on the frame: the charts' own texts follow.
    void followsDisplayScaling()
    {
        DbFixture db;
        QVector<qint64> ids;
        makeRows(*db.data(), ids, 3);
        TDashboard_frames frame;
        const double before = frame.officeChart()->titleFont().pointSizeF();
        QVERIFY(before > 0);
        QFont larger = frame.font();
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        frame.setFont(larger);
        QTRY_COMPARE(frame.officeChart()->titleFont().pointSizeF(), larger.pointSizeF());
        QCOMPARE(frame.statusChart()->legend()->font().pointSizeF(), larger.pointSizeF());
        for (QAbstractAxis* axis : frame.trendChart()->axes())
            QCOMPARE(axis->labelsFont().pointSizeF(), larger.pointSizeF());
    }

    // The pictures hold the dashboard as it shows, in the skin's colours.
    void savePictures()
    {
        DbFixture db;
        QVector<qint64> ids;
        makeRows(*db.data(), ids, 3);
        TDashboard_frames frame;
        QPalette p = frame.palette();
        p.setColor(QPalette::Window, QColor(40, 44, 52));
        p.setColor(QPalette::WindowText, QColor(230, 230, 230));
        frame.setPalette(p);
        frame.resize(1000, 640);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // The charts take the colours once the change has gone round.
        QTRY_COMPARE(frame.officeChart()->backgroundBrush().color(), QColor(40, 44, 52));
        QCOMPARE(frame.officeChart()->titleBrush().color(), QColor(230, 230, 230));

        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("dashboard.png"));
        frame.savePng(png);
        const QImage image(png);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), frame.board()->size() * frame.board()->devicePixelRatioF());
        // A corner of the office chart shows the skin's window colour.
        const QPoint inChart =
            child<QChartView>(&frame, "dashboardOffices")->mapTo(frame.board(), QPoint(6, 6));
        QCOMPARE(image.pixelColor(inChart), QColor(40, 44, 52));

        const QString pdf = dir.filePath(QStringLiteral("dashboard.pdf"));
        frame.savePdf(pdf);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), qPrintable(text));
        // A4 across.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))),
                 qPrintable(text));
        // A folder of that name is not replaced.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.png")));
        QVERIFY_THROWS_EXCEPTION(QuorvelError, frame.savePng(dir.filePath(QStringLiteral("sub.png"))));
    }
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
