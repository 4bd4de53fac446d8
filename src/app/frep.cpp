/*
 * Builds the report table aRep and its two report sources, and on Pr fills aRep from the plan
 * table of dbm, adds each line's yearly and monthly amount from lineAmounts, attaches both sources
 * to the preview window's Report1 and hands over the template "Journal". The table is filled
 * before the sources are attached and before FPr is called, so the template is prepared against
 * complete rows.
 */
#include "app/frep.h"

#include "app/dbm.h"
#include "app/fpr.h"
#include "app/rounding.h"
#include "data/dbcopy.h"
#include "dataset/clientdataset.h"
#include "dataset/field.h"
#include "report/report.h"

Tfrep* frep = nullptr;

namespace {

// Shared by the field definitions in the constructor and the lookups in fillReport, so a renamed
// field needs only one change here.
const QString nrName = QStringLiteral("Nr");
const QString countName = QStringLiteral("Anzahl");
const QString amountName = QStringLiteral("Betrag");
const QString monthName = QStringLiteral("Mon");
const QString yearName = QStringLiteral("Jahr");

} // namespace

Tfrep::Tfrep(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("frep"));
    aRep = new TClientDataSet(this);
    aRep->SetName(QStringLiteral("aRep"));
    aRep->FieldDefs().Add(nrName, ftString, 6);
    aRep->FieldDefs().Add(QStringLiteral("Bezeichnung"), ftString, 255);
    aRep->FieldDefs().Add(countName, ftInteger);
    aRep->FieldDefs().Add(amountName, ftCurrency);
    aRep->FieldDefs().Add(monthName, ftCurrency);
    aRep->FieldDefs().Add(yearName, ftCurrency);
    // Rows are kept in Nr order, so the report lists lines by number whatever order the plan holds
    // them in.
    aRep->SetIndexFieldNames(nrName);
    aRep->FilterOptions = foCaseInsensitive;
    aRep->CreateDataSet();

    dbReport = std::make_unique<ReportDataSetSource>(QStringLiteral("frep.dbReport"),
                                                     QStringLiteral("dbReport"), aRep);
    dbVar = std::make_unique<ReportUserSource>(
        QStringLiteral("frep.dbVar"), QStringLiteral("dbVar"), QStringList{QStringLiteral("Titel")},
        [this](const QString& name, QVariant& value) { dbVarGetValue(name, value); });
    frep = this;
}

Tfrep::~Tfrep() {
    // The preview window's report must not keep sources that are about to go.
    if (FPr && FPr->Report1)
        FPr->Report1->clearDataSources();
    if (frep == this)
        frep = nullptr;
}

void Tfrep::Pr(const QString& cmd) {
    // Without the plan table, aRep keeps whatever the last run put into it.
    if (!dbm || !dbm->aKalvex)
        return;
    fillReport(dbm->aKalvex);
    if (!FPr)
        return;
    // Sources are matched by full name when the template is prepared, whichever template it is.
    if (FPr->Report1) {
        FPr->Report1->addDataSource(dbReport.get());
        FPr->Report1->addDataSource(dbVar.get());
    }
    FPr->exec(QStringLiteral("Journal"), cmd, QString());
}

void Tfrep::fillReport(TDataSet* plan) {
    // Emptying first keeps rows of an earlier run from mixing with this copy.
    aRep->EmptyDataSet();
    plan->SetFiltered(false);
    // The copy's first move posts a line still pending in the plan; its refusal ends the run here.
    dbCopy(plan, aRep);

    // Looked up once before the loop rather than for each row.
    TField* nr = aRep->FieldByName(nrName);
    TField* count = aRep->FieldByName(countName);
    TField* amount = aRep->FieldByName(amountName);
    TField* month = aRep->FieldByName(monthName);
    TField* year = aRep->FieldByName(yearName);
    // Bound controls do not repaint for each edited row; the catch enables them again, so an
    // exception from lineAmounts or Post leaves none of them frozen.
    aRep->DisableControls();
    try {
        for (aRep->First(); !aRep->Eof(); aRep->Next()) {
            // Group headings (one character) and lines without a number carry no amounts.
            if (nr->AsString().size() < 2)
                continue;
            const TLineAmounts line = lineAmounts(count->AsInteger(), amount->AsCurrency());
            aRep->Edit();
            year->SetAsCurrency(line.jahr);
            month->SetAsCurrency(line.mon);
            aRep->Post();
        }
    } catch (...) {
        // Drops the half-edited row before the exception goes on to Pr's caller, which then never
        // reaches FPr.
        aRep->Cancel();
        aRep->EnableControls();
        throw;
    }
    aRep->EnableControls();
    // The report starts from the top row.
    aRep->First();
}

// dbVar's only field; the comparison is case-sensitive.
void Tfrep::dbVarGetValue(const QString& VarName, QVariant& Value) {
    if (VarName == QLatin1String("Titel"))
        Value = QStringLiteral("Kalvex");
}
