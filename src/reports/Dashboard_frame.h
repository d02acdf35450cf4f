#pragma once

#include "CustomInfoFrames.h"
#include "DashboardData.h"

class QChart;
class QChartView;
class QBarSet;
class QComboBox;
class QLabel;
class QPainter;
class QPixmap;
class QTableWidget;
class QToolButton;

namespace quorvel {

// "Dashboard": for a year and a quarter, each implementing office's
// appropriation, obligation and disbursement as grouped bars with the
// utilisation rates beside them, the programs by status in the list's
// status colours, and the four quarters of the year as a trend. A click on
// an office's bar opens the program list of that office.
class TDashboard_frames final : public TCustomInfoFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDashboard_frames)
public:
    Q_INVOKABLE explicit TDashboard_frames(QWidget* parent = nullptr);
    ~TDashboard_frames() override;

    void onYearChosen();
    void onQuarterChosen();
    // A click on the bar of the office at `index` (in the order shown).
    void onOfficeBarClicked(int index);
    // The mouse over (or off) an office's bar: its name and amounts as tooltip.
    void onOfficeBarHovered(bool on, int index);
    void onSavePngClicked();
    void onSavePdfClicked();
    // The dashboard as it shows, to a file chosen by the caller.
    void savePng(const QString& fileName);
    void savePdf(const QString& fileName);

    const DashboardFigures& figures() const { return m_figures; }
    // The charts, for a look at what they show.
    QChart* officeChart() const;
    QChart* statusChart() const;
    QChart* trendChart() const;
    QTableWidget* ratesTable() const { return m_rates; }
    // The dashboard's area (what the saved pictures hold).
    QWidget* board() const { return m_board; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void AfterConstruction();
    void reload();
    void showFigures();
    // Colours and fonts from the skin and the display scaling in force.
    void applyLook();
    // The board with what the window paints behind it, at the board's size.
    QPixmap boardPicture() const;
    void paintBoard(QPainter& painter) const;

    QLabel* m_yearLabel = nullptr;
    QComboBox* m_yearBox = nullptr;
    QLabel* m_quarterLabel = nullptr;
    QComboBox* m_quarterBox = nullptr;
    QToolButton* m_savePngButton = nullptr;
    QToolButton* m_savePdfButton = nullptr;
    QWidget* m_board = nullptr;
    QChartView* m_officeView = nullptr;
    QChartView* m_statusView = nullptr;
    QChartView* m_trendView = nullptr;
    QTableWidget* m_rates = nullptr;
    QLabel* m_caption = nullptr;
    DashboardFigures m_figures;
    bool m_applyingLook = false;
};

} // namespace quorvel
