/*
 * Exercises the dataset copy, duplicate, bulk-assignment, replace and delete-all helpers on small
 * plan tables with the fields Nr, Bezeichnung, Anzahl and Betrag. Each test builds records through
 * the fixture helpers, calls one helper, then checks its returned count, the rows rowsOf lists
 * (one "Nr|Bezeichnung|Anzahl|Betrag" string per record, nulls shown empty), the cursor and the
 * dataset state. The copy and duplicate helpers share one selection syntax of plain names, "a->b"
 * and "name=value". dbCopy collects a record that fails the post rule in errorList and goes on.
 */
#include "data/dbcopy.h"
#include "data/dbfunc.h"
#include "planfixture.h"

namespace {

// A built-in template like the plan's: headings carry the count 0 that the post rule removes.
class CopyTest : public PlanTest {
protected:
    // The template is defined without the post rule, so its headings keep count 0. The target gets
    // the default definition, whose post rule clears a heading's count and amount; several tests
    // rely on that difference.
    void SetUp() override {
        PlanTest::SetUp();
        definePlan(templ, false);
        addLine(templ, "1", "Einnahmen", 0);
        addLine(templ, "100", "Lohn Mann", 13, 4500);
        addLine(templ, "2", "Wohnen", 0);
        addLine(templ, "200", "Wohnungsmiete", 12, -1350);
        // Rewinding makes "1" current, which the count-based tests then step forward from.
        templ.First();
        definePlan(target);
    }

