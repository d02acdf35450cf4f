/*
 * The quarterly report screen. The user picks a year, a quarter and an implementing office, and
 * each pick stores a parameter on the shared report query, opens it and renders a Dep20Report into
 * the ReportViewer. The order in render() matters: the quarter-closing bar reads the query's rows
 * before the document takes them over. The preview bar's buttons zoom, page, print, save a PDF or
 * export the rows. m_renderedFor records which choices the current preview was built for, so print
 * and save re-render first when the choices have changed since.
 */
#include "Report20_frame.h"

#include "BoldLabel.h"
#include "ButtonGuard.h"
#include "DataConn.h"
#include "Dep20Report.h"
#include "DisplayScale.h"
#include "ErrorGuard.h"
#include "Errors.h"
#include "ExportFile.h"
#include "PreviewIcons.h"
#include "QuarterClosingBar.h"
#include "Report20Rules.h"
#include "ReportExport.h"
#include "ReportPdf.h"
#include "SaveFileDialog.h"
#include "WorkProgress.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace quorvel {

namespace {

bool isCharacterKey(const QKeyEvent* key)
{
    // Arrows, Tab, Enter and Backspace give no printable first character, so the filter lets them
    // through.
    const QString t = key->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

} // namespace

TReport20_frames::TReport20_frames(QWidget* parent) : TCustomInfoFrame(parent)
{
    setObjectName(QStringLiteral("Report20_frames"));
    // Tells the display scaler that this frame places its own children, which placeChoices then
    // does at the scaled sizes.
    setProperty(kPlacesChildrenProperty, true);
    resize(809, 502);

    m_yearBox = new QComboBox(this);
    m_yearBox->setObjectName(QStringLiteral("sComboBox1"));
    // These design places are only a start; placeChoices replaces them at the end of construction
    // and on each resize, font change or style change.
    m_yearBox->setGeometry(59, 21, 96, 22);
    m_yearBox->setAccessibleName(QStringLiteral("Year"));
    m_yearLabel = boldLabel(QStringLiteral("Year : "), this);
    m_yearLabel->setBuddy(m_yearBox);
    m_yearLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_quarterBox = new QComboBox(this);
    m_quarterBox->setObjectName(QStringLiteral("sComboBox2"));
    m_quarterBox->setGeometry(241, 21, 136, 22);
    m_quarterBox->setAccessibleName(QStringLiteral("Quarter"));
    m_quarterBox->addItems(Report20Rules::quarters());
    // Index -1 means no quarter is chosen, so nothing is opened or rendered until the user picks
    // one.
    m_quarterBox->setCurrentIndex(-1);
    m_quarterLabel = boldLabel(QStringLiteral("Quarter : "), this);
    m_quarterLabel->setBuddy(m_quarterBox);
    m_quarterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_officeBox = new QComboBox(this);
    m_officeBox->setObjectName(QStringLiteral("sComboBox3"));
    m_officeBox->setGeometry(59, 52, 318, 22);
    m_officeBox->setAccessibleName(QStringLiteral("Office"));
    m_officeLabel = boldLabel(QStringLiteral("Office : "), this);
    m_officeLabel->setBuddy(m_officeBox);
    m_officeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    for (QComboBox* c : {m_yearBox, m_quarterBox, m_officeBox}) {
        c->installEventFilter(this);
        c->view()->installEventFilter(this); // typing in the open list picks nothing either
    }
    // activated is emitted only when the user picks an item, so filling the lists in
    // AfterConstruction opens no query.
    connect(m_yearBox, &QComboBox::activated, this, [this] { guarded(this, [this] { onYearChosen(); }); });
    connect(m_quarterBox, &QComboBox::activated, this,
            [this] { guarded(this, [this] { onQuarterChosen(); }); });
    connect(m_officeBox, &QComboBox::activated, this,
            [this] { guarded(this, [this] { onOfficeChosen(); }); });

    m_previewBar = new QFrame(this);
    m_previewBar->setObjectName(QStringLiteral("pnlPreviewBar"));
    m_previewBar->setFrameShape(QFrame::NoFrame);
    m_previewBar->setGeometry(407, 33, 371 + 40, 25);
    m_previewBar->setFocusPolicy(Qt::ClickFocus);
    m_previewBar->setAccessibleName(QStringLiteral("Preview bar"));

    // Each button gets a fixed x inside the bar; the page box (171) and the zoom box (264) sit in
    // the gaps between them.
    m_printButton = makeButton("spbPreviewPrint", 12, 23, QStringLiteral("Print Report"), PreviewIcon::Print);
    m_wholePageButton =
        makeButton("spbPreviewWhole", 38, 22, QStringLiteral("Whole Page"), PreviewIcon::WholePage);
    m_pageWidthButton =
        makeButton("spbPreviewWidth", 61, 23, QStringLiteral("Page Width"), PreviewIcon::PageWidth);
    m_fullSizeButton =
        makeButton("spbPreview100Percent", 89, 23, QStringLiteral("100 %"), PreviewIcon::Zoom100);
    m_firstPageButton =
        makeButton("spbPreviewFirst", 117, 23, QStringLiteral("First Page"), PreviewIcon::First);
    m_priorPageButton =
        makeButton("spbPreviewPrior", 143, 23, QStringLiteral("Prior Page"), PreviewIcon::Prior);
    m_pageBox = new QLineEdit(m_previewBar);
    m_pageBox->setObjectName(QStringLiteral("mskPreviewPage"));
    m_pageBox->setGeometry(171, 1, 34, 22);
    m_pageBox->setAlignment(Qt::AlignCenter);
    m_pageBox->setAccessibleName(QStringLiteral("Page number"));
    m_pageBox->installEventFilter(this);
    m_nextPageButton = makeButton("spbPreviewNext", 211, 22, QStringLiteral("Next Page"), PreviewIcon::Next);
    m_lastPageButton = makeButton("spbPreviewLast", 235, 22, QStringLiteral("Last Page"), PreviewIcon::Last);
    m_zoomBox = new QLineEdit(m_previewBar);
    m_zoomBox->setObjectName(QStringLiteral("mskPreviewPercentage"));
    // Wide enough for "250 %" inside any skin's padding.
    m_zoomBox->setGeometry(264, 1, 53, 22);
    // Up to three digits and a fixed " %" that is display only.
    m_zoomBox->setInputMask(QStringLiteral("000 %; "));
    m_zoomBox->setFocusPolicy(Qt::ClickFocus);
    m_zoomBox->setAccessibleName(QStringLiteral("Zoom percentage"));
    m_zoomBox->clear();
    m_savePdfButton =
        makeButton("spbPreviewSavePdf", 322, 23, QStringLiteral("Save as PDF"), PreviewIcon::SavePdf);
    // The button is built like the others, then loses its icon and shows its caption as text.
    m_exportButton = makeButton("spbPreviewExport", 347, 60, QStringLiteral("Export…"), PreviewIcon::SavePdf);
    m_exportButton->setIcon({});
    m_exportButton->setText(QStringLiteral("Export…"));
    m_exportButton->setToolTip(QStringLiteral("Export the report's rows to a spreadsheet (Ctrl+E)"));
    auto* exportKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), this);
    // The shortcut works only while focus is inside this frame, and clicking the button sends it
    // through the same busy guard and handler as a mouse click.
    exportKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(exportKey, &QShortcut::activated, this, [this] { m_exportButton->click(); });

    // The three zoom presets behave as one exclusive group through pressZoomButton, with 100 %
    // checked at the start.
    for (QToolButton* b : {m_wholePageButton, m_pageWidthButton, m_fullSizeButton})
        b->setCheckable(true);
    m_fullSizeButton->setChecked(true);

    m_closingBar = new QuarterClosingBar(this);
    // The bar's height pushes the viewer down, so any change to what it shows re-places
    // everything.
    connect(m_closingBar, &QuarterClosingBar::changed, this, [this] { placeChoices(); });

    // The viewer does not exist yet at this point; placeChoices checks m_viewer and skips the
    // viewer part.
    placeChoices();

    m_viewer = new ReportViewer(this);
    m_viewer->setGeometry(13, 88, 732, 385);
    m_viewer->setBackgroundRole(QPalette::Dark);

    connect(m_printButton, &QToolButton::clicked, this, [this] {
        ButtonGuard busy(m_printButton);
        guarded(this, [this] {
            // A preview made for other choices is rebuilt before it is printed.
            renderIfStale();
            m_viewer->Print();
        });
    });
    connect(m_wholePageButton, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { onWholePageClicked(); }); });
    connect(m_pageWidthButton, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { onPageWidthClicked(); }); });
    connect(m_fullSizeButton, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { onFullSizeClicked(); }); });
    // Page moves go straight to the viewer, whose PageChange signal then refreshes the page and
    // zoom boxes.
    connect(m_firstPageButton, &QToolButton::clicked, this, [this] { m_viewer->FirstPage(); });
    connect(m_priorPageButton, &QToolButton::clicked, this, [this] { m_viewer->PriorPage(); });
    connect(m_nextPageButton, &QToolButton::clicked, this, [this] { m_viewer->NextPage(); });
    connect(m_lastPageButton, &QToolButton::clicked, this, [this] { m_viewer->LastPage(); });
    connect(m_savePdfButton, &QToolButton::clicked, this, [this] {
        ButtonGuard busy(m_savePdfButton);
        guarded(this, [this] { onSavePdfClicked(); });
    });
    connect(m_exportButton, &QToolButton::clicked, this, [this] {
        ButtonGuard busy(m_exportButton);
        guarded(this, [this] { onExportClicked(); });
    });
    // The filter lets only digits and Backspace reach this box, so each accepted key moves the
    // viewer to the page typed so far.
    connect(m_pageBox, &QLineEdit::textChanged, this,
            [this] { guarded(this, [this] { onPageNumberEdited(); }); });
    connect(m_zoomBox, &QLineEdit::returnPressed, this,
            [this] { guarded(this, [this] { onZoomEntered(); }); });
    connect(m_viewer, &ReportViewer::PageChange, this,
            [this] { guarded(this, [this] { onViewerPageChanged(); }); });
    // This handler is not wrapped in guarded; it only toggles widgets and cursors.
    connect(m_viewer, &ReportViewer::PrintStateChange, this, [this] { onViewerPrintStateChanged(); });

    // Tab order follows the screen from left to right, then reaches the viewer.
    setTabOrder(m_yearBox, m_quarterBox);
    setTabOrder(m_quarterBox, m_officeBox);
    setTabOrder(m_officeBox, m_printButton);
    setTabOrder(m_printButton, m_wholePageButton);
    setTabOrder(m_wholePageButton, m_pageWidthButton);
    setTabOrder(m_pageWidthButton, m_fullSizeButton);
    setTabOrder(m_fullSizeButton, m_firstPageButton);
    setTabOrder(m_firstPageButton, m_priorPageButton);
    setTabOrder(m_priorPageButton, m_pageBox);
    setTabOrder(m_pageBox, m_nextPageButton);
    setTabOrder(m_nextPageButton, m_lastPageButton);
    setTabOrder(m_lastPageButton, m_savePdfButton);
    setTabOrder(m_savePdfButton, m_exportButton);
    setTabOrder(m_exportButton, m_viewer);

    // Fills the year and office lists from the database as the last step.
    AfterConstruction();
}

