// PDF export through Qt's PDF writer: every page painted as in the preview, text as text with its
// fonts embedded, so the document is searchable and prints as the preview shows it.
#pragma once

#include "report/export.h"

// Each PDF page has the size of its report page and no margins. The document information holds
// `title` and `creator`; the XMP metadata holds those and `subject` and `author` (left out while
// empty). Encryption and permissions are not set: the document allows printing, changing, copying
// and annotating, which is what a report export asks for.
class ReportPdfExport : public ReportExport {
public:
    bool exportPages(const std::vector<ReportPage>& pages, const QString& fileName, QString* error) override;

    // The document as written to the file; empty with `*error` set when painting fails.
    QByteArray document(const std::vector<ReportPage>& pages, QString* error = nullptr) const;

    ReportPdfExport();

    QString creator = reportCreatorText();
    QString subject; // default: the application title
    QString author;
    // Dots per inch of the PDF's painting grid; text and lines are vectors at any value.
    int resolution = 1200;
};