    TClientDataSet templ;
    TClientDataSet target;
};

TEST_F(CopyTest, TemplateIntoEmptyPlanTwice) {
    // The cursor leaves the first record to show that the default count still copies every record
    // from the start and then puts the source cursor back.
    templ.Next();
    templ.Next(); // "2": the copy must bring the source back here
    // 4 is the number of records added; the headings arrive with a null count because the target's
    // post rule clears the 0.
    EXPECT_EQ(dbCopy(&templ, &target), 4);
    EXPECT_EQ(nrOf(templ), QStringLiteral("2"));
    EXPECT_EQ(rowsOf(target), QStringList({"1|Einnahmen||", "100|Lohn Mann|13|4500", "2|Wohnen||",
                                           "200|Wohnungsmiete|12|-1350"}));

    // An empty selection and key with count 0 act like the defaults; with no key field nothing is
    // matched, so all four are appended again and the target holds 8.
    EXPECT_EQ(dbCopy(&templ, &target, QString(), QString(), 0), 4);
    EXPECT_EQ(target.RecordCount(), 8);
    EXPECT_EQ(nrOf(templ), QStringLiteral("2"));
    // No insert is left open after the copy.
    EXPECT_EQ(target.State(), dsBrowse);
    EXPECT_TRUE(errorList.isEmpty());
}

TEST_F(CopyTest, CountsPickRecordsFromTheCurrentOne) {
    templ.Next(); // "100"
    // Count 2 starts at the current record, so it takes 100 and the heading 2 after it, not the
    // first two of the table.
    EXPECT_EQ(dbCopy(&templ, &target, QString(), QString(), 2), 2);
    EXPECT_EQ(rowsOf(target), QStringList({"100|Lohn Mann|13|4500", "2|Wohnen||"}));
    EXPECT_EQ(nrOf(templ), QStringLiteral("100"));

    // -1: the current record only, left in the target for the caller to post.
    templ.Last();
    // The result 0 counts posted records; the copy of 200 still waits in insert state.
    EXPECT_EQ(dbCopy(&templ, &target, QString(), QString(), -1), 0);
    EXPECT_EQ(target.State(), dsInsert);
    EXPECT_EQ(nrOf(target), QStringLiteral("200"));
    EXPECT_TRUE(dbFunc(&target, "post", 0));
    // Posting through dbFunc adds the pending copy to the two earlier ones.
    EXPECT_EQ(target.RecordCount(), 3);
}

TEST_F(CopyTest, RecordEqualToTheNewRecordDefaultsIsNotAdded) {
    TClientDataSet loose; // no post rule: only the equality check can keep the record out
    definePlan(loose, false);
    templ.EmptyDataSet();
    templ.Append(); // Anzahl 12 from the new-record handler, the rest null
    templ.Post();
    addLine(templ, "5", "x", 12);
    // The first record holds only what a new record gets anyway, so it is skipped and only "5"
    // counts.
    EXPECT_EQ(dbCopy(&templ, &loose), 1);
    EXPECT_EQ(rowsOf(loose), QStringList({"5|x|12|"}));
    EXPECT_TRUE(errorList.isEmpty());
}

TEST_F(CopyTest, SelectionRenamesFixesAndLeavesOut) {
    // A plain name copies a field, "a->b" copies a into b, and "name=value" stores a fixed value,
    // with everything after the first "=" taken as the value.
    EXPECT_EQ(dbCopy(&templ, &target, "Nr;Bezeichnung->Bezeichnung;Betrag=7.5;Anzahl=a=b"), 4);
    // "Anzahl=a=b" cannot be stored in an integer: only that entry is skipped and the new-record
    // default stays; "1" and "2" are headings whose count and amount the post rule clears.
    EXPECT_EQ(rowsOf(target), QStringList({"1|Einnahmen||", "100|Lohn Mann|12|7.5", "2|Wohnen||",
                                           "200|Wohnungsmiete|12|7.5"}));
    // "*" takes every field and "-name" removes one, so only Nr and the fixed Bezeichnung are
    // written; with key Nr each record finds its earlier copy and is edited, which is why count 12
    // and amount 7.5 from the first call stay.
    EXPECT_EQ(dbCopy(&templ, &target, "*;-Anzahl;-Betrag;Bezeichnung=a=b", "Nr"), 4);
    EXPECT_EQ(rowsOf(target), QStringList({"1|a=b||", "100|a=b|12|7.5", "2|a=b||", "200|a=b|12|7.5"}));
}

TEST_F(CopyTest, KeyFieldsEditTheMatchingRecord) {
    // The target already holds 100 and 200, with other names and counts and no amount.
    addLine(target, "100", "alt", 13);
    addLine(target, "200", "alt", 1);
    // One key: both matches are edited, the headings appended.
    EXPECT_EQ(dbCopy(&templ, &target, "Nr;Bezeichnung", "Nr"), 4);
    EXPECT_EQ(rowsOf(target),
              QStringList({"1|Einnahmen||", "100|Lohn Mann|13|", "2|Wohnen||", "200|Wohnungsmiete|1|"}));
    // Two keys: only "100" matches on number and count; the others are appended.
    EXPECT_EQ(dbCopy(&templ, &target, "Nr;Anzahl;Betrag", "Nr,Anzahl"), 4);
    QStringList rows = rowsOf(target);
    // Sorting compares the rows as a set, since the numbers 1, 2 and 200 each occur twice and
    // their order is not what is checked.
    rows.sort();
    QStringList expected{"1|Einnahmen||", "1|||", "100|Lohn Mann|13|4500",
                         "2|Wohnen||",    "2|||", "200|Wohnungsmiete|1|",
                         "200||12|-1350"};
    expected.sort();
    EXPECT_EQ(rows, expected);
}

TEST_F(CopyTest, ReadOnlyAndAutoIncTargetFieldsAreNeverWritten) {
    TClientDataSet withId;
    // The auto-increment field gets its own value, never the source's 777.
    withId.FieldDefs().Add("Id", ftAutoInc);
    withId.FieldDefs().Add("Nr", ftString, 6);
    withId.FieldDefs().Add("Bezeichnung", ftString, 255);
    withId.CreateDataSet();
    // The read-only field must stay null although the source has a value for it.
    withId.FieldByName("Bezeichnung")->ReadOnly = true;

    TClientDataSet source;
    source.FieldDefs().Add("Id", ftInteger);
    source.FieldDefs().Add("Nr", ftString, 6);
    source.FieldDefs().Add("Bezeichnung", ftString, 255);
    source.CreateDataSet();
    source.Append();
    source.FieldByName("Id")->SetAsInteger(777);
    source.FieldByName("Nr")->SetAsString("1");
    source.FieldByName("Bezeichnung")->SetAsString("geschützt");
    source.Post();

    // Only Nr is written, yet the record still counts as copied.
    EXPECT_EQ(dbCopy(&source, &withId), 1);
    EXPECT_NE(withId.FieldByName("Id")->AsInteger(), 777);
    EXPECT_TRUE(withId.FieldByName("Bezeichnung")->IsNull());
    EXPECT_EQ(nrOf(withId), QStringLiteral("1"));

    // Even with a selection naming both protected fields, copyRecord writes only Nr and returns 1,
    // the number of fields written, leaving the target in insert for the caller.
    EXPECT_EQ(copyRecord(&source, &withId, "Id;Nr;Bezeichnung->Bezeichnung"), 1);
    EXPECT_EQ(withId.State(), dsInsert);
    EXPECT_NE(withId.FieldByName("Id")->AsInteger(), 777);
    EXPECT_TRUE(withId.FieldByName("Bezeichnung")->IsNull());
}

TEST_F(CopyTest, FailingRecordsAreNotedAndTheCopyGoesOn) {
    // A record without a number fails the target's post rule.
    templ.Append();
    templ.FieldByName("Bezeichnung")->SetAsString("ohne Nummer");
    templ.Post();
    // The failing fifth record is left out of the result and the target, its message is collected,
    // and its insert is dropped so the target ends in browse.
    EXPECT_EQ(dbCopy(&templ, &target), 4);
    EXPECT_EQ(target.RecordCount(), 4);
    EXPECT_EQ(target.State(), dsBrowse);
    EXPECT_EQ(errorList, QStringList{"Nummer fehlt!"});
}

TEST_F(PlanTest, PostSafe) {
    EXPECT_FALSE(postSafe(&plan, true, false)); // nothing pending
    plan.Edit();
    plan.FieldByName("Bezeichnung")->SetAsString("x");
    // A pending edit is posted and true returned.
    EXPECT_TRUE(postSafe(&plan, true, false));
    EXPECT_EQ(plan.State(), dsBrowse);

    // Each pair is (cancel, raise) for an empty appended record that the post rule refuses: with
    // neither flag the insert stays open and false comes back, cancel drops the insert, raise
    // throws instead of returning.
    for (const auto& [cancel, raise] :
         std::initializer_list<std::pair<bool, bool>>{{false, false}, {true, false}, {false, true}}) {
        plan.Append();
        if (raise)
            EXPECT_THROW(postSafe(&plan, cancel, raise), EDatabaseError);
        else
            EXPECT_FALSE(postSafe(&plan, cancel, raise));
        EXPECT_EQ(plan.State(), cancel ? dsBrowse : dsInsert);
        // Any insert still open is cancelled before the next pair appends.
        plan.Cancel();
    }
    // A null dataset gives false, with both flags at their defaults.
    EXPECT_FALSE(postSafe(nullptr));
}

TEST_F(PlanTest, DupliLeavesAnUnpostedCopy) {
    plan.Next(); // "100"
    // 4 is the number of fields written into the copy.
    EXPECT_EQ(dbDupli(&plan), 4);
    EXPECT_EQ(plan.State(), dsInsert);
    EXPECT_EQ(plan.FieldByName("Nr")->AsString(), QStringLiteral("100"));
    EXPECT_EQ(plan.FieldByName("Bezeichnung")->AsString(), QStringLiteral("Lohn Mann"));
    EXPECT_EQ(plan.FieldByName("Anzahl")->AsInteger(), 13);
    EXPECT_EQ(plan.FieldByName("Betrag")->AsCurrency(), TCurrency::fromInt(4500));
    // Cancelling the unposted copy leaves the record count unchanged.
    plan.Cancel();
    EXPECT_EQ(plan.RecordCount(), 4);
}

TEST_F(PlanTest, DupliOfAHeadingStaysAHeading) {
    // The heading's null count overrides the new-record default 12.
    EXPECT_EQ(dbDupli(&plan), 4);
    EXPECT_TRUE(plan.FieldByName("Anzahl")->IsNull());
    // The amount set on the heading copy is cleared again by the post rule, so both rows read as
    // bare headings.
    plan.FieldByName("Betrag")->SetAsCurrency(TCurrency::fromInt(5));
    EXPECT_TRUE(dbFunc(&plan, "post", 0));
    EXPECT_EQ(rowsOf(plan).mid(0, 2), QStringList({"1|Einnahmen||", "1|Einnahmen||"}));
}

TEST_F(PlanTest, DupliWithSelectionAndFixedValue) {
    plan.Next(); // "100"
    // 3 fields are written: the fixed number 101, the name, and the amount moved into Anzahl; the
    // absent Fehlt is skipped and Betrag, not selected, stays null.
    EXPECT_EQ(dbDupli(&plan, "Nr=101;Bezeichnung;Betrag->Anzahl;Fehlt"), 3);
    EXPECT_EQ(nrOf(plan), QStringLiteral("101"));
    EXPECT_EQ(plan.FieldByName("Bezeichnung")->AsString(), QStringLiteral("Lohn Mann"));
    EXPECT_EQ(plan.FieldByName("Anzahl")->AsInteger(), 4500);
    EXPECT_TRUE(plan.FieldByName("Betrag")->IsNull());
    plan.Close();
    // A closed dataset gets nothing written and gives 0.
    EXPECT_EQ(dbDupli(&plan), 0);
}

class SetValuesTest : public PlanTest {
protected:
    void SetUp() override {
        PlanTest::SetUp();
        fillMore();
    }

