// The built-in Journal template over the plan's report table.
#include "reportfixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class JournalTest : public ::testing::Test {
protected:
    // The template needs the table's fields, so they are defined first. The source is registered
    // after loading, and prepare() then finds "frep.dbReport"; without it, prepare fails as the
    // expression tests show.
    void SetUp() override {
        defineReportTable(table);
        ASSERT_TRUE(report.loadFromFile(journalPath())) << str(report.lastError());
        report.addDataSource(&source);
    }

    // The German settings stay in force for each whole test, so amounts print as "4.875,00".
    // Members are destroyed in reverse order, so report goes first, then the source, then the
    // table they point at.
    TFormatSettingsScope locale{germanFormatSettings()};
    TClientDataSet table;
    // The source keeps a pointer to table, which is declared above it and so outlives it.
    ReportDataSetSource source{QStringLiteral("frep.dbReport"), QStringLiteral("dbReport"), &table};
    Report report;
};

TEST_F(JournalTest, DefaultPlanPrintsGroupsTotalsAndSaldo) {
    fillDefaultPlan(table);
    // The group, total and saldo lines checked below assume exactly this plan of 32 records.
    ASSERT_EQ(table.RecordCount(), 32);
    ASSERT_TRUE(report.prepare()) << str(report.lastError());
    ASSERT_EQ(report.pages().size(), 1u);
    EXPECT_EQ(report.name(), QStringLiteral("Kalvex"));

    const QStringList lines = textLines(report.pages()[0]);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Kalvex"));
    EXPECT_EQ(lines[1], QStringLiteral("Nr.|Bezeichnung|Monat|Jahr"));
    // Heading with empty amounts, its lines, the group's total; the next group right after.
    const QStringList group1 = lines.mid(2, 5);
    // The monthly column is the yearly amount divided by 12 and rounded: 58.500,00 / 12 = 4.875,00
    // and 500,00 / 12 = 41,67. The total adds these: 4.875,00 + 41,67 = 4.916,67.
    EXPECT_EQ(group1,
              QStringList({QStringLiteral("1|Einnahmen"), QStringLiteral("100|Lohn Mann|4.875,00|58.500,00"),
                           QStringLiteral("104|Sonstige Einnahmen|41,67|500,00"),
                           QStringLiteral("Total|4.916,67|59.000,00"), QStringLiteral("2|Wohnen")}));
    // Negative amounts keep their sign in both columns: -520,00 / 12 = -43,333, which rounds to
    // -43,33.
    EXPECT_TRUE(lines.contains(QStringLiteral("602|Benzin|-43,33|-520,00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total|-205,83|-2.470,00"))); // group 4
    // There is one total line for each group. The saldo line does not contain "Total|", so it is
    // not counted.
    EXPECT_EQ(lines.filter(QStringLiteral("Total|")).size(), 8);
    // The monthly balance adds the rounded monthly amounts (368,34), not the year / 12 (368,33).
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("Saldo|368,34|4.420,00"));
    // The footer holds a date and time, then the page number. Only its pattern is checked, because
    // the time changes from run to run.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}, \\d\\d:\\d\\d:\\d\\d\\|Seite: 1$"))
            .match(lines.last())
            .hasMatch())
        << str(lines.last());
    // The report moves the dataset's cursor but never closes it.
    EXPECT_TRUE(table.Active());
}

TEST_F(JournalTest, GeometryFollowsTheTemplate) {
    fillDefaultPlan(table);
    ASSERT_TRUE(report.prepare());
    const ReportPage& page = report.pages()[0];
    EXPECT_EQ(page.size, QSizeF(210, 297));
    const ReportItem* heading = nullptr;
    const ReportItem* fill = nullptr;
    const ReportItem* jahr = nullptr;
    const ReportItem* seite = nullptr;
    for (const ReportItem& item : page.items) {
        // The only rectangle on the page is the filled column header. For each kind, the last
        // matching item wins.
        if (item.kind == ReportItem::Rect)
            fill = &item;
        else if (item.text == QStringLiteral("Kalvex"))
            heading = &item;
        else if (item.text == QStringLiteral("58.500,00"))
            jahr = &item;
        else if (item.text.startsWith(QStringLiteral("Seite:")))
            seite = &item;
    }
    // All four items must be found before they are dereferenced below.
    ASSERT_TRUE(heading && fill && jahr && seite);
    EXPECT_DOUBLE_EQ(heading->rect.left(), 15.0);
    EXPECT_DOUBLE_EQ(heading->rect.top(), 15.0);
    EXPECT_TRUE(heading->font.bold);
    EXPECT_EQ(heading->font.pixelSize, 19);
    // Column header below the 11 mm page header, filled in the 3D light system colour.
    EXPECT_EQ(fill->rect, QRectF(15, 26, 185, 7));
    EXPECT_EQ(fill->fill, QColor(0xE3, 0xE3, 0xE3));
    // Amounts end at the right margin; the page footer sits on the bottom margin.
    EXPECT_DOUBLE_EQ(jahr->rect.right(), 200.0);
    EXPECT_TRUE(jahr->align & Qt::AlignRight);
    EXPECT_DOUBLE_EQ(seite->rect.right(), 200.0);
    // The footer band starts at 297 - 10 - 6 = 281 mm, and its text sits 1 mm lower, at 282.
    EXPECT_NEAR(seite->rect.top(), 297.0 - 10.0 - 6.0 + 1.0, 1e-9);
    EXPECT_EQ(seite->font.pixelSize, 11);
}

