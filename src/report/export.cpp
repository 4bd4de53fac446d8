/*
 * Shared helpers of the export filters, and the factory that picks a filter. exportForExtension
 * compares the extension text against a fixed list and returns a new filter owned by the caller,
 * or nullptr. The shown filters call checkPages before building anything. Every failure path ends
 * in fail, which returns false and stores the message only when an error string was given.
 */
#include "report/export.h"

#include "common/atomicfile.h"
#include "common/folders.h"
#include "report/exporthtml.h"
#include "report/exportimage.h"
#include "report/exportpdf.h"
#include "report/exportrtf.h"
#include "report/exporttext.h"
#include "report/exportxls.h"

QString reportCreatorText() {
    return applicationTitle() + QStringLiteral(" (") + kReportMakerAddress + QStringLiteral(")");
}

ReportExport::ReportExport() : title(applicationTitle()) {}

bool ReportExport::checkPages(const std::vector<ReportPage>& pages, QString* error) {
    if (!pages.empty())
        return true;
    return fail(error, QStringLiteral("Keine Seiten zum Exportieren."));
}

// Returning false lets a filter end with "return fail(...)" as its failure exit; with a null error
// the message is dropped.
bool ReportExport::fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

bool ReportExport::writeAtomic(const QString& fileName, const QByteArray& content, QString* error) {
    return writeFileAtomic(fileName, content, error);
}

// The comparison is exact and case-sensitive, so ".PDF" or "pdf" gives nullptr. ".htm" and ".html"
// map to the same filter, as do ".jpg" and ".jpeg".
std::unique_ptr<ReportExport> exportForExtension(QString ext) {
    if (ext == QLatin1String(".pdf"))
        return std::make_unique<ReportPdfExport>();
    if (ext == QLatin1String(".rtf"))
        return std::make_unique<ReportRtfExport>();
    if (ext == QLatin1String(".xls"))
        return std::make_unique<ReportXlsExport>();
    if (ext == QLatin1String(".htm") || ext == QLatin1String(".html"))
        return std::make_unique<ReportHtmlExport>();
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return std::make_unique<ReportImageExport>(ReportImageExport::Jpeg);
    if (ext == QLatin1String(".gif"))
        return std::make_unique<ReportImageExport>(ReportImageExport::Gif);
    if (ext == QLatin1String(".bmp"))
        return std::make_unique<ReportImageExport>(ReportImageExport::Bmp);
    if (ext == QLatin1String(".txt"))
        return std::make_unique<ReportTextExport>();
    return nullptr;
}
