// The failure of a template or of its preparation, with the place where it was found.
#pragma once

#include <QString>

// Raised by the expression tokenizer, parser and evaluator. position is the 1-based character
// position in the expression text (its length + 1 when the text ends too early); 0 when the fault
// has no place in the text (a failure while evaluating).
struct EReportError {
    QString detail;
    int position = 0;

    QString message() const {
        return position > 0 ? QStringLiteral("Ausdruck ungültig an Position %1: %2").arg(position).arg(detail)
                            : detail;
    }
};