TEST_F(JournalTest, LongTableBreaksIntoPagesWithHeadersFootersAndRunningSaldo) {
    // Three groups of 100 lines; every line 1 x 1.10 a year.
    for (int g = 1; g <= 3; ++g) {
        // A group heading row has zero amounts, so it prints with empty amounts.
        addReportLine(table, QString::number(g), QStringLiteral("Gruppe %1").arg(g), 0, 0);
        for (int i = 0; i < 100; ++i)
            addReportLine(table, QStringLiteral("%1%2").arg(g).arg(i, 3, 10, QLatin1Char('0')),
                          QStringLiteral("Zeile %1").arg(i), 1, 110);
    }
    ASSERT_TRUE(report.prepare()) << str(report.lastError());
    const auto& pages = report.pages();
    // 300 rows and their headings must spill over at least five pages.
    ASSERT_GE(pages.size(), 5u);

    QStringList dataNumbers;
    for (size_t p = 0; p < pages.size(); ++p) {
        const QStringList lines = textLines(pages[p]);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("Kalvex"));
        EXPECT_EQ(lines[1], QStringLiteral("Nr.|Bezeichnung|Monat|Jahr"));
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("|Seite: %1").arg(p + 1))) << str(lines.last());
        // Data rows are recognised by their "Zeile" description; their first field is Nr.
        for (const QString& line : lines)
            if (line.contains(QStringLiteral("|Zeile ")))
                dataNumbers << line.section(QLatin1Char('|'), 0, 0);
        // Nothing runs into the page footer or the bottom margin.
        for (const ReportItem& item : pages[p].items) {
            // A line item has no useful rect, so its lower end point gives its bottom.
            const double bottom =
                item.kind == ReportItem::Line ? std::max(item.from.y(), item.to.y()) : item.rect.bottom();
            EXPECT_LE(bottom, 297.0 - 10.0 + 1e-9);
            // The footer's page number and its date and time (the only texts with ':') are
            // excluded, so every other text must end above 281 mm.
            if (item.kind == ReportItem::Text && !item.text.startsWith(QStringLiteral("Seite")) &&
                !item.text.contains(QLatin1Char(':'))) {
                EXPECT_LE(item.rect.bottom(), 297.0 - 10.0 - 6.0 + 1e-9) << str(item.text);
            }
        }
    }
    // Every row once, in order, across the breaks.
    ASSERT_EQ(dataNumbers.size(), 300);
    // If the sorted list equals the list and has no duplicates, every row printed once and in
    // order.
    QStringList sorted = dataNumbers;
    sorted.sort();
    EXPECT_EQ(dataNumbers, sorted);
    EXPECT_EQ(sorted.removeDuplicates(), 0);

    const QStringList all = allLines(report);
    EXPECT_EQ(all.filter(QStringLiteral("Total|9,00|110,00")).size(), 3); // 100 x 0,09 (1,10 / 12 = 0,0917)
    // The saldo line prints only once, on the last page: 3 × 9,00 = 27,00 and 3 × 110,00 = 330,00.
    EXPECT_EQ(all.filter(QStringLiteral("Saldo|")), QStringList({QStringLiteral("Saldo|27,00|330,00")}));
}

TEST_F(JournalTest, GrowingDescriptionPushesTheNextRowDown) {
    addReportLine(table, QStringLiteral("1"), QStringLiteral("Kurz"), 0, 0);
    // Thirty words are enough to wrap this description inside its column.
    addReportLine(table, QStringLiteral("10"), QStringLiteral("lang ").repeated(30).trimmed(), 1, 100);
    addReportLine(table, QStringLiteral("11"), QStringLiteral("danach"), 1, 100);
    ASSERT_TRUE(report.prepare());
    double longTop = -1, longBottom = -1, nextTop = -1, nrTop = -1;
    for (const ReportItem& item : report.pages()[0].items) {
        if (item.text.startsWith(QStringLiteral("lang"))) {
            longTop = item.rect.top();
            longBottom = item.rect.bottom();
        } else if (item.text == QStringLiteral("danach")) {
            nextTop = item.rect.top();
        } else if (item.text == QStringLiteral("10")) {
            nrTop = item.rect.top();
        }
    }
    ASSERT_GE(longTop, 0);
    // The Nr cell stays level with the top of the row that grew.
    EXPECT_EQ(nrTop, longTop);
    EXPECT_GT(longBottom - longTop, 5.0); // wrapped onto more than one line
    // The next row starts exactly where the grown description ends.
    EXPECT_NEAR(nextTop, longBottom, 1e-9);
}

} // namespace
