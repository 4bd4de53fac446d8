// Names and values as they are shown inside a message.
#pragma once

#include <QString>
#include <QStringView>

// The text as a message shows it between its quotes: every control character (U+0000-U+001F,
// U+007F-U+009F) becomes "\xNN" with two upper-case hex digits; line and paragraph separators,
// the bidirectional embedding, override and isolate controls and unpaired surrogates become
// "\uNNNN". Everything else, a backslash included, stays as it is, so that ordinary names and
// values read unchanged.
QString msgEscape(QStringView text);
