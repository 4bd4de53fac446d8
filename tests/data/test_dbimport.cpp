// Import of delimited text, loading a text file, and the structure listing.
#include "common/strutil.h"
#include "data/dbimport.h"
#include "planfixture.h"
#include "support/filecontent.h"

#include <QTemporaryDir>

namespace {

class ImportTest : public PlanTest {
protected:
    // Import appends at the end, so the last n rows of rowsOf are the imported ones, formatted as
    // Nr|Bezeichnung|Anzahl|Betrag.
    QStringList tail(int n) {
        const QStringList rows = rowsOf(plan);
        return rows.mid(rows.size() - n);
    }
};

TEST_F(ImportTest, PasteAddsOneRecordPerLineAndRejectedLinesGoToTheErrorList) {
    const QStringList lines = {
        "Nr;Bezeichnung;Betrag", "300;Miete;-800", "301;Strom", "", ";ohne Nummer;5", "302;\"Gas\";-50.25\r",
    };
    // Of the five lines after the header, the empty line is skipped and ";ohne Nummer;5" is
    // refused for its empty Nr. That leaves 3 imports and 4 + 3 = 7 records. The quotes around Gas
    // and the trailing \r are stripped.
    EXPECT_EQ(dbImportLines(lines, &plan), 3);

    // Anzahl is no column: it keeps the new record's default 12; a short line leaves Betrag null.
    EXPECT_EQ(tail(3), QStringList({"300|Miete|12|-800", "301|Strom|12|", "302|Gas|12|-50.25"}));
    EXPECT_EQ(plan.RecordCount(), 7);
    EXPECT_EQ(plan.State(), dsBrowse);
    // Each refused line adds the post's error message and then the line itself.
    EXPECT_EQ(errorList, QStringList({"Nummer fehlt!", ";ohne Nummer;5"}));
}

// Which columns count: a mapping renames them in order, "a->b" stands for b, unknown names are
// ignored, and with no known column nothing is imported.
TEST_F(ImportTest, ColumnsAreMatchedThroughTheMappingAndTargetNames) {
    struct Case {
        const char* header;
        const char* mapping;
        const char* line;
        int count;
        const char* lastRow;
    } cases[] = {
        {"Nr\tFarbe\tBetrag", "", "400\trot\t7", 1, "400||12|7"},
        {"a|b|c", "Nr;Betrag", "401|9|Text", 1, "401||12|9"},
        {"x->Nr,y->Bezeichnung", "", "402,Zins", 1, "402|Zins|12|"},
        {"Nr;Bezeichnung", "-;Nr", "Text;403", 1, "403||12|"},
        {"Farbe;Form", "", "rot;rund", 0, nullptr},
        {"Nr;Bezeichnung", "Farbe", "404;x", 0, nullptr},
    };
    // Row by row: tab and pipe delimiters are detected, "a|b|c" with mapping "Nr;Betrag" renames a
    // and b, and c is left out. "x->Nr" counts as Nr. With "-;Nr" only the second column arrives.
    // A mapping shorter than the header leaves the remaining header names unused, so "Farbe" alone
    // imports nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const int before = plan.RecordCount();
        EXPECT_EQ(dbImportLines({c.header, c.line}, &plan, c.mapping), c.count);
        EXPECT_EQ(plan.RecordCount(), before + c.count);
        if (c.lastRow) {
            EXPECT_EQ(tail(1).value(0), QString::fromUtf8(c.lastRow));
        }
    }
    // Even lines imported as zero records add nothing to errorList.
    EXPECT_TRUE(errorList.isEmpty()) << str(errorList.join('\n'));
}

// A number that neither an integer nor an amount can hold (beyond 64 bits) is refused and the
// field keeps what it had (Anzahl its default 12); numbers within range still arrive.
TEST_F(ImportTest, NumbersBeyondTheFieldsRangeAreRefused) {
    const QStringList lines = {
        "Nr;Anzahl;Betrag",
        "500;1e300;-1e300",
        "501;-1e19;1e15",
        "502;7;900000000000000",
    };
    // All three records are created. Only the out-of-range fields are left alone: 1e300 and -1e19
    // (below the 64-bit minimum of about -9.22e18) for Anzahl, and 1e15 for Betrag. 9e14 still
    // arrives in Betrag.
    EXPECT_EQ(dbImportLines(lines, &plan), 3);
    EXPECT_EQ(tail(3), QStringList({"500||12|", "501||12|", "502||7|900000000000000"}));
}

TEST_F(ImportTest, WithoutPostEachTheFirstRecordStaysUnposted) {
    // Passing false as the fourth argument stops after the first record and leaves it unposted in
    // insert state, so the result is 1 and "501" is never read.
    EXPECT_EQ(dbImportLines({"Nr;Bezeichnung", "500;Erster", "501;Zweiter"}, &plan, QString(), false), 1);
    EXPECT_EQ(plan.State(), dsInsert);
    EXPECT_EQ(nrOf(plan), "500");
    plan.Cancel();
    EXPECT_EQ(plan.RecordCount(), 4);
}

