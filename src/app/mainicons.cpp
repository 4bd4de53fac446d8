/*
 * Draws the main window's button images with QPainter in a 24-unit coordinate space and caches
 * each one as a QIcon holding 24- and 48-pixel variants. On a cache miss, mainIcon calls pixmap.
 * pixmap scales a transparent canvas so that paint can use the same coordinates at either size.
 */
#include "app/mainicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor ink(40, 40, 40);

void drawSheet(QPainter& p, const QRectF& r, const QColor& fill) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(fill);
    p.drawRect(r);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// Paints one image on a 24 x 24 canvas.
void paint(QPainter& p, TMainIcon which) {
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    // The pieces are drawn back to front: the sheet going in, then the body over it, then the
    // output sheet in front, and the green lamp last.
    case TMainIcon::Print:
        drawSheet(p, QRectF(7, 2.5, 10, 8), Qt::white);
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(120, 130, 150));
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 9), 2, 2);
        drawSheet(p, QRectF(6.5, 15.5, 11, 6), Qt::white);
        p.setBrush(QColor(80, 200, 80));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(18, 12.5), 1.2, 1.2);
        break;
    case TMainIcon::Preview:
        drawSheet(p, QRectF(3.5, 2.5, 13, 17), Qt::white);
        p.setPen(QPen(QColor(30, 60, 140), 2.2));
        p.setBrush(QColor(200, 225, 255, 200));
        p.drawEllipse(QPointF(14, 13), 5, 5);
        p.drawLine(QPointF(17.5, 16.5), QPointF(21.5, 20.5));
        break;
    case TMainIcon::Insert:
        drawSheet(p, QRectF(3.5, 2.5, 13, 17), Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 160, 40));
        p.drawRect(QRectF(13, 11, 9, 3));
        p.drawRect(QRectF(16, 8, 3, 9));
        break;
    case TMainIcon::Duplicate:
        drawSheet(p, QRectF(2.5, 2.5, 12, 15), QColor(235, 235, 235));
        drawSheet(p, QRectF(8.5, 6.5, 12, 15), Qt::white);
        break;
    case TMainIcon::Delete: {
        p.setPen(QPen(QColor(200, 30, 30), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    }
    case TMainIcon::Cancel: {
        QPainterPath arrow;
        arrow.moveTo(6, 10);
        arrow.cubicTo(10, 4, 20, 5, 19, 14);
        arrow.cubicTo(18.5, 18, 15, 20, 12, 20);
        p.setPen(QPen(QColor(200, 120, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 120, 20));
        p.drawPolygon(QPolygonF({QPointF(2.5, 5), QPointF(10, 7.5), QPointF(4, 13)}));
        break;
    }
    case TMainIcon::Post: {
        p.setPen(QPen(QColor(30, 150, 30), 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4, 12.5), QPointF(9.5, 18), QPointF(20, 6)}));
        break;
    }
    }
}

QPixmap pixmap(TMainIcon which, int size) {
    QPixmap pm(size, size);
    // A new pixmap's contents are undefined, so it is cleared first; this keeps the area outside
    // the shapes see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // At size 48 the factor is 2, so the point (18, 12.5) lands at (36, 25).
    p.scale(size / 24.0, size / 24.0);
    paint(p, which);
    return pm;
}

} // namespace

QIcon mainIcon(TMainIcon which) {
    // Drawn once per process; every later window shares the pixmaps.
    // Kept to the end of the process: pixmaps must not outlive the application object in a
    // static destructor.
    static auto* drawn = new QHash<int, QIcon>;
    auto it = drawn->find(int(which));
    // Only a miss draws anything; each later call for the same image returns the stored icon, and
    // QIcon picks between the two variants by the requested size.
    if (it == drawn->end()) {
        QIcon icon;
        icon.addPixmap(pixmap(which, 24));
        icon.addPixmap(pixmap(which, 48));
        it = drawn->insert(int(which), icon);
    }
    return *it;
}
