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

// "20% Development": year, quarter and office choice and the report's
// preview with its bar for paging, zooming, printing and saving as PDF.
class TReport20_frames final : public TCustomInfoFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReport20_frames)
public:
    Q_INVOKABLE explicit TReport20_frames(QWidget* parent = nullptr);
    ~TReport20_frames() override;

    QLabel* yearLabel = nullptr;
    QLabel* quarterLabel = nullptr;
    QLabel* officeLabel = nullptr;
    QFrame* pnlPreviewBar = nullptr;
    QToolButton* spbPreviewPrint = nullptr;
    QToolButton* spbPreviewWhole = nullptr;
    QToolButton* spbPreviewWidth = nullptr;
    QToolButton* spbPreview100Percent = nullptr;
    QToolButton* spbPreviewFirst = nullptr;
    QToolButton* spbPreviewPrior = nullptr;
    QLineEdit* mskPreviewPage = nullptr;
    QToolButton* spbPreviewNext = nullptr;
    QToolButton* spbPreviewLast = nullptr;
    QLineEdit* mskPreviewPercentage = nullptr;
    QToolButton* spbPreviewSavePdf = nullptr;
    ReportViewer* ppViewer1 = nullptr;

    // The choice handlers (a pick in the list, by mouse or arrow keys).
    void onYearChosen();
    void onQuarterChosen();
    void onOfficeChosen();
    // Enter in the zoom box.
    void mskPreviewPercentageEnter();
    // A change of the page box's text.
    void mskPreviewPageChange();
    void spbPreviewWholeClick();
    void spbPreviewWidthClick();
    void spbPreview100PercentClick();
    void spbPreviewSavePdfClick();
    // Writes the shown report to a file chosen by the caller (the button asks).
    void savePdf(const QString& fileName);
    void ppViewer1PageChange();
    void ppViewer1PrintStateChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QComboBox* m_yearBox = nullptr;
    QComboBox* m_quarterBox = nullptr;
    QComboBox* m_officeBox = nullptr;

    QToolButton* makeButton(const char* name, int x, int width, const QString& hint, PreviewIcon icon);
    void placeChoices();
    void render();
    void pressZoomButton(QToolButton* pressed);
    void AfterConstruction();
};

} // namespace quorvel
