// The spreadsheet export read back record by record: rows and columns as on the pages, amounts as
// numbers, other texts as Windows-1252 labels.
#include "test_export_pages.h"

#include "common/strutil.h"
#include "report/exportxls.h"
#include "support/filecontent.h"

#include <QVariant>
#include <QtEndian>

#include <cstring>
#include <map>

namespace {

// The records of an exported workbook as this test decodes them. Cells and attributes share the
// (row, column) key, and a later record for the same cell replaces an earlier one.
struct Biff {
    QList<int> types;                                     // record types in file order
    std::map<std::pair<int, int>, QVariant> cells;        // (row, column) -> double or QString
    std::map<std::pair<int, int>, QByteArray> attributes; // (row, column) -> the three attribute bytes
    QList<QByteArray> fonts, formats;                     // FONT options and FORMAT texts in order
    int rows = -1, columns = -1;                          // from DIMENSIONS
    QList<int> pageBreaks;
    bool complete = false; // every record's length fits, nothing follows EOF
};

// Reads a little-endian 16-bit value at byte i; every field read here uses that byte order.
int at16(const QByteArray& b, qsizetype i) {
    return qFromLittleEndian<quint16>(b.constData() + i);
}

Biff readBiff(const QByteArray& b) {
    Biff out;
    qsizetype i = 0;
    // Each record is a 16-bit type and a 16-bit payload length followed by the payload. Reading
    // stops once fewer than four header bytes remain.
    while (i + 4 <= b.size()) {
        const int type = at16(b, i);
        const int len = at16(b, i + 2);
        // A record running past the end returns with complete still false.
        if (i + 4 + len > b.size())
            return out;
        const QByteArray d = b.mid(i + 4, len);
        out.types << type;
        i += 4 + len;
        // The dimensions record: row count at byte 2, column count at byte 6.
        if (type == 0x0000 && len == 8) {
            out.rows = at16(d, 2);
            out.columns = at16(d, 6);
        } else if (type == 0x0003 && len == 15) {
            double v;
            std::memcpy(&v, d.constData() + 7, 8);
            out.cells[{at16(d, 0), at16(d, 2)}] = v;
            out.attributes[{at16(d, 0), at16(d, 2)}] = d.mid(4, 3);
        } else if (type == 0x0004 && len >= 8 && len == 8 + uchar(d[7])) {
            out.cells[{at16(d, 0), at16(d, 2)}] = fromAnsi(d.mid(8));
            out.attributes[{at16(d, 0), at16(d, 2)}] = d.mid(4, 3);
        } else if (type == 0x0031 && len >= 5 && len == 5 + uchar(d[4])) {
            // A font record has option bits at byte 2, with bit 0 read as bold and bit 1 as
            // italic, and a name after the length byte at 4. A bold Arial thus reads "Arial bold".
            out.fonts << d.mid(5) + (at16(d, 2) & 1 ? " bold" : "") + (at16(d, 2) & 2 ? " italic" : "");
        } else if (type == 0x001E && len >= 1 && len == 1 + uchar(d[0])) {
            out.formats << d.mid(1);
        } else if (type == 0x001B) {
            // A page-break record has a count at byte 0, then one 16-bit row per break.
            for (int k = 0; k < at16(d, 0); ++k)
                out.pageBreaks << at16(d, 2 + 2 * k);
        } else if (type == 0x000A) {
            // The end record marks the file complete only when it ends exactly at the last byte.
            // Without an end record, complete stays false.
            out.complete = (i == b.size());
            return out;
        }
    }
    return out;
}

} // namespace