TReport20_frames::~TReport20_frames() = default;

QToolButton* TReport20_frames::makeButton(const char* name, int x, int width, const QString& hint,
                                          PreviewIcon icon)
{
    auto* b = new QToolButton(m_previewBar);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons sit at the top of the bar, 24 high in a bar 25 high.
    b->setGeometry(x, 0, width, 24);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(previewIcon(icon));
    // Clicking a button leaves focus where it was, while Tab can still reach it.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// The lists stand where the design puts them unless their bold captions
// need more room in the font in use; then they move right just enough. Under
// custom display scaling the design's places grow with the text, so the
// frame places its choices itself (the scaler leaves its children alone).
void TReport20_frames::placeChoices()
{
    const QVariant factor = qApp->property(kScaleFactorProperty);
    // Without a scale property the factor is 1.0. At 1.5, at(59) gives qRound(88.5) = 89.
    const double f = factor.isValid() ? factor.toDouble() : 1.0;
    const auto at = [f](int v) { return qRound(v * f); };
    const int h = at(22);
    const int captions = std::max(m_yearLabel->sizeHint().width(), m_officeLabel->sizeHint().width());
    // With f = 1 and a widest caption of 70, left = max(59, 76) = 76 and shift = 17.
    const int left = std::max(at(59), captions + at(6));
    const int shift = left - at(59);
    m_yearBox->setGeometry(left, at(21), at(96), h);
    m_yearLabel->setGeometry(0, at(21), left - at(2), h);
    m_officeLabel->setGeometry(0, at(52), left - at(2), h);
    const int quarterWidth = m_quarterLabel->sizeHint().width();
    // Continuing that example: the year box spans 76 to 171, so with a quarter caption of 80 the
    // quarter box starts at max(258, 261) = 261.
    const int quarterLeft = std::max(at(241) + shift, m_yearBox->geometry().right() + quarterWidth + at(10));
    m_quarterBox->setGeometry(quarterLeft, at(21), at(136), h);
    m_quarterLabel->setGeometry(quarterLeft - quarterWidth - at(4), at(21), quarterWidth + at(2), h);
    // The office box reaches from the year box's left edge to the quarter box's right edge.
    m_officeBox->setGeometry(left, at(52), m_quarterBox->geometry().right() - left + 1, h);
    // The preview bar stays at least 30 to the right of the quarter box.
    m_previewBar->setGeometry(std::max(at(407), m_quarterBox->geometry().right() + at(30)), at(33), at(411),
                              at(25));
    if (m_viewer) {
        // Anchored to all four sides of the frame, below the choices.
        int top = std::max(at(88), m_officeBox->geometry().bottom() + at(14));
        // A height of 0 means the bar is hidden, and the viewer then starts directly at top. The
        // bar gets the same width as the viewer.
        if (const int bar = m_closingBar->heightFor(std::max(50, width() - at(13) - at(64)))) {
            m_closingBar->setGeometry(at(13), top, std::max(50, width() - at(13) - at(64)), bar);
            top += bar + at(6);
        }
        // Width and height never fall below 50, even when the frame is very small.
        m_viewer->setGeometry(at(13), top, std::max(50, width() - at(13) - at(64)),
                              std::max(50, height() - top - at(29)));
    }
}

void TReport20_frames::changeEvent(QEvent* event)
{
    TCustomInfoFrame::changeEvent(event);
    // Captions and boxes have their new fonts once this event has gone round.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        QTimer::singleShot(0, this, [this] { placeChoices(); });
}

void TReport20_frames::AfterConstruction()
{
    // Disabled while the lists are refilled from the database.
    setEnabled(false);
    m_yearBox->clear();
    m_officeBox->clear();
    m_yearBox->addItems(Report20Rules::years());
    m_officeBox->addItems(Report20Rules::implementingOffices());
    // No item is current after loading, so every choice has to be picked by the user.
    m_yearBox->setCurrentIndex(-1);
    m_officeBox->setCurrentIndex(-1);
    setEnabled(true);
}

void TReport20_frames::resizeEvent(QResizeEvent* event)
{
    TCustomInfoFrame::resizeEvent(event);
    // Runs after the base handler so the viewer follows the new size.
    placeChoices();
}

bool TReport20_frames::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TCustomInfoFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Non-printing keys such as arrows and Enter still reach the boxes and their open lists.
    if (watched == m_yearBox || watched == m_quarterBox || watched == m_officeBox ||
        watched == m_yearBox->view() || watched == m_quarterBox->view() || watched == m_officeBox->view())
        return isCharacterKey(key); // lists change only by picking an item
    if (watched == m_pageBox) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter jumps to the typed page and is consumed here.
            guarded(this, [this] { onPageNumberEdited(); });
            return true;
        }
        // Backspace passes so digits can be erased; emptying the box resets it to page 1 through
        // onPageNumberEdited.
        if (key->key() == Qt::Key_Backspace)
            return false;
        const QString t = key->text();
        // For example, "x" is swallowed, while "5" passes and triggers textChanged.
        return isCharacterKey(key) &&
               !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'));
    }
    return TCustomInfoFrame::eventFilter(watched, event);
}

