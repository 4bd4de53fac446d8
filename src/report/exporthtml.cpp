/*
 * Builds the HTML export as one string. document writes the fixed head and style sheet, then for
 * each page a relatively positioned block sized in CSS pixels. Inside it, textItem, lineItem and
 * rectItem each make one absolutely positioned div per item. Millimetre geometry goes through px,
 * which divides by kMmPerPixel and rounds to two decimals. The text is converted to UTF-8 only at
 * the end, and exportPages passes the finished bytes to writeAtomic, so nothing is written before
 * the whole document exists.
 */
#include "report/exporthtml.h"

#include <cmath>

namespace {

// CSS pixels of a length in millimetres, to two decimals: the browser places sub-pixels itself.
QString px(double mm) {
    // Rounding to hundredths and printing with 12 significant digits drops trailing zeros: 12.3456
    // pixels becomes 1234.56, rounds to 1235 and prints as "12.35px", while exactly 10 prints as
    // "10px".
    return QString::number(std::round(mm / kMmPerPixel * 100) / 100, 'g', 12) + QStringLiteral("px");
}

QString cssColor(const QColor& c) {
    return c.name(QColor::HexRgb);
}

QString fontStyle(const ReportFont& f) {
    // Only the family name is escaped; the pixel size is inserted as given, not passed through px.
    QString s =
        QStringLiteral("font-family:'%1';font-size:%2px;").arg(f.family.toHtmlEscaped()).arg(f.pixelSize);
    if (f.bold)
        s += QStringLiteral("font-weight:bold;");
    if (f.italic)
        s += QStringLiteral("font-style:italic;");
    if (f.underline)
        s += QStringLiteral("text-decoration:underline;");
    return s;
}

QString box(const QRectF& r) {
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()));
}

QString textItem(const ReportItem& item) {
    QString style = fontStyle(item.font);
    const int h = item.align & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight)
        style += QStringLiteral("text-align:right;");
    else if (h & Qt::AlignHCenter)
        style += QStringLiteral("text-align:center;");
    else if (h & Qt::AlignJustify)
        style += QStringLiteral("text-align:justify;");
    // The colour declaration is left out for black and for an invalid colour, which keeps each
    // style short.
    if (item.color.isValid() && item.color != QColor(Qt::black))
        style += QStringLiteral("color:%1;").arg(cssColor(item.color));
    style += item.wordWrap ? QStringLiteral("white-space:pre-wrap;") : QStringLiteral("white-space:pre;");

    // Escaping comes before the line breaks become <br>, so the inserted tags are not escaped
    // themselves; CR LF is replaced first so the pair gives a single break.
    QString text = item.text.toHtmlEscaped();
    text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    text.replace(u'\n', QLatin1String("<br>"));

    QString outer = box(item.rect);
    if (item.fill.isValid())
        outer += QStringLiteral("background:%1;").arg(cssColor(item.fill));
    const int v = item.align & Qt::AlignVertical_Mask;
    // Centring or bottom alignment needs a flex column. The outer div carries the box and the
    // inner div the text styles. Top-aligned text keeps a single div with both style sets joined.
    if (v & (Qt::AlignVCenter | Qt::AlignBottom)) {
        // The inner block stretches over the width, so the text alignment still holds.
        outer += QStringLiteral("display:flex;flex-direction:column;justify-content:%1;")
                     .arg((v & Qt::AlignBottom) ? QLatin1String("flex-end") : QLatin1String("center"));
        return QStringLiteral("<div class=\"i\" style=\"%1\"><div style=\"%2\">%3</div></div>")
            .arg(outer, style, text);
    }
    return QStringLiteral("<div class=\"i\" style=\"%1\">%2</div>").arg(outer + style, text);
}

