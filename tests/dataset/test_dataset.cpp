/*
 * Tests the in-memory TClientDataSet against the plan table: the Edit/Append/Insert/Post/Cancel
 * states and Modified, navigation with Bof, Eof and RecNo, index order by plain code units with
 * ties in creation order, bookmarks, Locate, including its search over a large index, filters,
 * field constraints, held-back notifications, event order and master-detail restriction. The
 * PlanTest table carries rules, which the tests show setting Anzahl to 12 on a new record,
 * refusing a post without Nr, and clearing count and amount on some records. The DataSetTest and
 * LocateKeys cases build plain datasets without these rules.
 */
#include "dataset/clientdataset.h"
#include "dataset/datasource.h"
#include "planfixture.h"

#include <QSignalSpy>
#include <functional>
#include <vector>

namespace {

// --- states, Modified and the record rules

TEST_F(PlanTest, StatesAndModifiedFollowEditAppendPostCancel) {
    // fill posts each record with Anzahl 1 and Betrag 10, which is where the 1 below comes from.
    fill({QStringLiteral("100")});
    EXPECT_EQ(plan->State(), dsBrowse);
    EXPECT_FALSE(plan->Modified());

    plan->Edit();
    EXPECT_EQ(plan->State(), dsEdit);
    // Entering edit alone does not set Modified; only a field write does.
    EXPECT_FALSE(plan->Modified());
    plan->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(3);
    EXPECT_TRUE(plan->Modified());
    plan->Cancel();
    EXPECT_EQ(plan->State(), dsBrowse);
    EXPECT_FALSE(plan->Modified());
    EXPECT_EQ(plan->FieldByName(QStringLiteral("Anzahl"))->AsInteger(), 1)
        << "Cancel restores the stored value";

    // The new-record default is visible at once but is not the user's change.
    plan->Append();
    EXPECT_EQ(plan->State(), dsInsert);
    // The 12 comes from the plan rules' new-record handler, which runs before the user types
    // anything, so Modified is still false.
    EXPECT_EQ(plan->FieldByName(QStringLiteral("Anzahl"))->AsInteger(), 12);
    EXPECT_FALSE(plan->Modified());
    plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("200"));
    EXPECT_TRUE(plan->Modified());
    plan->Post();
    EXPECT_EQ(plan->State(), dsBrowse);
    EXPECT_FALSE(plan->Modified());
    EXPECT_EQ(column(*plan), "100,200");
    EXPECT_EQ(column(*plan, QStringLiteral("Anzahl")), "1,12");
}

// A refused post throws with the rule's message and keeps insert state, Modified and the typed
// values, while RecordCount stays 0 because nothing was stored.
TEST_F(PlanTest, RefusedPostKeepsStateAndValues) {
    plan->Append();
    plan->FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(QStringLiteral("ohne Nummer"));
    try {
        plan->Post();
        FAIL() << "post without Nr must raise";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(str(e.message()), "Nummer fehlt!");
    }
    EXPECT_EQ(plan->State(), dsInsert);
    EXPECT_TRUE(plan->Modified());
    EXPECT_EQ(str(plan->FieldByName(QStringLiteral("Bezeichnung"))->AsString()), "ohne Nummer");
    EXPECT_EQ(plan->RecordCount(), 0);

    plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("7"));
    plan->FieldByName(QStringLiteral("Betrag"))->SetAsFloat(-5);
    plan->Post();
    EXPECT_EQ(plan->RecordCount(), 1);
    // The rules clear count and amount on this record, which the test's message calls a heading,
    // even though Betrag was set just before the post.
    EXPECT_TRUE(plan->FieldByName(QStringLiteral("Anzahl"))->IsNull()) << "a heading loses count and amount";
    EXPECT_TRUE(plan->FieldByName(QStringLiteral("Betrag"))->IsNull());
}

// An exception from OnNewRecord cancels the Append: the state goes back to browse, the cursor to
// the record before, and the 12 the handler wrote is not kept.
TEST_F(PlanTest, FailingNewRecordHandlerAbortsTheAppend) {
    fill({QStringLiteral("100")});
    plan->OnNewRecord = [](TDataSet* d) {
        d->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(12);
        throw EDatabaseError(QStringLiteral("kein neuer Datensatz"));
    };
    EXPECT_THROW(plan->Append(), EDatabaseError);
    EXPECT_EQ(plan->State(), dsBrowse);
    EXPECT_EQ(current(*plan), "100");
    plan->Edit();
    EXPECT_EQ(plan->FieldByName(QStringLiteral("Anzahl"))->AsInteger(), 1)
        << "no default leaks into the next edit";
}

// Moving the cursor posts an edited record on its own, and discards an appended record whose only
// value is the new-record default. A rule refusal in that hidden post is rethrown by the move,
// leaving the record in insert state and unstored.
TEST_F(PlanTest, NavigationPostsModifiedRecordAndDropsUntouchedOne) {
    fill({QStringLiteral("100"), QStringLiteral("200")});
    plan->First();
    plan->Edit();
    plan->FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(QStringLiteral("neu"));
    plan->Next();
    EXPECT_EQ(plan->State(), dsBrowse);
    EXPECT_EQ(column(*plan, QStringLiteral("Bezeichnung")), "neu,Zeile 200");

    plan->Append(); // only the default is set: leaving it discards the record
    plan->First();
    EXPECT_EQ(plan->RecordCount(), 2);

    plan->Append();
    plan->FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(QStringLiteral("x"));
    EXPECT_THROW(plan->First(), EDatabaseError) << "the implicit post is refused by the rule";
    EXPECT_EQ(plan->State(), dsInsert);
    EXPECT_EQ(plan->RecordCount(), 2);
}

