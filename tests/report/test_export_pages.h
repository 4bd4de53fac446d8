// Hand-made report pages in the look of the Journal report, for the export tests: a title, a
// column header on a filled band, data rows with right-aligned amounts, a group total and a page
// footer. The process-wide locale is German while a fixture lives, as the amounts are written.
#pragma once

#include "common/folders.h"
#include "common/localefmt.h"
#include "report/reportpage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

struct JournalLine {
    QString nr, text, month, year;
    bool total = false;
};

inline ReportItem pageText(double x, double y, double w, double h, const QString& text, int px,
                           bool bold = false, bool italic = false, int hAlign = Qt::AlignLeft) {
    ReportItem item;
    item.kind = ReportItem::Text;
    item.rect = QRectF(x, y, w, h);
    item.text = text;
    item.font.pixelSize = px;
    item.font.bold = bold;
    item.font.italic = italic;
    item.align = hAlign | Qt::AlignTop;
    return item;
}

inline ReportItem pageLine(double x1, double y, double x2) {
    ReportItem item;
    item.kind = ReportItem::Line;
    item.from = QPointF(x1, y);
    item.to = QPointF(x2, y);
    return item;
}

// Margins 15 mm left and top; amount columns end 155 and 185 mm right of the left margin.
inline ReportPage journalPage(int pageNo, const std::vector<JournalLine>& lines) {
    const double l = 15;
    ReportPage page;
    page.items.push_back(pageText(l, 15, 119, 6, QStringLiteral("Kalvex"), 19, true));
    ReportItem band;
    band.kind = ReportItem::Rect;
    band.rect = QRectF(l, 26, 185, 7);
    band.fill = QColor(0xE3, 0xE3, 0xE3);
    band.color = QColor();
    page.items.push_back(band);
    page.items.push_back(pageLine(l, 26, l + 185));
    page.items.push_back(pageText(l, 27, 17, 5, QStringLiteral("Nr."), 13, true));
    page.items.push_back(pageText(l + 21, 27, 99, 5, QStringLiteral("Bezeichnung"), 13, true));
    page.items.push_back(
        pageText(l + 123, 27, 32, 5, QStringLiteral("Monat"), 12, true, false, Qt::AlignRight));
    page.items.push_back(
        pageText(l + 158, 27, 27, 5, QStringLiteral("Jahr"), 13, true, false, Qt::AlignRight));
    page.items.push_back(pageLine(l, 33, l + 185));
    double y = 34;
    for (const JournalLine& line : lines) {
        const bool b = line.total;
        page.items.push_back(pageText(l, y, 17, 5, line.nr, 13, b, b));
        page.items.push_back(pageText(l + 21, y, 99, 5, line.text, 13, b, b));
        page.items.push_back(pageText(l + 123, y, 32, 5, line.month, 13, b, b, Qt::AlignRight));
        page.items.push_back(pageText(l + 158, y, 27, 5, line.year, 13, b, b, Qt::AlignRight));
        if (line.total)
            page.items.push_back(pageLine(l, y + 5, l + 185));
        y += line.total ? 6 : 5;
    }
    page.items.push_back(pageLine(l, 281, l + 185));
    page.items.push_back(pageText(l, 282, 60, 4, QStringLiteral("13.12.2026, 10:00:00"), 11));
    page.items.push_back(pageText(l + 125, 282, 60, 4, QStringLiteral("Seite: %1").arg(pageNo), 11, false,
                                  false, Qt::AlignRight));
    return page;
}

// Page 1: heading, two lines and the group total; page 2: a heading with characters to escape and a
// line with a non-ASCII description.
inline std::vector<ReportPage> journalPages() {
    return {
        journalPage(
            1,
            {{QStringLiteral("1"), QStringLiteral("Einnahmen"), {}, {}},
             {QStringLiteral("11"), QStringLiteral("Lohn Mann"), QStringLiteral("4.875,00"),
              QStringLiteral("58.500,00")},
             {QStringLiteral("12"), QStringLiteral("Sonstige Einnahmen"), QStringLiteral("41,67"),
              QStringLiteral("500,00")},
             {QStringLiteral("Total"), {}, QStringLiteral("4.916,67"), QStringLiteral("59.000,00"), true}}),
        journalPage(2, {{QStringLiteral("4"), QStringLiteral("R&D <Büro> \"neu\""), {}, {}},
                        {QStringLiteral("41"), QStringLiteral("Gebühren"), QStringLiteral("-43,33"),
                         QStringLiteral("-520,00")}})};
}

class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        savedTitle = appTitle;
        appTitle = QStringLiteral("Kalvex");
    }
    void TearDown() override { appTitle = savedTitle; }

    QString path(const QString& name) const { return tmp.filePath(name); }

    QTemporaryDir tmp;
    TFormatSettingsScope locale{germanFormatSettings()};
    QString savedTitle;
};
