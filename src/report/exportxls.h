// Spreadsheet export in the legacy binary ".xls" format: a BIFF2 worksheet stream (BOF, CODEPAGE,
// fonts, number formats, column widths, DIMENSIONS, cells, page breaks, EOF), the simplest form that
// spreadsheet programs open by that extension.
#pragma once

#include "report/export.h"

#include <QByteArray>

// Rows are the visual lines of all pages one after another, a page break record before the first
// row of every further page. Columns come from the items' anchors across all pages: the left edge
// of a left-aligned item, the right edge of a right-aligned one, the middle of a centred one;
// anchors within kXlsColumnTolerance millimetres share a column. Items of one line that fall into
// the same column are joined with a blank; a cell takes bold, italic and the horizontal alignment
// of its first item, and a number written with two decimals the format "#,##0.00". A text that reads as a
// number in the process-wide locale (optional "-", digits grouped by the thousands separator in threes or not
// at all, optional decimal separator and digits; no superfluous leading zero, so "007" stays text) becomes a
// NUMBER cell, every other text a LABEL in Windows-1252, cut to 255 bytes. More than 16384 rows or 256
// columns cannot be stored and fail with a German message; nothing is written then.
class ReportXlsExport : public ReportExport {
public:
    bool exportPages(const std::vector<ReportPage>& pages, const QString& fileName, QString* error) override;

    // The stream as written to the file; empty (with `*error` set when given) when it cannot hold
    // the pages.
    QByteArray workbook(const std::vector<ReportPage>& pages, QString* error = nullptr) const;
};

inline constexpr double kXlsColumnTolerance = 2.0;

// `text` as a number by the rules above; false when it is none.
bool xlsNumber(const QString& text, double* value);
