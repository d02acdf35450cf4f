#include "Dashboard_frame.h"

#include "BoldLabel.h"
#include "ButtonGuard.h"
#include "DataConn.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "MainShell.h"
#include "Report20Rules.h"
#include "SaveFileDialog.h"
#include "StatusColours.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

void spreadTicks(QChart* chart);

QChartView* chartView(QWidget* parent, const QString& name, const QString& accessibleName)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setAccessibleName(accessibleName);
    view->setRenderHint(QPainter::Antialiasing);
    // The skin's own background shows through the charts. Named by class: a
    // rule for every descendant would also make the view's tooltips (its
    // children) transparent, their text unreadable on whatever lies behind.
    view->setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; }"));
    chart->setBackgroundVisible(false);
    view->setMinimumSize(160, 120);
    // A short chart gets fewer ticks, so their labels never run into each other.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [chart] { spreadTicks(chart); });
    return view;
}

QString amountText(double v)
{
    return QLocale(QLocale::English).toString(v, 'f', 2);
}

QString rateText(double rate)
{
    return rate < 0 ? QStringLiteral("–")
                    : QLocale(QLocale::English).toString(rate, 'f', 1) + QStringLiteral(" %");
}

// What a rate stands on, and why it shows no figure or one above 100 %.
// `done` is "obligated" or "disbursed".
QString rateToolTip(const QString& done, double amount, double appropriation)
{
    if (appropriation <= 0) {
        if (amount == 0)
            return QStringLiteral("No rate: nothing was appropriated for this quarter.");
        return QStringLiteral("No rate: nothing was appropriated for this quarter, yet %1 was %2.")
            .arg(amountText(amount), done);
    }
    if (amount > appropriation)
        return QStringLiteral(
                   "Above 100 %: %1 %2 against an appropriation of %3; more was %2 than appropriated.")
            .arg(amountText(amount), done, amountText(appropriation));
    return QStringLiteral("%1 %2 of %3 appropriated.")
        .arg(amountText(amount), done, amountText(appropriation));
}

// A step of 1, 2 or 5 times a power of ten, no smaller than `rough`: axis
// ticks on round figures.
double roundStep(double rough)
{
    if (rough <= 0)
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough * (1 - 1e-9))
            return m * power;
    return 10 * power;
}

// Sets a value axis from 0 to a round figure at or above its top value,
// with ticks (and grid lines) on round steps: as many as its room holds with
// a line of space between their labels, at least its smallest step.
void spreadTicks(QValueAxis* axis, double room, int labelHeight)
{
    const double top = axis->property("quorvelTop").toDouble();
    const double smallest = axis->property("quorvelSmallest").toDouble();
    const int rows = std::max(1, std::min(5, int(room / (1.6 * std::max(labelHeight, 1)))));
    const double step = std::max(smallest, roundStep(top / rows));
    if (axis->tickInterval() == step && axis->min() == 0)
        return;
    axis->setTickInterval(step);
    axis->setRange(0, std::max(step, std::ceil(top / step - 1e-9) * step));
}

QValueAxis* roundAxis(double top, double smallest)
{
    auto* axis = new QValueAxis;
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setProperty("quorvelTop", top);
    axis->setProperty("quorvelSmallest", smallest);
    spreadTicks(axis, 10000, 1);
    return axis;
}

// The value axes of a chart on the room its plot area has now.
void spreadTicks(QChart* chart)
{
    for (QAbstractAxis* axis : chart->axes(Qt::Vertical))
        if (auto* values = qobject_cast<QValueAxis*>(axis))
            spreadTicks(values, chart->plotArea().height(), QFontMetrics(values->labelsFont()).height());
}

// The initials of an office's name, small words left out, as offices are
// known: "City Planning and Development Office" is "CPDO".
QString initialsOf(const QString& name)
{
    static const QStringList small = {QStringLiteral("and"), QStringLiteral("of"), QStringLiteral("the"),
                                      QStringLiteral("for"), QStringLiteral("on"), QStringLiteral("&")};
    QString initials;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!small.contains(word, Qt::CaseInsensitive))
            initials += word.at(0).toUpper();
    return initials;
}

