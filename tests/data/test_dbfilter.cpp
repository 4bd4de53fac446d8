/*
 * Covers how filter conditions are built and combined: mkFilter turns a field, operator, dialect
 * and value into condition text, fmtDateLiteral and dateLiteral write dates per dialect, addFilter
 * joins a condition with the present filter, askFilter parses typed input, and dbSearch moves to a
 * matching record. Most cases sit in tables run as parameterised tests named after each case.
 * Condition texts are compared through str, and column lists the Nr values visible while filtered.
 * The three dataset classes of FilterKindsTest differ in how booleans and null are written.
 */
#include "common/datetime.h"
#include "data/dbfilter.h"
#include "planfixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// mkFilter: one table over every field kind, the class names that matter and the dialects.

enum class Flavour { Client, Ado, Tdb };

// One mkFilter call and its expected text; name also becomes the generated test's name.
struct MkCase {
    const char* name;
    Flavour flavour;
    const char* field;
    const char* op;
    const char* dialect;
    const char* value;
    const char* expected;
    bool datasetReads; // the condition must compile as a filter of the client dataset
};

// One field of each kind mkFilter tells apart: text, memo, float, boolean, date-time and blob.
void defineKinds(TClientDataSet& ds) {
    ds.FieldDefs().Add(QStringLiteral("Name"), ftString, 40);
    ds.FieldDefs().Add(QStringLiteral("Notiz"), ftMemo);
    ds.FieldDefs().Add(QStringLiteral("Wert"), ftFloat);
    ds.FieldDefs().Add(QStringLiteral("Aktiv"), ftBoolean);
    ds.FieldDefs().Add(QStringLiteral("Datum"), ftDateTime);
    ds.FieldDefs().Add(QStringLiteral("Bild"), ftBlob);
    ds.CreateDataSet();
}

class FilterKindsTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        defineKinds(client);
        defineKinds(ado);
        defineKinds(tdb);
    }
    // Any flavour other than Ado or Tdb falls to the client dataset.
    TClientDataSet& of(Flavour f) { return f == Flavour::Ado ? ado : f == Flavour::Tdb ? tdb : client; }
    TClientDataSet client;
    TADOTestDataSet ado;
    TTdbTestDataSet tdb;
};

class MkFilterTable : public FilterKindsTest, public ::testing::WithParamInterface<MkCase> {};

TEST_P(MkFilterTable, Condition) {
    const MkCase& c = GetParam();
    TClientDataSet& ds = of(c.flavour);
    const QString result = mkFilter(&ds, QString::fromUtf8(c.field), QString::fromUtf8(c.op),
                                    QString::fromUtf8(c.dialect), QString::fromUtf8(c.value));
    EXPECT_EQ(str(result), c.expected);
    // Only conditions the client dataset's filter parser understands are set, and it must keep the
    // text unchanged.
    if (c.datasetReads) {
        EXPECT_NO_THROW(ds.SetFilter(result));
        EXPECT_EQ(ds.Filter(), result);
    }
}

