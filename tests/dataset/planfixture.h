// The dataset tests' plan fixture: an open plan table "aKalvex" (support/planfixture.h, without an
// index) under the English locale.
#pragma once

#include "common/localefmt.h"
#include "support/planfixture.h"

#include <gtest/gtest.h>
#include <memory>

class PlanTest : public ::testing::Test {
protected:
    TFormatSettingsScope locale{englishFormatSettings()};
    void SetUp() override {
        plan = std::make_unique<TClientDataSet>();
        plan->SetName(QStringLiteral("aKalvex"));
        definePlanFields(*plan);
        installPlanRules(*plan);
        plan->CreateDataSet();
    }
    void fill(const QStringList& numbers) {
        for (const QString& nr : numbers)
            addLine(*plan, nr, QStringLiteral("Zeile ") + nr, 1, 10.0);
    }
    std::unique_ptr<TClientDataSet> plan;
};