    // Adds four lines with count 12 after the fixture's four plan rows and rewinds, so the plan
    // holds eight records.
    void fillMore() {
        addLine(plan, "200", "Miete", 12, -1350);
        addLine(plan, "300", "Essen", 12, -1000);
        addLine(plan, "301", "Telefon", 12, -120);
        addLine(plan, "302", "Putzen", 12, -10);
        plan.First();
    }
};

TEST_F(SetValuesTest, RecordsThatLeaveTheFilterAreEachVisitedOnce) {
    QStringList visited;
    // The original rule is kept and called last, so the counting wrapper keeps the plan's own
    // checks.
    const auto rule = plan.BeforePost;
    plan.BeforePost = [&visited, rule](TDataSet* d) {
        visited << nrOf(*d);
        if (nrOf(*d) == QLatin1String("301"))
            throw EDatabaseError("gesperrt");
        rule(d);
    };
    // Setting Anzahl to 5 moves each posted record out of this filter, which changes the records
    // under the cursor while the loop runs.
    plan.SetFilter("Anzahl = 12");
    plan.SetFiltered(true);
    ASSERT_EQ(plan.RecordCount(), 4);

    // Three of the four change; 301 is refused, yet each record is visited exactly once although
    // the filter shrinks after every post.
    EXPECT_EQ(dbSetValues(&plan, "Anzahl=5", 0, true), 3);
    EXPECT_EQ(visited, QStringList({"200", "300", "301", "302"}));
    EXPECT_EQ(rowsOf(plan), QStringList({"301|Telefon|12|-120"}));
    plan.SetFiltered(false);
    EXPECT_EQ(rowsOf(plan), QStringList({"1|Einnahmen||", "100|Lohn Mann|13|4500",
                                         "104|Sonstige Einnahmen|1|500", "2|Wohnen||", "200|Miete|5|-1350",
                                         "300|Essen|5|-1000", "301|Telefon|12|-120", "302|Putzen|5|-10"}));
    // No edit is left open after the refused post.
    EXPECT_EQ(plan.State(), dsBrowse);
}

TEST_F(DataServiceTest, EveryRecordIsVisitedOnceWhateverTheCursorDoes) {
    // The same walk runs on both dataset classes, which may place the cursor differently when a
    // posted record leaves the filter; here the first record is the refused one.
    for (bool tdb : {false, true}) {
        SCOPED_TRACE(tdb);
        std::unique_ptr<TClientDataSet> ds(tdb ? new TTdbTestDataSet : new TClientDataSet);
        definePlan(*ds);
        for (const char* nr : {"200", "300", "301", "302"})
            addLine(*ds, nr, "x", 12);
        QStringList visited;
        const auto rule = ds->BeforePost;
        ds->BeforePost = [&visited, rule](TDataSet* d) {
            visited << nrOf(*d);
            if (nrOf(*d) == QLatin1String("200"))
                throw EDatabaseError("gesperrt");
            rule(d);
        };
        ds->SetFilter("Anzahl = 12");
        ds->SetFiltered(true);
        EXPECT_EQ(dbSetValues(ds.get(), "Anzahl=5", 0, true), 3);
        EXPECT_EQ(visited, QStringList({"200", "300", "301", "302"}));
        // Its amount is empty because addLine was given none.
        EXPECT_EQ(rowsOf(*ds), QStringList({"200|x|12|"}));
    }
}

TEST_F(SetValuesTest, ReplaceNeverHandlesARecordTwice) {
    plan.EmptyDataSet();
    addLine(plan, "500", "aa", 1);
    addLine(plan, "501", "xa", 1);
    plan.SetFilter("Bezeichnung like '%a%'");
    plan.SetFiltered(true);
    // "aa" becomes "ba" and stays; "xa" becomes "xb" and leaves behind the last record.
    EXPECT_EQ(dbReplace(&plan, "Bezeichnung", "a", 0, true, "b"), 2);
    EXPECT_EQ(rowsOf(plan), QStringList({"500|ba|1|"}));
}

TEST_F(SetValuesTest, CountsStartAtTheCurrentRecordEvenTheLast) {
    // On the last record count 1 handles just that record; dbReplace without part match needs the
    // whole value to equal "x".
    plan.Last();
    EXPECT_EQ(dbSetValues(&plan, "Bezeichnung=x", 1, true), 1);
    EXPECT_EQ(dbReplace(&plan, "Bezeichnung", "x", 1, false, "y"), 1);
    EXPECT_EQ(rowsOf(plan).last(), QStringLiteral("302|y|12|-10"));
    plan.Locate("Nr", "300");
    // Count 5 from 300 stops at the end of the table after three records, and the records before
    // 300 stay as they were.
    EXPECT_EQ(dbSetValues(&plan, "Bezeichnung=x", 5, true), 3);
    EXPECT_EQ(rowsOf(plan).mid(4),
              QStringList({"200|Miete|12|-1350", "300|x|12|-1000", "301|x|12|-120", "302|x|12|-10"}));
}

TEST_F(SetValuesTest, AssignmentForms) {
    struct Case {
        const char* assignments;
        int count;
        int result;
        QStringList rows; // the lines 100 and 104 afterwards
    };
    // Assignments are separated by ";" or "~"; "1,5" is stored as 1.5; a value may hold "="; an
    // unknown field is skipped while the rest apply; "Betrag=" sets null. The result counts
    // changed records, so a list with no known field gives 0.
    const Case cases[] = {
        {"Bezeichnung=neu;Betrag=1,5", 2, 2, {"100|neu|13|1.5", "104|neu|1|1.5"}},
        {"Bezeichnung=neu~Anzahl=3", 1, 1, {"100|neu|3|4500", "104|Sonstige Einnahmen|1|500"}},
        {"Bezeichnung=a=b;Fehlt=1", 1, 1, {"100|a=b|13|4500", "104|Sonstige Einnahmen|1|500"}},
        {"Fehlt=1;Auch=2", 0, 0, {"100|Lohn Mann|13|4500", "104|Sonstige Einnahmen|1|500"}},
        {"Betrag=", 1, 1, {"100|Lohn Mann|13|", "104|Sonstige Einnahmen|1|500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignments);
        // Each case starts from the same eight records with the cursor on 100, so count 1 changes
        // only 100 and count 2 also 104.
        plan.EmptyDataSet();
        fillPlan();
        fillMore();
        plan.Locate("Nr", "100");
        EXPECT_EQ(dbSetValues(&plan, c.assignments, c.count, true), c.result);
        EXPECT_EQ(rowsOf(plan).mid(1, 2), c.rows);
    }
}

TEST_F(SetValuesTest, WithoutPostEachStopsAfterTheFirstRecordInEdit) {
    // With post false the first record is changed and left in edit, and no later record is touched
    // although count 0 would cover them all.
    EXPECT_EQ(dbSetValues(&plan, "Bezeichnung=x", 0, false), 1);
    EXPECT_EQ(plan.State(), dsEdit);
    EXPECT_EQ(nrOf(plan), QStringLiteral("1"));
    EXPECT_EQ(plan.FieldByName("Bezeichnung")->AsString(), QStringLiteral("x"));
    plan.Cancel();
    // A read-only dataset and an empty one both give 0.
    plan.ReadOnly = true;
    EXPECT_EQ(dbSetValues(&plan, "Bezeichnung=x", 0, true), 0);
    plan.ReadOnly = false;
    plan.EmptyDataSet();
    EXPECT_EQ(dbSetValues(&plan, "Bezeichnung=x", 0, true), 0);
}

TEST_F(SetValuesTest, ReplaceFirstOccurrenceOnly) {
    addLine(plan, "400", "aa-aa", 1);
    addLine(plan, "401", "AA-aa", 1);
    addLine(plan, "402", "aa", 1);
    plan.Locate("Nr", "300");
    struct Case {
        bool partMatch;
        int result;
        QStringList names; // Bezeichnung of 400, 401, 402 afterwards
    };
    // Matching is case-sensitive and only the first occurrence is replaced: with part match
    // "aa-aa" becomes "b-aa" and "AA-aa" becomes "AA-b"; without it only the value that is exactly
    // "aa" changes.
    for (const Case& c : {Case{false, 1, {"aa-aa", "AA-aa", "b"}}, Case{true, 3, {"b-aa", "AA-b", "b"}}}) {
        SCOPED_TRACE(c.partMatch);
        EXPECT_EQ(dbReplace(&plan, "Bezeichnung", "aa", 0, c.partMatch, "b"), c.result);
        // The cursor comes back to the record it started on.
        EXPECT_EQ(nrOf(plan), QStringLiteral("300"));
        QStringList names;
        for (const QString& nr : QStringList{"400", "401", "402"}) {
            plan.Locate("Nr", nr);
            names << plan.FieldByName("Bezeichnung")->AsString();
        }
        EXPECT_EQ(names, c.names);
        // The three names are put back before the next case runs.
        for (const QString& nr : QStringList{"400", "401", "402"}) {
            plan.Locate("Nr", nr);
            plan.Edit();
            plan.FieldByName("Bezeichnung")
                ->SetAsString(nr == "400"   ? "aa-aa"
                              : nr == "401" ? "AA-aa"
                                            : "aa");
            plan.Post();
        }
        plan.Locate("Nr", "300");
    }
    // Replacing a text with itself changes no record, so 0 comes back.
    EXPECT_EQ(dbReplace(&plan, "Bezeichnung", "aa", 0, true, "aa"), 0);
}

TEST_F(SetValuesTest, ReplaceThatLeavesTheFilterAndNegativeCount) {
    plan.SetFilter("Bezeichnung like 'P%' or Bezeichnung like 'T%'");
    plan.SetFiltered(true);
    plan.Last(); // "302"
    // Only Putzen holds a capital P; as Qutzen it leaves the filter, and Telefon stays visible.
    EXPECT_EQ(dbReplace(&plan, "Bezeichnung", "P", 0, true, "Q"), 1);
    EXPECT_EQ(rowsOf(plan), QStringList({"301|Telefon|12|-120"}));

    // A negative count works on every record with the filter off, then switches it back on.
    EXPECT_EQ(dbReplace(&plan, "Bezeichnung", "e", -1, true, "E"), 7);
    EXPECT_TRUE(plan.Filtered());
    EXPECT_EQ(rowsOf(plan), QStringList({"301|TElefon|12|-120"}));
    plan.SetFiltered(false);
    EXPECT_EQ(plan.RecordCount(), 8);
    EXPECT_EQ(rowsOf(plan).at(5), QStringLiteral("300|EssEn|12|-1000"));
}

TEST_F(SetValuesTest, DelAllDeletesTheFilteredRecordsAndReports) {
    plan.SetFilter("Anzahl = 12");
    plan.SetFiltered(true);
    // The scripted dialog answers the report with OK.
    dialogs.answerMessage(mrOk);
    // True asks for one information message with the count after the filtered records are deleted.
    EXPECT_EQ(dbDelAll(&plan, true), 4);
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().type, TMsgType::Information);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("4 gelöscht"));
    plan.SetFiltered(false);
    // Only the four records outside the filter remain.
    EXPECT_EQ(plan.RecordCount(), 4);

    dialogs.clear();
    plan.EmptyDataSet();
    dialogs.answerMessage(mrOk);
    // An empty dataset still gets its report, with the count 0.
    EXPECT_EQ(dbDelAll(&plan, true), 0);
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("0 gelöscht"));

    // A null or closed dataset gives 0 before any report, so the dialog count stays at 1.
    EXPECT_EQ(dbDelAll(nullptr, true), 0);
    plan.Close();
    EXPECT_EQ(dbDelAll(&plan, true), 0);
    EXPECT_EQ(dialogs.calls().size(), 1);
}

TEST_F(PlanTest, DelAllStepsOverRecordsThatRefuse) {
    // Record 100 refuses its deletion by throwing.
    plan.BeforeDelete = [](TDataSet* d) {
        if (nrOf(*d) == QLatin1String("100"))
            throw EDatabaseError("gesperrt");
    };
    // The refusing record is stepped over and the other three deleted; false shows no report.
    EXPECT_EQ(dbDelAll(&plan, false), 3);
    EXPECT_EQ(rowsOf(plan), QStringList({"100|Lohn Mann|13|4500"}));
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

} // namespace