// English locale: m/d/yyyy and hh:nn:ss.
const MkCase mkCases[] = {
    {"TextPlain", Flavour::Client, "Name", "=", "", "Lohn", "[Name] = 'Lohn' ", true},
    {"TextStarGivesLike", Flavour::Client, "Name", "=", "", "Lohn*", "[Name] like 'Lohn%' ", true},
    {"TextQuestionMarkGivesLike", Flavour::Client, "Name", "=", "", "L?hn", "[Name] like 'L_hn' ", true},
    {"TextOtherOperatorKeepsStar", Flavour::Client, "Name", "<", "", "L*", "[Name] < 'L*' ", true},
    {"TextApostropheDoubled", Flavour::Client, "Name", "=", "", "O'Neil", "[Name] = 'O''Neil' ", true},
    {"MemoStarGivesLike", Flavour::Client, "Notiz", "=", "", "*rot*", "[Notiz] like '%rot%' ", true},
    {"NumberStarRemoved", Flavour::Client, "Wert", ">=", "", "12.5*", "[Wert] >= 12.5 ", true},
    {"NumberDecimalCommaNoCondition", Flavour::Client, "Wert", "=", "", "12,5", "", false},
    {"NumberTextNoCondition", Flavour::Client, "Wert", "=", "", "zwölf", "", false},
    {"BoolClientYesWord", Flavour::Client, "Aktiv", "=", "", "ja", "[Aktiv] = -1 ", true},
    {"BoolClientNoWord", Flavour::Client, "Aktiv", "=", "", "nein", "[Aktiv] = 0 ", true},
    {"BoolOtherClassWords", Flavour::Ado, "Aktiv", "=", "", "Yes", "[Aktiv] = true ", true},
    {"BoolOtherClassFalse", Flavour::Ado, "Aktiv", "<>", "", "0", "[Aktiv] <> false ", true},
    {"DateMidnightLeavesTimeOut", Flavour::Client, "Datum", "=", "", "3/4/2024", "[Datum] = '3/4/2024' ",
     true},
    {"DateWithTime", Flavour::Client, "Datum", ">", "", "3/4/2024 13:05", "[Datum] > '3/4/2024 13:05:00' ",
     true},
    {"DateBelowHundredNoCondition", Flavour::Client, "Datum", "=", "", "1/2/1900", "", false},
    {"DateUnreadableNoCondition", Flavour::Client, "Datum", "=", "", "gestern", "", false},
    {"DateMssqlDialect", Flavour::Client, "Datum", "=", "MSSQL", "3/4/2024", "[Datum] = '4/3/2024' ", false},
    {"DateSqlDialectWithTime", Flavour::Client, "Datum", "<", "Sql", "3/4/2024 13:05:09",
     "[Datum] < '2024-03-04 13:05:09' ", false},
    {"DateAccessDialect", Flavour::Client, "Datum", "=", "access", "3/4/2024", "[Datum] = #2024-03-04# ",
     false},
    {"DateDialectUnreadableNoCondition", Flavour::Client, "Datum", "=", "sql", "gestern", "", false},
    {"BlobStarRemoved", Flavour::Client, "Bild", "=", "", "0x1F*", "[Bild] = 0x1F ", false},
    {"NullWithDialect", Flavour::Client, "Name", "=", "sql", "NULL", "[Name] is NULL ", false},
    {"NullOnTdbDataset", Flavour::Tdb, "Wert", "<>", "", "null", "[Wert] is not null ", true},
    {"NullOnTdbKeepsOtherOperators", Flavour::Tdb, "Wert", "<", "", "null", "[Wert] < null ", false},
    {"NullOnClientKeepsOperator", Flavour::Client, "Name", "=", "", "null", "[Name] = null ", true},
    {"NullOnAnyKind", Flavour::Client, "Aktiv", "<>", "", "Null", "[Aktiv] <> Null ", true},
    {"AbsentFieldNoCondition", Flavour::Client, "Fehlt", "=", "", "1", "", false},
    {"EmptyOperatorNoCondition", Flavour::Client, "Name", "", "", "x", "", false},
    {"EmptyValueNoCondition", Flavour::Client, "Name", "=", "", "", "", false},
};

// Conditions end in a blank; * and ? become like wildcards only for text and memo with =; numbers
// and blobs drop a trailing *; a decimal comma or a word gives no number condition; booleans are
// -1 and 0 on the client class but true and false on Ado; a midnight date leaves out its time;
// MSSQL puts the day first, sql and Access write ISO dates; null becomes is or is not null only
// with a dialect or on the Tdb class.
INSTANTIATE_TEST_SUITE_P(Conditions, MkFilterTable, ::testing::ValuesIn(mkCases),
                         [](const ::testing::TestParamInfo<MkCase>& info) { return info.param.name; });

TEST_F(FilterKindsTest, NullDatasetGivesNoCondition) {
    EXPECT_TRUE(mkFilter(nullptr, QStringLiteral("Name"), QStringLiteral("="), QString(), QStringLiteral("x"))
                    .isEmpty());
}

