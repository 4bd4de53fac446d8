#include "data/dbfunc.h"
#include "planfixture.h"

namespace {

// The refresh verbs of a dataset that is no ADO dataset: the filter (its expression with changed
// options, and the record filter with a changed rule) and the index order are applied again, the
// current record stays when it still passes, and AfterRefresh fires once per call.
TEST_F(PlanTest, RefreshVerbsApplyFilterAndOrderAgainAndReport) {
    for (const char* verb : {"refresh", "REFRESHX", "apost"}) {
        SCOPED_TRACE(verb);
        plan.OnFilterRecord = nullptr;
        plan.SetFiltered(false);
        plan.FilterOptions = 0;
        plan.SetFilter(QStringLiteral("[Bezeichnung] like '%e%' or [Bezeichnung] like 'lohn%'"));
        plan.SetFiltered(true);
        ASSERT_EQ(rowsOf(plan), QStringList({"1|Einnahmen||", "104|Sonstige Einnahmen|1|500", "2|Wohnen||"}));
        ASSERT_TRUE(plan.Locate(QStringLiteral("Nr"), QStringLiteral("104")));
        int refreshes = 0;
        plan.AfterRefresh = [&](TDataSet*) { ++refreshes; };

        plan.FilterOptions = foCaseInsensitive;
        bool hideHeadings = true;
        plan.OnFilterRecord = [&](TDataSet* d) { return !hideHeadings || nrOf(*d).size() > 1; };
        EXPECT_EQ(plan.RecordCount(), 3) << "nothing changes before the refresh";

        EXPECT_TRUE(dbFunc(&plan, QString::fromLatin1(verb), 0));
        EXPECT_EQ(refreshes, 1);
        EXPECT_EQ(rowsOf(plan), QStringList({"100|Lohn Mann|13|4500", "104|Sonstige Einnahmen|1|500"}));
        EXPECT_EQ(nrOf(plan), QStringLiteral("104")) << "the current record still passes and stays";

        hideHeadings = false;
        plan.FilterOptions = 0;
        EXPECT_TRUE(dbFunc(&plan, QString::fromLatin1(verb), 0));
        EXPECT_EQ(refreshes, 2);
        EXPECT_EQ(rowsOf(plan), QStringList({"1|Einnahmen||", "104|Sonstige Einnahmen|1|500", "2|Wohnen||"}));
        EXPECT_EQ(nrOf(plan), QStringLiteral("104"));
        EXPECT_TRUE(lastError.isEmpty());
        EXPECT_TRUE(dialogs.calls().isEmpty());
        plan.AfterRefresh = nullptr;
    }
}

} // namespace