void TReport20_frames::render()
{
    // Idle's destructor clears the busy flag on every exit, including an exception thrown by the
    // document.
    m_viewer->setBusy(true);
    struct Idle
    {
        ReportViewer* v;
        ~Idle() { v->setBusy(false); }
    } idle{m_viewer};
    // Before the document takes the rows over: the bar proves a closed quarter by them.
    if (DataCon)
        m_closingBar->showForReport(*DataCon->Dep20ReportQuery, m_yearBox->currentIndex() >= 0 &&
                                                                    m_quarterBox->currentIndex() >= 0 &&
                                                                    m_officeBox->currentIndex() >= 0);
    m_viewer->setReport(Dep20Report().PrintToDevices());
    // Stores the choices this preview was built for; renderIfStale compares against it.
    m_renderedFor = shownChoices();
}

QString TReport20_frames::shownChoices() const
{
    // The three texts joined by newlines, for example "Y\n2 Quarter\nOffice A".
    return m_yearBox->currentText() + QLatin1Char('\n') + m_quarterBox->currentText() + QLatin1Char('\n') +
           m_officeBox->currentText();
}

void TReport20_frames::renderIfStale()
{
    // Never print or save a preview made for other choices than those shown.
    if (m_viewer->report() && m_renderedFor != shownChoices())
        render();
}