TEST_F(FilterKindsTest, ClientDateConditionSelectsTheDay) {
    // Both records sit at midnight; the condition for 3/5/2024, read month first, must keep only 5
    // March.
    for (const TDateTime when : {encodeDate(2024, 3, 4), encodeDate(2024, 3, 5)}) {
        client.Append();
        client.FieldByName(QStringLiteral("Datum"))->SetAsDateTime(when);
        client.Post();
    }
    addFilter(&client, mkFilter(&client, QStringLiteral("Datum"), QStringLiteral("="), QString(),
                                QStringLiteral("3/5/2024")));
    ASSERT_EQ(client.RecordCount(), 1);
    client.First();
    EXPECT_EQ(client.FieldByName(QStringLiteral("Datum"))->AsDateTime(), encodeDate(2024, 3, 5));
}

// ---------------------------------------------------------------------------------------------
// fmtDateLiteral and dateLiteral

TEST_F(DataServiceTest, DateLiteralsByDialect) {
    // Dialect names ignore case: mssql writes day/month/year, sql and PostgreSQL quote an ISO
    // date, Access encloses it in #, and empty or dbase give it unquoted. withTime adds a time
    // only when there is one, so a midnight day stays a plain date.
    const TDateTime day = encodeDate(2024, 3, 4);
    const TDateTime timed = day + encodeTime(13, 5, 9);
    struct Case {
        const char* dialect;
        TDateTime value;
        bool withTime;
        const char* expected;
    } cases[] = {
        {"mssql", day, false, "'4/3/2024'"},
        {"MSSQL", timed, true, "'4/3/2024 13:05:09'"},
        {"mssql", day, true, "'4/3/2024'"},
        {"PostgreSQL", timed, false, "'2024-03-04'"},
        {"sql", timed, true, "'2024-03-04 13:05:09'"},
        {"Access", day, true, "#2024-03-04#"},
        {"", timed, true, "2024-03-04 13:05:09"},
        {"dbase", day, false, "2024-03-04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialect);
        EXPECT_EQ(str(fmtDateLiteral(c.value, QString::fromUtf8(c.dialect), c.withTime)), c.expected);
    }
    // The German locale's date separator is ".", its time separator ":"; the pattern's quoted
    // slashes stay slashes, the others follow the locale.
    TFormatSettingsScope german{germanFormatSettings()};
    // The mssql form keeps its slashes and colons under German settings.
    EXPECT_EQ(str(fmtDateLiteral(timed, QStringLiteral("mssql"), true)), "'4/3/2024 13:05:09'");
    // dateLiteral reads its text in the current, German, format; text that is not a date gives an
    // empty literal.
    EXPECT_EQ(str(dateLiteral(QStringLiteral("04.03.2024"), QStringLiteral("sql"), false)), "'2024-03-04'");
    EXPECT_TRUE(dateLiteral(QStringLiteral("kein Datum"), QStringLiteral("sql"), true).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// addFilter on the plan (1, 100, 104, 2; Anzahl of 100 is 13, of 104 is 1)

struct AddCase {
    const char* name;
    const char* oldText;
    bool filtered;
    const char* condition;
    bool result;
    const char* text;
    const char* visible; // the Nr column while filtered
};

class AddFilterTable : public PlanTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddFilterTable, TextAndRecords) {
    const AddCase& c = GetParam();
    plan.SetFilter(QString::fromUtf8(c.oldText));
    plan.SetFiltered(c.filtered);
    // The result must equal Filtered afterwards: true whenever a filter is active at the end, even
    // when the new condition was refused and the old one kept.
    EXPECT_EQ(addFilter(&plan, QString::fromUtf8(c.condition)), c.result);
    EXPECT_EQ(str(plan.Filter()), c.text);
    EXPECT_EQ(plan.Filtered(), c.result);
    EXPECT_EQ(column(plan), c.visible);
}

const AddCase addCases[] = {
    {"EmptyConditionChangesNothing", "[Nr] = '2'", false, "", false, "[Nr] = '2'", "1,100,104,2"},
    {"UnfilteredOldTextDropped", "[Nr] = '2'", false, "[Anzahl] = 1 ", true, "[Anzahl] = 1 ", "104"},
    {"NoOldText", "", true, "[Anzahl] = 1 ", true, "[Anzahl] = 1 ", "104"},
    {"PlainAndChainEnclosed", "[Nr] > '1' and [Nr] < '2'", true, "[Anzahl] = 1 ", true,
     "[Anzahl] = 1  and ([Nr] > '1' and [Nr] < '2')", "104"},
    {"SameConditionOnce", "[Anzahl] = 1  and ([Nr] > '1')", true, "[Anzahl] = 1 ", true,
     "[Anzahl] = 1  and ([Nr] > '1')", "104"},
    {"OneGroupNotEnclosedAgain", "([Nr] > '1')", true, "[Anzahl] = 1 ", true,
     "[Anzahl] = 1  and ([Nr] > '1')", "104"},
    {"GroupsJoinedByOrEnclosed", "([Nr] = '100') or ([Nr] = '104')", true, "[Anzahl] = 13 ", true,
     "[Anzahl] = 13  and (([Nr] = '100') or ([Nr] = '104'))", "100"},
    {"ParenthesisInLiteralIgnored", "([Bezeichnung] = ':)') or ([Nr] = '104')", true, "[Anzahl] = 1 ", true,
     "[Anzahl] = 1  and (([Bezeichnung] = ':)') or ([Nr] = '104'))", "104"},
    {"ConditionWithOrEnclosed", "[Anzahl] = 13", true, "[Nr] = '100' or [Nr] = '2'", true,
     "([Nr] = '100' or [Nr] = '2') and ([Anzahl] = 13)", "100"},
    {"OrInsideLiteralOrWordNotEnclosed", "[Nr] > '1'", true, "[Bezeichnung] <> 'or' and [Nr] <> 'xor' ", true,
     "[Bezeichnung] <> 'or' and [Nr] <> 'xor'  and ([Nr] > '1')", "100,104,2"},
    {"RejectedConditionKeepsFilter", "[Nr] = '2'", true, "[Fehlt] = 1 ", true, "[Nr] = '2'", "2"},
    {"RejectedConditionUnfiltered", "[Nr] = '2'", false, "[Fehlt] = 1 ", false, "", "1,100,104,2"},
};

// The new condition goes first and the old text follows in parentheses unless it is already one
// group; the double blank comes from the condition's trailing blank. Old text that was switched
// off is dropped, a condition already in front is not added again, parentheses inside quotes are
// ignored, and a condition holding the word or is enclosed while or in a literal or inside a word
// is not.
INSTANTIATE_TEST_SUITE_P(Combinations, AddFilterTable, ::testing::ValuesIn(addCases),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return info.param.name; });

TEST_F(PlanTest, AddFilterSameConditionWithOrTwiceLeavesOneCopy) {
    const QString condition = QStringLiteral("[Nr] = '100' or [Nr] = '104'");
    // The second call finds the enclosed condition already in front and adds nothing.
    EXPECT_TRUE(addFilter(&plan, condition));
    EXPECT_TRUE(addFilter(&plan, condition));
    EXPECT_EQ(str(plan.Filter()), "([Nr] = '100' or [Nr] = '104')");
    EXPECT_FALSE(addFilter(nullptr, condition));
}

// ---------------------------------------------------------------------------------------------
// askFilter on the plan

struct AskCase {
    const char* name;
    const char* oldText;
    bool filtered;
    const char* field;
    const char* value;
    bool result;
    const char* text;
    bool filteredAfter;
    const char* visible;
};

class AskFilterTable : public PlanTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskFilterTable, FilterAndRecords) {
    const AskCase& c = GetParam();
    plan.SetFilter(QString::fromUtf8(c.oldText));
    plan.SetFiltered(c.filtered);
    EXPECT_EQ(askFilter(&plan, QString::fromUtf8(c.field), QString::fromUtf8(c.value)), c.result);
    EXPECT_EQ(str(plan.Filter()), c.text);
    EXPECT_EQ(plan.Filtered(), c.filteredAfter);
    EXPECT_EQ(column(plan), c.visible);
    // No dialog is shown unless the value is "?".
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

const AskCase askCases[] = {
    {"TextBeginsWith", "", false, "Bezeichnung", "Sonst", true, "[Bezeichnung] like 'Sonst%'", true, "104"},
    {"TextOwnWildcardStillBeginsWith", "", false, "Bezeichnung", " =*nnahmen ", true,
     "[Bezeichnung] like '%nnahmen%'", true, "1,104"},
    {"TextApostropheDoubled", "", false, "Bezeichnung", "O'Neil", true, "[Bezeichnung] like 'O''Neil%'", true,
     ""},
    {"TextOtherOperatorNoStar", "", false, "Bezeichnung", "<M", true, "[Bezeichnung] < 'M'", true, "1,100"},
    {"NumberGreaterOrEqual", "", false, "Anzahl", ">= 2", true, "[Anzahl] >= 2", true, "100"},
    {"NumberLessOrEqual", "", false, "Anzahl", "<=1", true, "[Anzahl] <= 1", true, "104"},
    {"NumberNotEqualNull", "", false, "Anzahl", "<> null", true, "[Anzahl] <> null", true, "100,104"},
    {"ExtendAddsToPresentFilter", "[Nr] > '1'", true, "Anzahl", "+1", true, "[Nr] > '1' and [Anzahl] = 1",
     true, "104"},
    {"ExtendUsesTextLeftWhenOff", "[Nr] > '1'", false, "Anzahl", "1+", true, "[Nr] > '1' and [Anzahl] = 1",
     true, "104"},
    {"ExtendEnclosesOrText", "[Nr] = '100' or [Nr] = '104'", true, "Anzahl", "+ >1", true,
     "([Nr] = '100' or [Nr] = '104') and [Anzahl] > 1", true, "100"},
    {"WithoutPlusReplaces", "[Nr] > '1'", true, "Anzahl", "13", true, "[Anzahl] = 13", true, "100"},
    {"StarSwitchesOff", "[Nr] = '2'", true, "Nr", "*", true, "[Nr] = '2'", false, "1,100,104,2"},
    {"EmptySwitchesOff", "[Nr] = '2'", true, "Nr", "  ", true, "[Nr] = '2'", false, "1,100,104,2"},
    {"PlusAloneSwitchesOff", "[Nr] = '2'", true, "Nr", "+", true, "[Nr] = '2'", false, "1,100,104,2"},
    {"RejectedPutsPreviousBack", "[Nr] = '2'", true, "Anzahl", "=>2", false, "[Nr] = '2'", true, "2"},
    {"RejectedValuePutsPreviousBack", "[Nr] = '2'", true, "Anzahl", "zwei", false, "[Nr] = '2'", true, "2"},
    {"AbsentFieldChangesNothing", "[Nr] = '2'", true, "Fehlt", "1", false, "[Nr] = '2'", true, "2"},
};

// Text defaults to like with a trailing %, a * in the value becomes % and the trailing % is still
// added; numbers default to =; blanks around the input are ignored. A + before or after the value
// extends the filter text even when it is off, enclosing text that holds or; without + the
// condition replaces it. *, blanks or + alone switch the filter off and keep its text. A reversed
// operator such as => or a word for a number is refused and the earlier filter put back.
INSTANTIATE_TEST_SUITE_P(TypedConditions, AskFilterTable, ::testing::ValuesIn(askCases),
                         [](const ::testing::TestParamInfo<AskCase>& info) { return info.param.name; });

TEST_F(PlanTest, AskFilterQuestionMarkAsksThroughTheSeam) {
    // The scripted dialog returns Lohn as if typed into the input box.
    dialogs.answerInput(true, QStringLiteral("Lohn"));
    EXPECT_TRUE(askFilter(&plan, QStringLiteral("Bezeichnung"), QStringLiteral("?")));
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().kind, TScriptedDialogs::Kind::Input);
    EXPECT_EQ(str(dialogs.last().caption), "Datensatz filtern: (Bezeichnung)");
    EXPECT_EQ(str(dialogs.last().text), "Feld: Bezeichnung\n= , < , > , <= , >= , <>  (Vergleich und "
                                        "Wert)\n\nleer  (Filter aufheben)\n+     (Filter erweitern)");
    EXPECT_EQ(str(plan.Filter()), "[Bezeichnung] like 'Lohn%'");
    EXPECT_EQ(column(plan), "100");

