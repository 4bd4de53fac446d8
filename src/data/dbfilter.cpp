#include "data/dbfilter.h"

#include "common/convert.h"
#include "common/datetime.h"
#include "common/dialogs.h"
#include "common/localefmt.h"
#include "common/strutil.h"
#include "data/fieldkinds.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString quote = QStringLiteral("'");
const QString midnight = QStringLiteral(" 00:00:00");

QString doubledQuotes(QString text) {
    return text.replace(quote, QStringLiteral("''"));
}

bool isNullWord(const QString& value) {
    return value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

// "=" tests on null as "is", "<>" as "is not"; other operators stay.
QString nullOperator(const QString& op) {
    if (op == QLatin1String("="))
        return QStringLiteral("is");
    if (op == QLatin1String("<>"))
        return QStringLiteral("is not");
    return op;
}

bool isTdb(const TDataSet* dataSet) {
    return dataSet->ClassName().startsWith(QLatin1String("TTdb"));
}

// Turns the typed wildcards into those of "like"; true when the text then holds one.
bool toLikePattern(QString& text) {
    text.replace(QLatin1Char('*'), QLatin1Char('%'));
    text.replace(QLatin1Char('?'), QLatin1Char('_'));
    return text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'));
}

// Walks a filter text outside '...' literals and [...] field names, calling visit(index, depth)
// for every other character with the parenthesis depth before it. Returns false when a ")"
// closes nothing or a group stays open.
template <typename Visit> bool walkTopLevel(const QString& text, Visit visit) {
    int depth = 0;
    bool inQuote = false;
    bool inName = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuote) {
            if (c == QLatin1Char('\''))
                inQuote = false; // a doubled quote closes and reopens at once
            continue;
        }
        if (inName) {
            if (c == QLatin1Char(']'))
                inName = false;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            inQuote = true;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inName = true;
            continue;
        }
        if (!visit(i, depth))
            return false;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
    }
    return depth == 0;
}