// What stands under an office's bars, where whole names do not fit: its
// short name, else its initials; the whole name where neither tells the
// offices apart.
QStringList officeLabels(const std::vector<OfficeFigures>& offices)
{
    QStringList labels;
    for (const OfficeFigures& o : offices)
        labels << (o.shortName.isEmpty() ? initialsOf(o.name) : o.shortName);
    for (int i = 0; i < labels.size(); ++i)
        if (labels.count(labels.at(i)) > 1 || labels.at(i).isEmpty())
            labels[i] = offices[size_t(i)].name;
    // Two offices of the same name stay apart (the axis needs distinct texts).
    for (int i = 0; i < labels.size(); ++i)
        for (int j = i + 1; j < labels.size(); ++j)
            if (labels.at(j) == labels.at(i))
                labels[j] += QStringLiteral(" (%1)").arg(j + 1);
    return labels;
}

// Replaces a chart's series and axes.
void clearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// The colours of the three amounts, from the skin's own.
std::array<QColor, 3> moneyColours(const QPalette& p)
{
    const QColor base = p.color(QPalette::Active, QPalette::Highlight);
    return {base, base.lighter(150), base.darker(160)};
}

const QString kNoStatus = QStringLiteral("No status");
const QString kReverted = QStringLiteral("Reverted");

// A status's bar: its list colour; "Reverted", which the list leaves
// uncoloured, white as the list shows it; other texts and rows without a
// status hatched in grey (two patterns) so that no two bars look alike.
QColor statusBarColour(const QString& status)
{
    const StatusColours c = statusColours(status);
    if (c.background.isValid())
        return c.background;
    return status == kReverted ? QColor(Qt::white) : QColor(128, 128, 128);
}

void refuseNonRegular(const QString& fileName)
{
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile())
        throw QuorvelError(
            QStringLiteral("Cannot write \"%1\": it exists and is not a regular file.").arg(fileName));
}

} // namespace

TDashboard_frames::TDashboard_frames(QWidget* parent) : TCustomInfoFrame(parent)
{
    setObjectName(QStringLiteral("Dashboard_frames"));
    resize(809, 502);

    m_yearLabel = boldLabel(QStringLiteral("Year : "), this);
    m_yearBox = new QComboBox(this);
    m_yearBox->setObjectName(QStringLiteral("dashboardYear"));
    m_yearBox->setAccessibleName(QStringLiteral("Year"));
    m_yearLabel->setBuddy(m_yearBox);
    m_quarterLabel = boldLabel(QStringLiteral("Quarter : "), this);
    m_quarterBox = new QComboBox(this);
    m_quarterBox->setObjectName(QStringLiteral("dashboardQuarter"));
    m_quarterBox->setAccessibleName(QStringLiteral("Quarter"));
    m_quarterBox->addItems(Report20Rules::quarters());
    m_quarterLabel->setBuddy(m_quarterBox);
    m_savePngButton = new QToolButton(this);
    m_savePngButton->setObjectName(QStringLiteral("dashboardSavePng"));
    m_savePngButton->setText(QStringLiteral("Save as PNG"));
    m_savePngButton->setAccessibleName(m_savePngButton->text());
    m_savePdfButton = new QToolButton(this);
    m_savePdfButton->setObjectName(QStringLiteral("dashboardSavePdf"));
    m_savePdfButton->setText(QStringLiteral("Save as PDF"));
    m_savePdfButton->setAccessibleName(m_savePdfButton->text());

    m_board = new QWidget(this);
    m_board->setObjectName(QStringLiteral("dashboardBoard"));
    m_caption = boldLabel(QString(), m_board);
    m_caption->setObjectName(QStringLiteral("dashboardCaption"));
    m_officeView = chartView(m_board, QStringLiteral("dashboardOffices"),
                             QStringLiteral("Appropriation, obligation and disbursement by office"));
    m_officeView->setToolTip(QStringLiteral("Click an office's bar to open its programs"));
    m_statusView =
        chartView(m_board, QStringLiteral("dashboardStatuses"), QStringLiteral("Programs by status"));
    m_trendView = chartView(m_board, QStringLiteral("dashboardTrend"), QStringLiteral("The year's quarters"));
    // Room for the bars in a small window: the amounts' key above the office
    // bars, the statuses listed beside theirs, and no second key to the
    // three amounts (the trend's lines share the office bars' colours).
    m_officeView->chart()->legend()->setAlignment(Qt::AlignTop);
    m_statusView->chart()->legend()->setAlignment(Qt::AlignRight);
    m_trendView->chart()->legend()->hide();
    m_rates = new QTableWidget(0, 3, m_board);
    m_rates->setObjectName(QStringLiteral("dashboardRates"));
    m_rates->setAccessibleName(QStringLiteral("Utilisation rates"));
    m_rates->setHorizontalHeaderLabels(
        {QStringLiteral("Office"), QStringLiteral("Obligated"), QStringLiteral("Disbursed")});
    m_rates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rates->setSelectionMode(QAbstractItemView::NoSelection);
    m_rates->verticalHeader()->hide();
    m_rates->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_rates->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_rates->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    auto* boardLayout = new QGridLayout(m_board);
    boardLayout->setContentsMargins(4, 4, 4, 4);
    boardLayout->addWidget(m_caption, 0, 0, 1, 2);
    boardLayout->addWidget(m_officeView, 1, 0);
    boardLayout->addWidget(m_rates, 1, 1);
    boardLayout->addWidget(m_statusView, 2, 0);
    boardLayout->addWidget(m_trendView, 2, 1);
    boardLayout->setColumnStretch(0, 3);
    boardLayout->setColumnStretch(1, 2);
    boardLayout->setRowStretch(1, 1);
    boardLayout->setRowStretch(2, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_yearLabel);
    top->addWidget(m_yearBox);
    top->addSpacing(12);
    top->addWidget(m_quarterLabel);
    top->addWidget(m_quarterBox);
    top->addStretch(1);
    top->addWidget(m_savePngButton);
    top->addWidget(m_savePdfButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_board, 1);

    setTabOrder(m_yearBox, m_quarterBox);
    setTabOrder(m_quarterBox, m_savePngButton);
    setTabOrder(m_savePngButton, m_savePdfButton);
    setTabOrder(m_savePdfButton, m_officeView);

    connect(m_yearBox, &QComboBox::activated, this, [this] { guarded(this, [this] { onYearChosen(); }); });
    connect(m_quarterBox, &QComboBox::activated, this,
            [this] { guarded(this, [this] { onQuarterChosen(); }); });
    connect(m_savePngButton, &QToolButton::clicked, this, [this] {
        ButtonGuard busy(m_savePngButton);
        guarded(this, [this] { onSavePngClicked(); });
    });
    connect(m_savePdfButton, &QToolButton::clicked, this, [this] {
        ButtonGuard busy(m_savePdfButton);
        guarded(this, [this] { onSavePdfClicked(); });
    });

    AfterConstruction();
}

