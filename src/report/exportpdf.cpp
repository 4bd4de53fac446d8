/*
 * Builds the whole PDF in memory by painting onto a QPdfWriter that writes into a QBuffer, then
 * hands the bytes to writeAtomic. document() sets each page's size before painting it, so a report
 * can mix page sizes. It reads pages.front(), so it needs a non-empty vector; exportPages runs
 * checkPages first. An empty result means painting could not start.
 */
#include "report/exportpdf.h"

#include "common/folders.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

QPageSize pageSizeOf(const ReportPage& page) {
    // FuzzyMatch lets Qt snap a size close to a standard one to that size, e.g. 210 × 297 mm
    // becomes A4.
    return QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

// The title is always written. Subject and author are written only when non-empty. Every value is
// HTML-escaped so that characters such as & or < cannot break the XML.
QByteArray xmpMetadata(const QString& title, const QString& subject, const QString& author,
                       const QString& creator) {
    auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    QString x =
        QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                       "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                       "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n");
    x += QStringLiteral("<dc:format>application/pdf</dc:format>\n");
    x +=
        QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n")
            .arg(esc(title));
    if (!subject.isEmpty()) {
        x += QStringLiteral("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt>"
                            "</dc:description>\n")
                 .arg(esc(subject));
    }
    if (!author.isEmpty())
        x += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                 .arg(esc(author));
    x += QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>\n").arg(esc(creator));
    x += QStringLiteral("</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return x.toUtf8();
}

} // namespace

ReportPdfExport::ReportPdfExport() : subject(applicationTitle()) {}

QByteArray ReportPdfExport::document(const std::vector<ReportPage>& pages, QString* error) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // A resolution of zero or below falls back to 1200 dpi.
        writer.setResolution(resolution > 0 ? resolution : 1200);
        writer.setTitle(title);
        writer.setCreator(creator);
        writer.setDocumentXmpMetadata(xmpMetadata(title, subject, author, creator));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // The first page's size must be set before painter.begin(), which opens that page.
        writer.setPageSize(pageSizeOf(pages.front()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("Das PDF-Dokument kann nicht erzeugt werden.");
            return QByteArray();
        }
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // The size is set before newPage() so the new page is created with it.
                writer.setPageSize(pageSizeOf(pages[i]));
                writer.newPage();
            }
            // The device's own resolution, not the requested one: the writer may round it.
            paintReportPage(pages[i], painter, QPointF(0, 0), writer.resolution() / 25.4);
        }
        painter.end();
    }
    return bytes;
}

bool ReportPdfExport::exportPages(const std::vector<ReportPage>& pages, const QString& fileName,
                                  QString* error) {
    if (!checkPages(pages, error))
        return false;
    const QByteArray pdf = document(pages, error);
    // `*error` is already set by document().
    if (pdf.isEmpty())
        return false;
    return writeAtomic(fileName, pdf, error);
}
