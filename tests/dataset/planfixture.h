// A plan-like table for the dataset tests: Nr (text 6), Bezeichnung (text 255), Anzahl (integer),
// Betrag (currency, "#0.00"), indexed on Nr, with the plan's new-record and post rules.
#pragma once

#include "common/localefmt.h"
#include "dataset/clientdataset.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>

inline void definePlanFields(TDataSet& ds) {
    ds.FieldDefs().Add(QStringLiteral("Nr"), ftString, 6);
    ds.FieldDefs().Add(QStringLiteral("Bezeichnung"), ftString, 255);
    ds.FieldDefs().Add(QStringLiteral("Anzahl"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("Betrag"), ftCurrency);
}

inline void installPlanRules(TDataSet& ds) {
    ds.OnNewRecord = [](TDataSet* d) { d->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(12); };
    ds.BeforePost = [](TDataSet* d) {
        const QString nr = d->FieldByName(QStringLiteral("Nr"))->AsString();
        if (nr.isEmpty())
            throw EDatabaseError(QStringLiteral("Nummer fehlt!"));
        if (nr.size() == 1) {
            d->FieldByName(QStringLiteral("Anzahl"))->Clear();
            d->FieldByName(QStringLiteral("Betrag"))->Clear();
        }
    };
}

// Appends and posts one line; an empty betrag leaves the amount null.
inline void addLine(TDataSet& ds, const QString& nr, const QString& text = QString(), int anzahl = 1,
                    double betrag = 0.0) {
    ds.Append();
    ds.FieldByName(QStringLiteral("Nr"))->SetAsString(nr);
    if (!text.isEmpty())
        ds.FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(text);
    ds.FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(anzahl);
    if (betrag != 0.0)
        ds.FieldByName(QStringLiteral("Betrag"))->SetAsFloat(betrag);
    ds.Post();
}

// Test texts as std::string, so a failing comparison prints them readably.
inline std::string str(const QString& s) {
    return s.toStdString();
}

// The values of one field over the visible rows, joined by ",", without moving the cursor.
inline std::string column(const TDataSet& ds, const QString& field = QStringLiteral("Nr")) {
    const int f = ds.FieldByName(field)->Index();
    QStringList out;
    for (int row = 0; row < ds.RecordCount(); ++row)
        out << ds.ValueAt(row, f).toString();
    return str(out.join(QLatin1Char(',')));
}

inline std::string current(const TDataSet& ds) {
    return str(ds.FieldByName(QStringLiteral("Nr"))->AsString());
}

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
