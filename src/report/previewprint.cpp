/*
 * Sends a range of prepared report pages to a QPrinter, one sheet per page. Each sheet is sized to
 * its page in millimetres, with no margins. The range and the copy count are normalized first. The
 * first page's layout is set before the painter opens the printer, and each later page sets its
 * layout before starting a new sheet. The whole range is sent again for each copy when the printer
 * cannot make copies itself.
 */
#include "report/previewprint.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

bool printReportPages(const std::vector<ReportPage>& pages, QPrinter& printer, int from, int to, int copies,
                      QString* error) {
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const int count = int(pages.size());
    if (count == 0)
        return fail(QStringLiteral("Keine Seiten zum Drucken."));
    // With 5 pages, from 0 becomes 1 and from 9 becomes 5. With to 0, to becomes 5. With from 4
    // and to 2, to is clamped up to 4, so a reversed range prints one page.
    from = from <= 0 ? 1 : std::min(from, count);
    to = to <= 0 ? count : std::clamp(to, from, count);
    // A PDF printer and most drivers make the copies themselves only when asked through Qt; when
    // they do not, the pages are sent again.
    const int repeat = printer.supportsMultipleCopies() ? 1 : std::max(1, copies);
    if (printer.supportsMultipleCopies())
        printer.setCopyCount(std::max(1, copies));

    printer.setFullPage(true);
    auto pageLayoutFor = [](const ReportPage& page) {
        return QPageLayout(QPageSize(page.size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
    };
    // The first sheet's layout must be set before begin() opens the printer; later sheets set
    // theirs before newPage().
    printer.setPageLayout(pageLayoutFor(pages[size_t(from - 1)]));
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("Der Drucker kann nicht geöffnet werden."));
    // Device pixels per millimetre: at 600 dpi this is 600 / 25.4 ≈ 23.6, which maps page
    // millimetres to printer pixels.
    const double scale = printer.resolution() / 25.4;
    bool firstSheet = true;
    for (int c = 0; c < repeat; ++c) {
        for (int i = from; i <= to; ++i) {
            const ReportPage& page = pages[size_t(i - 1)];
            if (!firstSheet) {
                printer.setPageLayout(pageLayoutFor(page));
                printer.newPage();
            }
            firstSheet = false;
            paintReportPage(page, painter, QPointF(0, 0), scale);
        }
    }
    // The result is whether the painter could finish the job after all pages were drawn.
    return painter.end();
}