TEST_F(ImportTest, NothingIsImportedIntoAClosedOrReadOnlyDatasetOrFromNoLines) {
    EXPECT_EQ(dbImportLines({}, &plan), 0);
    plan.ReadOnly = true;
    EXPECT_EQ(dbImportLines({"Nr", "600"}, &plan), 0);
    plan.ReadOnly = false;
    plan.Close();
    EXPECT_EQ(dbImportLines({"Nr", "600"}, &plan), 0);
    // Reopening shows the same four records, so none of the three calls imported anything.
    plan.Open();
    EXPECT_EQ(plan.RecordCount(), 4);
}

TEST_F(ImportTest, AnAbortEndsTheImportBetweenRecords) {
    int polls = 0;
    const auto abortAfterTwo = [&polls] { return ++polls > 2; };
    // The callback returns true from its third call on. The result of 2 and the browse state show
    // the second record was posted before the import stopped, giving 4 + 2 = 6.
    EXPECT_EQ(dbImportLines({"Nr", "700", "701", "702", "703"}, &plan, QString(), true, abortAfterTwo), 2);
    EXPECT_EQ(plan.State(), dsBrowse);
    EXPECT_EQ(plan.RecordCount(), 6);
}

TEST_F(ImportTest, LoadFromFileReadsTheEncodingAndLineEndsOfTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first file is ANSI with tabs and CRLF, the second UTF-8 with a byte order mark,
    // semicolons and LF. Both must decode "Müll" correctly.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"ansi.txt", toAnsi("Nr\tBezeichnung\r\n800\tMüll\r\n")},
        {"utf8.txt", QByteArray("\xEF\xBB\xBF") + QString("Nr;Bezeichnung\n801;Müll\n").toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(c.name);
        writeAll(file, c.bytes);
        EXPECT_EQ(dbLoadFromFile(&plan, file), 1);
        EXPECT_EQ(tail(1).value(0).section('|', 1, 1), "Müll");
    }
    // A missing file and an empty path both give 0 instead of failing.
    EXPECT_EQ(dbLoadFromFile(&plan, dir.filePath("fehlt.txt")), 0);
    EXPECT_EQ(dbLoadFromFile(&plan, QString()), 0);
}

TEST_F(PlanTest, StructureListsThePlanTableInItsThreeForms) {
    // Marking Nr as required is what yields "no" in the doc form and "not null" in the other two.
    plan.FieldByName("Nr")->Required = true;
    QStringList doc;
    dbStructure(&plan, doc, "doc");
    // Columns are padded to 6 + 20 + 20 + 20 characters, and the 4-character "Null" brings the
    // width to 70, matching the dash line.
    const auto row = [](const char* n, const char* name, const char* type, const char* size,
                        const char* null) {
        return padRight(n, 6) + padRight(name, 20) + padRight(type, 20) + padRight(size, 20) + null;
    };
    EXPECT_EQ(doc, QStringList({
                       "Tabelle",
                       "",
                       row("Nr", "Name", "Typ", "Size", "Null"),
                       QString(70, '-'),
                       row("1", "Nr", "String", "6", "no"),
                       row("2", "Bezeichnung", "String", "255", "yes"),
                       row("3", "Anzahl", "Integer", "i", "yes"),
                       row("4", "Betrag", "Currency", "c", "yes"),
                   }));

    QStringList plain;
    dbStructure(&plan, plain);
    EXPECT_EQ(plain, QStringList({"1;Nr;String;6;not null", "2;Bezeichnung;String;255;", "3;Anzahl;Integer;;",
                                  "4;Betrag;Currency;;"}));

    QStringList crea;
    // The "crea" form separates column definitions with commas, leaving the last one without a
    // comma.
    dbStructure(&plan, crea, "crea");
    EXPECT_EQ(crea, QStringList({"Nr varchar(6) not null,", "Bezeichnung varchar(255),", "Anzahl integer,",
                                 "Betrag currency"}));
}

TEST(StructureTest, GeneralTypeNamesLetTheLaterMatchWin) {
    const std::pair<const char*, const char*> cases[] = {
        {"Smallint", "integer"}, {"AutoInc", "autoinc"},     {"Float", "float"}, {"BCD", "currency"},
        {"Boolean", "boolean"},  {"Time", "time"},           {"Date", "date"},   {"DateTime", "datetime"},
        {"TimeStamp", "time"},   {"WideMemo", "memo"},       {"Blob", "blob"},   {"WideString", "varchar"},
        {"Word", "word"},        {"FixedChar", "fixedchar"},
    };
    // These cases fix the result for type names that contain more than one known part, for example
    // "TimeStamp" gives "time" while "DateTime" gives "datetime".
    for (const auto& c : cases)
        EXPECT_EQ(generalTypeName(c.first), QString(c.second)) << c.first;
}

} // namespace
