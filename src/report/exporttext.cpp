#include "report/exporttext.h"

#include "report/exportgrid.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

struct Placed {
    int column;
    QString text;
};

} // namespace

QString ReportTextExport::pagesText(const std::vector<ReportPage>& pages) const {
    const double cw = charWidth > 0 ? charWidth : 2.0;
    auto col = [cw](double mm) { return int(std::lround(mm / cw)); };

    std::vector<std::vector<Placed>> lines;
    int margin = INT_MAX;
    for (const ReportPage& page : pages) {
        for (const ExportRow& row : exportRows(page)) {
            std::vector<Placed> line;
            int end = INT_MIN; // first free column behind the text placed so far
            for (const ReportItem* item : row.items) {
                const QString text = exportLineText(*item).trimmed();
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
                line.push_back({start, text});
                end = start + len;
                margin = std::min(margin, start);
            }
            lines.push_back(std::move(line));
        }
    }

    QString out;
    for (const std::vector<Placed>& line : lines) {
        QString text;
        for (const Placed& p : line) {
            const int at = p.column - margin;
            if (text.size() < at)
                text += QString(at - text.size(), u' ');
            text += p.text;
        }
        out += text;
        out += u'\n';
    }
    return out;
}

bool ReportTextExport::exportPages(const std::vector<ReportPage>& pages, const QString& fileName,
                                   QString* error) {
    if (!checkPages(pages, error))
        return false;
    return writeAtomic(fileName, pagesText(pages).toUtf8(), error);
}