TDashboard_frames::~TDashboard_frames() = default;

QChart* TDashboard_frames::officeChart() const
{
    return m_officeView->chart();
}

QChart* TDashboard_frames::statusChart() const
{
    return m_statusView->chart();
}

QChart* TDashboard_frames::trendChart() const
{
    return m_trendView->chart();
}

void TDashboard_frames::AfterConstruction()
{
    setEnabled(false);
    guarded(this, [this] {
        m_yearBox->addItems(Report20Rules::years());
        // The newest year and its latest quarter with figures: a dashboard
        // shows something at once.
        m_yearBox->setCurrentIndex(m_yearBox->count() > 0 ? 0 : -1);
        m_quarterBox->setCurrentIndex(0);
        if (m_yearBox->currentIndex() >= 0) {
            m_figures = DashboardFigures::load(*DataCon, m_yearBox->currentText().toInt(),
                                               m_quarterBox->currentText());
            // The latest quarter with an appropriation, else with any figure.
            int latest = -1;
            for (int q = 3; q >= 0 && latest < 0; --q)
                if (m_figures.quarters[size_t(q)].appropriation != 0)
                    latest = q;
            for (int q = 3; q >= 0 && latest < 0; --q) {
                const MoneyFigures& m = m_figures.quarters[size_t(q)];
                if (m.obligation != 0 || m.disbursement != 0)
                    latest = q;
            }
            m_quarterBox->setCurrentIndex(std::max(latest, 0));
        }
        reload();
    });
    applyLook();
    setEnabled(true);
}

void TDashboard_frames::onYearChosen()
{
    reload();
}

void TDashboard_frames::onQuarterChosen()
{
    reload();
}

void TDashboard_frames::reload()
{
    if (m_yearBox->currentIndex() < 0 || m_quarterBox->currentIndex() < 0) {
        m_figures = {};
    } else {
        m_figures =
            DashboardFigures::load(*DataCon, m_yearBox->currentText().toInt(), m_quarterBox->currentText());
    }
    showFigures();
}

