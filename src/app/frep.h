// The report data of the plan: the report table that the template "Journal" reads, filled from the
// plan with each line's yearly and monthly amount, and the command that prints or previews it.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class ReportDataSetSource;
class ReportUserSource;
class TClientDataSet;
class TDataSet;

class Tfrep : public QObject {
    Q_OBJECT
public:
    // Builds the report table (open, empty) and both report sources. The instance becomes frep.
    explicit Tfrep(QObject* parent = nullptr);
    // Takes both sources off the preview window's report; clears frep when it is this instance.
    ~Tfrep() override;

    // One run on the plan table of dbm: empties aRep, switches the plan's filter off (for good:
    // the report always covers every line), copies every plan line into aRep with dbCopy, computes
    // Jahr and Mon of every line whose Nr has two or more characters (headings keep both empty),
    // and hands the template "Journal" with cmd ("p" print at once, "e" export, else preview) to
    // FPr. Raises when the copy's first move cannot post the plan's pending line ("Nummer fehlt!")
    // and EInvalidOp for a yearly amount outside the currency range; the preview window is then not
    // called. Without dbm nothing happens; without FPr the run ends once aRep is filled.
    void Pr(const QString& cmd);

    // The value handler of dbVar: "Titel" (exactly) gives "Kalvex"; any other name leaves Value
    // untouched.
    void dbVarGetValue(const QString& VarName, QVariant& Value);

    // The report table: Nr (text 6), Bezeichnung (text 255), Anzahl (integer), Betrag, Mon, Jahr
    // (currency), indexed on Nr, filters without letter case.
    TClientDataSet* aRep = nullptr;
    // "frep.dbReport" (user name "dbReport"): the rows of aRep.
    std::unique_ptr<ReportDataSetSource> dbReport;
    // "frep.dbVar" (user name "dbVar"): one row with the field "Titel", answered by dbVarGetValue.
    std::unique_ptr<ReportUserSource> dbVar;

private:
    void fillReport(TDataSet* plan);
};

// The one instance; nullptr before it is created and after it is gone.
extern Tfrep* frep;
