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
#include "StatusColours.h"

#include <QAbstractAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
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

bool sameQuarter(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qint64 cents(double amount)
{
    return qRound64(amount * 100);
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
        std::array<int, 4> statusCounts = {};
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
            const int s = int(colouredStatuses().indexOf(r.status));
            if (s >= 0)
                ++statusCounts[size_t(s)];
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
        QCOMPARE(f.statusCounts, statusCounts);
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
        for (int s = 0; s < 4; ++s) {
            QBarSet* set = statusBars->barSets().at(s);
            QCOMPARE(set->label(), colouredStatuses().at(s));
            QCOMPARE(int(set->at(0)), statusCounts[size_t(s)]);
            // The list's colour of that status.
            QCOMPARE(set->color(), statusColours(colouredStatuses().at(s)).background);
        }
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