TEST_F(ExportFixture, XlsHoldsTheLinesWithAmountsAsNumbers) {
    ReportXlsExport xls;
    ASSERT_TRUE(xls.exportPages(journalPages(), path("plan.xls"), nullptr));
    const Biff biff = readBiff(readAll(path("plan.xls")));
    ASSERT_TRUE(biff.complete);
    ASSERT_FALSE(biff.types.isEmpty());
    // The workbook must open with a type 0x0009 record and close with the end record.
    EXPECT_EQ(biff.types.first(), 0x0009);
    EXPECT_EQ(biff.types.last(), 0x000A);

    // The row of each description, and every cell inside the dimensions.
    std::map<QString, int> rowOf;
    // rowOf keeps the last row seen for each text, so texts present on both pages ("Kalvex",
    // "Monat") map to their page-2 rows.
    for (const auto& [pos, value] : biff.cells) {
        EXPECT_LT(pos.first, biff.rows);
        EXPECT_LT(pos.second, biff.columns);
        if (value.typeId() == QMetaType::QString)
            rowOf[value.toString()] = pos.first;
    }
    ASSERT_EQ(rowOf.count(QStringLiteral("Lohn Mann")), 1u);
    ASSERT_EQ(rowOf.count(QStringLiteral("Monat")), 1u);
    ASSERT_EQ(rowOf.count(QStringLiteral("Jahr")), 1u);
    ASSERT_EQ(rowOf.count(QStringLiteral("Total")), 1u);

    // The header's columns: Nr., Bezeichnung, Monat, Jahr.
    std::vector<int> headerColumns;
    const int header = rowOf[QStringLiteral("Monat")];
    // Cells are ordered by row, then column, so the header's columns come out left to right.
    // Positions 2 and 3 are therefore Monat and Jahr.
    for (const auto& [pos, value] : biff.cells) {
        if (pos.first == header)
            headerColumns.push_back(pos.second);
    }
    ASSERT_EQ(headerColumns.size(), 4u);
    const int monthColumn = headerColumns[2];
    const int yearColumn = headerColumns[3];

    const struct {
        const char* text;
        double month, year;
    } lines[] = {{"Lohn Mann", 4875.0, 58500.0},
                 {"Sonstige Einnahmen", 41.67, 500.0},
                 {"Total", 4916.67, 59000.0},
                 {"Gebühren", -43.33, -520.0}};
    for (const auto& l : lines) {
        // Amounts must be stored as doubles converted from the German text, e.g. "4.916,67" as
        // 4916.67.
        const int row = rowOf.at(QString::fromUtf8(l.text));
        const QVariant month = biff.cells.at({row, monthColumn});
        const QVariant year = biff.cells.at({row, yearColumn});
        EXPECT_EQ(month.typeId(), QMetaType::Double) << l.text;
        EXPECT_EQ(year.typeId(), QMetaType::Double) << l.text;
        EXPECT_DOUBLE_EQ(month.toDouble(), l.month) << l.text;
        EXPECT_DOUBLE_EQ(year.toDouble(), l.year) << l.text;
    }
    // Consecutive lines of a page stay in consecutive rows.
    EXPECT_EQ(rowOf.at(QStringLiteral("Sonstige Einnahmen")), rowOf.at(QStringLiteral("Lohn Mann")) + 1);
    // Labels are Windows-1252: the read-back through that code page restores them.
    EXPECT_EQ(rowOf.count(QStringLiteral("R&D <Büro> \"neu\"")), 1u);
    EXPECT_EQ(rowOf.count(QStringLiteral("Seite: 2")), 1u);
    // Page 2 starts with its title, the row the page break names.
    ASSERT_EQ(biff.pageBreaks.size(), 1);
    // The single break names page 2's first row, whose column-0 cell is that page's title.
    EXPECT_EQ(biff.cells.at({biff.pageBreaks[0], 0}), QVariant(QStringLiteral("Kalvex")));
    EXPECT_GT(biff.pageBreaks[0], rowOf.at(QStringLiteral("Seite: 1")));

    // Fonts, number formats and alignment as the items have them.
    auto font = [&biff](int row, int column) -> QByteArray {
        // Byte 1 of the attributes holds the font index in its top two bits and the format index
        // in its low six. Byte 2 holds the alignment in its low three bits. An index past the
        // lists gives a marker that fails the comparison.
        const int index = uchar(biff.attributes.at({row, column})[1]) >> 6;
        return index < biff.fonts.size() ? biff.fonts[index] : "<no font>";
    };
    auto format = [&biff](int row, int column) -> QByteArray {
        const int index = uchar(biff.attributes.at({row, column})[1]) & 0x3F;
        return index < biff.formats.size() ? biff.formats[index] : "<no format>";
    };
    auto align = [&biff](int row, int column) { return uchar(biff.attributes.at({row, column})[2]) & 7; };
    const int lohn = rowOf.at(QStringLiteral("Lohn Mann"));
    const int total = rowOf.at(QStringLiteral("Total"));
    EXPECT_EQ(font(lohn, monthColumn), "Arial");
    EXPECT_EQ(font(total, yearColumn), "Arial bold italic");
    EXPECT_EQ(font(header, monthColumn), "Arial bold");
    EXPECT_EQ(format(lohn, yearColumn), "#,##0.00");
    // The Nr cell "11" uses the General format, unlike the amounts' "#,##0.00".
    EXPECT_EQ(format(lohn, 0), "General"); // "11"
    // Right-aligned "Monat" gives 3; the left-aligned description gives 1.
    EXPECT_EQ(align(header, monthColumn), 3);
    EXPECT_EQ(align(lohn, headerColumns[1]), 1);
}

// Accepted forms: German-formatted numbers with '.' only between groups of three digits, ','
// before the decimals and an optional leading minus; digits without grouping pass too. Rejected
// forms: groups of other lengths ("12.5", "1.2.3"), leading zeros ("007"), dates, English
// punctuation, a trailing comma, a lone minus and plain text.
TEST_F(ExportFixture, XlsNumberReadsLocaleNumbersOnly) {
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {{"4.916,67", true, 4916.67}, {"-520,00", true, -520.0}, {"0,5", true, 0.5},
                 {"1234", true, 1234.0},      {"12", true, 12.0},        {"1.234.567", true, 1234567.0},
                 {"1.2.3", false, 0},         {"12.5", false, 0},        {"007", false, 0},
                 {"13.12.2026", false, 0},    {"4,916.67", false, 0},    {"", false, 0},
                 {"Saldo", false, 0},         {"1,", false, 0},          {"-", false, 0}};
    for (const auto& c : cases) {
        // Preset to -1. The value is compared only when the text is accepted, so nothing is
        // required of it on rejection.
        double value = -1;
        EXPECT_EQ(xlsNumber(QString::fromUtf8(c.text), &value), c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}
