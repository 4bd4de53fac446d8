/*
 * A scrolling report preview: it stacks pages vertically and centres them, paints only the pages
 * in view, shows an optional thumbnail list and searches text items. relayout turns page sizes and
 * zoom into m_tops and the content size that set the scroll bar ranges, and pageAt, pageRect and
 * paintEvent read those. The current page follows the scroll position unless m_navigating is set,
 * which each deliberate scroll sets so that its own setCurrent decides the page. Search hits are
 * page and item indices into m_pages, so setPages clears them along with the pages.
 */
#include "report/preview.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

const int gap = 12;   // pixels between pages and around them
const int shadow = 4; // offset of a page's shadow
const int thumbsWidth = 150;
const int thumbWidth = 110; // pixels of a thumbnail page's width
// Pixels per millimetre at 96 dots per inch, with 25.4 millimetres to the inch.
const double screenPpm = 96.0 / 25.4;
const QColor background(0x80, 0x80, 0x80);

// Paints the thumbnails straight from the pages: only rows in view are painted, so a long report
// costs nothing until its thumbnails are scrolled to.
class ThumbDelegate : public QStyledItemDelegate {
public:
    ThumbDelegate(const std::vector<ReportPage>& pages, QObject* parent)
        : QStyledItemDelegate(parent), m_pages(pages) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        Q_UNUSED(option)
        const QSizeF s = pageSize(index.row());
        // The height follows the page's aspect ratio. A 210 by 297 page gives 110 * 297 / 210 =
        // 155, plus 28 for margins and the page number, so 183 pixels.
        return QSize(thumbsWidth - 20, int(thumbWidth * s.height() / s.width()) + 28);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        if (row < 0 || row >= int(m_pages.size()))
            return;
        const ReportPage& page = m_pages[size_t(row)];
        const double ppm = thumbWidth / page.size.width();
        const QRect r = option.rect;
        const QPoint origin(r.left() + (r.width() - thumbWidth) / 2, r.top() + 6);
        const QRect frame(origin, QSize(thumbWidth, int(page.size.height() * ppm)));
        painter->save();
        painter->fillRect(frame.translated(2, 2), QColor(0x40, 0x40, 0x40));
        paintReportPage(page, *painter, origin, ppm);
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(QPen(selected ? QColor(0x1e, 0x64, 0xc8) : QColor(Qt::black), selected ? 3 : 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame);
        painter->setPen(Qt::white);
        painter->drawText(QRect(r.left(), frame.bottom() + 2, r.width(), 18), Qt::AlignCenter,
                          QString::number(row + 1));
        painter->restore();
    }

private:
    QSizeF pageSize(int row) const {
        if (row < 0 || row >= int(m_pages.size()) || m_pages[size_t(row)].size.width() <= 0)
            return QSizeF(210, 297);
        return m_pages[size_t(row)].size;
    }
    // Refers to the preview's own m_pages, so the delegate sees each setPages without being told.
    const std::vector<ReportPage>& m_pages;
};

} // namespace

ReportPreview::ReportPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);

    m_thumbs = new QListWidget(this);
    m_thumbs->setObjectName(QStringLiteral("thumbnails"));
    m_thumbs->setItemDelegate(new ThumbDelegate(m_pages, m_thumbs));
    m_thumbs->setUniformItemSizes(false);
    m_thumbs->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_thumbs->setStyleSheet(QStringLiteral("QListWidget { background: #606060; }"));
    m_thumbs->setFocusPolicy(Qt::NoFocus);
    m_thumbs->hide();
    connect(m_thumbs, &QListWidget::clicked, this,
            [this](const QModelIndex& index) { setPage(index.row() + 1); });
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setPages(const std::vector<ReportPage>& pages) {
    m_pages = pages;
    m_hits.clear();
    m_hit = -1;
    m_findText.clear();
    m_thumbs->clear();
    // One empty item per page; the delegate paints each one from m_pages by its row.
    for (int i = 0; i < pageCount(); ++i)
        m_thumbs->addItem(QString());
    // Resetting to 0 makes setPage(1) register a change, so pageChanged is emitted even when page
    // 1 was already current. relayout runs first because setPage reads m_tops.
    m_current = 0;
    relayout();
    if (!m_pages.empty())
        setPage(1);
    else
        emit pageChanged(0);
    viewport()->update();
}

double ReportPreview::pixelsPerMm() const {
    return m_zoom * screenPpm;
}