void TDashboard_frames::showFigures()
{
    const QString year = m_yearBox->currentText();
    const QString quarter = m_quarterBox->currentText();
    m_caption->setText(QStringLiteral("Fund utilisation, %1, %2").arg(quarter, year));
    const std::array<QColor, 3> colours = moneyColours(palette());
    for (QChartView* view : {m_officeView, m_statusView, m_trendView}) {
        // Amounts and counts with thousands separators.
        view->chart()->setLocale(QLocale(QLocale::English));
        view->chart()->setLocalizeNumbers(true);
    }

    // Offices: grouped bars.
    QChart* offices = officeChart();
    clearChart(offices);
    // No title: the key above the bars says what they are, and the bars get its room.
    offices->setTitle(QString());
    auto* bars = new QBarSeries;
    const QStringList names = {QStringLiteral("Appropriation"), QStringLiteral("Obligation"),
                               QStringLiteral("Disbursement")};
    QStringList categories;
    double highest = 0;
    for (int s = 0; s < 3; ++s) {
        auto* set = new QBarSet(names.at(s));
        set->setColor(colours[size_t(s)]);
        set->setBorderColor(colours[size_t(s)].darker(130));
        for (const OfficeFigures& o : m_figures.offices) {
            const double v = s == 0   ? o.money.appropriation
                             : s == 1 ? o.money.obligation
                                      : o.money.disbursement;
            *set << v;
            highest = std::max(highest, v);
        }
        connect(set, &QBarSet::clicked, this, [this](int index) { onOfficeBarClicked(index); });
        connect(set, &QBarSet::hovered, this, [this](bool on, int index) { onOfficeBarHovered(on, index); });
        bars->append(set);
    }
    categories = officeLabels(m_figures.offices);
    offices->addSeries(bars);
    auto* officeAxis = new QBarCategoryAxis;
    officeAxis->append(categories);
    offices->addAxis(officeAxis, Qt::AlignBottom);
    bars->attachAxis(officeAxis);
    QValueAxis* amountAxis = roundAxis(highest, 1);
    amountAxis->setLabelFormat(QStringLiteral("%.0f"));
    offices->addAxis(amountAxis, Qt::AlignLeft);
    bars->attachAxis(amountAxis);

    // The rates beside the bars.
    m_rates->setRowCount(int(m_figures.offices.size()));
    for (int r = 0; r < int(m_figures.offices.size()); ++r) {
        const OfficeFigures& o = m_figures.offices[size_t(r)];
        const auto cell = [](const QString& text, Qt::Alignment a) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(a | Qt::AlignVCenter);
            return item;
        };
        // The name with what stands under its bars, the key to the chart.
        const QString label = categories.at(r);
        m_rates->setItem(
            r, 0,
            cell(label == o.name ? o.name : QStringLiteral("%1 (%2)").arg(o.name, label), Qt::AlignLeft));
        m_rates->setItem(r, 1, cell(rateText(o.money.obligationRate()), Qt::AlignRight));
        m_rates->setItem(r, 2, cell(rateText(o.money.disbursementRate()), Qt::AlignRight));
        m_rates->item(r, 0)->setToolTip(QStringLiteral("Appropriation %1, obligation %2, disbursement %3")
                                            .arg(amountText(o.money.appropriation),
                                                 amountText(o.money.obligation),
                                                 amountText(o.money.disbursement)));
        m_rates->item(r, 1)->setToolTip(
            rateToolTip(QStringLiteral("obligated"), o.money.obligation, o.money.appropriation));
        m_rates->item(r, 2)->setToolTip(
            rateToolTip(QStringLiteral("disbursed"), o.money.disbursement, o.money.appropriation));
    }

    // Statuses: one bar per status, in its list colour where it has one.
    QChart* statuses = statusChart();
    clearChart(statuses);
    statuses->setTitle(QStringLiteral("Programs by status"));
    auto* statusBars = new QBarSeries;
    int most = 0;
    for (const StatusCount& count : m_figures.statuses) {
        // Only the statuses some row has: the key beside the bars stays short.
        if (count.rows == 0)
            continue;
        auto* set = new QBarSet(count.status.isEmpty() ? kNoStatus : count.status);
        const QColor colour = statusBarColour(count.status);
        set->setColor(colour);
        set->setBorderColor(colour.darker(140));
        if (count.status.isEmpty())
            set->setBrush(QBrush(colour, Qt::BDiagPattern));
        else if (!statusColours(count.status).background.isValid() && count.status != kReverted)
            set->setBrush(QBrush(colour, Qt::DiagCrossPattern));
        *set << count.rows;
        most = std::max(most, count.rows);
        statusBars->append(set);
    }
    // Bars as wide as they would be with every status there.
    statusBars->setBarWidth(std::min(0.9, 0.15 * statusBars->count()));
    statusBars->setLabelsVisible(true);
    statusBars->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    statuses->addSeries(statusBars);
    auto* statusAxis = new QBarCategoryAxis;
    const int total = m_figures.totalRows();
    // The caption names the quarter and year; the axis says how many.
    statusAxis->append(
        QStringLiteral("%1 %2").arg(QLocale(QLocale::English).toString(total),
                                    total == 1 ? QStringLiteral("program") : QStringLiteral("programs")));
    statuses->addAxis(statusAxis, Qt::AlignBottom);
    statusBars->attachAxis(statusAxis);
    QValueAxis* countAxis = roundAxis(most, 1);
    countAxis->setLabelFormat(QStringLiteral("%.0f")); // the ticks are whole numbers
    statuses->addAxis(countAxis, Qt::AlignLeft);
    statusBars->attachAxis(countAxis);

    // The trend of the year's four quarters.
    QChart* trend = trendChart();
    clearChart(trend);
    trend->setTitle(QStringLiteral("%1 by quarter").arg(year));
    auto* quarterAxis = new QBarCategoryAxis;
    // Short, so that they fit under a narrow chart's points.
    for (int q = 1; q <= 4; ++q)
        quarterAxis->append(QStringLiteral("Q%1").arg(q));
    trend->addAxis(quarterAxis, Qt::AlignBottom);
    double top = 0;
    for (const MoneyFigures& m : m_figures.quarters)
        top = std::max({top, m.appropriation, m.obligation, m.disbursement});
    QValueAxis* trendAxis = roundAxis(top, 1);
    trendAxis->setLabelFormat(QStringLiteral("%.0f"));
    trend->addAxis(trendAxis, Qt::AlignLeft);
    for (int s = 0; s < 3; ++s) {
        auto* line = new QLineSeries;
        line->setName(names.at(s));
        QPen pen(colours[size_t(s)]);
        pen.setWidthF(2.0);
        line->setPen(pen);
        line->setPointsVisible(true);
        for (int q = 0; q < 4; ++q) {
            const MoneyFigures& m = m_figures.quarters[size_t(q)];
            line->append(q, s == 0 ? m.appropriation : s == 1 ? m.obligation : m.disbursement);
        }
        trend->addSeries(line);
        line->attachAxis(quarterAxis);
        line->attachAxis(trendAxis);
    }
    applyLook();
}

