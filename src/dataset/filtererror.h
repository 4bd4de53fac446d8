// The failure of a filter text: what failed, where, and the message for the user.
#pragma once

#include "dataset/dberror.h"

#include <QString>

// What failed; callers and tests branch on this, never on the message's German text.
enum class TFilterErrorCode {
    UnexpectedCharacter,   // a character that starts no token
    UnterminatedText,      // 'text without its closing quote
    UnterminatedFieldName, // [name without its closing bracket
    EmptyFieldName,        // [] or [ ]
    BadNumber,             // a sign or point without digits
    Syntax,                // a token where another was expected, or the text ends too early
    Parentheses,           // a "(" without ")" or the other way round
    FieldExpected,         // "is", "like" or a comparison without a field to test
    UnknownField,          // a name that is no field of the dataset
    TypeMismatch,          // fields that cannot be compared, "like" on a field that is no text
    ValueMismatch,         // a value that does not fit its field (number, date, boolean, null)
    TooDeep,               // parentheses and "not" nested deeper than TFilterExpr::maxDepth()
    TooManyTerms,          // more conditions than TFilterExpr::maxTerms()
    TooLong,               // a text longer than TFilterExpr::maxLength() characters
};

// The message of every filter error: "Filterausdruck ungültig an Position <n>: <detail>"; names and
// values in the detail are escaped (msgEscape).
inline QString filterErrorText(int position, const QString& detail) {
    return QStringLiteral("Filterausdruck ungültig an Position %1: %2").arg(position).arg(detail);
}

// Raised by TFilterExpr::compile. position is the 1-based character position where the fault was
// found (the text's length + 1 when it ends too early).
class EFilterError : public EDatabaseError {
public:
    EFilterError(TFilterErrorCode code, int position, const QString& detail)
        : EDatabaseError(filterErrorText(position, detail)), m_code(code), m_position(position) {}
    TFilterErrorCode code() const { return m_code; }
    int position() const { return m_position; }

private:
    TFilterErrorCode m_code;
    int m_position;
};
