// Plain-text export: one text line per visual line of the pages, columns placed by the items' x
// positions on a fixed character grid.
#pragma once

#include "report/export.h"

// Writes UTF-8 text with LF line ends (the files this program writes are UTF-8, also where a
// Windows program would use its ANSI code page). Frames are left out, no line is empty: lines and
// rectangles are dropped and a visual line without text gives no text line. Pages follow one
// another without a separator. A left-aligned item starts at its left edge's column, a
// right-aligned one ends at its right edge's column, a centred one is centred on its middle; an
// item that would touch the text before it moves right behind it with one blank between. The
// columns left of the leftmost text of the whole file are removed (the page margin), as are
// blanks at the line ends.
class ReportTextExport : public ReportExport {
public:
    bool exportPages(const std::vector<ReportPage>& pages, const QString& fileName, QString* error) override;

    // The text of the pages as written to the file.
    QString pagesText(const std::vector<ReportPage>& pages) const;

    // Millimetres per character column. 2 mm holds the Journal's columns apart in a 13-pixel Arial.
    double charWidth = 2.0;
};
