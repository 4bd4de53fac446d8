// HTML export: all pages in one file, one after another, each a fixed-size block with its items
// positioned absolutely, so the page looks as in the preview.
#pragma once

#include "report/export.h"

// The document starts with exactly these four lines, separated by CR LF: the HTML 4.01
// Transitional DOCTYPE, "<html><head>", the meta element declaring text/html in UTF-8, and the
// meta element "Generator" with `generator` as its content. Then follow the title (`title`), the
// style sheet and the body. Lengths are CSS pixels (96 per inch); a page break style stands between
// two pages. Texts are escaped (& < > ") and written in UTF-8.
class ReportHtmlExport : public ReportExport {
public:
    bool exportPages(const std::vector<ReportPage>& pages, const QString& fileName, QString* error) override;

    // The document as written to the file.
    QByteArray document(const std::vector<ReportPage>& pages) const;

    QString generator = reportCreatorText();
};
