// The dataset service tests' fixtures: the plan table (support/planfixture.h) indexed on Nr, the
// scripted dialog seam and a pinned locale.
#pragma once

#include "common/localefmt.h"
#include "data/dbfunc.h"
#include "support/planfixture.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

// A dataset that reports itself as an ADO dataset.
class TADOTestDataSet : public TClientDataSet {
public:
    using TClientDataSet::TClientDataSet;
    QString ClassName() const override { return QStringLiteral("TADOQuery"); }
};

// A dataset of the kind that returns to its first record after a record left the filter.
class TTdbTestDataSet : public TClientDataSet {
public:
    using TClientDataSet::TClientDataSet;
    QString ClassName() const override { return QStringLiteral("TTdbTable"); }
};

// Every test runs with the scripted dialog seam, the English locale and an empty error list.
class DataServiceTest : public ::testing::Test {
protected:
    void SetUp() override { errorList.clear(); }

    TScriptedDialogs dialogs;
    TDialogsGuard dialogsGuard{&dialogs};
    TFormatSettingsScope locale{englishFormatSettings()};
};

// A plan table with the lines 1 (heading), 100, 104 and 2 (heading).
class PlanTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        definePlan(plan);
        fillPlan();
    }

    void fillPlan() {
        addLine(plan, QStringLiteral("1"), QStringLiteral("Einnahmen"));
        addLine(plan, QStringLiteral("100"), QStringLiteral("Lohn Mann"), 13, 4500);
        addLine(plan, QStringLiteral("104"), QStringLiteral("Sonstige Einnahmen"), 1, 500);
        addLine(plan, QStringLiteral("2"), QStringLiteral("Wohnen"));
        plan.First();
    }

    TClientDataSet plan;
};