// --- navigation

struct NavStep {
    // op names an entry of the ops map in the test below; the other fields are the RecNo, Bof and
    // Eof expected right after that step.
    const char* op;
    int recNo;
    bool bof;
    bool eof;
};

// Trace with three records: Prior on the first keeps RecNo 1 and Bof, and Next past the last keeps
// RecNo 3 but sets Eof. Last sets Eof and First sets Bof. SetRecNo(5) clamps to 3 and SetRecNo(0)
// goes to 1, neither setting a flag, while MoveBy(-9) stops at 1 with Bof set.
TEST_F(PlanTest, BofEofAndRecNoFollowTheClassicRules) {
    const std::vector<NavStep> steps = {
        {"open", 1, true, false},    {"prior", 1, true, false},   {"next", 2, false, false},
        {"next", 3, false, false},   {"next", 3, false, true},    {"next", 3, false, true},
        {"prior", 2, false, false},  {"last", 3, false, true},    {"first", 1, true, false},
        {"recno5", 3, false, false}, {"recno0", 1, false, false}, {"moveby-9", 1, true, false},
    };
    fill({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Closing first makes "open" the real first step, so no flag left over from fill can leak into
    // the trace.
    plan->Close();
    const std::map<std::string, std::function<void()>> ops = {
        {"open", [&] { plan->Open(); }},        {"prior", [&] { plan->Prior(); }},
        {"next", [&] { plan->Next(); }},        {"last", [&] { plan->Last(); }},
        {"first", [&] { plan->First(); }},      {"recno5", [&] { plan->SetRecNo(5); }},
        {"recno0", [&] { plan->SetRecNo(0); }}, {"moveby-9", [&] { plan->MoveBy(-9); }},
    };
    int i = 0;
    for (const NavStep& s : steps) {
        ops.at(s.op)();
        EXPECT_EQ(plan->RecNo(), s.recNo) << "step " << i << " " << s.op;
        EXPECT_EQ(plan->Bof(), s.bof) << "step " << i << " " << s.op;
        EXPECT_EQ(plan->Eof(), s.eof) << "step " << i << " " << s.op;
        ++i;
    }
}

// An open empty dataset is both Bof and Eof at RecNo 0, and Edit throws; once closed, Bof reads
// false.
TEST_F(PlanTest, EmptyDatasetIsBofAndEof) {
    EXPECT_TRUE(plan->Bof());
    EXPECT_TRUE(plan->Eof());
    EXPECT_EQ(plan->RecNo(), 0);
    plan->Next();
    EXPECT_TRUE(plan->Eof());
    EXPECT_THROW(plan->Edit(), EDatabaseError);
    plan->Close();
    EXPECT_EQ(plan->RecordCount(), 0);
    EXPECT_FALSE(plan->Bof());
}

// A plain dataset with the plan fields but without the plan rules. Insert at RecNo 2 puts the new
// record into that place, where CurrentRow counts from 0 and RecNo from 1, while Append adds at
// the end. Deleting the first record leaves the cursor on the new first, and deleting the last
// leaves it on the new last with Eof.
TEST(DataSetTest, InsertGoesBeforeCurrentAndAppendToTheEndWithoutIndex) {
    TClientDataSet ds;
    definePlanFields(ds);
    ds.CreateDataSet();
    for (const char* nr : {"a", "b", "c"})
        addLine(ds, QString::fromLatin1(nr));
    ds.SetRecNo(2);
    ds.Insert();
    ds.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(ds.CurrentRow(), 1);
    ds.Post();
    EXPECT_EQ(column(ds), "a,x,b,c");
    EXPECT_EQ(ds.RecNo(), 2);
    addLine(ds, QStringLiteral("z"));
    EXPECT_EQ(column(ds), "a,x,b,c,z");
    EXPECT_EQ(ds.RecNo(), 5);
    ds.First();
    ds.Delete();
    EXPECT_EQ(column(ds), "x,b,c,z");
    EXPECT_EQ(current(ds), "x");
    ds.Last();
    ds.Delete();
    EXPECT_EQ(current(ds), "c") << "deleting the last record leaves the cursor on the new last";
    EXPECT_TRUE(ds.Eof());

    // Under a filter the new record goes before the current one among all records too.
    ds.First();
    // Anzahl 5 hides "x" under the filter; inserting while on "c" then puts "y" before "c" in the
    // full order too, as the unfiltered column shows.
    ds.Edit();
    ds.FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(5);
    ds.Post();
    ds.SetFilter(QStringLiteral("[Anzahl] = 1"));
    ds.SetFiltered(true);
    EXPECT_EQ(column(ds), "b,c");
    ds.Last();
    ds.Insert();
    ds.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("y"));
    ds.FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(column(ds), "b,y,c");
    ds.SetFiltered(false);
    EXPECT_EQ(column(ds), "x,b,y,c");
}

// --- index order

TEST_F(PlanTest, IndexSortsTextAsPlainStringsNullFirstAndKeepsOrderOnPost) {
    // Text keys compare plainly, character by character, so "10" < "100" < "1000" < "101" < "104"
    // < "2" < "9".
    plan->SetIndexFieldNames(QStringLiteral("Nr"));
    fill({QStringLiteral("9"), QStringLiteral("104"), QStringLiteral("2"), QStringLiteral("100"),
          QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1000"), QStringLiteral("101")});
    EXPECT_EQ(column(*plan), "1,10,100,1000,101,104,2,9");

    ASSERT_TRUE(plan->Locate(QStringLiteral("Nr"), QStringLiteral("9")));
    plan->Edit();
    plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("0"));
    // After the post the record moves to its new place at the front and stays current, which makes
    // RecNo 1.
    plan->Post();
    EXPECT_EQ(column(*plan), "0,1,10,100,1000,101,104,2");
    EXPECT_EQ(current(*plan), "0") << "the posted record stays current at its new place";
    EXPECT_EQ(plan->RecNo(), 1);

    // A record without Nr (the rule is off here) sorts before every text.
    plan->BeforePost = nullptr;
    // With BeforePost cleared, a record without Nr posts and sorts first as a null key, showing as
    // the empty first entry.
    plan->Append();
    plan->Post();
    EXPECT_EQ(column(*plan), ",0,1,10,100,1000,101,104,2");
}

// Under "Anzahl;Nr", cc (count 1) comes first, then aa, bb and dd (count 2) by Nr. Under "Anzahl"
// alone the three records with count 2 keep their creation order bb, aa, dd. An unknown index
// field throws and leaves the index empty.
TEST_F(PlanTest, IndexOnSeveralFieldsIsStableForEqualKeys) {
    addLine(*plan, QStringLiteral("bb"), QStringLiteral("1"), 2);
    addLine(*plan, QStringLiteral("aa"), QStringLiteral("2"), 2);
    addLine(*plan, QStringLiteral("cc"), QStringLiteral("3"), 1);
    addLine(*plan, QStringLiteral("dd"), QStringLiteral("4"), 2);
    plan->SetIndexFieldNames(QStringLiteral("Anzahl;Nr"));
    EXPECT_EQ(column(*plan), "cc,aa,bb,dd");
    plan->SetIndexFieldNames(QStringLiteral("Anzahl"));
    EXPECT_EQ(column(*plan), "cc,bb,aa,dd") << "equal keys keep the order of their creation";
    plan->SetIndexFieldNames(QString());
    EXPECT_EQ(column(*plan), "bb,aa,cc,dd");
    EXPECT_THROW(plan->SetIndexFieldNames(QStringLiteral("Gibtsnicht")), EDatabaseError);
    EXPECT_EQ(str(plan->IndexFieldNames()), "");
}

TEST_F(PlanTest, IndexOnLongerAndNonLatinTextsUsesCodeUnitOrder) {
    // The texts share long prefixes; the second set holds a character beyond Latin-1 whose low byte
    // alone ("A") would sort it before "abc".
    const QStringList latin = {
        QStringLiteral("Überweisung"),   QStringLiteral("Zahlung"),        QStringLiteral("abc"),
        QStringLiteral("Bezeichnung 2"), QStringLiteral("Bezeichnung 10"), QStringLiteral("Bezeichnung 1"),
        QStringLiteral("Zahlung")};
    const struct {
        QStringList texts;
        const char* order;
    } cases[] = {
        {latin, "Bezeichnung 1,Bezeichnung 10,Bezeichnung 2,Zahlung,Zahlung,abc,Überweisung"},
        {latin + QStringList{QStringLiteral("a\u0141b")},
         "Bezeichnung 1,Bezeichnung 10,Bezeichnung 2,Zahlung,Zahlung,abc,a\u0141b,Überweisung"},
    };
    for (const auto& c : cases) {
        // Each case empties the table and drops the index, so the records are stored in listed
        // order before the index is set.
        plan->EmptyDataSet();
        plan->SetIndexFieldNames(QString());
        // Nr counts from 10, so the second check maps texts to creation positions: 15 is
        // "Bezeichnung 1", 14 "Bezeichnung 10", 13 "Bezeichnung 2", 11 and 16 the two "Zahlung" in
        // creation order, 12 "abc", 17 "aŁb" and 10 "Überweisung". By code units "Z" (0x5A) comes
        // before "a", and "Ü" (0xDC) after every ASCII text.
        int n = 10;
        for (const QString& text : c.texts)
            addLine(*plan, QString::number(n++), text);
        plan->SetIndexFieldNames(QStringLiteral("Bezeichnung"));
        EXPECT_EQ(column(*plan, QStringLiteral("Bezeichnung")), c.order);
        EXPECT_EQ(column(*plan), c.texts.size() == 7 ? "15,14,13,11,16,12,10" : "15,14,13,11,16,12,17,10")
            << "equal texts keep the order of their creation";
    }
}

// --- bookmarks

TEST_F(PlanTest, BookmarksSurviveCloseOpenAndStaleOnesRaise) {
    // A bookmark survives Close and Open, and Open returns to "1", the first record in index
    // order. After Delete the bookmark is invalid and GotoBookmark throws. Ids are not reused, not
    // even after EmptyDataSet.
    plan->SetIndexFieldNames(QStringLiteral("Nr"));
    fill({QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")});
    ASSERT_TRUE(plan->Locate(QStringLiteral("Nr"), QStringLiteral("2")));
    const TBookmark two = plan->GetBookmark();
    ASSERT_FALSE(two.isEmpty());
    plan->Close();
    plan->Open();
    EXPECT_EQ(current(*plan), "1");
    plan->GotoBookmark(two);
    EXPECT_EQ(current(*plan), "2");

    plan->Delete();
    EXPECT_FALSE(plan->BookmarkValid(two));
    EXPECT_THROW(plan->GotoBookmark(two), EDatabaseError);
    addLine(*plan, QStringLiteral("4"));
    EXPECT_THROW(plan->GotoBookmark(two), EDatabaseError) << "a new record never takes a deleted one's id";
    plan->EmptyDataSet();
    addLine(*plan, QStringLiteral("5"));
    EXPECT_FALSE(plan->BookmarkValid(two));
}

// --- Locate

struct LocateCase {
    // index is set before each search, fields and values go to Locate, and current is the Nr
    // expected afterwards, which stays "101" when nothing is found.
    const char* index;
    const char* fields;
    QVariant values;
    bool found;
    const char* current;
};

// Under the Nr index the records read 100, 101, 200, 300, so "Miete" finds 200 first; without an
// index the stored order puts 300 first. Value comparison minds letter case ("miete" fails), and
// the values follow the order of the field list, not of the index. An over-wide value is simply
// not found, while an unknown field throws.
TEST_F(PlanTest, LocateFindsFirstMatchInIndexOrderOnOneOrTwoFields) {
    addLine(*plan, QStringLiteral("300"), QStringLiteral("Miete"), 12, -1350);
    addLine(*plan, QStringLiteral("100"), QStringLiteral("Lohn"), 13, 4500);
    addLine(*plan, QStringLiteral("200"), QStringLiteral("Miete"), 1, -50);
    addLine(*plan, QStringLiteral("101"), QStringLiteral("Lohn"), 12, 100);
    const std::vector<LocateCase> cases = {
        {"Nr", "Nr", QStringLiteral("200"), true, "200"},
        {"Nr", "Nr", QStringLiteral("20"), false, "101"},
        {"Nr", "Bezeichnung", QStringLiteral("Miete"), true, "200"},
        {"", "Bezeichnung", QStringLiteral("Miete"), true, "300"},
        {"Nr", "bezeichnung", QStringLiteral("miete"), false, "101"},
        {"Bezeichnung;Anzahl", "Bezeichnung;Anzahl", QVariantList{QStringLiteral("Lohn"), 12}, true, "101"},
        {"Bezeichnung;Anzahl", "Anzahl;Bezeichnung", QVariantList{13, QStringLiteral("Lohn")}, true, "100"},
        {"Nr", "Bezeichnung;Anzahl", QVariantList{QStringLiteral("Miete"), 1}, true, "200"},
        {"Nr", "Betrag", -1350.0, true, "300"},
        {"Nr", "Nr", QStringLiteral("1234567"), false, "101"},
    };
    for (const LocateCase& c : cases) {
        plan->SetIndexFieldNames(QString::fromLatin1(c.index));
        // Each case starts on record 101, so a failed search shows that the cursor did not move.
        ASSERT_TRUE(plan->Locate(QStringLiteral("Nr"), QStringLiteral("101")));
        EXPECT_EQ(plan->Locate(QString::fromLatin1(c.fields), c.values), c.found)
            << c.index << " / " << c.fields;
        EXPECT_EQ(current(*plan), c.current) << c.index << " / " << c.fields;
    }
    EXPECT_THROW(plan->Locate(QStringLiteral("Gibtsnicht"), 1), EDatabaseError);
}

TEST_F(PlanTest, LocateOnALargeIndexFindsTheFirstMatchAfterChanges) {
    // Enough records for the coarse search over samples; keys repeat and share prefixes.
    plan->BeforePost = nullptr;
    // Holds back notifications during the 3000 posts; the matching EnableControls follows the
    // loop.
    plan->DisableControls();
    for (int i = 0; i < 3000; ++i) {
        plan->Append();
        if (i % 97 != 0)
            plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QString::number((i * 7919) % 1500));
        // Anzahl runs from -350 to 349.
        plan->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger((i * 31) % 700 - 350);
        plan->Post();
    }
    plan->EnableControls();
    // expectFirst finds the answer by a linear scan through ValueAt in the current index order,
    // where row + 1 is the RecNo, and then checks that Locate from the first record agrees on both
    // whether and where. An empty text is taken to match the records without a value.
    const auto expectFirst = [&](const QString& field, const QVariant& value) {
        const int f = plan->FieldByName(field)->Index();
        int expected = 0;
        for (int row = 0; row < plan->RecordCount() && expected == 0; ++row)
            if (plan->ValueAt(row, f) == value || (value == QString() && plan->ValueAt(row, f).isNull()))
                expected = row + 1; // an empty text is no value, so it finds the records without one
        plan->First();
        EXPECT_EQ(plan->Locate(field, value), expected > 0) << str(field) << " " << str(value.toString());
        if (expected > 0) {
            EXPECT_EQ(plan->RecNo(), expected) << str(field) << " " << str(value.toString());
        }
    };
    for (const char* index : {"Nr", "Anzahl;Nr"}) {
        plan->SetIndexFieldNames(QString::fromLatin1(index));
        // The values include keys that do not occur: "1500" lies past 1499, and "abc" never
        // occurs; the same goes for 350 and 7 in the Anzahl loop below.
        for (const char* nr : {"0", "1", "10", "100", "1000", "1499", "999", "5", "1500", "", "abc"})
            expectFirst(QStringLiteral("Nr"), QString::fromLatin1(nr));
        for (int n : {-350, -1, 0, 1, 349, 350, 7})
            expectFirst(QStringLiteral("Anzahl"), n);
    }
    plan->SetIndexFieldNames(QStringLiteral("Nr"));
    ASSERT_TRUE(plan->Locate(QStringLiteral("Nr"), QStringLiteral("1000")));
    plan->Edit();
    // Renaming "1000" to "Z1" moves the record behind all the digit keys, where the next search
    // must still find it.
    plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("Z1"));
    plan->Post();
    expectFirst(QStringLiteral("Nr"), QStringLiteral("Z1"));
    plan->First();
    plan->Delete();
    expectFirst(QStringLiteral("Nr"), QStringLiteral("0"));
    // Moving many records to the end shifts everything the last search saw.
    for (int i = 0; i < 300; ++i) {
        // Each pass edits the current first record, which then sorts behind the digit keys as a
        // "Z" key, so over 300 passes 300 records move to the end.
        plan->First();
        plan->Edit();
        plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("Z") + QString::number(i));
        plan->Post();
    }
    for (const char* nr : {"5", "999", "1499", "Z0", "Z299"})
        expectFirst(QStringLiteral("Nr"), QString::fromLatin1(nr));
}

// Texts that share the first units the index keys hold, differ in a trailing U+0000 or only
// past them; once with Latin-1 texts only and once with one beyond it, which packs the keys in
// 16-bit units. Every search must find the first equal record in index order, or none.
TEST(LocateKeys, TextsThatShareKeyPrefixesAreTold) {
    // A trailing U+0000 makes "abc" plus NUL a different text from "abc", which the search must
    // tell apart.
    const QString nul(QChar(0));
    const QStringList stored = {
        QStringLiteral("abc"),      QStringLiteral("abc") + nul, QStringLiteral("abcdefg"),
        QStringLiteral("abcdefgh"), QStringLiteral("abcdefgz"),  QStringLiteral("abcdefgh1"),
        QStringLiteral("ab"),       QStringLiteral("abc"),       QStringLiteral("b"),
        QStringLiteral("abd"),      QStringLiteral("abcdefgh")};
    const QStringList sought =
        stored + QStringList{QStringLiteral("a"),         QStringLiteral("abcdef"),
                             QStringLiteral("abcdefgha"), QStringLiteral("abc") + nul + nul,
                             QStringLiteral("zz"),        QStringLiteral("ab\u00e9")};
    // The narrow pass holds Latin-1 texts only; the wide pass adds "abΩ", which per the comment
    // above packs the keys in 16-bit units.
    for (const bool wide : {false, true}) {
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("T"), ftString, 20);
        ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
        ds.CreateDataSet();
        QStringList rows = stored;
        if (wide)
            rows << QStringLiteral("ab\u03a9");
        for (int i = 0; i < rows.size(); ++i) {
            ds.Append();
            ds.Fields(0)->SetAsString(rows[i]);
            ds.Fields(1)->SetAsInteger(i);
            ds.Post();
        }
        ds.SetIndexFieldNames(QStringLiteral("T"));
        // Each search starts from the last record, so finding the first match in index order does
        // not depend on the cursor. "abΩ" exists only in the wide pass, and "abé" is never stored.
        for (const QString& value : sought + QStringList{QStringLiteral("ab\u03a9")}) {
            int expected = 0;
            for (int row = 0; row < ds.RecordCount() && expected == 0; ++row)
                if (ds.ValueAt(row, 0).toString() == value)
                    expected = row + 1;
            ds.Last();
            EXPECT_EQ(ds.Locate(QStringLiteral("T"), value), expected > 0) << wide << " " << str(value);
            if (expected > 0) {
                EXPECT_EQ(ds.RecNo(), expected) << wide << " " << str(value);
            }
        }
        // The second "abc" came later, so it follows the first in index order.
        ASSERT_TRUE(ds.Locate(QStringLiteral("T"), QStringLiteral("abc")));
        // The first "abc" was created with N 0, the later one with N 7.
        EXPECT_EQ(ds.Fields(1)->AsInteger(), 0);
        // With both fields the tie between the two "abc" records is broken by N.
        ASSERT_TRUE(ds.Locate(QStringLiteral("T;N"), QVariantList{QStringLiteral("abc"), 7}));
        EXPECT_EQ(ds.Fields(1)->AsInteger(), 7);
    }
}