void ReportPreview::relayout() {
    const double ppm = pixelsPerMm();
    m_tops.resize(m_pages.size());
    int y = gap;
    int width = 0;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_tops[i] = y;
        // At zoom 1 there are about 3.78 pixels per millimetre, so a 297 mm page is 1123 pixels
        // high and the second page's top is 12 + 1123 + 12 = 1147.
        y += int(std::lround(m_pages[i].size.height() * ppm)) + gap;
        width = std::max(width, int(std::lround(m_pages[i].size.width() * ppm)));
    }
    m_contentWidth = width + 2 * gap;
    m_contentHeight = y;

    // New ranges can clamp the scroll value and trigger scrollContentsBy; m_navigating keeps that
    // from changing the current page. The old value is restored so that relayout also works inside
    // another navigating block.
    const bool was = m_navigating;
    m_navigating = true;
    const QSize vp = viewport()->size();
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - vp.height()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - vp.width()));
    m_navigating = was;
}

QRect ReportPreview::pageRect(int index) const {
    const ReportPage& page = m_pages[size_t(index)];
    const double ppm = pixelsPerMm();
    const int w = int(std::lround(page.size.width() * ppm));
    const int h = int(std::lround(page.size.height() * ppm));
    // Pages narrower than the widest page, or than the viewport, are centred horizontally.
    const int contentW = std::max(m_contentWidth, viewport()->width());
    return QRect((contentW - w) / 2, m_tops[size_t(index)], w, h);
}

int ReportPreview::pageAt(int contentY) const {
    if (m_tops.empty())
        return 0;
    // upper_bound finds the first page whose top lies below contentY, so the one before it holds
    // that y or the gap above it. A y above the first top gives page 0.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), contentY);
    return std::max(0, int(it - m_tops.begin()) - 1);
}

void ReportPreview::setCurrent(int page) {
    if (page == m_current)
        return;
    m_current = page;
    // The thumbnail selection follows the current page with the list's signals blocked.
    if (page > 0 && page <= m_thumbs->count()) {
        const QSignalBlocker block(m_thumbs);
        m_thumbs->setCurrentRow(page - 1);
        m_thumbs->scrollToItem(m_thumbs->item(page - 1));
    }
    emit pageChanged(page);
}

void ReportPreview::setPage(int page) {
    if (m_pages.empty())
        return;
    page = std::clamp(page, 1, pageCount());
    m_navigating = true;
    // Subtracting the gap puts the gap above the page at the top edge of the viewport.
    verticalScrollBar()->setValue(m_tops[size_t(page - 1)] - gap);
    m_navigating = false;
    setCurrent(page);
    viewport()->update();
}

void ReportPreview::updateCurrentFromScroll() {
    if (m_pages.empty())
        return;
    // The current page is the one under the vertical middle of the viewport.
    setCurrent(pageAt(verticalScrollBar()->value() + viewport()->height() / 2) + 1);
}

void ReportPreview::setZoom(double zoom) {
    // The zoom is clamped to 0.25 through 6. An unchanged value returns before any relayout.
    zoom = std::clamp(zoom, 0.25, 6.0);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    const int page = m_current;
    relayout();
    if (page > 0) {
        // The same page stays in view; the page number does not change.
        m_navigating = true;
        verticalScrollBar()->setValue(m_tops[size_t(page - 1)] - gap);
        m_navigating = false;
    }
    viewport()->update();
}

double ReportPreview::zoomPageWidth() {
    if (m_pages.empty())
        return m_zoom;
    double widest = 0;
    for (const ReportPage& p : m_pages)
        widest = std::max(widest, p.size.width());
    const int avail = viewport()->width() - 2 * gap - shadow;
    // The available width leaves room for both gaps and the shadow. A viewport 800 pixels wide and
    // a 210 mm page give (800 - 24 - 4) / (210 * 3.78), about 0.97.
    setZoom(avail / (widest * screenPpm));
    return m_zoom;
}

double ReportPreview::zoomWholePage() {
    if (m_pages.empty())
        return m_zoom;
    // Uses the current page's size, or the first page's size while no page is current.
    const QSizeF s = m_pages[size_t(std::max(1, m_current) - 1)].size;
    const double byWidth = (viewport()->width() - 2 * gap - shadow) / (s.width() * screenPpm);
    const double byHeight = (viewport()->height() - 2 * gap - shadow) / (s.height() * screenPpm);
    setZoom(std::min(byWidth, byHeight));
    return m_zoom;
}

bool ReportPreview::thumbnailsVisible() const {
    return !m_thumbs->isHidden();
}

void ReportPreview::setThumbnailsVisible(bool visible) {
    m_thumbs->setVisible(visible);
    // The left viewport margin leaves room for the thumbnail column, which resizeEvent places at
    // the left edge.
    setViewportMargins(visible ? thumbsWidth : 0, 0, 0, 0);
    if (visible && m_current > 0) {
        m_thumbs->setCurrentRow(m_current - 1);
        m_thumbs->scrollToItem(m_thumbs->item(m_current - 1));
    }
}

