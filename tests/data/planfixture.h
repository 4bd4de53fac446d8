// Shared fixtures of the dataset service tests: a table shaped like the plan, a scripted dialog
// seam and a pinned locale.
#pragma once

#include "common/dialogs.h"
#include "common/localefmt.h"
#include "data/dbfunc.h"
#include "dataset/clientdataset.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure output for texts and text lists.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Nr text 6, Bezeichnung text 255, Anzahl integer, Betrag currency; indexed on Nr. A new line starts
// with Anzahl 12; a post refuses an empty Nr ("Nummer fehlt!") and clears Anzahl and Betrag of a
// one-character Nr (a group heading).
inline void definePlan(TClientDataSet& ds, bool withPostRule = true) {
    ds.FieldDefs().Add(QStringLiteral("Nr"), ftString, 6);
    ds.FieldDefs().Add(QStringLiteral("Bezeichnung"), ftString, 255);
    ds.FieldDefs().Add(QStringLiteral("Anzahl"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("Betrag"), ftCurrency);
    ds.SetIndexFieldNames(QStringLiteral("Nr"));
    ds.OnNewRecord = [](TDataSet* d) { d->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(12); };
    if (withPostRule) {
        ds.BeforePost = [](TDataSet* d) {
            const QString nr = d->FieldByName(QStringLiteral("Nr"))->AsString();
            if (nr.isEmpty())
                throw EDatabaseError(QStringLiteral("Nummer fehlt!"));
            if (nr.length() == 1) {
                d->FieldByName(QStringLiteral("Anzahl"))->Clear();
                d->FieldByName(QStringLiteral("Betrag"))->Clear();
            }
        };
    }
    ds.CreateDataSet();
}

// Appends and posts one line; an empty anzahl or betrag text leaves the field null.
inline void addLine(TDataSet& ds, const QString& nr, const QString& bez, const QString& anzahl = QString(),
                    const QString& betrag = QString()) {
    ds.Append();
    if (!nr.isEmpty())
        ds.FieldByName(QStringLiteral("Nr"))->SetAsString(nr);
    ds.FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(bez);
    if (anzahl.isEmpty())
        ds.FieldByName(QStringLiteral("Anzahl"))->Clear();
    else
        ds.FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(anzahl.toInt());
    if (!betrag.isEmpty())
        ds.FieldByName(QStringLiteral("Betrag"))->SetAsCurrency(TCurrency::fromDouble(betrag.toDouble()));
    ds.Post();
}

// The records in order, one "Nr|Bezeichnung|Anzahl|Betrag" text each (null shows as empty).
// The cursor is left where it was.
inline QStringList rowsOf(TDataSet& ds) {
    QStringList rows;
    const TBookmark mark = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList cells;
        for (int i = 0; i < ds.FieldCount(); ++i)
            cells << ds.Fields(i)->AsString();
        rows << cells.join(QLatin1Char('|'));
    }
    if (!mark.isEmpty())
        ds.GotoBookmark(mark);
    return rows;
}

inline QString nrOf(const TDataSet& ds) {
    return ds.FieldByName(QStringLiteral("Nr"))->AsString();
}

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
        addLine(plan, QStringLiteral("100"), QStringLiteral("Lohn Mann"), QStringLiteral("13"),
                QStringLiteral("4500"));
        addLine(plan, QStringLiteral("104"), QStringLiteral("Sonstige Einnahmen"), QStringLiteral("1"),
                QStringLiteral("500"));
        addLine(plan, QStringLiteral("2"), QStringLiteral("Wohnen"));
        plan.First();
    }

    TClientDataSet plan;
};
