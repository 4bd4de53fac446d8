/*
 * Checks dbFunc, which runs a named verb such as post, next, edit, del or reopenx on a dataset and
 * returns whether it succeeded, against the four-record plan supplied by PlanTest. The
 * parameterised VerbTable runs one VerbCase per verb: an optional prepare step, a call in mode 0,
 * then checks of the result, dataset state, record count and current Nr. The later tests cover the
 * other modes. Those tests use the fixture's shared dialogs stub, lastError and errorList to see
 * how a refusal, a confirmation or a database error is reported in each mode.
 */
#include "data/dbfunc.h"
#include "planfixture.h"

#include <functional>

namespace {

using Prepare = std::function<void(TClientDataSet&)>;

// One table row: prepare runs on the plan before dbFunc, and the remaining fields are what result,
// State(), RecordCount() and the current Nr must be afterwards.
struct VerbCase {
    const char* name;
    Prepare prepare;
    const char* verb;
    bool result;
    TDataSetState state;
    int recordCount;       // a pending insert is not counted
    const char* currentNr; // nullptr: not checked
};

// Puts the cursor on "2", so a following "next" has no record to move to.
void toLast(TClientDataSet& ds) {
    ds.Last();
}
// Leaves the dataset open but with no records, for the verbs that need a current record.
void emptyIt(TClientDataSet& ds) {
    ds.EmptyDataSet();
}
// Leaves a pending insert with no field set, which "postx" refuses to post but "cancel" drops.
void appendLine(TClientDataSet& ds) {
    ds.Append();
}

class VerbTable : public PlanTest, public ::testing::WithParamInterface<VerbCase> {};

// Each case also demands no dialog and an empty lastError, so a false result in this table means
// the verb had no effect rather than a reported error.
TEST_P(VerbTable, ResultStateAndPosition) {
    const VerbCase& c = GetParam();
    if (c.prepare)
        c.prepare(plan);
    const bool result = dbFunc(&plan, QString::fromLatin1(c.verb), 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(plan.State(), c.state);
    EXPECT_EQ(plan.RecordCount(), c.recordCount);
    if (c.currentNr) {
        EXPECT_EQ(nrOf(plan), QString::fromUtf8(c.currentNr));
    }
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_TRUE(lastError.isEmpty());
}

// The plan holds 1, 100, 104, 2 and stands on "1" unless prepared otherwise.
const VerbCase verbCases[] = {
    {"PostUnchangedUpperCase", nullptr, "POST", true, dsBrowse, 4, "1"},
    {"PostxUnchangedAppendStaysInsert", appendLine, "postx", false, dsInsert, 4, nullptr},
    {"PostPendingAppend",
     [](TClientDataSet& ds) {
         // With Nr set, the post succeeds: the count rises from 4 to 5 and the cursor stays on the
         // new "3".
         ds.Append();
         ds.FieldByName("Nr")->SetAsString("3");
     },
     "post", true, dsBrowse, 5, "3"},
    {"PostxAfterEditPosts",
     [](TClientDataSet& ds) {
         // Changing a field during an edit makes "postx" post, unlike
         // PostxUnchangedAppendStaysInsert, where an untouched append is refused and stays in
         // insert.
         ds.Edit();
         ds.FieldByName("Bezeichnung")->SetAsString("neu");
     },
     "postx", true, dsBrowse, 4, "1"},
    {"FirstAtBeginning", nullptr, "first", false, dsBrowse, 4, "1"},
    {"LastMoves", nullptr, "last", true, dsBrowse, 4, "2"},
    {"NextOnLast", toLast, "next", false, dsBrowse, 4, "2"},
    {"NextInside", nullptr, "next", true, dsBrowse, 4, "100"},
    {"PriorToBeginning", [](TClientDataSet& ds) { ds.Next(); }, "prior", true, dsBrowse, 4, "1"},
    {"EditMixedCase", nullptr, "EdIt", true, dsEdit, 4, "1"},
    {"EditOnEmpty", emptyIt, "edit", false, dsBrowse, 0, nullptr},
    {"UpdateOnEmpty", emptyIt, "update", false, dsBrowse, 0, nullptr},
    {"EditAddOnEmptyAppends", emptyIt, "EditAdd", true, dsInsert, 0, nullptr},
    {"EditNewOnEmptyAppends", emptyIt, "editnew", true, dsInsert, 0, nullptr},
    {"EditAddOnFilledEdits", nullptr, "editadd", true, dsEdit, 4, "1"},
    {"EditWhileInsertingKeepsInsert", appendLine, "edit", true, dsInsert, 4, nullptr},
    {"NewAppends", nullptr, "new", true, dsInsert, 4, nullptr},
    {"NeuAppends", nullptr, "neu", true, dsInsert, 4, nullptr},
    {"InsertInserts", nullptr, "ins", true, dsInsert, 4, nullptr},
    {"CancelDropsInsert", appendLine, "cancel", true, dsBrowse, 4, nullptr},
    {"Del1NoQuestion", nullptr, "del1", true, dsBrowse, 3, "100"},
    {"DelOnEmptyNoQuestion", emptyIt, "del", false, dsBrowse, 0, nullptr},
    {"UnknownVerb", nullptr, "frobnicate", false, dsBrowse, 4, "1"},
    {"EmptyVerb", nullptr, "", false, dsBrowse, 4, "1"},
    {"NextOnClosed", [](TClientDataSet& ds) { ds.Close(); }, "next", false, dsInactive, 0, nullptr},
    {"OpenOnClosed", [](TClientDataSet& ds) { ds.Close(); }, "open", true, dsBrowse, 4, nullptr},
    {"ReopenxOnClosed", [](TClientDataSet& ds) { ds.Close(); }, "reopenx", true, dsBrowse, 4, "1"},
    {"ReopenOnOpen", nullptr, "reopen", true, dsBrowse, 4, "1"},
    {"RefreshOnClient", nullptr, "refresh", true, dsBrowse, 4, "1"},
};

// Each row's name becomes the test name, so names must be unique and consist only of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Verbs, VerbTable, ::testing::ValuesIn(verbCases),
                         [](const ::testing::TestParamInfo<VerbCase>& info) { return info.param.name; });

// Mode 2 throws on a refused post (see RefusedPostInEachErrorMode), yet here every verb just
// returns false, so a read-only refusal is not raised as an error.
TEST_F(PlanTest, VerbsOnReadOnlyDatasetAreRefused) {
    plan.ReadOnly = true;
    for (const char* verb : {"edit", "editadd", "add", "ins", "del", "del1"}) {
        EXPECT_FALSE(dbFunc(&plan, QString::fromLatin1(verb), 2)) << verb;
        EXPECT_EQ(plan.State(), dsBrowse) << verb;
    }
    EXPECT_EQ(plan.RecordCount(), 4);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// A null dataset gives false without throwing, even in mode 2.
TEST_F(PlanTest, NullDatasetGivesFalse) {
    EXPECT_FALSE(dbFunc(nullptr, QStringLiteral("open"), 2));
}

// Plain "del" asks for confirmation. The queued mrNo keeps all four records, and the following
// mrYes on "DEL" removes the current record "100", so the verb is matched case-insensitively.
TEST_F(PlanTest, DelAsksAndNoKeepsTheRecord) {
    plan.Next(); // "100"
    dialogs.answerMessage(mrNo);
    EXPECT_FALSE(dbFunc(&plan, QStringLiteral("del"), 2));
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().type, TMsgType::Confirmation);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Datensatz löschen?"));
    EXPECT_EQ(plan.RecordCount(), 4);

    dialogs.answerMessage(mrYes);
    EXPECT_TRUE(dbFunc(&plan, QStringLiteral("DEL"), 2));
    EXPECT_EQ(rowsOf(plan), QStringList({"1|Einnahmen||", "104|Sonstige Einnahmen|1|500", "2|Wohnen||"}));
    // unexpected() would list any dialog that had no queued answer.
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join('\n').toStdString();
}

// Two Next calls put the cursor on "104", and reopenx must come back to that record after closing
// and opening.
TEST_F(PlanTest, ReopenxReturnsToTheSameRecord) {
    plan.Next();
    plan.Next(); // "104"
    EXPECT_TRUE(dbFunc(&plan, QStringLiteral("reopenx"), 0));
    EXPECT_TRUE(plan.Active());
    EXPECT_EQ(nrOf(plan), QStringLiteral("104"));
}

TEST_F(PlanTest, ReopenxWhenTheRecordIsGoneStaysOnTheFirst) {
    plan.Next(); // "100"
    // The record disappears while the dataset is closed, as another user's delete would do.
    plan.AfterOpen = [](TDataSet* d) {
        // Clearing the hook first makes it act only on the open done by reopenx.
        d->AfterOpen = nullptr;
        if (d->Locate(QStringLiteral("Nr"), QStringLiteral("100")))
            d->Delete();
        d->First();
    };
    // With "100" gone, reopenx cannot return to it. It still succeeds in mode 2 and leaves the
    // cursor on the first record without recording an error.
    EXPECT_TRUE(dbFunc(&plan, QStringLiteral("reopenx"), 2));
    EXPECT_TRUE(plan.Active());
    EXPECT_EQ(plan.RecordCount(), 3);
    EXPECT_EQ(nrOf(plan), QStringLiteral("1"));
    EXPECT_TRUE(lastError.isEmpty());
}

// Both verbs are run on a plain client dataset and on an ADO test dataset. The ADO one is closed
// once per verb (closes 2) and never refreshed, the plain one is refreshed once per verb, and both
// stay on the last record "200".
TEST_F(DataServiceTest, RefreshxReopensOnlyAdoDatasets) {
    for (bool ado : {false, true}) {
        std::unique_ptr<TClientDataSet> ds(ado ? new TADOTestDataSet : new TClientDataSet);
        definePlan(*ds);
        addLine(*ds, QStringLiteral("100"), QStringLiteral("a"));
        addLine(*ds, QStringLiteral("200"), QStringLiteral("b"));
        ds->Last();
        int closes = 0;
        int refreshes = 0;
        ds->AfterClose = [&](TDataSet*) { ++closes; };
        ds->AfterRefresh = [&](TDataSet*) { ++refreshes; };
        for (const char* verb : {"refreshx", "apost"})
            EXPECT_TRUE(dbFunc(ds.get(), QString::fromLatin1(verb), 0)) << verb << " ado=" << ado;
        EXPECT_EQ(closes, ado ? 2 : 0);
        EXPECT_EQ(refreshes, ado ? 0 : 2);
        EXPECT_EQ(nrOf(*ds), QStringLiteral("200"));
    }
}

TEST_F(DataServiceTest, RefreshxFailureOfTheReopenIsReportedOnce) {
    TADOTestDataSet ds;
    definePlan(ds);
    // Every open throws, so the reopen done by refreshx fails.
    ds.AfterOpen = [](TDataSet*) { throw EDatabaseError(QStringLiteral("Verbindung getrennt")); };
    dialogs.answerMessage(mrOk);
    // In mode 1 the error is shown once in a dialog, stored in lastError and added once to
    // errorList.
    EXPECT_FALSE(dbFunc(&ds, QStringLiteral("refreshx"), 1));
    EXPECT_EQ(lastError, QStringLiteral("Verbindung getrennt"));
    EXPECT_EQ(errorList, QStringList{"Verbindung getrennt"});
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Verbindung getrennt"));
}

// A post refused by BeforePost, in each error mode.
TEST_F(PlanTest, RefusedPostInEachErrorMode) {
    const QString message = QStringLiteral("Nummer fehlt!");
    // Mode -1 leaves the insert state, modes 0 and 1 keep it and return false, mode 1 also shows
    // an error dialog, and mode 2 rethrows the EDatabaseError.
    for (int mode : {-1, 0, 1, 2}) {
        SCOPED_TRACE(mode);
        errorList.clear();
        dialogs.clear();
        // Only mode 1 opens a dialog, so only then is an answer queued.
        if (mode == 1)
            dialogs.answerMessage(mrOk);
        plan.Append();
        plan.FieldByName("Bezeichnung")->SetAsString("ohne Nummer");
        bool result = true;
        if (mode == 2) {
            try {
                result = dbFunc(&plan, QStringLiteral("post"), mode);
                // Reached only if mode 2 returned instead of throwing.
                ADD_FAILURE() << "no exception";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.message(), message);
            }
        } else {
            result = dbFunc(&plan, QStringLiteral("post"), mode);
            EXPECT_FALSE(result);
        }
        EXPECT_EQ(lastError, message);
        EXPECT_EQ(errorList, QStringList{message});
        EXPECT_EQ(plan.State(), mode == -1 ? dsBrowse : dsInsert);
        if (mode == 1) {
            ASSERT_EQ(dialogs.calls().size(), 1);
            EXPECT_EQ(dialogs.last().type, TMsgType::Error);
            EXPECT_EQ(dialogs.last().text, message);
        } else {
            EXPECT_TRUE(dialogs.calls().isEmpty());
        }
        // Cancel drops any pending insert, so every mode starts from the same four records. The
        // count of 4 also shows the refused record was never stored.
        plan.Cancel();
        EXPECT_EQ(plan.RecordCount(), 4);
    }
}

// errorList keeps growing across calls (two refused posts give 2 entries), while lastError is
// cleared by the next call, here a successful cancel.
TEST_F(PlanTest, ErrorListCollectsAndLastErrorClearsOnNextCall) {
    plan.Append();
    EXPECT_FALSE(dbFunc(&plan, QStringLiteral("post"), 0));
    EXPECT_FALSE(dbFunc(&plan, QStringLiteral("post"), 0));
    EXPECT_EQ(errorList.size(), 2);
    EXPECT_TRUE(dbFunc(&plan, QStringLiteral("cancel"), 0));
    EXPECT_TRUE(lastError.isEmpty());
    EXPECT_EQ(errorList.size(), 2);
}

} // namespace