void ReportPreview::scrollByWheel(int delta) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta);
}

bool ReportPreview::find(const QString& text) {
    m_hits.clear();
    m_hit = -1;
    m_findText = text;
    if (!text.isEmpty()) {
        for (size_t p = 0; p < m_pages.size(); ++p) {
            const auto& items = m_pages[p].items;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].kind == ReportItem::Text && items[i].text.contains(text, Qt::CaseInsensitive))
                    m_hits.push_back({int(p), int(i)});
        }
    }
    if (m_hits.empty()) {
        viewport()->update();
        return false;
    }
    m_hit = 0;
    // The search starts at the first hit on or after the current page so that find does not jump
    // back to page one. With m_current at 0, every hit qualifies.
    for (size_t h = 0; h < m_hits.size(); ++h)
        if (m_hits[h].page >= m_current - 1) {
            m_hit = int(h);
            break;
        }
    showHit();
    return true;
}

bool ReportPreview::findNext() {
    if (m_hits.empty())
        return false;
    // Wraps from the last hit to the first; findPrevious wraps the other way.
    m_hit = (m_hit + 1) % int(m_hits.size());
    showHit();
    return true;
}

bool ReportPreview::findPrevious() {
    if (m_hits.empty())
        return false;
    m_hit = (m_hit - 1 + int(m_hits.size())) % int(m_hits.size());
    showHit();
    return true;
}

int ReportPreview::hitPage() const {
    return m_hit < 0 ? 0 : m_hits[size_t(m_hit)].page + 1;
}

int ReportPreview::hitItem() const {
    return m_hit < 0 ? -1 : m_hits[size_t(m_hit)].item;
}

void ReportPreview::showHit() {
    const Hit& hit = m_hits[size_t(m_hit)];
    const QRectF r = m_pages[size_t(hit.page)].items[size_t(hit.item)].rect;
    // The hit's top edge, in content pixels.
    const int y = m_tops[size_t(hit.page)] + int(r.top() * pixelsPerMm());
    const int top = verticalScrollBar()->value();
    m_navigating = true;
    // Only scroll when the hit is not already in view, so stepping through one page stays calm.
    if (y < top || y + int(r.height() * pixelsPerMm()) > top + viewport()->height())
        verticalScrollBar()->setValue(y - viewport()->height() / 3);
    m_navigating = false;
    setCurrent(hit.page + 1);
    viewport()->update();
}

void ReportPreview::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background);
    if (m_pages.empty())
        return;
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const double ppm = pixelsPerMm();
    // Starts at the page that holds the top edge and stops at the first page whose top lies below
    // the viewport.
    for (int i = pageAt(top); i < pageCount() && m_tops[size_t(i)] < bottom; ++i) {
        const QRect r = pageRect(i).translated(offset);
        painter.fillRect(r.translated(shadow, shadow), QColor(0x30, 0x30, 0x30));
        paintReportPage(m_pages[size_t(i)], painter, r.topLeft(), ppm);
        for (size_t h = 0; h < m_hits.size(); ++h) {
            if (m_hits[h].page != i)
                continue;
            const QRectF ir = m_pages[size_t(i)].items[size_t(m_hits[h].item)].rect;
            const QRectF mark(r.left() + ir.left() * ppm, r.top() + ir.top() * ppm, ir.width() * ppm,
                              ir.height() * ppm);
            // The current hit is marked in translucent orange and the other hits in translucent
            // yellow, drawn over the page's text.
            painter.fillRect(mark, int(h) == m_hit ? QColor(255, 140, 0, 110) : QColor(255, 230, 0, 90));
        }
    }
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const QRect cr = contentsRect();
    m_thumbs->setGeometry(cr.left(), cr.top(), thumbsWidth, cr.height());
    // A new viewport size changes the page steps, the scroll ranges and the horizontal centring.
    relayout();
}

void ReportPreview::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    viewport()->update();
    // Scrolling by the user (wheel, scroll bar or keys) moves the current page; scrolling done
    // under m_navigating does not.
    if (!m_navigating)
        updateCurrentFromScroll();
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
        prior();
        break;
    case Qt::Key_PageDown:
        next();
        break;
    case Qt::Key_Home:
        first();
        break;
    case Qt::Key_End:
        last();
        break;
    case Qt::Key_F3:
        if (event->modifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
        break;
    default:
        // Arrow keys scroll by the scroll bars' steps.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Keys handled here are accepted so that they do not pass on to the parent widget.
    event->accept();
}

void ReportPreview::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    emit clicked();
    QAbstractScrollArea::mousePressEvent(event);
}