// True when the whole text is one group: the "(" at its first character is closed by the ")" at its
// last one.
bool isOneGroup(const QString& text) {
    if (text.size() < 2 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return false;
    // The first group stays open up to the last character.
    return walkTopLevel(text, [](int i, int depth) { return i == 0 || depth > 0; });
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// True when the text holds the word "or" outside parentheses, literals and field names.
bool hasTopLevelOr(const QString& text) {
    bool found = false;
    walkTopLevel(text, [&](int i, int depth) {
        if (depth == 0 && i + 1 < text.size() &&
            text.mid(i, 2).compare(QLatin1String("or"), Qt::CaseInsensitive) == 0 &&
            (i == 0 || !isWordChar(text.at(i - 1))) && (i + 2 >= text.size() || !isWordChar(text.at(i + 2))))
            found = true;
        return true;
    });
    return found;
}

QString enclosedUnlessGroup(const QString& text) {
    const QString trimmed = text.trimmed();
    return isOneGroup(trimmed) ? text : QLatin1Char('(') + text + QLatin1Char(')');
}

QString enclosedIfOr(const QString& text) {
    return hasTopLevelOr(text) ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// A number as the filter reads it: "." as the decimal mark, no group marks, finite.
bool isFilterNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

QString askPrompt(const QString& fieldName) {
    return QStringList{QStringLiteral("Feld: ") + fieldName,
                       QStringLiteral("= , < , > , <= , >= , <>  (Vergleich und Wert)"), QString(),
                       QStringLiteral("leer  (Filter aufheben)"), QStringLiteral("+     (Filter erweitern)")}
        .join(QLatin1Char('\n'));
}

} // namespace

QString fmtDateLiteral(TDateTime value, const QString& dialect, bool withTime) {
    const QString d = dialect.toLower();
    QString mark;
    QString pattern = QStringLiteral("yyyy-mm-dd");
    if (d.contains(QLatin1String("mssql"))) {
        mark = quote;
        pattern = QStringLiteral("d\"/\"m\"/\"yyyy");
    } else if (d.contains(QLatin1String("sql"))) {
        mark = quote;
    } else if (d.contains(QLatin1String("acc"))) {
        mark = QStringLiteral("#");
    }
    if (withTime)
        pattern += QStringLiteral(" hh:nn:ss");
    QString result = mark + formatDateTime(pattern, value) + mark;
    return result.remove(midnight);
}

QString dateLiteral(const QString& text, const QString& dialect, bool withTime) {
    const TDateTime value = strDateTime(text);
    if (value == 0)
        return QString();
    return fmtDateLiteral(value, dialect, withTime);
}

QString mkFilter(const TDataSet* dataSet, const QString& fieldName, const QString& op, const QString& dialect,
                 const QString& value) {
    if (!dataSet || fieldName.isEmpty() || op.isEmpty() || value.isEmpty())
        return QString();
    const QString typed = doubledQuotes(value);
    const QString head = QLatin1Char('[') + fieldName + QStringLiteral("] ");
    if (isNullWord(typed)) {
        const QString nullOp = (!dialect.isEmpty() || isTdb(dataSet)) ? nullOperator(op) : op;
        return head + nullOp + QLatin1Char(' ') + typed + QLatin1Char(' ');
    }

    const QString kind = fieldKind(dataSet, fieldName, 0);
    QString literal;
    QString useOp = op;
    if (kind == QLatin1String("s") || kind == QLatin1String("m")) {
        literal = quote + typed + quote;
        if (op == QLatin1String("=") && toLikePattern(literal))
            useOp = QStringLiteral("like");
    } else if (kind == QLatin1String("n")) {
        const QString number = QString(typed).remove(QLatin1Char('*'));
        if (isFilterNumber(number))
            literal = number;
    } else if (kind == QLatin1String("b")) {
        const bool on = strBool(typed);
        if (dataSet->ClassName() == QLatin1String("TClientDataSet"))
            literal = on ? QStringLiteral("-1") : QStringLiteral("0");
        else
            literal = on ? QStringLiteral("true") : QStringLiteral("false");
    } else if (kind == QLatin1String("d")) {
        if (!dialect.isEmpty()) {
            literal = dateLiteral(typed, dialect, true);
        } else {
            TDateTime when = 0;
            if (tryStrToDateTime(typed, when) && when >= 100) {
                QString text = formatDateTime(QStringLiteral("c"), when);
                const int at = int(text.indexOf(midnight));
                if (at >= 0)
                    text.remove(at, midnight.size());
                literal = quote + text + quote;
            }
        }
    } else if (kind == QLatin1String("x")) {
        literal = QString(typed).remove(QLatin1Char('*'));
    }
    if (literal.isEmpty())
        return QString();
    return head + useOp + QLatin1Char(' ') + literal + QLatin1Char(' ');
}

bool addFilter(TDataSet* dataSet, const QString& condition) {
    if (!dataSet)
        return false;
    try {
        if (condition.isEmpty())
            return dataSet->Filtered();
        if (!dataSet->Filtered())
            dataSet->SetFilter(QString());
        const QString front = enclosedIfOr(condition);
        const QString old = dataSet->Filter();
        if (dataSet->Filtered() && (old.startsWith(condition) || old.startsWith(front)))
            return true;
        const QString text =
            old.isEmpty() ? front : front + QStringLiteral(" and ") + enclosedUnlessGroup(old);
        dataSet->SetFilter(text);
        dataSet->SetFiltered(true);
    } catch (...) {
        // A rejected condition leaves the filter as it was.
    }
    try {
        return dataSet->Filtered();
    } catch (...) {
        return false;
    }
}

bool askFilter(TDataSet* dataSet, const QString& fieldName, const QString& value) {
    try {
        if (!dataSet || !dataSet->Active() || fieldName.isEmpty() || !dataSet->FindField(fieldName))
            return false;
    } catch (...) {
        return false;
    }
    QString saved;
    try {
        saved = dataSet->Filtered() ? dataSet->Filter() : QString();
        QString typed = value;
        if (typed == QLatin1String("?")) {
            typed.clear();
            if (!dialogs()->inputBox(QStringLiteral("Datensatz filtern: (") + fieldName + QLatin1Char(')'),
                                     askPrompt(fieldName), typed))
                return false;
        }
        typed = typed.trimmed();
        const int plus = int(typed.indexOf(QLatin1Char('+')));
        const bool extend = plus >= 0;
        if (extend)
            typed = typed.remove(plus, 1).trimmed();
        if (typed.isEmpty() || typed == QLatin1String("*")) {
            dataSet->SetFiltered(false);
            return true;
        }

        QString op = QStringLiteral("=");
        const auto startsWithAny = [&typed](const char* chars) {
            return !typed.isEmpty() && QLatin1String(chars).contains(typed.at(0));
        };
        if (startsWithAny("<>=")) {
            op = typed.left(1);
            typed.remove(0, 1);
            if (startsWithAny("=>")) {
                op += typed.at(0);
                typed.remove(0, 1);
            }
            typed = typed.trimmed();
        }

        if (isNullWord(typed)) {
            if (isTdb(dataSet))
                op = nullOperator(op);
        } else {
            const QString kind = fieldKind(dataSet, fieldName, 0);
            if (kind == QLatin1String("s") && op == QLatin1String("=")) {
                if (!typed.endsWith(QLatin1Char('*')))
                    typed += QLatin1Char('*');
                if (toLikePattern(typed))
                    op = QStringLiteral("like");
            }
            if (kind == QLatin1String("s") || kind == QLatin1String("d"))
                typed = quote + doubledQuotes(typed) + quote;
        }

        const QString condition =
            QLatin1Char('[') + fieldName + QStringLiteral("] ") + op + QLatin1Char(' ') + typed;
        const QString present = dataSet->Filter();
        // An old text with "or" at its top level is enclosed so that the new condition narrows all of it.
        dataSet->SetFilter(extend && !present.isEmpty()
                               ? enclosedIfOr(present) + QStringLiteral(" and ") + condition
                               : condition);
        dataSet->SetFiltered(true);
        return true;
    } catch (...) {
        try {
            dataSet->SetFilter(saved);
            dataSet->SetFiltered(true);
        } catch (...) {
            // The previous text was accepted before; nothing more can be restored.
        }
        return false;
    }
}

namespace {

struct SearchField {
    const TField* field;
    bool displayIsText; // DisplayText is the same text as fieldText
};

bool isAsciiText(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Integers and amounts without a text handler and with a pattern of placeholders only: their texts
// hold digits, signs and the locale's separators and nothing else.
bool holdsNumberTextOnly(const TField* field) {
    if (field->OnGetText)
        return false;
    const TValueClass kind = fieldTypeTraits(field->DataType()).valueClass;
    if (kind != TValueClass::Int && kind != TValueClass::Currency)
        return false;
    return std::all_of(field->DisplayFormat.cbegin(), field->DisplayFormat.cend(), [](QChar c) {
        return c == u'#' || c == u'0' || c == u',' || c == u'.' || c == u';' || c == u'-';
    });
}

// `text` lower-cased equals `lowered` (already lower case). Between ASCII texts lower-casing is
// the ASCII case folding, which compares without making the lower-case copy.
bool equalsLowered(const QString& text, const QString& lowered, bool loweredIsAscii) {
    if (loweredIsAscii && isAsciiText(text))
        return text.compare(lowered, Qt::CaseInsensitive) == 0;
    return text.toLower() == lowered;
}

// The search's test of one text: equal to the value, or (unless whole values only) holding it.
bool textMatches(const QString& text, const QString& lowered, bool loweredIsAscii, bool wholeValues) {
    if (loweredIsAscii && isAsciiText(text)) {
        if (text.compare(lowered, Qt::CaseInsensitive) == 0)
            return true;
        return !wholeValues && !lowered.isEmpty() && !text.isEmpty() &&
               text.contains(lowered, Qt::CaseInsensitive);
    }
    const QString lower = text.toLower();
    if (lower == lowered)
        return true;
    return !wholeValues && posNoCase(lowered, text) > 0;
}

} // namespace

bool dbSearch(TDataSet* dataSet, const QString& searchText, int direction, bool wholeValues) {
    try {
        if (!dataSet || searchText.isEmpty() || !dataSet->Active())
            return false;
    } catch (...) {
        return false;
    }
    QString selection;
    QString value = searchText;
    const int eq = int(searchText.indexOf(QLatin1Char('=')));
    if (eq >= 0) {
        selection = searchText.left(eq);
        value = searchText.mid(eq + 1);
    }
    value = value.toLower();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);

    QStringList fields;
    bool found = false;
    TBookmark mark;
    bool disabled = false;
    try {
        fieldSel(dataSet, fields, selection);
        mark = dataSet->GetBookmark();
        dataSet->DisableControls();
        disabled = true;

        // The fields are found once, not at every record; a field whose texts hold only digits,
        // signs and the locale's separators is left out when the value has another character, as
        // neither of its texts can then hold or equal it.
        const TFormatSettings& fs = formatSettings();
        const QString numberChars = QStringLiteral("0123456789-+") + fs.decimalSeparator + fs.thousandSeparator;
        const bool valueIsNumberText =
            std::all_of(value.cbegin(), value.cend(), [&](QChar c) { return numberChars.contains(c); });
        const bool valueIsAscii = isAsciiText(value);
        std::vector<SearchField> searched;
        for (const QString& name : std::as_const(fields)) {
            const TField* field = dataSet->FindField(name);
            if (!field || (!valueIsNumberText && holdsNumberTextOnly(field)))
                continue;
            searched.push_back({field, isTextType(field->DataType()) && !field->OnGetText});
        }

        const auto matches = [&]() {
            for (const SearchField& s : searched) {
                try {
                    const QString text = fieldText(s.field);
                    if (textMatches(text, value, valueIsAscii, wholeValues))
                        return true;
                    // A text field's display text is its text.
                    if (!s.displayIsText && equalsLowered(s.field->DisplayText(), value, valueIsAscii))
                        return true;
                } catch (...) {
                    // A field that cannot be read does not match.
                }
            }
            return false;
        };

        if (direction < 0) {
            dataSet->Prior();
            while (!found && !dataSet->Bof()) {
                found = matches();
                if (!found)
                    dataSet->Prior();
            }
        } else {
            if (direction == 0)
                dataSet->First();
            else
                dataSet->Next();
            while (!found && !dataSet->Eof()) {
                found = matches();
                if (!found)
                    dataSet->Next();
            }
        }
    } catch (...) {
        found = false;
    }
    try {
        if (!found && !mark.isEmpty())
            dataSet->GotoBookmark(mark);
    } catch (...) {
        // The record left meanwhile; the cursor stays where the walk ended.
    }
    if (disabled) {
        try {
            dataSet->EnableControls();
        } catch (...) {
        }
    }
    return found;
}