void TReport20_frames::updateCaption()
{
    const QString caption =
        Report20Rules::quarterCaption(m_quarterBox->currentText(), m_yearBox->currentText());
    // With no quarter chosen the caption is empty and the report label keeps its last text.
    if (!caption.isEmpty())
        Dep20Report().ppLabel3 = caption;
}

void TReport20_frames::onYearChosen()
{
    // The parameter is stored even before the check, so a later quarter pick opens the query with
    // this year.
    Report20Rules::setYearParam(m_yearBox->currentText());
    // Needs a year and a quarter. The office is not checked, so the report renders without one and
    // the bar is then told the choices are incomplete.
    if (m_yearBox->currentIndex() < 0 || m_quarterBox->currentIndex() < 0)
        return;
    Report20Rules::openReportQuery();
    // The caption names the year too.
    updateCaption();
    render();
}

void TReport20_frames::onQuarterChosen()
{
    // Stored first for the same reason as the year.
    Report20Rules::setQuarterParam(m_quarterBox->currentText());
    if (m_yearBox->currentIndex() < 0 || m_quarterBox->currentIndex() < 0)
        return;
    Report20Rules::openReportQuery();
    updateCaption();
    // With an office chosen the preview follows the new quarter at once.
    if (m_officeBox->currentIndex() >= 0)
        render();
}