void TDashboard_frames::applyLook()
{
    if (m_applyingLook)
        return;
    m_applyingLook = true;
    // The active colours: the frame is disabled while it loads, and the
    // charts keep what they are given.
    const QPalette p = palette();
    const QColor back = p.color(QPalette::Active, QPalette::Window);
    const QColor text = p.color(QPalette::Active, QPalette::WindowText);
    const QColor grid = p.color(QPalette::Active, QPalette::Mid);
    // The charts draw their own text: fonts follow the widget's, which the
    // display scaling sets.
    QFont font = this->font();
    QFont title = font;
    title.setBold(true);
    for (QChartView* view : {m_officeView, m_statusView, m_trendView}) {
        QChart* chart = view->chart();
        chart->setBackgroundBrush(back);
        chart->setBackgroundPen(QPen(grid));
        chart->setPlotAreaBackgroundVisible(false);
        chart->setTitleBrush(text);
        chart->setTitleFont(title);
        chart->legend()->setLabelColor(text);
        chart->legend()->setFont(font);
        for (QAbstractAxis* axis : chart->axes()) {
            axis->setLabelsBrush(text);
            axis->setLabelsFont(font);
            axis->setLinePenColor(grid);
            axis->setGridLineColor(grid);
        }
        for (QAbstractSeries* series : chart->series()) {
            if (auto* bars = qobject_cast<QBarSeries*>(series); bars && bars->isLabelsVisible()) {
                for (QBarSet* set : bars->barSets()) {
                    // A count inside a solid bar in the bar's text colour; a
                    // zero (no bar) or a hatched bar over the skin's background.
                    const StatusColours c = statusColours(set->label());
                    const bool onBar = set->at(0) > 0 && set->brush().style() == Qt::SolidPattern;
                    set->setLabelColor(!onBar ? text : c.text.isValid() ? c.text : QColor(Qt::black));
                    set->setLabelFont(font);
                }
            }
        }
    }
    m_caption->setFont(title);
    m_applyingLook = false;
}

