/*
 * Drives a ReportPreview that is shown on screen with five hand-built pages, and checks paging,
 * scrolling, zoom, search, the thumbnail list and the painted pixels. SetUp shows the widget and
 * waits until it is exposed before it hands over the pages, so viewport sizes are real when zoom
 * and positions are worked out. Page numbers are 1-based, and 0 means no page. A search hit is
 * named by its page and by the index of its item in that page's item list.
 */
#include "report/preview.h"

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Builds a 120 × 6 mm box at x = 20 mm; its kind stays at ReportItem's default.
ReportItem textItem(double top, const QString& text) {
    ReportItem item;
    item.rect = QRectF(20, top, 120, 6);
    item.text = text;
    return item;
}

// Pages by hand: every page has its own title; "Saldo" stands once on page 2 and twice on page 4.
std::vector<ReportPage> handPages(int count) {
    // Each page holds its title at item 0 and a line at item 1, so the extra texts start at index
    // 2. On page 4, "Saldo" is item 2 and "Endsaldo" is item 3.
    std::vector<ReportPage> pages(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        pages[size_t(i)].items.push_back(textItem(20, QStringLiteral("Seite %1").arg(i + 1)));
        ReportItem line;
        line.kind = ReportItem::Line;
        line.from = QPointF(20, 30);
        line.to = QPointF(190, 30);
        pages[size_t(i)].items.push_back(line);
    }
    // "SALDO Februar" is only a hit if the search ignores case.
    if (count >= 4) {
        pages[1].items.push_back(textItem(100, QStringLiteral("SALDO Februar")));
        pages[3].items.push_back(textItem(50, QStringLiteral("Saldo")));
        pages[3].items.push_back(textItem(200, QStringLiteral("Endsaldo")));
    }
    return pages;
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(700, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setPages(handPages(5));
    }
    ReportPreview view;
};

TEST_F(Preview, PagingClampsAndReportsEachChangeOnce) {
    ASSERT_EQ(view.pageCount(), 5);
    EXPECT_EQ(view.currentPage(), 1);
    QSignalSpy changed(&view, &ReportPreview::pageChanged);

    struct Step {
        const char* what;
        std::function<void()> act;
        int page;
        int notices; // pageChanged signals the step sends
    };
    const Step steps[] = {
        {"prior on the first page", [&] { view.prior(); }, 1, 0},
        {"next", [&] { view.next(); }, 2, 1},
        {"page 0", [&] { view.setPage(0); }, 1, 1},
        {"page 999", [&] { view.setPage(999); }, 5, 1},
        {"next on the last page", [&] { view.next(); }, 5, 0},
        {"Page Up key", [&] { QTest::keyClick(&view, Qt::Key_PageUp); }, 4, 1},
        {"Home key", [&] { QTest::keyClick(&view, Qt::Key_Home); }, 1, 1},
        {"End key", [&] { QTest::keyClick(&view, Qt::Key_End); }, 5, 1},
        {"first", [&] { view.first(); }, 1, 1},
    };
    // Each step clears the spy first. Moves that change nothing send no signal, and an
    // out-of-range setPage is clamped to 1 or 5 and signals once.
    for (const Step& s : steps) {
        changed.clear();
        s.act();
        EXPECT_EQ(view.currentPage(), s.page) << s.what;
        EXPECT_EQ(changed.count(), s.notices) << s.what;
        if (s.notices)
            EXPECT_EQ(changed.last().at(0).toInt(), s.page) << s.what;
    }
}

TEST_F(Preview, ScrollingByHandMovesTheCurrentPage) {
    // Scrolling to the end makes the last page current.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(view.currentPage(), 5);
    // -120 is one wheel notch downwards.
    view.scrollByWheel(-120); // down at the end: nothing moves
    EXPECT_EQ(view.currentPage(), 5);
    view.verticalScrollBar()->setValue(0);
    EXPECT_EQ(view.currentPage(), 1);
}

TEST_F(Preview, ZoomModesFitThePageAndZoomStaysInBounds) {
    const int width = view.viewport()->width();
    const double byWidth = view.zoomPageWidth();
    EXPECT_EQ(byWidth, view.zoom());
    // At page width, 210 mm fills the viewport with less than 40 px to spare.
    EXPECT_LE(210 * view.pixelsPerMm(), width);
    EXPECT_GT(210 * view.pixelsPerMm(), width - 40);

    const double whole = view.zoomWholePage();
    EXPECT_LT(whole, byWidth); // the viewport is not tall enough for a page at page width
    EXPECT_LE(297 * view.pixelsPerMm(), view.viewport()->height());
    EXPECT_GT(297 * view.pixelsPerMm(), view.viewport()->height() - 40);

    // Zoom is clamped to the range from 0.25 to 6.0.
    view.setZoom(100);
    EXPECT_EQ(view.zoom(), 6.0);
    view.setZoom(0);
    EXPECT_EQ(view.zoom(), 0.25);
}

