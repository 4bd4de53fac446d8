// Export filters: prepared report pages written to a file of one format, chosen by the file's
// extension. Every filter builds the whole file in memory and replaces the target atomically, so a
// failed export leaves an existing file of that name whole.
#pragma once

#include "report/reportpage.h"

#include <QString>

#include <memory>
#include <vector>

// The maker's web address inside the creator and generator texts.
inline const QString kReportMakerAddress = QStringLiteral("www.harvok.de");

// The creator text of the PDF and RTF exports and the generator of the HTML export: the application
// title (applicationTitle() of common/folders.h), " (", the maker's address and ")".
QString reportCreatorText();

class ReportExport {
public:
    virtual ~ReportExport() = default;

    // Writes `pages` in this filter's format to `fileName`. True when the file is complete; false
    // with a German message in `*error` (when given) otherwise; then an existing file of that name
    // is unchanged. No pages is a failure as well ("Keine Seiten zum Exportieren."): an empty export
    // would replace a good file with nothing.
    virtual bool exportPages(const std::vector<ReportPage>& pages, const QString& fileName,
                             QString* error) = 0;

    // The report name. The preview window sets it before each export; the PDF writes it as the
    // document title, RTF and HTML as their document titles. Default: the application title.
    QString title;

protected:
    ReportExport();
    // For the filters: true when there is something to write, else false with the message above.
    static bool checkPages(const std::vector<ReportPage>& pages, QString* error);
    // Stores `message` in `*error` when given; returns false.
    static bool fail(QString* error, const QString& message);
    // Replaces `fileName` atomically with `content`; false with the German cause otherwise.
    static bool writeAtomic(const QString& fileName, const QByteArray& content, QString* error);
};

// The filter for a lower-case extension with its dot: ".pdf", ".rtf", ".xls", ".htm", ".html",
// ".jpg", ".jpeg", ".gif", ".bmp", ".txt". Any other text (also upper case or no dot) gives nullptr.
std::unique_ptr<ReportExport> exportForExtension(QString ext);
