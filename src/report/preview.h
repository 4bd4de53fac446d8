// The preview control: the prepared pages of a report stacked vertically on a grey background,
// with paging, zoom, a thumbnails panel and a find over the pages' texts.
#pragma once

#include "report/reportpage.h"

#include <QAbstractScrollArea>

#include <vector>

class QListWidget;

class ReportPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Shows these pages (copied) from page 1; clears the find. An empty list shows no page:
    // pageCount() 0, currentPage() 0.
    void setPages(const std::vector<ReportPage>& pages);
    const std::vector<ReportPage>& pages() const { return m_pages; }

    int pageCount() const { return int(m_pages.size()); }
    // 1-based; the page navigated to last, or the page at the middle of the view after the user
    // scrolled. 0 without pages.
    int currentPage() const { return m_current; }
    // Scrolls the top of page `page` into view; values out of range are clamped to 1..pageCount.
    void setPage(int page);
    void first() { setPage(1); }
    void prior() { setPage(m_current - 1); }
    void next() { setPage(m_current + 1); }
    void last() { setPage(pageCount()); }

    // Zoom factor: 1.0 shows a page at its real size on a 96 dpi screen. Clamped to 0.25 .. 6.0.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Zoom modes: the widest page fills the view's width, or the current page fits the view
    // whole. Both set and return the resulting zoom (1.0 without pages).
    double zoomPageWidth();
    double zoomWholePage();

    bool thumbnailsVisible() const;
    void setThumbnailsVisible(bool visible);

    // Scrolls vertically by a wheel delta (120 per notch, positive = up).
    void scrollByWheel(int delta);

    // Find: `text` case-insensitively in the text items of every page. Every hit on the shown pages
    // is marked; the view goes to the first hit on or after the current page (wrapping). False,
    // with no marks, when nothing is found or text is empty.
    bool find(const QString& text);
    // The next or previous hit across pages, wrapping around; false when there is no find.
    bool findNext();
    bool findPrevious();
    int hitCount() const { return int(m_hits.size()); }
    // The current hit: its 1-based page, and the index of its item on that page; {0, -1} for none.
    int hitPage() const;
    int hitItem() const;

    // The device scale of a page at the current zoom: view pixels per millimetre.
    double pixelsPerMm() const;

signals:
    void pageChanged(int page);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Hit {
        int page;
        int item;
    };
    void relayout();
    void updateCurrentFromScroll();
    void setCurrent(int page);
    void showHit();
    QRect pageRect(int index) const; // in content coordinates
    int pageAt(int contentY) const;  // 0-based, clamped

    std::vector<ReportPage> m_pages;
    std::vector<int> m_tops; // content y of each page's top, at the current zoom
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    double m_zoom = 1.0;
    int m_current = 0;
    bool m_navigating = false;
    QString m_findText;
    std::vector<Hit> m_hits;
    int m_hit = -1;
    QListWidget* m_thumbs = nullptr;
};
