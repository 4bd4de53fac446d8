#include "report/exporttext.h"

#include "report/exportgrid.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <deque>
#include <cmath>

namespace {

struct Placed {
    int column;
    QStringView text;
};

} // namespace

QString ReportTextExport::pagesText(const std::vector<ReportPage>& pages) const {
    const double cw = charWidth > 0 ? charWidth : 2.0;
    // Half away from zero, as lround, without its call for every item.
    auto col = [cw](double mm) {
        const double x = mm / cw;
        return x >= 0 ? int(x + 0.5) : -int(-x + 0.5);
    };

    // Every placed text of the file in one array and the end of each line in another; the texts
    // are views into the pages' items (or into `joined` for a text whose line breaks became blanks),
    // so a report of many pages is arranged without a string per item.
    std::vector<Placed> placed;
    std::vector<size_t> lineEnds;
    std::deque<QString> joined;
    int margin = INT_MAX;
    for (const ReportPage& page : pages) {
        visitExportRows(page, [&](const ReportItem* const* items, size_t count) {
            int end = INT_MIN; // first free column behind the text placed so far
            for (size_t k = 0; k < count; ++k) {
                const ReportItem* item = items[k];
                QStringView text(item->text);
                const QString line = exportLineText(*item);
                if (!line.isSharedWith(item->text)) {
                    joined.push_back(line);
                    text = QStringView(joined.back());
                }
                text = text.trimmed();
                const int len = int(text.size());
                int start = col(item->rect.left());
                switch (exportHAlign(*item)) {
                case Qt::AlignRight:
                    start = col(item->rect.right()) - len;
                    break;
                case Qt::AlignHCenter:
                    start = col(item->rect.center().x()) - len / 2;
                    break;
                default:
                    break;
                }
                if (end != INT_MIN)
                    start = std::max(start, end + 1);
                placed.push_back({start, text});
                end = start + len;
                margin = std::min(margin, start);
            }
            lineEnds.push_back(placed.size());
        });
    }

    // The exact length first, then one buffer filled in place: a long report has tens of thousands
    // of pieces, and appending them one by one costs more than placing them.
    qsizetype total = 0;
    size_t i = 0;
    for (const size_t lineEnd : lineEnds) {
        qsizetype pos = 0;
        for (; i < lineEnd; ++i)
            pos = std::max<qsizetype>(pos, placed[i].column - margin) + placed[i].text.size();
        total += pos + 1;
    }
    QString out(total, Qt::Uninitialized);
    QChar* d = out.data();
    i = 0;
    for (const size_t lineEnd : lineEnds) {
        QChar* const lineStart = d;
        for (; i < lineEnd; ++i) {
            QChar* const at = lineStart + (placed[i].column - margin);
            if (d < at)
                d = std::fill_n(d, at - d, QChar(u' '));
            d = std::copy(placed[i].text.begin(), placed[i].text.end(), d);
        }
        *d++ = QChar(u'\n');
    }
    return out;
}

bool ReportTextExport::exportPages(const std::vector<ReportPage>& pages, const QString& fileName,
                                   QString* error) {
    if (!checkPages(pages, error))
        return false;
    return writeAtomic(fileName, pagesText(pages).toUtf8(), error);
}