    // A cancelled input gives false and keeps the active filter.
    dialogs.answerInput(false);
    EXPECT_FALSE(askFilter(&plan, QStringLiteral("Bezeichnung"), QStringLiteral("?")));
    EXPECT_EQ(str(plan.Filter()), "[Bezeichnung] like 'Lohn%'");
    EXPECT_TRUE(plan.Filtered());
    // No dialog was asked for beyond the scripted answers.
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

TEST_F(DataServiceTest, AskFilterNullOnTdbDatasetIsATest) {
    TTdbTestDataSet tdb;
    definePlan(tdb);
    addLine(tdb, QStringLiteral("1"), QStringLiteral("Einnahmen"));
    addLine(tdb, QStringLiteral("100"), QStringLiteral("Lohn"), 13);
    // On the Tdb class = null and <> null become is NULL and is not null, selecting the heading
    // and then the line.
    EXPECT_TRUE(askFilter(&tdb, QStringLiteral("Anzahl"), QStringLiteral("=NULL")));
    EXPECT_EQ(str(tdb.Filter()), "[Anzahl] is NULL");
    EXPECT_EQ(column(tdb), "1");
    EXPECT_TRUE(askFilter(&tdb, QStringLiteral("Anzahl"), QStringLiteral("<>null")));
    EXPECT_EQ(str(tdb.Filter()), "[Anzahl] is not null");
    EXPECT_EQ(column(tdb), "100");
}

TEST_F(PlanTest, AskFilterNeedsAnOpenDataset) {
    plan.Close();
    // A closed or null dataset is refused and no filter text is set.
    EXPECT_FALSE(askFilter(&plan, QStringLiteral("Nr"), QStringLiteral("1")));
    EXPECT_FALSE(askFilter(nullptr, QStringLiteral("Nr"), QStringLiteral("1")));
    EXPECT_TRUE(plan.Filter().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// dbSearch on the plan (1 Einnahmen, 100 Lohn Mann 13 4500.00, 104 Sonstige Einnahmen 1 500.00,
// 2 Wohnen)

struct SearchCase {
    const char* name;
    const char* start;
    const char* text;
    int direction;
    bool wholeValues;
    bool result;
    const char* nr;
};

class SearchTable : public PlanTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTable, FoundAndPosition) {
    const SearchCase& c = GetParam();
    ASSERT_TRUE(plan.Locate(QStringLiteral("Nr"), QString::fromUtf8(c.start)));
    // direction 0 searches from the first record, 1 from the next and -1 backward from the prior
    // one; when nothing is found the cursor stays where it was.
    EXPECT_EQ(dbSearch(&plan, QString::fromUtf8(c.text), c.direction, c.wholeValues), c.result);
    EXPECT_EQ(current(plan), c.nr);
}

const SearchCase searchCases[] = {
    {"PartFromTheFirst", "2", "LOHN", 0, false, true, "100"},
    {"WholeValueRefusesPart", "2", "lohn", 0, true, false, "2"},
    {"WholeValueIgnoresCase", "1", "lohn mann", 0, true, true, "100"},
    {"ForwardFromNext", "1", "einnahmen", 1, false, true, "104"},
    {"ForwardPastTheEnd", "104", "einnahmen", 1, false, false, "104"},
    {"ForwardOnTheLastRecord", "2", "wohnen", 1, false, false, "2"},
    {"BackwardFromPrior", "2", "einnahmen", -1, false, true, "104"},
    {"BackwardToTheFirst", "104", "einnahmen", -1, false, true, "1"},
    {"BackwardOnTheFirstRecord", "1", "einnahmen", -1, false, false, "1"},
    {"FieldSelection", "1", "Nr=10", 1, false, true, "100"},
    {"FieldSelectionLeavesOthersOut", "1", "Nr=lohn", 0, false, false, "1"},
    {"QuotedValue", "1", "Bezeichnung=\"Wohnen\"", 0, true, true, "2"},
    {"StarSelectsAllFields", "1", "*=13", 0, true, true, "100"},
    {"CurrencyExportText", "1", "Betrag=500.00", 0, true, true, "104"},
    {"CurrencyPartOfExportText", "1", "Betrag=500", 0, false, true, "100"},
    {"AbsentFieldNoMatch", "1", "Fehlt=1", 0, false, false, "1"},
    {"EmptyText", "104", "", 0, false, false, "104"},
};

// Matching ignores case and wholeValues needs a field's whole text; Field=text limits the search
// to that field, * to all fields, quotes around the value are dropped, and currencies are compared
// as export text with two decimals, so 500 is first found inside 4500.00.
INSTANTIATE_TEST_SUITE_P(Searches, SearchTable, ::testing::ValuesIn(searchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// Texts beyond ASCII are compared lower-cased; numbers whose texts are made by a handler or a
// pattern with words are searched in those texts, not left out as digits-only fields.
TEST_F(PlanTest, SearchBeyondAsciiAndNumbersWithWords) {
    ASSERT_TRUE(plan.Locate(QStringLiteral("Nr"), QStringLiteral("2")));
    plan.Edit();
    plan.FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(QStringLiteral("Wohnen Büro"));
    plan.Post();
    // The upper-case umlaut text is found by part match, but "büro" alone is not the whole value.
    EXPECT_TRUE(dbSearch(&plan, QStringLiteral("BÜRO"), 0, false));
    EXPECT_EQ(current(plan), "2");
    EXPECT_FALSE(dbSearch(&plan, QStringLiteral("büro"), 0, true));
    EXPECT_TRUE(dbSearch(&plan, QStringLiteral("wohnen büro"), 0, true));

    // The handler's word replaces the digits for 13, and the search reads that word.
    plan.FieldByName(QStringLiteral("Anzahl"))->OnGetText = [](TField* f, QString& text, bool) {
        text = f->AsInteger() == 13 ? QStringLiteral("dreizehn") : f->AsString();
    };
    EXPECT_TRUE(dbSearch(&plan, QStringLiteral("Anzahl=DREIZEHN"), 0, true));
    EXPECT_EQ(current(plan), "100");
    plan.FieldByName(QStringLiteral("Anzahl"))->OnGetText = nullptr;

    // The quoted word in the pattern puts " EUR" into the text, which the whole-value search then
    // matches without regard to case.
    plan.FieldByName(QStringLiteral("Betrag"))->DisplayFormat = QStringLiteral("#0.00' EUR'");
    ASSERT_TRUE(plan.Locate(QStringLiteral("Nr"), QStringLiteral("1")));
    EXPECT_TRUE(dbSearch(&plan, QStringLiteral("Betrag=500.00 eur"), 0, true));
    EXPECT_EQ(current(plan), "104");
}

TEST_F(PlanTest, SearchMatchesDisplayTextAndNeedsAnOpenDataset) {
    // DisplayText "4500.0", export text "4500.00".
    plan.FieldByName(QStringLiteral("Betrag"))->DisplayFormat = QStringLiteral("#0.0");
    // A whole value equal to the display text is enough, even though the export text has two
    // decimals.
    EXPECT_TRUE(dbSearch(&plan, QStringLiteral("Betrag=4500.0"), 0, true));
    EXPECT_EQ(current(plan), "100");
    // A closed or null dataset finds nothing.
    plan.Close();
    EXPECT_FALSE(dbSearch(&plan, QStringLiteral("lohn"), 0, false));
    EXPECT_FALSE(dbSearch(nullptr, QStringLiteral("lohn"), 0, false));
}

} // namespace
