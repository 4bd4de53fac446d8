/*
 * Turns each page into rows with exportRows, then writes every row as an RTF table row whose cell
 * boundaries follow the items' x positions. The margins are shared by all pages: left and top come
 * from the smallest item left and row top, right from the largest item right. Fonts and colours
 * are collected while the body is built. The header with its tables is therefore assembled after
 * the body and put in front of it.
 */
#include "report/exportrtf.h"

#include "report/exportgrid.h"

#include <algorithm>
#include <cmath>

namespace {

// There are 1440 twips per inch and 25.4 mm per inch, about 56.69 per mm, so 10 mm gives 567
// twips.
constexpr double kTwipsPerMm = 1440.0 / 25.4;

int twips(double mm) {
    return int(std::lround(mm * kTwipsPerMm));
}

QByteArray num(int value) {
    return QByteArray::number(value);
}

// Fonts and colours in the order of their first use; RTF refers to them by index.
template <typename T> int indexOf(std::vector<T>& list, const T& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        return int(it - list.begin());
    list.push_back(value);
    return int(list.size() - 1);
}

} // namespace

// Control characters other than tab, CR and LF are dropped.
QByteArray rtfText(const QString& text) {
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == u'\r') {
            // CR LF gives a single \line.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += "\\line ";
        } else if (c == u'\n') {
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else if (c >= 0x7f) {
            out += "\\u" + num(int(qint16(c))) + '?';
        }
    }
    return out;
}

QByteArray ReportRtfExport::document(const std::vector<ReportPage>& pages) const {
    std::vector<std::vector<ExportRow>> pageRows;
    // Both start far out so any item lowers them; if no page has an item, left is still above the
    // paper width and both are reset to 0.
    double left = 1e9;
    double top = 1e9;
    double right = 0;
    for (const ReportPage& page : pages) {
        pageRows.push_back(exportRows(page));
        for (const ExportRow& row : pageRows.back()) {
            top = std::min(top, row.top);
            for (const ReportItem* item : row.items) {
                left = std::min(left, item->rect.left());
                right = std::max(right, item->rect.right());
            }
        }
    }
    // Without pages the paper is 210 × 297 mm.
    const QSizeF paper = pages.empty() ? QSizeF(210, 297) : pages.front().size;
    if (left > paper.width())
        left = top = 0;
    left = std::max(0.0, left);
    top = std::max(0.0, top);

    std::vector<QString> fonts;
    std::vector<QRgb> colors;
    QByteArray body;
    for (size_t p = 0; p < pageRows.size(); ++p) {
        const std::vector<ExportRow>& rows = pageRows[p];
        // The spacer's exact line height carries the distance from the top margin to the first line.
        const double gap = rows.empty() ? 0 : rows.front().top - top;
        body += "\\pard\\plain";
        if (p > 0)
            body += "\\pagebb";
        // A negative \sl is an exact line height, at least 20 twips; with \fs2 the font cannot
        // make the spacer taller. A 12 mm gap gives \sl-680.
        body += "\\fs2\\sl-" + num(std::max(20, twips(gap))) + "\\slmult0\\par\n";

        for (size_t r = 0; r < rows.size(); ++r) {
            const ExportRow& row = rows[r];
            // A row reaches to the next row's top; the last one ends at its own bottom.
            const double height = (r + 1 < rows.size() ? rows[r + 1].top : row.bottom) - row.top;
            QByteArray defs = "\\trowd\\trgaph0\\trleft0\\trpaddl0\\trpaddr0\\trpaddfl3\\trpaddfr3\\trrh-" +
                              num(std::max(20, twips(height)));
            QByteArray cells;
            int bound = 0;
            for (const ReportItem* item : row.items) {
                const int l = twips(item->rect.left() - left);
                const int r2 = twips(item->rect.right() - left);
                // A gap of more than 10 twips before the item becomes an empty cell that ends at
                // the item's left edge.
                if (l > bound + 10) {
                    defs += "\\cellx" + num(l);
                    cells += "\\pard\\intbl\\plain\\fs2\\cell\n";
                    bound = l;
                }
                // Each cell is at least 100 twips wide: with bound 1000, an item from 1005 to 1050
                // twips gets no spacer and ends at 1100.
                bound = std::max(r2, bound + 100);
                defs += "\\cellx" + num(bound);

                const int align = exportHAlign(*item);
                QByteArray cell = "\\pard\\intbl";
                cell += align == Qt::AlignRight ? "\\qr" : align == Qt::AlignHCenter ? "\\qc" : "\\ql";
                cell += "\\plain\\f" + num(indexOf(fonts, item->font.family));
                // \fs is in half points, so pixels times 1.5: 13 px gives 19.5, rounded to 20,
                // i.e. 10 pt.
                cell += "\\fs" + num(std::max(2, int(std::lround(item->font.pixelSize * 1.5))));
                if (item->font.bold)
                    cell += "\\b";
                if (item->font.italic)
                    cell += "\\i";
                if (item->font.underline)
                    cell += "\\ul";
                const QColor color = item->color.isValid() ? item->color : QColor(Qt::black);
                // The +1 skips entry 0, the empty auto colour that the colour table starts with.
                cell += "\\cf" + num(indexOf(colors, color.rgb()) + 1);
                cell += ' ' + rtfText(item->text) + "\\cell\n";
                cells += cell;
            }
            body += defs + '\n' + cells + "\\row\n";
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    // An empty font table gets Arial so that \deff0 names a font.
    if (fonts.empty())
        fonts.push_back(QStringLiteral("Arial"));
    for (size_t i = 0; i < fonts.size(); ++i)
        out += "{\\f" + num(int(i)) + "\\fnil\\fcharset0 " + rtfText(fonts[i]) + ";}";
    out += "}\n{\\colortbl;";
    for (QRgb c : colors)
        out += "\\red" + num(qRed(c)) + "\\green" + num(qGreen(c)) + "\\blue" + num(qBlue(c)) + ';';
    out += "}\n{\\*\\generator " + rtfText(creator) + ";}\n";
    out += "{\\info{\\title " + rtfText(title) + "}{\\doccomm " + rtfText(creator) + "}}\n";
    const int paperW = twips(paper.width());
    out += "\\paperw" + num(paperW) + "\\paperh" + num(twips(paper.height()));
    // The right margin is the paper width minus the rightmost item edge, which is kept at least
    // one twip right of the left margin; it never goes below 0.
    out += "\\margl" + num(twips(left)) + "\\margr" +
           num(std::max(0, paperW - std::max(twips(right), twips(left) + 1)));
    out += "\\margt" + num(twips(top)) + "\\margb" + num(twips(5)) + "\\viewkind1\n";
    out += body;
    out += "}\n";
    return out;
}

bool ReportRtfExport::exportPages(const std::vector<ReportPage>& pages, const QString& fileName,
                                  QString* error) {
    if (!checkPages(pages, error))
        return false;
    // document() cannot fail, so its bytes go straight to writeAtomic.
    return writeAtomic(fileName, document(pages), error);
}
