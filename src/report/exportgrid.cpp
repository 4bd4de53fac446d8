#include "report/exportgrid.h"

#include <algorithm>

std::vector<ExportRow> exportRows(const ReportPage& page) {
    std::vector<const ReportItem*> texts;
    for (const ReportItem& item : page.items) {
        if (item.kind == ReportItem::Text && !item.text.trimmed().isEmpty())
            texts.push_back(&item);
    }
    // Stable, so items at the same place keep their painting order.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const ReportItem* a, const ReportItem* b) { return a->rect.top() < b->rect.top(); });

    std::vector<ExportRow> rows;
    for (const ReportItem* item : texts) {
        if (rows.empty() || item->rect.top() > rows.back().top + kExportRowTolerance) {
            ExportRow row;
            row.top = item->rect.top();
            row.bottom = item->rect.bottom();
            rows.push_back(row);
        }
        rows.back().items.push_back(item);
        rows.back().bottom = std::max(rows.back().bottom, item->rect.bottom());
    }
    for (ExportRow& row : rows) {
        std::stable_sort(row.items.begin(), row.items.end(), [](const ReportItem* a, const ReportItem* b) {
            return a->rect.left() < b->rect.left();
        });
    }
    return rows;
}

int exportHAlign(const ReportItem& item) {
    const int h = item.align & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight)
        return Qt::AlignRight;
    if (h & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

QString exportLineText(const ReportItem& item) {
    QString text = item.text;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}