void TDashboard_frames::changeEvent(QEvent* event)
{
    TCustomInfoFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        // The skin's colours and fonts are final once this event has gone round.
        QTimer::singleShot(0, this, [this] { showFigures(); });
    }
}

void TDashboard_frames::onOfficeBarClicked(int index)
{
    if (index < 0 || index >= int(m_figures.offices.size()))
        return;
    const QString office = m_figures.offices[size_t(index)].name;
    // The click comes from inside the bar's mouse release, and opening the
    // list deletes this frame with its chart and bars: the list opens once
    // that event is over.
    QTimer::singleShot(0, qApp, [office] {
        if (MainShell* shell = mainShell())
            guarded(shell->shellWindow(), [&] { shell->openProgramList(office); });
    });
}

void TDashboard_frames::onOfficeBarHovered(bool on, int index)
{
    if (!on || index < 0 || index >= int(m_figures.offices.size())) {
        QToolTip::hideText();
        return;
    }
    const OfficeFigures& o = m_figures.offices[size_t(index)];
    QToolTip::showText(QCursor::pos(),
                       QStringLiteral("%1\nAppropriation: %2\nObligation: %3\nDisbursement: %4\n%5")
                           .arg(o.name, amountText(o.money.appropriation), amountText(o.money.obligation),
                                amountText(o.money.disbursement), m_officeView->toolTip()),
                       m_officeView);
}

void TDashboard_frames::onSavePngClicked()
{
    const QString fileName =
        askSaveFileName(this, QStringLiteral("Save as PNG"), QStringLiteral("Dashboard.png"),
                        QStringLiteral("PNG pictures (*.png)"), QStringLiteral("png"));
    if (!fileName.isEmpty())
        savePng(fileName);
}

void TDashboard_frames::onSavePdfClicked()
{
    const QString fileName =
        askSaveFileName(this, QStringLiteral("Save as PDF"), QStringLiteral("Dashboard.pdf"),
                        QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"));
    if (!fileName.isEmpty())
        savePdf(fileName);
}

QPixmap TDashboard_frames::boardPicture() const
{
    const qreal ratio = m_board->devicePixelRatioF();
    QPixmap picture(m_board->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window()->palette().color(QPalette::Window));
    QPainter painter(&picture);
    paintBoard(painter);
    return picture;
}

void TDashboard_frames::paintBoard(QPainter& painter) const
{
    // The board does not paint a background of its own: the skin paints it
    // on the windows around it. Drawn from the window down, the picture has
    // that background under the charts' texts, as on the screen.
    QWidget* top = window();
    const QRect area(m_board->mapTo(top, QPoint(0, 0)), m_board->size());
    top->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

void TDashboard_frames::savePng(const QString& fileName)
{
    refuseNonRegular(fileName);
    // At the screen's pixel ratio, so a high-density display gets a sharp picture.
    const QPixmap picture = boardPicture();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        throw QuorvelError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
}

void TDashboard_frames::savePdf(const QString& fileName)
{
    refuseNonRegular(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw QuorvelError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(m_caption->text());
        writer.setCreator(QStringLiteral("quorvel_System"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        writer.setResolution(300);
        QPainter painter(&writer);
        // The board drawn as it shows, scaled to fill the page's width or height.
        const QRect page = painter.viewport();
        const QSize size = m_board->size();
        const double scale =
            std::min(double(page.width()) / size.width(), double(page.height()) / size.height());
        painter.scale(scale, scale);
        painter.fillRect(QRect(QPoint(0, 0), size), window()->palette().color(QPalette::Window));
        paintBoard(painter);
    }
    if (!file.commit())
        throw QuorvelError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
}

} // namespace quorvel