QString lineItem(const ReportItem& item) {
    const QPointF a = item.from;
    const QPointF b = item.to;
    const QString color = cssColor(item.color.isValid() ? item.color : QColor(Qt::black));
    const QString width = px(item.lineWidth);
    // A line within 0.01 mm of horizontal becomes a zero-height div with a top border. Its top
    // moves up by half the line width so the border is centred on the line: y 50 with width 0.4
    // starts at 49.8 mm.
    if (std::abs(a.y() - b.y()) < 0.01) {
        return QStringLiteral(
                   "<div class=\"i\" style=\"left:%1;top:%2;width:%3;height:0;border-top:%4 solid %5\">"
                   "</div>")
            .arg(px(std::min(a.x(), b.x())), px(a.y() - item.lineWidth / 2), px(std::abs(b.x() - a.x())),
                 width, color);
    }
    // A vertical line works the same way, with a left border shifted left by half the width.
    if (std::abs(a.x() - b.x()) < 0.01) {
        return QStringLiteral(
                   "<div class=\"i\" style=\"left:%1;top:%2;width:0;height:%3;border-left:%4 solid %5\">"
                   "</div>")
            .arg(px(a.x() - item.lineWidth / 2), px(std::min(a.y(), b.y())), px(std::abs(b.y() - a.y())),
                 width, color);
    }
    // Oblique lines have no box of their own; the reports draw none.
    return QString();
}

QString rectItem(const ReportItem& item) {
    QString style = box(item.rect);
    if (item.fill.isValid())
        style += QStringLiteral("background:%1;").arg(cssColor(item.fill));
    // border-box keeps the border inside the rectangle, so the drawn size still matches item.rect;
    // without a valid colour no border is drawn.
    if (item.color.isValid()) {
        style += QStringLiteral("box-sizing:border-box;border:%1 solid %2;")
                     .arg(px(item.lineWidth), cssColor(item.color));
    }
    return QStringLiteral("<div class=\"i\" style=\"%1\"></div>").arg(style);
}

} // namespace

QByteArray ReportHtmlExport::document(const std::vector<ReportPage>& pages) const {
    QString out;
    const QLatin1String crlf("\r\n");
    out += QLatin1String("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">") + crlf;
    out += QLatin1String("<html><head>") + crlf;
    out += QLatin1String("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">") + crlf;
    out += QStringLiteral("<meta name=\"Generator\" content=\"%1\">").arg(generator.toHtmlEscaped()) + crlf;
    out += QStringLiteral("<title>%1</title>").arg(title.toHtmlEscaped()) + crlf;
    out += QLatin1String("<style type=\"text/css\">") + crlf;
    // The relative position makes each page the containing block of its absolutely placed items,
    // and overflow:hidden clips anything beyond the page edge.
    out += QLatin1String(".p{position:relative;overflow:hidden;background:#ffffff;margin:0 0 8px 0}") + crlf;
    out += QLatin1String(".b{page-break-after:always}") + crlf;
    out += QLatin1String(".i{position:absolute;overflow:hidden;margin:0;padding:0}") + crlf;
    out += QLatin1String("</style>") + crlf;
    out += QLatin1String("</head><body>") + crlf;
    for (size_t i = 0; i < pages.size(); ++i) {
        const ReportPage& page = pages[i];
        // Every page but the last gets the class "p b", so a break falls between pages but never
        // after the end.
        out += QStringLiteral("<div class=\"p%1\" style=\"width:%2;height:%3\">")
                   .arg(i + 1 < pages.size() ? QStringLiteral(" b") : QString(), px(page.size.width()),
                        px(page.size.height())) +
               crlf;
        for (const ReportItem& item : page.items) {
            QString html;
            switch (item.kind) {
            case ReportItem::Text:
                // A text item with neither text nor fill would draw nothing and is skipped.
                if (!item.text.isEmpty() || item.fill.isValid())
                    html = textItem(item);
                break;
            case ReportItem::Line:
                html = lineItem(item);
                break;
            case ReportItem::Rect:
                html = rectItem(item);
                break;
            }
            // lineItem returns an empty string for oblique lines; such strings add nothing to the
            // output.
            if (!html.isEmpty())
                out += html + crlf;
        }
        out += QLatin1String("</div>") + crlf;
    }
    out += QLatin1String("</body></html>") + crlf;
    return out.toUtf8();
}

bool ReportHtmlExport::exportPages(const std::vector<ReportPage>& pages, const QString& fileName,
                                   QString* error) {
    if (!checkPages(pages, error))
        return false;
    return writeAtomic(fileName, document(pages), error);
}