TEST_F(Preview, ZoomKeepsTheCurrentPage) {
    view.setPage(3);
    view.setZoom(2.0);
    EXPECT_EQ(view.currentPage(), 3);
    view.setZoom(0.5);
    EXPECT_EQ(view.currentPage(), 3);
}

TEST_F(Preview, FindGoesThroughEveryHitAcrossPages) {
    view.setPage(3);
    ASSERT_TRUE(view.find(QStringLiteral("saldo")));
    // The three hits are "SALDO Februar" on page 2, and "Saldo" and "Endsaldo" on page 4.
    EXPECT_EQ(view.hitCount(), 3);
    // The first hit on or after the shown page comes first.
    EXPECT_EQ(view.hitPage(), 4);
    EXPECT_EQ(view.currentPage(), 4);

    std::vector<int> forward;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&view, Qt::Key_F3);
        // A hit is encoded as page × 10 + item, so 43 is page 4, item 3.
        forward.push_back(view.hitPage() * 10 + view.hitItem());
    }
    // Starting from hit 42, F3 goes to 43, wraps to 22 and comes back to 42.
    EXPECT_EQ(forward, (std::vector<int>{43, 22, 42})); // wraps from the last hit to the first
    EXPECT_EQ(view.currentPage(), 4);

    // Shift+F3 steps back from 42 to 22.
    QTest::keyClick(&view, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(view.hitPage(), 2);
    EXPECT_EQ(view.currentPage(), 2);

    // A missing word and an empty string both find nothing and reset the hit page to 0.
    for (const QString& miss : {QStringLiteral("Haben"), QString()}) {
        EXPECT_FALSE(view.find(miss)) << miss.toStdString();
        EXPECT_EQ(view.hitCount(), 0);
        EXPECT_EQ(view.hitPage(), 0);
        EXPECT_FALSE(view.findNext());
    }
}

TEST_F(Preview, NewPagesDropTheFind) {
    ASSERT_TRUE(view.find(QStringLiteral("Seite")));
    // New pages clear the hits and make page 1 current. With no pages the current page is 0, and
    // next() leaves it there.
    view.setPages(handPages(2));
    EXPECT_EQ(view.hitCount(), 0);
    EXPECT_EQ(view.currentPage(), 1);
    view.setPages({});
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_EQ(view.currentPage(), 0);
    view.next();
    EXPECT_EQ(view.currentPage(), 0);
}

TEST_F(Preview, ThumbnailClickGoesToItsPage) {
    auto* thumbs = view.findChild<QListWidget*>(QStringLiteral("thumbnails"));
    ASSERT_NE(thumbs, nullptr);
    EXPECT_FALSE(view.thumbnailsVisible());
    view.setThumbnailsVisible(true);
    ASSERT_TRUE(thumbs->isVisible());
    ASSERT_EQ(thumbs->count(), 5);
    // The rect is read before scrolling, and again for the click, since scrolling moves the item.
    const QRect third = thumbs->visualItemRect(thumbs->item(2));
    thumbs->scrollToItem(thumbs->item(2));
    QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {},
                      thumbs->visualItemRect(thumbs->item(2)).center());
    EXPECT_FALSE(third.isEmpty());
    EXPECT_EQ(view.currentPage(), 3);
    view.last();
    // Row 4, counted from 0, is page 5: the list follows page changes made in the view.
    EXPECT_EQ(thumbs->currentRow(), 4);
}

TEST_F(Preview, PaintsThePageWithMarkedHits) {
    view.setZoom(1.0);
    view.setPage(4);
    ASSERT_TRUE(view.find(QStringLiteral("Saldo")));
    ASSERT_EQ(view.hitPage(), 4);
    const QImage shot = view.viewport()->grab().toImage();
    // Where page 4 stands in the view: pages are 12 pixels apart and centred.
    const double ppm = view.pixelsPerMm();
    // The page size in whole pixels at the current zoom.
    const int w = int(std::lround(210 * ppm));
    const int h = int(std::lround(297 * ppm));
    // The page is centred in the wider of the viewport and the page plus 12 px on each side.
    const int left =
        (std::max(w + 24, view.viewport()->width()) - w) / 2 - view.horizontalScrollBar()->value();
    // There is a 12 px gap at the top, then three earlier pages of h + 12 px each.
    const int top = 12 + 3 * (h + 12) - view.verticalScrollBar()->value();
    auto at = [&](double xMm, double yMm) {
        return shot.pixelColor(left + int(xMm * ppm), top + int(yMm * ppm));
    };
    // "Saldo" on page 4 spans x 20 to 140 mm and y 50 to 56 mm, so (130, 53) lies inside the
    // marked box. Red above 200 with blue below 200 cannot be white.
    const QColor mark = at(130, 53);
    EXPECT_GT(mark.red(), 200);
    EXPECT_LT(mark.blue(), 200) << "the hit is not marked";
    // A point with nothing drawn on it is white.
    EXPECT_EQ(at(150, 80), QColor(Qt::white));
    // 6 px left of the page, the grey background shows.
    EXPECT_EQ(shot.pixelColor(left - 6, top + 50), QColor(0x80, 0x80, 0x80));
}

} // namespace
