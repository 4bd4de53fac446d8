// RTF export: each visual line of a page becomes a table row whose cells follow the items' x
// positions, so columns and right-aligned amounts stay where the page has them.
#pragma once

#include "report/export.h"

// The document: the page size of the first page; the left and top margins at the leftmost and
// topmost text of all pages; a font table of the fonts used; for each page a spacer paragraph of
// the distance to the page's first line (from the second page on it starts a new page) and one
// table row per visual line, of exact height up to the next line. A cell holds one item with its
// font (size rounded to half points), bold, italic, underline, colour and alignment; gaps between
// items become empty cells. Text is 7-bit: characters outside printable ASCII are written as \uN?
// escapes. Page headers and footers are lines of the page like any other and stay text. Lines and
// rectangles are not drawn. `creator` goes into the generator group, `title` into the info group.
class ReportRtfExport : public ReportExport {
public:
    bool exportPages(const std::vector<ReportPage>& pages, const QString& fileName, QString* error) override;

    // The document as written to the file.
    QByteArray document(const std::vector<ReportPage>& pages) const;

    QString creator = reportCreatorText();
};

// `text` as RTF text: "\", "{" and "}" escaped, tab as \tab, line breaks as \line, every character
// outside printable ASCII as \uN? with N the signed 16-bit UTF-16 code unit.
QByteArray rtfText(const QString& text);