// --- filter

struct FilterCase {
    // options holds FilterOptions bits, and rows the expected Nr column in index order.
    const char* filter;
    int options;
    const char* rows;
};

// "and" binds tighter than "or", so the first case also passes 104 through "[Anzahl] = 1";
// parentheses change this. "like" minds letter case unless foCaseInsensitive is set, which also
// affects "=". A field name without brackets works too.
TEST_F(PlanTest, FilterSelectsRowsWithPrecedenceLikeNullAndLetterCase) {
    plan->SetIndexFieldNames(QStringLiteral("Nr"));
    addLine(*plan, QStringLiteral("1"), QStringLiteral("Einnahmen"));
    addLine(*plan, QStringLiteral("100"), QStringLiteral("Lohn Mann"), 13, 4500);
    addLine(*plan, QStringLiteral("104"), QStringLiteral("Sonstige"), 1, 500);
    addLine(*plan, QStringLiteral("900"), QStringLiteral("zeitungen"), 12, -10);
    addLine(*plan, QStringLiteral("901"), QStringLiteral("Ausbildung"), 12, -20);
    const std::vector<FilterCase> cases = {
        {"[Anzahl] = 1 or [Anzahl] = 12 and [Nr] like '9%'", 0, "104,900,901"},
        {"([Anzahl] = 1 or [Anzahl] = 12) and [Nr] like '9%'", 0, "900,901"},
        {"[Betrag] is null", 0, "1"},
        {"not [Betrag] is null and [Betrag] > 100", 0, "100,104"},
        {"[Bezeichnung] like 'Z%'", 0, ""},
        {"[Bezeichnung] like 'Z%'", foCaseInsensitive, "900"},
        {"[Bezeichnung] = 'lohn mann'", foCaseInsensitive, "100"},
        {"Betrag < 0", 0, "900,901"},
    };
    plan->SetFiltered(true);
    for (const FilterCase& c : cases) {
        plan->FilterOptions = c.options;
        plan->SetFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(column(*plan), c.rows) << c.filter;
        // RecordCount counts only the passing records.
        EXPECT_EQ(plan->RecordCount(), QString::fromLatin1(c.rows).split(',', Qt::SkipEmptyParts).size())
            << c.filter;
    }
    plan->SetFiltered(false);
    EXPECT_EQ(plan->RecordCount(), 5);
}

