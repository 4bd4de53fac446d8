// The plan-shaped table of the tests: Nr (text 6), Bezeichnung (text 255), Anzahl (integer),
// Betrag (currency), with the plan's rules: a new line starts with Anzahl 12; a post refuses an
// empty Nr ("Nummer fehlt!") and clears Anzahl and Betrag of a one-character Nr (a group heading).
#pragma once

#include "dataset/clientdataset.h"
#include "dataset/dberror.h"

#include <QStringList>
#include <optional>
#include <string>

inline void definePlanFields(TDataSet& ds) {
    ds.FieldDefs().Add(QStringLiteral("Nr"), ftString, 6);
    ds.FieldDefs().Add(QStringLiteral("Bezeichnung"), ftString, 255);
    ds.FieldDefs().Add(QStringLiteral("Anzahl"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("Betrag"), ftCurrency);
}

inline void installPlanRules(TDataSet& ds, bool withPostRule = true) {
    ds.OnNewRecord = [](TDataSet* d) { d->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(12); };
    if (!withPostRule)
        return;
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

// The fields and rules, indexed on Nr, created and open.
inline void definePlan(TClientDataSet& ds, bool withPostRule = true) {
    definePlanFields(ds);
    ds.SetIndexFieldNames(QStringLiteral("Nr"));
    installPlanRules(ds, withPostRule);
    ds.CreateDataSet();
}

// Appends and posts one line. An empty nr or text leaves that field alone; Anzahl is 1 unless
// given; a std::nullopt Anzahl or Betrag leaves the field null (Betrag is null unless given).
inline void addLine(TDataSet& ds, const QString& nr, const QString& text = QString(),
                    std::optional<int> anzahl = 1, std::optional<double> betrag = std::nullopt) {
    ds.Append();
    if (!nr.isEmpty())
        ds.FieldByName(QStringLiteral("Nr"))->SetAsString(nr);
    if (!text.isEmpty())
        ds.FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(text);
    if (anzahl)
        ds.FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(*anzahl);
    else
        ds.FieldByName(QStringLiteral("Anzahl"))->Clear();
    if (betrag)
        ds.FieldByName(QStringLiteral("Betrag"))->SetAsCurrency(TCurrency::fromDouble(*betrag));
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
