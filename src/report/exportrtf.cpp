#include "report/exportrtf.h"

#include "report/exportgrid.h"

#include <algorithm>
#include <cmath>

namespace {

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

namespace {

constexpr double kEps = 0.05; // millimetres: positions closer than this coincide

bool isRule(const ReportItem& item) {
    return item.kind == ReportItem::Line && std::abs(item.from.y() - item.to.y()) < kEps;
}

// The fill of a rectangle or text background that covers the band from `y1` to `y2` completely;
// an invalid colour when there is none. A later item paints over an earlier one.
QColor fillOver(const ReportPage& page, double y1, double y2) {
    QColor fill;
    for (const ReportItem& item : page.items) {
        if (item.kind != ReportItem::Line && item.fill.isValid() && item.rect.top() <= y1 + kEps &&
            item.rect.bottom() >= y2 - kEps)
            fill = item.fill;
    }
    return fill;
}

} // namespace

QByteArray ReportRtfExport::document(const std::vector<ReportPage>& pages) const {
    std::vector<std::vector<ExportRow>> pageRows;
    double left = 1e9;
    double top = 1e9;
    double right = 0;
    double bottom = 0;
    for (const ReportPage& page : pages) {
        pageRows.push_back(exportRows(page));
        for (const ExportRow& row : pageRows.back()) {
            top = std::min(top, row.top);
            bottom = std::max(bottom, row.bottom);
            for (const ReportItem* item : row.items) {
                left = std::min(left, item->rect.left());
                right = std::max(right, item->rect.right());
            }
        }
        for (const ReportItem& item : page.items) {
            if (isRule(item)) {
                top = std::min(top, item.from.y());
                bottom = std::max(bottom, item.from.y());
            }
        }
    }
    const QSizeF paper = pages.empty() ? QSizeF(210, 297) : pages.front().size;
    if (left > paper.width())
        left = top = 0;
    left = std::max(0.0, left);
    top = std::max(0.0, top);

    std::vector<QString> fonts;
    std::vector<QRgb> colors;
    auto colorIndex = [&colors](const QColor& c) { return num(indexOf(colors, c.rgb()) + 1); };
    auto border = [&colorIndex](const ReportItem& rule) {
        const QColor c = rule.color.isValid() ? rule.color : QColor(Qt::black);
        return "\\brdrs\\brdrw" + num(std::clamp(twips(rule.lineWidth), 1, 75)) + "\\brdrcf" + colorIndex(c);
    };

    QByteArray body;
    for (size_t p = 0; p < pageRows.size(); ++p) {
        const ReportPage& page = pages[p];
        const std::vector<ExportRow>& rows = pageRows[p];
        std::vector<const ReportItem*> rules;
        for (const ReportItem& item : page.items) {
            if (isRule(item))
                rules.push_back(&item);
        }
        std::stable_sort(rules.begin(), rules.end(),
                         [](const ReportItem* a, const ReportItem* b) { return a->from.y() < b->from.y(); });
        size_t nextRule = 0;
        double cursor = top;
        bool pageBreak = p > 0;

        // A paragraph of exact height down to `to`, carrying the page break, a rule along its bottom
        // and the fill behind it where the page has them. Vertical distances are kept by these.
        auto spacer = [&](double to, const ReportItem* rule) {
            body += "\\pard\\plain";
            if (pageBreak)
                body += "\\pagebb";
            pageBreak = false;
            const QColor fill = fillOver(page, cursor, to);
            if (fill.isValid())
                body += "\\cbpat" + colorIndex(fill);
            if (rule)
                body += "\\brdrb" + border(*rule);
            body += "\\fs2\\sl-" + num(std::max(20, twips(to - cursor))) + "\\slmult0\\par\n";
            cursor = std::max(cursor, to);
        };
        // Rules above `y` that no line of text carries.
        auto rulesUpTo = [&](double y) {
            for (; nextRule < rules.size() && rules[nextRule]->from.y() <= y + kEps; ++nextRule) {
                if (rules[nextRule]->from.y() > cursor + kEps)
                    spacer(rules[nextRule]->from.y(), rules[nextRule]);
            }
        };

        for (size_t r = 0; r < rows.size(); ++r) {
            const ExportRow& row = rows[r];
            rulesUpTo(row.top - kEps);
            if (pageBreak || row.top > cursor + kEps)
                spacer(row.top, nullptr);

            // The row reaches down to the next line of text, or to the first rule before it, which
            // it then draws along its bottom.
            const double end = r + 1 < rows.size() ? rows[r + 1].top : row.bottom;
            const ReportItem* rule = nullptr;
            for (; nextRule < rules.size() && rules[nextRule]->from.y() <= end + kEps; ++nextRule) {
                if (rules[nextRule]->from.y() > row.top + kEps) {
                    rule = rules[nextRule++];
                    break;
                }
            }
            const double bottom = rule ? rule->from.y() : end;
            const QColor fill = fillOver(page, row.top, bottom);
            QByteArray cellLook;
            if (rule)
                cellLook += "\\clbrdrb" + border(*rule);
            if (fill.isValid())
                cellLook += "\\clcbpat" + colorIndex(fill);

            QByteArray defs = "\\trowd\\trgaph0\\trleft0\\trpaddl0\\trpaddr0\\trpaddfl3\\trpaddfr3\\trrh-" +
                              num(std::max(20, twips(bottom - row.top)));
            QByteArray cells;
            int bound = 0;
            for (const ReportItem* item : row.items) {
                const int l = twips(item->rect.left() - left);
                const int r2 = twips(item->rect.right() - left);
                if (l > bound + 10) {
                    defs += cellLook + "\\cellx" + num(l);
                    cells += "\\pard\\intbl\\plain\\fs2\\cell\n";
                    bound = l;
                }
                bound = std::max(r2, bound + 100);
                defs += cellLook + "\\cellx" + num(bound);

                const int align = exportHAlign(*item);
                QByteArray cell = "\\pard\\intbl";
                cell += align == Qt::AlignRight ? "\\qr" : align == Qt::AlignHCenter ? "\\qc" : "\\ql";
                cell += "\\plain\\f" + num(indexOf(fonts, item->font.family));
                cell += "\\fs" + num(std::max(2, int(std::lround(item->font.pixelSize * 1.5))));
                if (item->font.bold)
                    cell += "\\b";
                if (item->font.italic)
                    cell += "\\i";
                if (item->font.underline)
                    cell += "\\ul";
                cell += "\\cf" + colorIndex(item->color.isValid() ? item->color : QColor(Qt::black));
                cell += ' ' + rtfText(item->text) + "\\cell\n";
                cells += cell;
            }
            body += defs + '\n' + cells + "\\row\n";
            cursor = bottom;
        }
        rulesUpTo(page.size.height());
        if (pageBreak)
            spacer(cursor, nullptr);
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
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
    out += "\\margl" + num(twips(left)) + "\\margr" +
           num(std::max(0, paperW - std::max(twips(right), twips(left) + 1)));
    out += "\\margt" + num(twips(top)) + "\\margb" +
           num(twips(std::clamp(paper.height() - bottom - 1, 0.0, 5.0))) + "\\viewkind1\n";
    out += body;
    out += "}\n";
    return out;
}

bool ReportRtfExport::exportPages(const std::vector<ReportPage>& pages, const QString& fileName,
                                  QString* error) {
    if (!checkPages(pages, error))
        return false;
    return writeAtomic(fileName, document(pages), error);
}
