// The parser of filter expressions: tokens to a syntax tree (grammar in filterexpr.h).
#pragma once

#include "dataset/filtertoken_p.h"

#include <QString>
#include <memory>
#include <vector>

struct TFilterOperand {
    enum Kind { Field, Text, Number, Bool, Null };
    Kind kind = Null;
    QString text;       // field name, text content or number as written
    bool value = false; // Bool: true/false
    int position = 0;   // 1-based
};

enum class TFilterCompareOp { Eq, Ne, Lt, Gt, Le, Ge };

struct TFilterSyntax {
    enum Kind {
        Or,      // children, at least two
        And,     // children, at least two
        Not,     // children[0]
        Compare, // left op right
        Like,    // left like right (negated: "not like")
        IsNull,  // left is [not] null (negated: "is not null")
        Value,   // left alone: a boolean field or true/false
    };
    Kind kind = Value;
    std::vector<std::unique_ptr<TFilterSyntax>> children;
    TFilterOperand left;
    TFilterOperand right;
    TFilterCompareOp op = TFilterCompareOp::Eq;
    bool negated = false;
    int position = 0; // 1-based position of the operator (of the operand for Value)
};

// Parses a filter text. Raises EFilterError on a syntax error, when parentheses and "not" nest
// deeper than maxDepth, or when the text has more than maxTerms conditions (Compare, Like, IsNull
// and Value nodes).
std::unique_ptr<TFilterSyntax> parseFilter(const QString& text, int maxDepth, int maxTerms);
