#pragma once

#include "CustomInfoFrames.h"
#include "PreviewIcons.h"
#include "ReportViewer.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace quorvel {

class QuarterClosingBar;

// "20% Development": year, quarter and office choice and the report's
// preview with its bar for paging, zooming, printing and saving as PDF.
class TReport20_frames final : public TCustomInfoFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReport20_frames)
public:
    Q_INVOKABLE explicit TReport20_frames(QWidget* parent = nullptr);
    ~TReport20_frames() override;

    // The preview, for the tests' look at the shown report.
    ReportViewer* viewer() const { return m_viewer; }

    // The choice handlers (a pick in the list, by mouse or arrow keys).
    void onYearChosen();
    void onQuarterChosen();
    void onOfficeChosen();
    // Enter in the zoom box.
    void onZoomEntered();
    // A change of the page box's text.
    void onPageNumberEdited();
    void onWholePageClicked();
    void onPageWidthClicked();
    void onFullSizeClicked();
    void onSavePdfClicked();
    // Writes the shown report to a file chosen by the caller (the button asks).
    void savePdf(const QString& fileName);
    // "Export…" and Ctrl+E: the report's rows to a file the user picks.
    void onExportClicked();
    // The rows of the report for the choices shown to `fileName` (.xlsx or
    // .csv); false when cancelled or when no report is shown.
    bool exportTo(const QString& fileName);
    void onViewerPageChanged();
    void onViewerPrintStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* makeButton(const char* name, int x, int width, const QString& hint, PreviewIcon icon);
    void placeChoices();
    void render();
    void renderIfStale();
    void updateCaption();
    QString shownChoices() const;
    void pressZoomButton(QToolButton* pressed);
    void AfterConstruction();

    QLabel* m_yearLabel = nullptr;
    QLabel* m_quarterLabel = nullptr;
    QLabel* m_officeLabel = nullptr;
    QComboBox* m_yearBox = nullptr;
    QComboBox* m_quarterBox = nullptr;
    QComboBox* m_officeBox = nullptr;
    QString m_renderedFor; // the choices the preview was made for
    QFrame* m_previewBar = nullptr;
    QToolButton* m_printButton = nullptr;
    QToolButton* m_wholePageButton = nullptr;
    QToolButton* m_pageWidthButton = nullptr;
    QToolButton* m_fullSizeButton = nullptr;
    QToolButton* m_firstPageButton = nullptr;
    QToolButton* m_priorPageButton = nullptr;
    QLineEdit* m_pageBox = nullptr;
    QToolButton* m_nextPageButton = nullptr;
    QToolButton* m_lastPageButton = nullptr;
    QLineEdit* m_zoomBox = nullptr;
    QToolButton* m_savePdfButton = nullptr;
    QToolButton* m_exportButton = nullptr;
    ReportViewer* m_viewer = nullptr;
    QuarterClosingBar* m_closingBar = nullptr; // closed or not, above the preview
};

} // namespace quorvel
