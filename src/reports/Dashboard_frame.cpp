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
#include <QFileInfo>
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
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace quorvel {

namespace {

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
    // The skin's own background shows through the charts.
    view->setStyleSheet(QStringLiteral("background: transparent"));
    chart->setBackgroundVisible(false);
    view->setMinimumSize(160, 120);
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
    const QColor base = p.color(QPalette::Highlight);
    return {base, base.lighter(150), base.darker(160)};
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
    boardLayout->setRowStretch(1, 3);
    boardLayout->setRowStretch(2, 2);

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

    // Offices: grouped bars.
    QChart* offices = officeChart();
    clearChart(offices);
    offices->setTitle(QStringLiteral("Appropriation, obligation and disbursement by office"));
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
        bars->append(set);
    }
    for (const OfficeFigures& o : m_figures.offices)
        categories << o.name;
    offices->addSeries(bars);
    auto* officeAxis = new QBarCategoryAxis;
    officeAxis->append(categories);
    offices->addAxis(officeAxis, Qt::AlignBottom);
    bars->attachAxis(officeAxis);
    auto* amountAxis = new QValueAxis;
    amountAxis->setRange(0, highest > 0 ? highest * 1.05 : 1);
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
        m_rates->setItem(r, 0, cell(o.name, Qt::AlignLeft));
        m_rates->setItem(r, 1, cell(rateText(o.money.obligationRate()), Qt::AlignRight));
        m_rates->setItem(r, 2, cell(rateText(o.money.disbursementRate()), Qt::AlignRight));
        m_rates->item(r, 0)->setToolTip(QStringLiteral("Appropriation %1, obligation %2, disbursement %3")
                                            .arg(amountText(o.money.appropriation),
                                                 amountText(o.money.obligation),
                                                 amountText(o.money.disbursement)));
    }

    // Statuses: one bar per status in its list colour.
    QChart* statuses = statusChart();
    clearChart(statuses);
    statuses->setTitle(QStringLiteral("Programs by status"));
    auto* statusBars = new QBarSeries;
    int most = 0;
    const QStringList& statusNames = colouredStatuses();
    for (int i = 0; i < statusNames.size(); ++i) {
        auto* set = new QBarSet(statusNames.at(i));
        const StatusColours c = statusColours(statusNames.at(i));
        set->setColor(c.background);
        set->setBorderColor(c.background.darker(140));
        *set << m_figures.statusCounts[size_t(i)];
        most = std::max(most, m_figures.statusCounts[size_t(i)]);
        statusBars->append(set);
    }
    statusBars->setLabelsVisible(true);
    statusBars->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    statuses->addSeries(statusBars);
    auto* statusAxis = new QBarCategoryAxis;
    statusAxis->append(quarter);
    statuses->addAxis(statusAxis, Qt::AlignBottom);
    statusBars->attachAxis(statusAxis);
    auto* countAxis = new QValueAxis;
    countAxis->setRange(0, std::max(1, most));
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setTickCount(std::min(most, 5) + 1 < 2 ? 2 : std::min(most, 5) + 1);
    statuses->addAxis(countAxis, Qt::AlignLeft);
    statusBars->attachAxis(countAxis);

    // The trend of the year's four quarters.
    QChart* trend = trendChart();
    clearChart(trend);
    trend->setTitle(QStringLiteral("%1 by quarter").arg(year));
    auto* quarterAxis = new QBarCategoryAxis;
    quarterAxis->append(Report20Rules::quarters());
    trend->addAxis(quarterAxis, Qt::AlignBottom);
    auto* trendAxis = new QValueAxis;
    trendAxis->setLabelFormat(QStringLiteral("%.0f"));
    trend->addAxis(trendAxis, Qt::AlignLeft);
    double top = 0;
    for (int s = 0; s < 3; ++s) {
        auto* line = new QLineSeries;
        line->setName(names.at(s));
        QPen pen(colours[size_t(s)]);
        pen.setWidthF(2.0);
        line->setPen(pen);
        line->setPointsVisible(true);
        for (int q = 0; q < 4; ++q) {
            const MoneyFigures& m = m_figures.quarters[size_t(q)];
            const double v = s == 0 ? m.appropriation : s == 1 ? m.obligation : m.disbursement;
            line->append(q, v);
            top = std::max(top, v);
        }
        trend->addSeries(line);
        line->attachAxis(quarterAxis);
        line->attachAxis(trendAxis);
    }
    trendAxis->setRange(0, top > 0 ? top * 1.05 : 1);
    applyLook();
}

void TDashboard_frames::applyLook()
{
    if (m_applyingLook)
        return;
    m_applyingLook = true;
    const QPalette p = palette();
    const QColor back = p.color(QPalette::Window);
    const QColor text = p.color(QPalette::WindowText);
    const QColor grid = p.color(QPalette::Mid);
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
                    const StatusColours c = statusColours(set->label());
                    set->setLabelColor(c.text.isValid() ? c.text : QColor(Qt::black));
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

void TDashboard_frames::savePng(const QString& fileName)
{
    refuseNonRegular(fileName);
    // At the screen's pixel ratio, so a high-density display gets a sharp
    // picture; taken from the frame so that the skin's background is in it.
    const QPixmap picture = grab(m_board->geometry());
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
        render(&painter, QPoint(), QRegion(m_board->geometry()),
               QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    if (!file.commit())
        throw QuorvelError(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
}

} // namespace quorvel
