// Readable failure output of the tests for Qt texts: a QString prints as its UTF-8 text in quotes
// (and a QStringList as a list of those). Every test source sees it (forced include of the test
// targets), so all of them print texts alike.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