void TReport20_frames::onOfficeChosen()
{
    // When no office matches the name, the query is not reopened and keeps its previous
    // parameters, yet the report still renders.
    if (const auto officeid = Report20Rules::officeIdFor(m_officeBox->currentText())) {
        Report20Rules::setOfficeParam(*officeid);
        Report20Rules::openReportQuery();
    }
    render();
}

void TReport20_frames::pressZoomButton(QToolButton* pressed)
{
    for (QToolButton* b : {m_wholePageButton, m_pageWidthButton, m_fullSizeButton})
        b->setChecked(b == pressed);
}

void TReport20_frames::onZoomEntered()
{
    // A blank box means 100.
    m_viewer->setZoomPercentage(Report20Rules::zoomFromText(m_zoomBox->text()));
    // A typed zoom is none of the presets, so all three are unchecked.
    pressZoomButton(nullptr);
    // The box is rewritten with the zoom the viewer actually applied.
    m_zoomBox->setText(QString::number(m_viewer->CalculatedZoom()));
}

void TReport20_frames::onPageNumberEdited()
{
    if (m_pageBox->text().isEmpty()) {
        // Setting the text emits textChanged, which calls this method again with "1" and goes to
        // page 1.
        m_pageBox->setText(QStringLiteral("1")); // its own change goes to the page
        return;
    }
    bool ok = false;
    const int page = m_pageBox->text().toInt(&ok);
    if (!ok)
        throw QuorvelError(QStringLiteral("'%1' is not a valid integer value").arg(m_pageBox->text()));
    m_viewer->GotoPage(page);
}

