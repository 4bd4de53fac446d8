/*
 * Draws each toolbar image of the TGlyph set in code and hands it out as an icon. glyphIcon is the
 * way in: it looks the glyph up in a process-wide cache and calls paintGlyph only on the first
 * request, so each image is painted once. paintGlyph sets up one painter with a dark blue ink and
 * a 3-pixel round pen on a 32 by 32 pixmap. A few local helpers draw shapes that several glyphs
 * share, and a switch then picks the drawing.
 */
#include "views/glyphs.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn at 32 pixels so that they stay sharp when the style scales them.
QIcon paintGlyph(TGlyph glyph) {
    // QPixmap contents start undefined, so this fill is what leaves the area around each shape
    // see-through.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 70, 130);
    // The default pen for outlines and strokes. Cases that need another colour or width replace it
    // for the rest of their own drawing only, since the painter ends with this call.
    const QPen pen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // A page with its top right corner cut off: the edge runs diagonally from (19,3) to (25,9).
    // Filling it white before stroking keeps the page opaque and puts the outline on top.
    auto sheet = [&] {
        QPainterPath path;
        path.moveTo(7, 3);
        path.lineTo(19, 3);
        path.lineTo(25, 9);
        path.lineTo(25, 29);
        path.lineTo(7, 29);
        path.closeSubpath();
        p.fillPath(path, Qt::white);
        p.drawPath(path);
    };
    // A filled arrow made of a triangular head with a 22-pixel base and an 8-pixel-wide shaft. Up
    // puts the tip at y 5, the base at 17 and the shaft from 16 to 27, overlapping the base by a
    // pixel so no gap shows; down mirrors it.
    auto arrow = [&](bool up) {
        QPainterPath path;
        const qreal tip = up ? 5 : 27;
        const qreal base = up ? 17 : 15;
        path.moveTo(16, tip);
        path.lineTo(5, base);
        path.lineTo(27, base);
        path.closeSubpath();
        p.fillPath(path, ink);
        p.fillRect(up ? QRectF(12, 16, 8, 11) : QRectF(12, 5, 8, 11), ink);
    };
    // A filled triangle pointing from a vertical base at baseX (y 6 to 26) to its point at
    // (tipX,16). Prior uses tip 9 and base 22 and so points left; Next uses tip 23 and base 10 and
    // points right.
    auto triangle = [&](qreal tipX, qreal baseX) {
        QPainterPath path;
        path.moveTo(tipX, 16);
        path.lineTo(baseX, 6);
        path.lineTo(baseX, 26);
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    // A funnel: a 24-pixel top edge narrows to a 4-pixel stem at y 17, whose bottom slants from 27
    // on the right to 24 on the left.
    auto funnel = [&]() {
        QPainterPath path;
        path.moveTo(4, 5);
        path.lineTo(28, 5);
        path.lineTo(18, 17);
        path.lineTo(18, 27);
        path.lineTo(14, 24);
        path.lineTo(14, 17);
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    // Each TGlyph value has its own case; a value outside the enum matches none and returns the
    // empty transparent pixmap.
    switch (glyph) {
    case TGlyph::First:
        // First and Last add a 3-pixel bar beside the triangle's point, on the left for First and
        // on the right for Last.
        p.fillRect(QRectF(7, 6, 3, 20), ink);
        triangle(11, 24);
        break;
    case TGlyph::Prior:
        triangle(9, 22);
        break;
    case TGlyph::Next:
        triangle(23, 10);
        break;
    case TGlyph::Last:
        triangle(21, 8);
        p.fillRect(QRectF(22, 6, 3, 20), ink);
        break;
    case TGlyph::Search:
        p.drawEllipse(QRectF(5, 5, 15, 15));
        p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(27, 27));
        break;
    case TGlyph::Filter:
        funnel();
        break;
    case TGlyph::FilterDel:
        funnel();
        p.setPen(QPen(QColor(190, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 19), QPointF(28, 27));
        p.drawLine(QPointF(28, 19), QPointF(20, 27));
        break;
    case TGlyph::Sort:
        p.drawLine(QPointF(8, 5), QPointF(8, 26));
        p.drawLine(QPointF(3, 21), QPointF(8, 26));
        p.drawLine(QPointF(13, 21), QPointF(8, 26));
        // Sort's three lines beside the down arrow shrink from 13 to 6 pixels going down;
        // SortAscending draws the same arrow with the lines growing instead.
        p.drawLine(QPointF(15, 7), QPointF(28, 7));
        p.drawLine(QPointF(15, 14), QPointF(25, 14));
        p.drawLine(QPointF(15, 21), QPointF(21, 21));
        break;
    case TGlyph::Insert:
        p.setPen(QPen(QColor(30, 130, 50), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 6), QPointF(16, 26));
        p.drawLine(QPointF(6, 16), QPointF(26, 16));
        break;
    case TGlyph::Update:
        // A thick flat-capped bar forms the body, then the default pen is restored for the short
        // stroke at its lower left end.
        p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(9, 23), QPointF(25, 7));
        p.setPen(pen);
        p.drawLine(QPointF(5, 27), QPointF(8, 24));
        break;
    case TGlyph::Delete:
        p.setPen(QPen(QColor(190, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 16), QPointF(26, 16));
        break;
    case TGlyph::Tool:
        p.drawLine(QPointF(5, 8), QPointF(27, 8));
        p.drawLine(QPointF(5, 16), QPointF(27, 16));
        p.drawLine(QPointF(5, 24), QPointF(27, 24));
        break;
    case TGlyph::Cancel:
        p.setPen(QPen(QColor(190, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    case TGlyph::Post:
        p.setPen(QPen(QColor(30, 130, 50), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
        break;
    case TGlyph::Print:
        p.drawRect(QRectF(9, 4, 14, 8));
        p.fillRect(QRectF(4, 12, 24, 10), ink);
        p.drawRect(QRectF(9, 19, 14, 9));
        break;
    case TGlyph::Cut:
        p.drawEllipse(QRectF(4, 20, 8, 8));
        p.drawEllipse(QRectF(20, 20, 8, 8));
        p.drawLine(QPointF(11, 21), QPointF(22, 4));
        p.drawLine(QPointF(21, 21), QPointF(10, 4));
        break;
    case TGlyph::Copy:
        p.drawRect(QRectF(5, 5, 14, 17));
        // The white fill of the front sheet hides the part of the back rectangle it covers, so the
        // two read as stacked.
        p.fillRect(QRectF(13, 10, 15, 18), Qt::white);
        p.drawRect(QRectF(13, 10, 14, 17));
        break;
    case TGlyph::Paste:
        p.drawRect(QRectF(6, 6, 20, 22));
        p.fillRect(QRectF(11, 3, 10, 6), ink);
        p.drawLine(QPointF(11, 15), QPointF(21, 15));
        p.drawLine(QPointF(11, 21), QPointF(21, 21));
        break;
    case TGlyph::Help: {
        QFont font = p.font();
        font.setPixelSize(26);
        font.setBold(true);
        p.setFont(font);
        p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case TGlyph::New:
        sheet();
        break;
    case TGlyph::Open: {
        QPainterPath path;
        path.moveTo(3, 8);
        path.lineTo(12, 8);
        path.lineTo(15, 11);
        path.lineTo(28, 11);
        path.lineTo(28, 26);
        path.lineTo(3, 26);
        path.closeSubpath();
        p.fillPath(path, QColor(230, 190, 90));
        p.drawPath(path);
        break;
    }
    case TGlyph::Save:
        p.fillRect(QRectF(5, 5, 22, 22), ink);
        p.fillRect(QRectF(10, 6, 12, 8), Qt::white);
        p.fillRect(QRectF(9, 19, 14, 8), QColor(200, 210, 230));
        break;
    case TGlyph::Up:
        arrow(true);
        break;
    case TGlyph::Down:
        arrow(false);
        break;
    case TGlyph::SortAscending:
        p.drawLine(QPointF(8, 5), QPointF(8, 26));
        p.drawLine(QPointF(3, 21), QPointF(8, 26));
        p.drawLine(QPointF(13, 21), QPointF(8, 26));
        p.drawLine(QPointF(15, 7), QPointF(21, 7));
        p.drawLine(QPointF(15, 14), QPointF(25, 14));
        p.drawLine(QPointF(15, 21), QPointF(28, 21));
        break;
    }
    return QIcon(pixmap);
}

} // namespace

QIcon glyphIcon(TGlyph glyph) {
    // One drawing of each image for the whole process, kept to its end: pixmaps must not outlive
    // the application object in a static destructor.
    static auto* drawn = new QHash<int, QIcon>;
    // The enum is stored under its int value.
    auto it = drawn->find(int(glyph));
    if (it == drawn->end())
        it = drawn->insert(int(glyph), paintGlyph(glyph));
    // The caller gets a copy of the cached QIcon, which is implicitly shared, so the pixmap is not
    // painted again.
    return *it;
}
