#pragma once

#include "ReportDocument.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <map>
#include <memory>

namespace quorvel {

// The page viewer of the report frame: the pages one under the other with
// 30 pixels around them. Pages are laid out before they are shown but drawn
// only when they come into view, so a long report shows its first page at once.
class WorkProgress;

class ReportViewer final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportViewer)
public:
    enum ZoomSetting { zsWholePage, zsPageWidth, zs100Percent, zsPercentage };
    static constexpr int kGap = 30;

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The pages to show from now on; the first page is shown.
    void setReport(std::shared_ptr<const ReportDocument> document);
    const std::shared_ptr<const ReportDocument>& report() const { return m_doc; }
    int pageCount() const;

    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    // 1-based; a number beyond the ends goes to the first or last page.
    void GotoPage(int page);
    // The number of the page shown (0 without pages).
    int AbsolutePageNo() const { return m_doc ? m_page + 1 : 0; }

    void setZoomSetting(ZoomSetting setting);
    ZoomSetting zoomSetting() const { return m_setting; }
    // Clamped to 25 ... 250; switches to percentage zoom.
    void setZoomPercentage(int percent);
    // The zoom in force, in percent, for the fit modes too.
    int CalculatedZoom() const;

    bool Busy() const { return m_busy; }
    void setBusy(bool busy);

    // Prints the report through the print dialog (printer, pages, copies).
    void Print();

    // How many page pictures were drawn so far (the preview draws lazily).
    int pagesDrawn() const { return m_pagesDrawn; }
    // How many page pictures are kept for scrolling back.
    int cachedPages() const { return int(m_cache.size()); }

signals:
    void PageChange();
    void PrintStateChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pixelsPerMm() const;
    QSize pageSizePx() const;
    void recalcZoom();
    void updateScrollBars();
    void scrollToPage(int index);
    const QImage& pageImage(int index);
    void setCurrentPage(int index, bool scroll);
    // Pages laid out so far; a long report grows while it is shown.
    int knownPages() const;
    void layOutFurther();

    static constexpr int kLayoutSliceMs = 15;

    std::shared_ptr<const ReportDocument> m_doc;
    ZoomSetting m_setting = zs100Percent;
    double m_zoom = 100;
    int m_page = 0;
    bool m_busy = false;
    bool m_scrolling = false;
    bool m_followingScroll = false; // PageChange raised by scrolling
    int m_pagesDrawn = 0;
    std::map<int, QImage> m_cache;
    QTimer m_layoutTimer;
    // The bar in the window while a long report is laid out behind the preview.
    std::unique_ptr<WorkProgress> m_layoutProgress;
    int m_rangePages = 0; // pages the scroll range was made for
};

} // namespace quorvel