// A syntax error, an unknown field, an open parenthesis and a type mismatch each throw from
// SetFilter, and the previous filter text and its rows stay.
TEST_F(PlanTest, RejectedFilterKeepsThePreviousOne) {
    fill({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    plan->SetFilter(QStringLiteral("[Nr] <> '2'"));
    plan->SetFiltered(true);
    for (const char* bad : {"[Nr] = ", "[Gibtsnicht] = 1", "([Nr] = '1'", "[Anzahl] = 'abc'"}) {
        EXPECT_THROW(plan->SetFilter(QString::fromLatin1(bad)), EDatabaseError) << bad;
        EXPECT_EQ(str(plan->Filter()), "[Nr] <> '2'") << bad;
        EXPECT_EQ(column(*plan), "1,3") << bad;
    }
}

// When a posted record stops passing, the cursor moves to the next passing record in index order.
// When none follows, it stays on the previous record and Eof is set.
TEST_F(PlanTest, PostedRecordLeavingTheFilterMovesCursorToTheFollowingOne) {
    plan->SetIndexFieldNames(QStringLiteral("Nr"));
    fill({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40")});
    plan->SetFilter(QStringLiteral("[Anzahl] = 1"));
    plan->SetFiltered(true);
    ASSERT_TRUE(plan->Locate(QStringLiteral("Nr"), QStringLiteral("20")));
    plan->Edit();
    plan->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(5);
    plan->Post();
    EXPECT_EQ(column(*plan), "10,30,40");
    EXPECT_EQ(current(*plan), "30");
    EXPECT_FALSE(plan->Eof());

    // A new record that does not pass stays out of sight; counts are over passing records only.
    plan->Append();
    // Append leaves Anzahl at the rules' default 12, so the posted "25" fails "[Anzahl] = 1" and
    // stays hidden.
    plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("25"));
    plan->Post();
    EXPECT_EQ(column(*plan), "10,30,40");
    EXPECT_EQ(current(*plan), "30") << "the hidden new record's place is taken by the following one";
    plan->Last();
    plan->Edit();
    plan->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(5);
    plan->Post();
    EXPECT_EQ(current(*plan), "30");
    EXPECT_TRUE(plan->Eof()) << "no record follows the one that left at the end";
    plan->SetFiltered(false);
    EXPECT_EQ(column(*plan), "10,20,25,30,40");
}

TEST_F(PlanTest, FilterRecordHandlerReadsEachRecordThroughTheFields) {
    fill({QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("333")});
    // The handler reads the record under test through FieldByName, so "22", with a length of 2, is
    // the one hidden.
    plan->OnFilterRecord = [](TDataSet* ds) {
        return ds->FieldByName(QStringLiteral("Nr"))->AsString().size() != 2;
    };
    plan->SetFiltered(true);
    EXPECT_EQ(column(*plan), "1,333");
}

// --- fields

TEST_F(PlanTest, TextWidthIsEnforcedWithAClearMessage) {
    // Nr is six wide: the error names the field and the width, and the rejected text leaves the
    // old value. Bezeichnung takes 255 characters, and SetValue checks the width just as
    // SetAsString does.
    plan->Append();
    TField* nr = plan->FieldByName(QStringLiteral("Nr"));
    nr->SetAsString(QStringLiteral("123456"));
    try {
        nr->SetAsString(QStringLiteral("1234567"));
        FAIL() << "seven characters do not fit";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'Nr'"))) << str(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("6"))) << str(e.message());
    }
    EXPECT_EQ(str(nr->AsString()), "123456") << "the rejected text leaves the old value";
    TField* text = plan->FieldByName(QStringLiteral("Bezeichnung"));
    text->SetAsString(QString(255, QLatin1Char('x')));
    EXPECT_THROW(text->SetValue(QString(256, QLatin1Char('x'))), EDatabaseError);
    EXPECT_EQ(text->AsString().size(), 255);
}

// Currency is stored in ten-thousandths, so raw -12345678 is -1234.5678; DisplayFormat "#0.00"
// shows it as -1234.57. Under German settings display and AsString use a comma, and "12,5" becomes
// raw 125000. 0.00005 rounds to raw 1. The large whole value is accepted, while 1e300 is out of
// range and throws.
TEST_F(PlanTest, CurrencyKeepsFourDecimalsAndDisplaysWithItsFormat) {
    TField* betrag = plan->FieldByName(QStringLiteral("Betrag"));
    betrag->DisplayFormat = QStringLiteral("#0.00");
    plan->Append();
    plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("100"));
    betrag->SetAsCurrency(TCurrency::fromRaw(-12345678)); // -1234.5678
    plan->Post();
    EXPECT_EQ(betrag->AsCurrency().raw(), -12345678);
    EXPECT_DOUBLE_EQ(betrag->AsFloat(), -1234.5678);
    EXPECT_EQ(str(betrag->DisplayText()), "-1234.57");
    EXPECT_EQ(str(plan->DisplayTextAt(0, betrag->Index())), "-1234.57");
    {
        TFormatSettingsScope german(germanFormatSettings());
        EXPECT_EQ(str(betrag->DisplayText()), "-1234,57");
        EXPECT_EQ(str(betrag->AsString()), "-1234,5678");
        plan->Edit();
        betrag->SetAsString(QStringLiteral("12,5"));
        EXPECT_EQ(betrag->AsCurrency().raw(), 125000);
    }
    betrag->SetAsString(QStringLiteral("0.00005"));
    EXPECT_EQ(betrag->AsCurrency().raw(), 1) << "half a ten-thousandth rounds away from zero";
    betrag->SetAsFloat(922337203685477.0);
    EXPECT_THROW(betrag->SetAsFloat(1e300), EDatabaseError);
}

// OnGetText is called with display true for DisplayText and false for Text. DisplayTextAt paints
// row 1 without moving the cursor, and SetText goes through OnSetText, which trims the text here.
TEST_F(PlanTest, GetAndSetTextHandlersWinOverTheValue) {
    fill({QStringLiteral("1"), QStringLiteral("2")});
    TField* nr = plan->FieldByName(QStringLiteral("Nr"));
    nr->OnGetText = [](TField* f, QString& text, bool display) {
        text = (display ? QStringLiteral("Nr. ") : QStringLiteral("#")) + f->AsString();
    };
    plan->First();
    nr->OnSetText = [](TField* f, const QString& text) { f->SetAsString(text.trimmed()); };
    EXPECT_EQ(str(nr->DisplayText()), "Nr. 1");
    EXPECT_EQ(str(nr->Text()), "#1");
    EXPECT_EQ(str(plan->DisplayTextAt(1, nr->Index())), "Nr. 2") << "painting a row reads that row";
    EXPECT_EQ(current(*plan), "1");
    plan->Edit();
    nr->SetText(QStringLiteral("  7 "));
    EXPECT_EQ(str(nr->AsString()), "7");
}

// Writing a read-only field throws, and Post with a Required field null throws while keeping edit
// state. Writing in browse state throws too. A read-only dataset reports CanModify false and
// refuses both Edit and Append.
TEST_F(PlanTest, ReadOnlyAndRequiredAreEnforced) {
    fill({QStringLiteral("1")});
    TField* text = plan->FieldByName(QStringLiteral("Bezeichnung"));
    text->SetReadOnly(true);
    plan->Edit();
    EXPECT_THROW(text->SetAsString(QStringLiteral("x")), EDatabaseError);
    text->SetReadOnly(false);
    text->Required = true;
    text->Clear();
    EXPECT_THROW(plan->Post(), EDatabaseError);
    EXPECT_EQ(plan->State(), dsEdit);
    plan->Cancel();
    EXPECT_THROW(plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("2")), EDatabaseError)
        << "writing needs edit or insert state";
    plan->ReadOnly = true;
    EXPECT_FALSE(plan->CanModify());
    EXPECT_THROW(plan->Edit(), EDatabaseError);
    EXPECT_THROW(plan->Append(), EDatabaseError);
}

// Autoinc values count from 1, one per posted record.
TEST(DataSetTest, AutoIncFieldsNumberPostedRecords) {
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
    ds.FieldDefs().Add(QStringLiteral("Name"), ftString, 10);
    ds.CreateDataSet();
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        ds.Fields(1)->SetAsString(QString::number(i));
        ds.Post();
    }
    EXPECT_EQ(column(ds, QStringLiteral("Id")), "1,2,3");
}

