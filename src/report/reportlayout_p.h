// The layout pass: a template and its sources to prepared pages.
#pragma once

#include "report/exprnodes_p.h"
#include "report/reportpage.h"
#include "report/reporttemplate_p.h"

#include <QHash>
#include <vector>

// Lays `tpl` out. `ctx` carries the sources by user name (lower case) and the start time; its page
// numbers and sums are set here. `dataSources` maps the template's full source names (lower case)
// to the sources that bind data bands. Raises EReportError when a data band's source is missing or
// an expression fails.
std::vector<ReportPage> layoutReport(const ReportTemplate& tpl, ReportEvalContext& ctx,
                                     const QHash<QString, ReportDataSource*>& dataSources);
