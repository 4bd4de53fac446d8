// The parser of report expressions: tokens to an evaluation tree.
#pragma once

#include "report/exprnodes_p.h"

#include <QString>
#include <vector>

// Grammar (names of functions and variables ignore letter case):
//   expr    := term { ("+" | "-") term }
//   term    := unary { ("*" | "/") unary }
//   unary   := "-" unary | primary
//   primary := number | text | field | variable | call | "(" expr ")"
//   field   := <source."name">
//   variable:= Date | Time | Page# | TotalPages# | Line#
//   call    := SUM "(" expr "," band [ "," flags ] ")" | Copy "(" expr "," expr "," expr ")"
// Every SUM is appended to `aggregates` (its band name unchecked here). Raises EReportError with
// the position of the fault. `usesTotalPages` is set when TotalPages# occurs.
ReportExprPtr parseReportExpr(const QString& text, std::vector<ReportAggregateDef>& aggregates,
                              bool* usesTotalPages = nullptr);
