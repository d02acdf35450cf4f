#include "ReportViewer.h"

#include "ReportRenderer.h"
#include "WorkProgress.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// Page pictures kept for scrolling back: up to 8 pages, but not much more
// than 128 MB, however large the zoom and the screen's scale make a page.
constexpr size_t kCachedPages = 8;
constexpr size_t kMinCachedPages = 3;
constexpr qint64 kCacheBytes = 128LL * 1024 * 1024;
} // namespace

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ppViewer1"));
    setAccessibleName(QStringLiteral("Report preview"));
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, &ReportViewer::layOutFurther);
}

ReportViewer::~ReportViewer() = default;

int ReportViewer::knownPages() const
{
    return m_doc ? m_doc->pagesReady() : 0;
}

void ReportViewer::layOutFurther()
{
    if (!m_doc || m_doc->complete()) {
        m_layoutTimer.stop();
        return;
    }
    // A slice at a time, so the preview stays responsive meanwhile.
    QElapsedTimer slice;
    slice.start();
    while (!m_doc->layOutMore(64) && slice.elapsed() < kLayoutSliceMs) {
    }
    if (!m_layoutProgress)
        m_layoutProgress = std::make_unique<WorkProgress>(this, QStringLiteral("Preparing the report…"),
                                                          WorkProgress::Mode::Background);
    // "Cancel" stops laying out ahead; a page asked for later is still laid
    // out when it is shown.
    const bool goOn = m_layoutProgress->step(m_doc->rowsLaidOut(), m_doc->rowCount());
    if (m_doc->complete() || !goOn) {
        m_layoutTimer.stop();
        m_layoutProgress.reset();
    }
    updateScrollBars();
}

void ReportViewer::setReport(std::shared_ptr<const ReportDocument> document)
{
    m_doc = std::move(document);
    m_layoutProgress.reset();
    m_cache.clear();
    m_page = 0;
    // The first pages first: the rest is laid out between events while the
    // first page is already shown.
    if (m_doc) {
        m_doc->layOutPages(2);
        if (!m_doc->complete())
            m_layoutTimer.start();
    }
    recalcZoom();
    updateScrollBars();
    scrollToPage(0);
    viewport()->update();
    emit PageChange();
}

int ReportViewer::pageCount() const
{
    return m_doc ? m_doc->pageCount() : 0;
}

double ReportViewer::pixelsPerMm() const
{
    return logicalDpiX() / 25.4 * m_zoom / 100.0;
}

QSize ReportViewer::pageSizePx() const
{
    const ReportTemplate& t = m_doc ? m_doc->layout() : Dep20Layout();
    return QSize(int(std::lround(t.paperWidth * pixelsPerMm())),
                 int(std::lround(t.paperHeight * pixelsPerMm())));
}

void ReportViewer::recalcZoom()
{
    const ReportTemplate& t = m_doc ? m_doc->layout() : Dep20Layout();
    const double full = logicalDpiX() / 25.4; // pixels per mm at 100 %
    const double w = std::max(1, viewport()->width() - 2 * kGap);
    const double h = std::max(1, viewport()->height() - 2 * kGap);
    switch (m_setting) {
    case zsWholePage:
        m_zoom = 100.0 * std::min(w / (t.paperWidth * full), h / (t.paperHeight * full));
        break;
    case zsPageWidth:
        m_zoom = 100.0 * w / (t.paperWidth * full);
        break;
    case zs100Percent:
        m_zoom = 100;
        break;
    case zsPercentage:
        break;
    }
    m_zoom = std::max(m_zoom, 1.0);
}

int ReportViewer::CalculatedZoom() const
{
    return int(std::lround(m_zoom));
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    m_setting = setting;
    const double before = m_zoom;
    recalcZoom();
    if (before != m_zoom)
        m_cache.clear();
    updateScrollBars();
    scrollToPage(m_page);
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent)
{
    m_setting = zsPercentage;
    const double z = std::clamp(percent, 25, 250);
    if (z != m_zoom)
        m_cache.clear();
    m_zoom = z;
    updateScrollBars();
    scrollToPage(m_page);
    viewport()->update();
}

