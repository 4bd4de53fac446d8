/*
 * Splits a report expression into tokens in one left-to-right pass and records each token's
 * 1-based position for error messages. The first character of a token decides its kind: "<" starts
 * a field reference, a quote starts a text, a digit starts a number, a letter or underscore starts
 * a name, and anything else must be one of the single-character operators or brackets. readQuoted
 * serves both quoted texts and quoted field names. Errors are raised as soon as they are met, so
 * no partial token list is returned.
 */
#include "report/exprtoken_p.h"

#include "report/reporterror_p.h"

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A quoted text from s[i] (the quote) on; a doubled quote inside stands for one. Returns the index
// after the closing quote.
int readQuoted(const QString& s, int i, QString& out) {
    // Either quote character can open a text, but only the same one closes it, so 'say "hi"' keeps
    // its double quotes and 'it''s' reads as it's.
    const QChar quote = s[i];
    const int start = i;
    out.clear();
    ++i;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            return i + 1;
        }
        out += s[i++];
    }
    // The reported position is that of the opening quote.
    throw EReportError{QStringLiteral("Text ohne schließendes Anführungszeichen"), start + 1};
}

} // namespace

std::vector<ReportToken> tokenizeReportExpr(const QString& s) {
    std::vector<ReportToken> tokens;
    int i = 0;
    const int n = s.size();
    while (true) {
        while (i < n && s[i].isSpace())
            ++i;
        ReportToken t;
        t.position = i + 1;
        if (i >= n) {
            tokens.push_back(t);
            return tokens;
        }
        const QChar c = s[i];
        if (c == QLatin1Char('<')) {
            // <source."field">: the field may hold blanks and dots, so it is quoted.
            const int start = i;
            int j = i + 1;
            while (j < n && isNameChar(s[j]))
                ++j;
            t.text = s.mid(i + 1, j - i - 1);
            // The source name must be followed directly by a dot, so "<Kunden Name>" fails here.
            if (t.text.isEmpty() || j >= n || s[j] != QLatin1Char('.'))
                throw EReportError{QStringLiteral("Datenfeld erwartet: <Quelle.\"Feld\">"), start + 1};
            ++j;
            if (j < n && s[j] == QLatin1Char('"')) {
                j = readQuoted(s, j, t.field);
            } else {
                const int f = j;
                // An unquoted field may hold blanks, which are trimmed: "<K.Name >" gives field
                // "Name". It cannot hold a dot, which is what the quoted form is for.
                while (j < n && (isNameChar(s[j]) || s[j] == QLatin1Char(' ')))
                    ++j;
                t.field = s.mid(f, j - f).trimmed();
            }
            if (t.field.isEmpty())
                throw EReportError{QStringLiteral("Feldname fehlt"), start + 1};
            if (j >= n || s[j] != QLatin1Char('>'))
                throw EReportError{QStringLiteral("Datenfeld ohne schließendes \">\""), start + 1};
            t.kind = ReportTokenKind::FieldRef;
            i = j + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            t.kind = ReportTokenKind::Text;
            i = readQuoted(s, i, t.text);
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            // A dot belongs to the number only when a digit follows it, so "3." gives the number
            // 3, and the "." then fails as an unexpected character.
            if (j + 1 < n && s[j] == QLatin1Char('.') && s[j + 1].isDigit()) {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            t.kind = ReportTokenKind::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (isNameStart(c)) {
            int j = i;
            while (j < n && isNameChar(s[j]))
                ++j;
            // A single "#" is taken into the name, so "Page#" is one Ident.
            if (j < n && s[j] == QLatin1Char('#'))
                ++j;
            t.kind = ReportTokenKind::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            switch (c.unicode()) {
            case '+':
                t.kind = ReportTokenKind::Plus;
                break;
            case '-':
                t.kind = ReportTokenKind::Minus;
                break;
            case '*':
                t.kind = ReportTokenKind::Star;
                break;
            case '/':
                t.kind = ReportTokenKind::Slash;
                break;
            case ',':
                t.kind = ReportTokenKind::Comma;
                break;
            case '(':
                t.kind = ReportTokenKind::LParen;
                break;
            case ')':
                t.kind = ReportTokenKind::RParen;
                break;
            default:
                throw EReportError{QStringLiteral("unerwartetes Zeichen \"%1\"").arg(c), i + 1};
            }
            t.text = c;
            ++i;
        }
        tokens.push_back(std::move(t));
    }
}
