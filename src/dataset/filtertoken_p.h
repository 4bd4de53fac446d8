// The tokenizer of filter expressions.
#pragma once

#include <QString>
#include <vector>

enum class TFilterTokenKind {
    End,    // after the last token; position = text length + 1
    Field,  // "[name]"; text = the name between the brackets ("]]" inside stands for "]")
    Word,   // a bare word: a field name or a keyword (and, or, not, like, is, null, true, false)
    Text,   // 'text'; text = the content with doubled quotes made single
    Number, // optional sign, digits, optional "." and digits, optional exponent; text = as written
    Op,     // one of = <> < > <= >= (text = the operator; "!=" is read as "<>")
    LParen,
    RParen,
};

struct TFilterToken {
    TFilterTokenKind kind = TFilterTokenKind::End;
    QString text;
    int position = 0; // 1-based position of the token's first character
};

// Splits a filter text into tokens, always ending with one End token. Raises EFilterError on an
// unterminated text or field name, an empty field name, a number without digits and on a
// character that starts no token.
std::vector<TFilterToken> tokenizeFilter(const QString& text);

// Whether a bare word is the given keyword (letter case ignored).
bool isFilterKeyword(const TFilterToken& token, const char* keyword);
