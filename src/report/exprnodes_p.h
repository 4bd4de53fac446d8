// Compiled report expressions: a small tree of nodes evaluated against the state of a run, and the
// values they produce. Internal to the report engine.
#pragma once

#include "common/currency.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class ReportDataSource;

// The running total of one SUM: exact in ten-thousandths while every addend is an amount with at
// most four decimals (so sums of currency never drift), a double from the first addend that is not.
class ReportSum {
public:
    void reset() { *this = ReportSum(); }
    void add(const QVariant& value);
    // Null while nothing was added; a double otherwise (the exact sum's nearest double).
    QVariant value() const;

private:
    TCurrency m_exact;
    double m_inexact = 0;
    bool m_isExact = true;
    bool m_any = false;
};

// The state an expression is evaluated in: the sources by user name (keys in lower case), the
// page numbers, the current row number of the data band and the start time of the run.
struct ReportEvalContext {
    QHash<QString, ReportDataSource*> sources;
    std::vector<ReportSum> sums; // indexed like the template's aggregate list
    int page = 0;
    int totalPages = 0;
    int line = 0;
    QDateTime start;
};

class ReportExprNode {
public:
    virtual ~ReportExprNode() = default;
    // Raises EReportError (without a position) when a source or field is missing or a value does
    // not fit its operation.
    virtual QVariant eval(ReportEvalContext& ctx) const = 0;
};
using ReportExprPtr = std::unique_ptr<ReportExprNode>;

// One SUM of a template: the rows of `band` add `argument`; the total is reset after the band that
// shows it has been printed unless `running` (flag 2) keeps it going over the whole report.
struct ReportAggregateDef {
    QString band;
    bool running = false;
    const ReportExprNode* argument = nullptr; // owned by the SUM node
    int position = 0;                         // of the SUM in its object's text
    int dataBand = -1;                        // index of `band` in the template, once resolved
    int shownIn = -1;                         // index of the band whose object shows the total
};

// A number's value as an exact amount when it has at most four decimals.
bool exactAmount(const QVariant& value, TCurrency& out);
// a + b and a - b of exact amounts into `out`; false (and `out` untouched) when the result does
// not fit an amount, so the caller goes on in doubles.
bool addAmounts(TCurrency a, TCurrency b, TCurrency& out);
bool subtractAmounts(TCurrency a, TCurrency b, TCurrency& out);
// The text of a value: null "", numbers in the general format, dates and times in the locale's
// short date and long time.
QString reportValueText(const QVariant& value);
bool isReportNumber(const QVariant& value);
