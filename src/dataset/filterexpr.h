// Filter expressions of a dataset: tokenizer, parser and evaluator.
//
// Grammar (keywords without letter case):
//   expr     := orExpr
//   orExpr   := andExpr { "or" andExpr }
//   andExpr  := notExpr { "and" notExpr }
//   notExpr  := "not" notExpr | compare
//   compare  := operand [ op operand | "like" operand | "is" ["not"] "null" ] | "(" expr ")"
//   op       := "=" | "<>" | "<" | ">" | "<=" | ">="
//   operand  := "[" name "]" | name | 'text' (quote doubled inside) | number | true | false | null
// A boolean field compares with true/false or -1/0; a date field with a quoted text in the locale's
// date(-time) form or ISO form; "like" takes % (any run) and _ (one character), "not like" negates.
// A comparison with a null value is false; "= null" and "<> null" mean "is null" and "is not null".
#pragma once

#include "dataset/field.h"
#include "dataset/filtererror.h"
#include "dataset/textview.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

// The values of one record as the evaluator reads them. Int covers every integer type, booleans
// (0/1) and currency (raw ten-thousandths, see intValue's contract); Float covers ftFloat and dates
// (TDateTime days).
class TFilterRecord {
public:
    virtual ~TFilterRecord() = default;
    virtual bool isNull(int field) const = 0;
    virtual qint64 intValue(int field) const = 0; // currency fields: raw count of 1/10000
    virtual double floatValue(int field) const = 0;
    virtual TTextView textValue(int field) const = 0; // valid while the record is unchanged
};

struct TFilterField {
    int index = -1;
    TFieldType type = ftUnknown;
};

struct TFilterOptions {
    bool caseInsensitive = false;
    // Field lookup by name (letter case ignored by the caller's choice); false = unknown field.
    std::function<bool(const QString& name, TFilterField& out)> resolveField;
    // Reads a date literal; false when the text is no date. Unset: ISO forms only.
    std::function<bool(const QString& text, double& out)> readDate;
};

// A compiled filter; evaluating never parses again.
class TFilterExpr {
public:
    // Raises EFilterError (see its codes) on a syntax error, an unknown field, a literal that does
    // not fit its field, nesting deeper than maxDepth(), more than maxTerms() conditions or a
    // text longer than maxLength() characters. The last two bound the work of one record: a
    // condition is a comparison, "like", "is null" or a value standing alone.
    static std::unique_ptr<TFilterExpr> compile(const QString& text, const TFilterOptions& options);
    static int maxDepth() { return 256; }
    static int maxTerms() { return 10000; }
    static int maxLength() { return 1000000; }

    virtual ~TFilterExpr() = default;
    virtual bool matches(const TFilterRecord& record) const = 0;
};
