// The text items of a page arranged as visual lines, the common ground of the exports that write
// rows and columns instead of positioned drawing (RTF, spreadsheet, plain text).
#pragma once

#include "report/reportpage.h"

#include <functional>
#include <vector>

// One visual line: text items whose tops lie within kExportRowTolerance millimetres of the line's
// first (topmost) item, ordered from left to right. `top` is that first item's top, `bottom` the
// lowest bottom edge among the line's items (millimetres from the page's top).
struct ExportRow {
    double top = 0;
    double bottom = 0;
    std::vector<const ReportItem*> items;
};

inline constexpr double kExportRowTolerance = 1.0;

// Calls `visit` with the items of each visual line of `page` (as exportRows gives them, left to
// right), top to bottom, without building the lines.
void visitExportRows(const ReportPage& page,
                     const std::function<void(const ReportItem* const* items, size_t count)>& visit);

// The visual lines of `page`, top to bottom. Only text items whose text holds more than blanks
// take part; lines and rectangles are frames and are left out. The items stay owned by `page`.
std::vector<ExportRow> exportRows(const ReportPage& page);

// The horizontal alignment of a text item: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter
// (justified text counts as left-aligned).
int exportHAlign(const ReportItem& item);

// An item's text as one line: line breaks of a wrapped or multi-line text become blanks.
QString exportLineText(const ReportItem& item);