// FindField ignores letter case and returns null for an unknown name, while FieldByName throws
// with the shown message, and Fields(4) is past the four fields. EffectiveDisplayWidth 6 matches
// the width of Nr.
TEST_F(PlanTest, FieldLookupAndFieldNames) {
    EXPECT_EQ(plan->FindField(QStringLiteral("betrag")), plan->Fields(3));
    EXPECT_EQ(plan->FindField(QStringLiteral("Gibtsnicht")), nullptr);
    try {
        plan->FieldByName(QStringLiteral("Gibtsnicht"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(str(e.message()), "Feld 'Gibtsnicht' nicht gefunden");
    }
    EXPECT_THROW(plan->Fields(4), EDatabaseError);
    QStringList names;
    plan->GetFieldNames(names);
    EXPECT_EQ(str(names.join(QLatin1Char(';'))), "Nr;Bezeichnung;Anzahl;Betrag");
    EXPECT_EQ(str(plan->ClassName()), "TClientDataSet");
    EXPECT_EQ(str(plan->Name()), "aKalvex");
    EXPECT_EQ(plan->Fields(0)->EffectiveDisplayWidth(), 6);
}

// --- notifications

TEST_F(PlanTest, DisabledControlsHoldBackNotificationsUntilTheOutermostEnable) {
    // DisableControls nests by count: after the inner EnableControls the controls are still
    // disabled and no signal has arrived. The outermost EnableControls sends a single
    // dataSetChanged for everything held back, and scroll signals flow again afterwards.
    TDataSource source;
    source.SetDataSet(plan.get());
    QSignalSpy changed(&source, &TDataSource::dataSetChanged);
    QSignalSpy scrolled(&source, &TDataSource::dataSetScrolled);
    QSignalSpy record(&source, &TDataSource::recordChanged);

    addLine(*plan, QStringLiteral("1"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_GE(record.count(), 1);
    changed.clear();
    record.clear();

    plan->DisableControls();
    plan->DisableControls();
    addLine(*plan, QStringLiteral("2"));
    plan->First();
    plan->EnableControls();
    EXPECT_TRUE(plan->ControlsDisabled());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(scrolled.count(), 0);
    EXPECT_EQ(record.count(), 0);
    plan->EnableControls();
    EXPECT_FALSE(plan->ControlsDisabled());
    EXPECT_EQ(changed.count(), 1);
    plan->Next();
    EXPECT_EQ(scrolled.count(), 1);
}

// addLine gives AfterInsert before AfterPost, and Edit with Cancel gives AfterEdit and
// AfterCancel. Refresh and First together add AfterRefresh and then one AfterScroll, and Delete
// gives BeforeDelete before AfterDelete.
TEST_F(PlanTest, EventsFireInTheirOrder) {
    QStringList log;
    auto note = [&log](const char* name) {
        return [&log, name](TDataSet*) { log << QString::fromLatin1(name); };
    };
    plan->AfterInsert = note("AfterInsert");
    plan->AfterEdit = note("AfterEdit");
    plan->AfterPost = note("AfterPost");
    plan->AfterCancel = note("AfterCancel");
    plan->BeforeDelete = note("BeforeDelete");
    plan->AfterDelete = note("AfterDelete");
    plan->AfterRefresh = note("AfterRefresh");
    plan->AfterScroll = note("AfterScroll");
    addLine(*plan, QStringLiteral("1"));
    plan->Edit();
    plan->Cancel();
    plan->Refresh();
    plan->First();
    plan->Delete();
    EXPECT_EQ(
        str(log.join(QLatin1Char(','))),
        "AfterInsert,AfterPost,AfterEdit,AfterCancel,AfterRefresh,AfterScroll,BeforeDelete,AfterDelete");
}

// The groups rows hold 12, 1 and 99. With the detail indexed and linked on Anzahl, the plan shows
// only the records matching the master's current value, none for 99. A new detail record takes 99
// from the master and so stays visible. Detaching the master shows all four records again.
TEST_F(PlanTest, MasterFieldsRestrictToTheMastersCurrentValues) {
    TClientDataSet groups;
    groups.FieldDefs().Add(QStringLiteral("Anzahl"), ftInteger);
    groups.CreateDataSet();
    for (int n : {12, 1, 99}) {
        groups.Append();
        groups.Fields(0)->SetAsInteger(n);
        groups.Post();
    }
    addLine(*plan, QStringLiteral("100"), QString(), 12);
    addLine(*plan, QStringLiteral("101"), QString(), 1);
    addLine(*plan, QStringLiteral("102"), QString(), 12);
    TDataSource master;
    master.SetDataSet(&groups);
    plan->SetIndexFieldNames(QStringLiteral("Anzahl"));
    plan->SetMasterFields(QStringLiteral("Anzahl"));
    plan->SetMasterSource(&master);
    groups.First();
    EXPECT_EQ(column(*plan), "100,102");
    groups.Next();
    EXPECT_EQ(column(*plan), "101");
    groups.Next();
    EXPECT_EQ(column(*plan), "");
    plan->OnNewRecord = nullptr; // the handler would overwrite the link value
    plan->Append();              // a new detail record takes the master's value and stays in sight
    plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("990"));
    EXPECT_EQ(plan->FieldByName(QStringLiteral("Anzahl"))->AsInteger(), 99);
    plan->Post();
    EXPECT_EQ(column(*plan), "990");
    plan->SetMasterSource(nullptr);
    EXPECT_EQ(plan->RecordCount(), 4);
}

} // namespace
