#include "report/reportpage.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QTextOption>

#include <algorithm>

QFont toQFont(const ReportFont& font) {
    QFont f(font.family);
    f.setPixelSize(std::max(1, font.pixelSize));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Layout was measured without hinting; hinting at small zooms would make text wider than its box.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void paintReportPage(const ReportPage& page, QPainter& painter, QPointF origin, double scale) {
    painter.save();
    painter.translate(origin);
    // One painter unit is one template pixel, so font pixel sizes scale with the page; geometry in
    // millimetres is converted once per item.
    const double unitScale = scale * kMmPerPixel;
    painter.scale(unitScale, unitScale);
    const double k = 1.0 / kMmPerPixel;
    auto px = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(0, 0, page.size.width() * k, page.size.height() * k), Qt::white);

    ReportFont font;
    bool haveFont = false;
    for (const ReportItem& item : page.items) {
        switch (item.kind) {
        case ReportItem::Rect: {
            const QRectF r = px(item.rect);
            if (item.fill.isValid())
                painter.fillRect(r, item.fill);
            if (item.color.isValid()) {
                painter.setPen(QPen(item.color, item.lineWidth * k));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        case ReportItem::Line:
            painter.setPen(QPen(item.color, item.lineWidth * k, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(item.from * k, item.to * k);
            break;
        case ReportItem::Text: {
            const QRectF r = px(item.rect);
            if (item.fill.isValid())
                painter.fillRect(r, item.fill);
            if (item.text.isEmpty())
                break;
            // A page repeats few fonts and colours; setting them anew for every text costs a font
            // lookup each, and in a PDF a state change each.
            if (!haveFont || !(item.font == font)) {
                font = item.font;
                haveFont = true;
                painter.setFont(toQFont(font));
            }
            const QColor color = item.color.isValid() ? item.color : QColor(Qt::black);
            if (painter.pen().color() != color || painter.pen().style() != Qt::SolidLine)
                painter.setPen(color);
            QTextOption option(Qt::Alignment(item.align));
            option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
            // drawText clips to the rectangle by itself, and only a text that overflows it.
            painter.drawText(r, item.text, option);
            break;
        }
        }
    }
    painter.restore();
}
