// Printing prepared report pages on a printer (or a PDF output printer).
#pragma once

#include "report/reportpage.h"

#include <QString>

#include <vector>

class QPrinter;

// Prints pages `from`..`to` (1-based, inclusive, clamped; 0 for either means the first or the last
// page) on `printer`, each page on a sheet of its own, drawn from the paper's corner at the
// printer's resolution. `copies` copies of the whole range are sent (below 1 means 1) when the
// printer does not make the copies itself. False with a German message in `*error` when there is
// nothing to print or the printer cannot be opened.
bool printReportPages(const std::vector<ReportPage>& pages, QPrinter& printer, int from, int to, int copies,
                      QString* error);