void ReportViewer::updateScrollBars()
{
    const QSize page = pageSizePx();
    const int n = knownPages();
    m_rangePages = n;
    const int totalH = n ? kGap + n * (page.height() + kGap) : 0;
    const int totalW = n ? page.width() + 2 * kGap : 0;
    const QSize vp = viewport()->size();
    m_scrolling = true;
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setRange(0, std::max(0, totalH - vp.height()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setRange(0, std::max(0, totalW - vp.width()));
    m_scrolling = false;
}

void ReportViewer::scrollToPage(int index)
{
    const int step = pageSizePx().height() + kGap;
    m_scrolling = true;
    verticalScrollBar()->setValue(index * step);
    m_scrolling = false;
}

void ReportViewer::setCurrentPage(int index, bool scroll)
{
    if (!m_doc)
        return;
    // Lays out as far as the page asked for, no further.
    index = std::clamp(index, 0, std::max(1, m_doc->layOutPages(index + 1)) - 1);
    // Pages may have been laid out meanwhile (here, or by whoever asked for
    // the page count): the scroll range covers them all.
    if (knownPages() != m_rangePages)
        updateScrollBars();
    if (scroll)
        scrollToPage(index);
    if (index == m_page)
        return;
    m_page = index;
    viewport()->update();
    // Whoever follows the page shown (the page box) may ask for the same page
    // again; while the user scrolls that must not snap the view to its top.
    const QScopedValueRollback<bool> following(m_followingScroll, !scroll);
    emit PageChange();
}

void ReportViewer::FirstPage()
{
    GotoPage(1);
}
void ReportViewer::PriorPage()
{
    GotoPage(AbsolutePageNo() - 1);
}
void ReportViewer::NextPage()
{
    GotoPage(AbsolutePageNo() + 1);
}
void ReportViewer::LastPage()
{
    GotoPage(pageCount());
}
void ReportViewer::GotoPage(int page)
{
    if (m_followingScroll && page - 1 == m_page)
        return;
    setCurrentPage(page - 1, true);
}

void ReportViewer::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit PrintStateChange();
}

void ReportViewer::scrollContentsBy(int, int)
{
    viewport()->update();
    if (m_scrolling || !m_doc)
        return;
    // The page that fills the upper half of the view is the page shown.
    const int step = pageSizePx().height() + kGap;
    setCurrentPage((verticalScrollBar()->value() + step / 2) / std::max(1, step), false);
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    bool rezoomed = false;
    if (m_setting != zsPercentage) {
        const double before = m_zoom;
        recalcZoom();
        rezoomed = before != m_zoom;
        if (rezoomed)
            m_cache.clear();
    }
    updateScrollBars();
    // A fit zoom follows the view's size (also when a scroll bar comes or
    // goes); the page shown stays at the top instead of a stale offset.
    if (rezoomed && m_doc) {
        scrollToPage(m_page);
        emit PageChange(); // the zoom in force changed
    }
}

const QImage& ReportViewer::pageImage(int index)
{
    auto it = m_cache.find(index);
    if (it != m_cache.end())
        return it->second;
    const double dpr = devicePixelRatioF();
    const QSize pixels = pageSizePx() * dpr;
    const qint64 pageBytes = std::max<qint64>(1, qint64(pixels.width()) * pixels.height() * 4);
    const size_t limit = std::clamp(size_t(kCacheBytes / pageBytes), kMinCachedPages, kCachedPages);
    while (m_cache.size() >= limit) {
        // Forget the page farthest from the one shown.
        auto far = std::max_element(m_cache.begin(), m_cache.end(), [this](const auto& a, const auto& b) {
            return std::abs(a.first - m_page) < std::abs(b.first - m_page);
        });
        m_cache.erase(far);
    }
    // Drawn at the screen's device pixels, so the page stays sharp on a
    // scaled display.
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(palette().color(QPalette::Base));
    {
        QPainter p(&img);
        ReportRenderer(*m_doc).drawPage(p, index, pixelsPerMm());
    }
    ++m_pagesDrawn;
    return m_cache.emplace(index, std::move(img)).first->second;
}

void ReportViewer::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!m_doc)
        return;
    const QSize page = pageSizePx();
    const int step = page.height() + kGap;
    const int scrollY = verticalScrollBar()->value();
    const int left =
        std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    const int first = std::max(0, (scrollY - kGap) / std::max(1, step));
    for (int i = first; i < knownPages(); ++i) {
        const int top = kGap + i * step - scrollY;
        if (top > viewport()->height())
            break;
        p.drawImage(QPoint(left, top), pageImage(i));
    }
}

void ReportViewer::Print()
{
    if (m_busy || !m_doc)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_doc->layout().jobName);
    printer.setFullPage(true);
    printer.setPageLayout(reportPageLayout(m_doc->layout()));
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    struct BusyScope
    {
        ReportViewer* v;
        ~BusyScope() { v->setBusy(false); }
    } scope{this};
    setBusy(true);
    const bool range = printer.printRange() == QPrinter::PageRange;
    // Most print systems make the copies; otherwise the pages go out again.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    WorkProgress progress(this, QStringLiteral("Printing…"));
    if (!ReportRenderer(*m_doc).print(printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0,
                                      copies,
                                      [&](qint64 done, qint64 total) { return progress.step(done, total); }))
        printer.abort(); // nothing of a cancelled job goes to the printer
}

} // namespace quorvel
