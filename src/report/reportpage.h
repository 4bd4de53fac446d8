// A prepared report page: what the layout pass produces and what preview, printing and every export
// filter consume. Positions and sizes are millimetres from the page's top-left corner (not from the
// margins); font sizes are pixels at 96 dpi, the unit the templates give them in.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

// The font of a text item. `pixelSize` is in pixels at 96 dpi (13 means 13/96 inch).
struct ReportFont {
    QString family = QStringLiteral("Arial");
    int pixelSize = 13;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont& o) const {
        return family == o.family && pixelSize == o.pixelSize && bold == o.bold && italic == o.italic &&
               underline == o.underline;
    }
};

// One thing drawn on a page. Items are painted in their order (later ones on top).
struct ReportItem {
    enum Kind { Text, Line, Rect };
    Kind kind = Text;

    // Text: the text is drawn inside `rect` with `align` (horizontal and vertical flags of
    // Qt::Alignment); with `wordWrap` it breaks at word boundaries, without it it stays one line and
    // is clipped to `rect`. A valid `fill` paints the rectangle first.
    // Rect: `rect` filled with `fill` when valid and framed with `color` when valid.
    QRectF rect;
    QString text;
    ReportFont font;
    int align = 0x0001 | 0x0020; // Qt::AlignLeft | Qt::AlignTop
    bool wordWrap = false;
    QColor fill;

    // Line: from `from` to `to`. Also the frame colour of a Rect and the colour of a Text.
    QPointF from;
    QPointF to;
    QColor color = QColor(0, 0, 0);
    double lineWidth = 0.26; // millimetres (one pixel at 96 dpi)
};

struct ReportPage {
    QSizeF size = QSizeF(210, 297); // millimetres, A4 portrait unless the template says otherwise
    std::vector<ReportItem> items;
};

// Millimetres per template pixel (96 dpi).
constexpr double kMmPerPixel = 25.4 / 96.0;

// Paints `page` with its top-left corner at `origin` (device coordinates of `painter`), at `scale`
// device pixels per millimetre. Text stays text (a PDF painter writes searchable text). The painter's
// state is restored afterwards. The same routine serves preview, printer, PDF and image exports.
void paintReportPage(const ReportPage& page, QPainter& painter, QPointF origin, double scale);

// The QFont of `font`, sized for a painter whose one unit is one template pixel.
class QFont;
QFont toQFont(const ReportFont& font);