void TReport20_frames::onWholePageClicked()
{
    pressZoomButton(m_wholePageButton);
    // Each preset checks its button, sets the viewer's mode and shows the percentage that mode
    // produced.
    m_viewer->setZoomSetting(ReportViewer::zsWholePage);
    m_zoomBox->setText(QString::number(m_viewer->CalculatedZoom()));
    m_previewBar->setFocus();
}

void TReport20_frames::onPageWidthClicked()
{
    pressZoomButton(m_pageWidthButton);
    m_viewer->setZoomSetting(ReportViewer::zsPageWidth);
    m_zoomBox->setText(QString::number(m_viewer->CalculatedZoom()));
    m_previewBar->setFocus();
}

void TReport20_frames::onFullSizeClicked()
{
    pressZoomButton(m_fullSizeButton);
    m_viewer->setZoomSetting(ReportViewer::zs100Percent);
    m_zoomBox->setText(QString::number(m_viewer->CalculatedZoom()));
    m_previewBar->setFocus();
}

void TReport20_frames::onSavePdfClicked()
{
    // Nothing can be saved without a report, or while the viewer is busy.
    if (!m_viewer->report() || m_viewer->Busy())
        return;
    const QString fileName = askSaveFileName(this, QStringLiteral("Save as PDF"), QStringLiteral("Report.pdf"),
                                             QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"));
    // An empty name saves nothing.
    if (!fileName.isEmpty())
        savePdf(fileName);
}

void TReport20_frames::savePdf(const QString& fileName)
{
    if (!m_viewer->report())
        return;
    // This must run before setBusy: render clears the busy flag through its own Idle, so in the
    // other order the flag would be off during the write.
    renderIfStale();
    m_viewer->setBusy(true);
    struct Idle
    {
        ReportViewer* v;
        ~Idle() { v->setBusy(false); }
    } idle{m_viewer};
    WorkProgress progress(this, QStringLiteral("Saving as PDF…"));
    // Reports each step's done and total to progress.step and passes its result back to the
    // writer.
    writeReportPdf(*m_viewer->report(), fileName,
                   [&](qint64 done, qint64 total) { return progress.step(done, total); });
}

void TReport20_frames::onExportClicked()
{
    // Same guard as Save as PDF.
    if (!m_viewer->report() || m_viewer->Busy())
        return;
    const QString fileName =
        ExportFile::ask(this, ExportFile::suggestedName(m_officeBox->currentText() + QLatin1Char(' ') +
                                                        m_yearBox->currentText() + QLatin1Char(' ') +
                                                        m_quarterBox->currentText()));
    if (!fileName.isEmpty())
        exportTo(fileName);
}

bool TReport20_frames::exportTo(const QString& fileName)
{
    if (!m_viewer->report())
        return false;
    // The same rows the preview shows, fetched again for the choices shown.
    const DbResult rows = ReportExport::load(*DataCon, DataCon->Dep20ReportQuery->params());
    // Declared before the table so that it outlives it until the write returns.
    std::unique_ptr<ExportRows> holder;
    const ExportTable table =
        ReportExport::table(rows, holder, m_officeBox->currentText(), m_yearBox->currentText(),
                            m_quarterBox->currentText(), ExportFile::aboutHeader());
    // Returns the result of the write; false also when there is no report.
    return ExportFile::write(this, table, fileName);
}

void TReport20_frames::onViewerPageChanged()
{
    // The page and zoom boxes follow the viewer whenever its page changes.
    m_pageBox->setText(QString::number(m_viewer->AbsolutePageNo()));
    m_zoomBox->setText(QString::number(m_viewer->CalculatedZoom()));
}

void TReport20_frames::onViewerPrintStateChanged()
{
    const bool busy = m_viewer->Busy();
    // The page and zoom boxes are disabled while the viewer is busy, and a wait cursor covers the
    // bar and the viewer.
    m_zoomBox->setEnabled(!busy);
    m_pageBox->setEnabled(!busy);
    for (QWidget* w : {static_cast<QWidget*>(m_previewBar), static_cast<QWidget*>(m_viewer)}) {
        if (busy)
            w->setCursor(Qt::WaitCursor);
        else
            w->unsetCursor();
    }
    // Setting the mouse where it is makes the new cursor show at once.
    QCursor::setPos(QCursor::pos());
}

} // namespace quorvel
