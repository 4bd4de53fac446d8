// The tokenizer of report expressions (the text between "[" and "]" of a text object).
#pragma once

#include <QString>
#include <vector>

enum class ReportTokenKind {
    End,      // after the last token; position = text length + 1
    FieldRef, // <source."field"> or <source.field>; text = the source's user name, field = the field
    Ident,    // a name; a trailing "#" belongs to it (Page#, TotalPages#, Line#)
    Text,     // 'text' or "text"; text = the content with doubled quotes made single
    Number,   // digits, optional "." and digits; text = as written
    Plus,
    Minus,
    Star,
    Slash,
    Comma,
    LParen,
    RParen,
};

struct ReportToken {
    ReportTokenKind kind = ReportTokenKind::End;
    QString text;
    QString field;
    int position = 0; // 1-based position of the token's first character
};

// Splits an expression into tokens, always ending with one End token. Raises EReportError on an
// unterminated text or field reference, an empty source or field name, and on a character that
// starts no token.
std::vector<ReportToken> tokenizeReportExpr(const QString& text);
