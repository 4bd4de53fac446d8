// The one paint routine under preview, printing and every painted export: a text stays inside its
// box, and fonts and colours follow each item although they are set only when they change.
#include "report/reportpage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The page painted at 4 pixels per millimetre.
QImage painted(const ReportPage& page) {
    QImage image(int(page.size.width() * 4), int(page.size.height() * 4), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintReportPage(page, painter, QPointF(0, 0), 4.0);
    painter.end();
    return image;
}

// Pixels of `image` inside `mm` whose colour is near `color`.
int pixelsNear(const QImage& image, const QRectF& mm, QColor color) {
    int count = 0;
    for (int y = int(mm.top() * 4); y < int(mm.bottom() * 4); ++y)
        for (int x = int(mm.left() * 4); x < int(mm.right() * 4); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) < 120)
                ++count;
        }
    return count;
}

ReportItem text(const QRectF& rect, const QString& s, QColor color, bool bold, int align = Qt::AlignLeft) {
    ReportItem item;
    item.kind = ReportItem::Text;
    item.rect = rect;
    item.text = s;
    item.color = color;
    item.font.bold = bold;
    item.font.pixelSize = 40;
    item.align = align | Qt::AlignTop;
    return item;
}

} // namespace

TEST(ReportPaint, TextsStayInTheirBoxesAndKeepTheirOwnColours) {
    ReportPage page;
    page.size = QSizeF(120, 60);
    // A text far wider than its box, one line: nothing of it may show right of the box.
    page.items.push_back(text(QRectF(5, 5, 20, 15), QStringLiteral("WWWWWWWWWWWWWWWW"), Qt::red, true));
    // The same font and colour again, then another colour in the same font, then back.
    page.items.push_back(text(QRectF(5, 25, 30, 15), QStringLiteral("WWW"), Qt::red, true));
    page.items.push_back(text(QRectF(45, 25, 30, 15), QStringLiteral("WWW"), Qt::blue, true));
    page.items.push_back(text(QRectF(85, 25, 30, 15), QStringLiteral("WWW"), Qt::red, false, Qt::AlignRight));
    const QImage image = painted(page);

    EXPECT_GT(pixelsNear(image, QRectF(5, 5, 20, 15), Qt::red), 50);
    EXPECT_EQ(pixelsNear(image, QRectF(25.5, 5, 90, 15), Qt::red), 0);
    EXPECT_GT(pixelsNear(image, QRectF(5, 25, 30, 15), Qt::red), 50);
    EXPECT_GT(pixelsNear(image, QRectF(45, 25, 30, 15), Qt::blue), 50);
    EXPECT_EQ(pixelsNear(image, QRectF(45, 25, 30, 15), Qt::red), 0);
    EXPECT_GT(pixelsNear(image, QRectF(85, 25, 30, 15), Qt::red), 50);
    // The regular font after the bold one draws thinner strokes of the same letters.
    EXPECT_LT(pixelsNear(image, QRectF(85, 25, 30, 15), Qt::red),
              pixelsNear(image, QRectF(5, 25, 30, 15), Qt::red));
}
