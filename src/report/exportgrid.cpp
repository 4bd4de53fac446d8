/*
 * Groups a page's visible text items into visual lines for the row-based exports. visitExportRows
 * collects pointers to text items that hold at least one non-blank character and sorts them by top
 * edge. It then cuts runs whose tops lie within the tolerance of each run's first item, sorts each
 * run by left edge and hands it to the callback. exportRows turns those runs into ExportRow
 * values. The last two functions shape a single item's alignment and text for such a row.
 */
#include "report/exportgrid.h"

#include <algorithm>

void visitExportRows(const ReportPage& page,
                     const std::function<void(const ReportItem* const* items, size_t count)>& visit) {
    std::vector<const ReportItem*> texts;
    texts.reserve(page.items.size());
    for (const ReportItem& item : page.items) {
        if (item.kind == ReportItem::Text &&
            std::any_of(item.text.cbegin(), item.text.cend(), [](QChar c) { return !c.isSpace(); }))
            texts.push_back(&item);
    }
    // Stable, so items at the same place keep their painting order. A laid-out page is mostly in
    // order already.
    auto above = [](const ReportItem* a, const ReportItem* b) { return a->rect.top() < b->rect.top(); };
    // The sorting is skipped when the order already holds, so an ordered page costs only one
    // linear check.
    if (!std::is_sorted(texts.begin(), texts.end(), above))
        std::stable_sort(texts.begin(), texts.end(), above);
    auto leftOf = [](const ReportItem* a, const ReportItem* b) { return a->rect.left() < b->rect.left(); };
    for (size_t i = 0; i < texts.size();) {
        const double top = texts[i]->rect.top();
        size_t j = i + 1;
        // A line is anchored on its first item, not chained item to item. With a tolerance of 1,
        // tops 10.0, 10.8 and 11.5 give the lines {10.0, 10.8} and {11.5}, because 11.5 is greater
        // than 11.0.
        while (j < texts.size() && texts[j]->rect.top() <= top + kExportRowTolerance)
            ++j;
        const auto first = texts.begin() + qsizetype(i);
        const auto last = texts.begin() + qsizetype(j);
        // Stable sorting keeps the painting order of items with equal left edges.
        if (!std::is_sorted(first, last, leftOf))
            std::stable_sort(first, last, leftOf);
        // The pointers point into the local vector, so they are valid only during this call.
        visit(texts.data() + i, j - i);
        i = j;
    }
}

std::vector<ExportRow> exportRows(const ReportPage& page) {
    std::vector<ExportRow> rows;
    visitExportRows(page, [&rows](const ReportItem* const* items, size_t count) {
        ExportRow row;
        // count is at least one, because every run starts with item i.
        row.top = items[0]->rect.top();
        row.bottom = items[0]->rect.bottom();
        for (size_t k = 1; k < count; ++k)
            row.bottom = std::max(row.bottom, items[k]->rect.bottom());
        row.items.assign(items, items + count);
        rows.push_back(std::move(row));
    });
    return rows;
}

int exportHAlign(const ReportItem& item) {
    const int h = item.align & Qt::AlignHorizontal_Mask;
    // Right wins over centre when both bits are set; justified text and text with no horizontal
    // bit fall through to left.
    if (h & Qt::AlignRight)
        return Qt::AlignRight;
    if (h & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

QString exportLineText(const ReportItem& item) {
    const QString& t = item.text;
    // Most characters lie between CR and the line separator; one comparison pair passes them.
    const char16_t* c = reinterpret_cast<const char16_t*>(t.constData());
    const char16_t* const end = c + t.size();
    // Any character at or below CR, or at or above U+2028, sends the text down the copying path,
    // even when it is no line break (a tab, for instance); that path then returns an unchanged
    // copy.
    while (c != end && *c > u'\r' && *c < u'\u2028')
        ++c;
    if (c == end)
        return t;
    QString text = item.text;
    // CR LF is replaced first so that the pair becomes one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}
