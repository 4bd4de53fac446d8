/*
 * Scans a filter text once from left to right, skipping whitespace and reading one token per step,
 * with the first character deciding the token's kind. Bracketed names and quoted texts treat a
 * doubled closing character as a literal one, while numbers, words and operators keep their text
 * as written. Each token records its 1-based start, and errors throw EFilterError at the start of
 * the offending token. The result always ends with an End token at position length + 1.
 */
#include "dataset/filtertoken_p.h"

#include "common/msgquote.h"
#include "dataset/filtererror.h"

namespace {

// Digits cannot start a word, so "1a" becomes Number "1" followed by Word "a".
bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}
// Only ASCII digits count here, unlike QChar::isDigit.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Converts a 0-based index into the 1-based position that errors report.
[[noreturn]] void fail(int index, TFilterErrorCode code, const QString& detail) {
    throw EFilterError(code, index + 1, detail);
}

} // namespace

bool isFilterKeyword(const TFilterToken& token, const char* keyword) {
    // Only bare words can be keywords, so "[and]" and 'and' never are. Letter case is ignored, so
    // "AND" and "And" both match.
    return token.kind == TFilterTokenKind::Word &&
           token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

std::vector<TFilterToken> tokenizeFilter(const QString& text) {
    std::vector<TFilterToken> tokens;
    const int n = int(text.size());
    int i = 0;
    auto push = [&](TFilterTokenKind kind, QString value, int start) {
        tokens.push_back(TFilterToken{kind, std::move(value), start + 1});
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const int start = i;
        if (c == u'[') {
            QString name;
            ++i;
            for (;;) {
                // Running off the end reports the position of the opening '[' rather than the end
                // of the text.
                if (i >= n)
                    fail(start, TFilterErrorCode::UnterminatedFieldName, QStringLiteral("']' fehlt"));
                if (text[i] == u']') {
                    // "[a]]b]" yields the name "a]b".
                    if (i + 1 < n && text[i + 1] == u']') {
                        name += u']';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text[i++];
            }
            // A name made only of spaces is rejected, but spaces inside an accepted name are kept.
            if (name.trimmed().isEmpty())
                fail(start, TFilterErrorCode::EmptyFieldName, QStringLiteral("Feldname fehlt"));
            push(TFilterTokenKind::Field, name, start);
        } else if (c == u'\'') {
            QString value;
            ++i;
            for (;;) {
                if (i >= n)
                    fail(start, TFilterErrorCode::UnterminatedText,
                         QStringLiteral("Text ohne schließendes Hochkomma"));
                if (text[i] == u'\'') {
                    // "'it''s'" yields it's. An empty '' is accepted and gives an empty text.
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        value += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            push(TFilterTokenKind::Text, value, start);
        } else if (isDigit(c) || ((c == u'-' || c == u'+' || c == u'.') && i + 1 < n &&
                                  (isDigit(text[i + 1]) || (text[i + 1] == u'.' && c != u'.')))) {
            if (c == u'-' || c == u'+')
                ++i;
            while (i < n && isDigit(text[i]))
                ++i;
            if (i < n && text[i] == u'.') {
                ++i;
                while (i < n && isDigit(text[i]))
                    ++i;
            }
            bool anyDigit = false;
            for (int k = start; k < i; ++k)
                anyDigit = anyDigit || isDigit(text[k]);
            // A sign and dot alone, as in "+.", pass the entry test but contain no digit, so they
            // fail here.
            if (!anyDigit)
                fail(start, TFilterErrorCode::BadNumber, QStringLiteral("Zahl erwartet"));
            // An exponent is taken only when digits follow it. "2E-3" is one number, while in "1e"
            // the e is left to become a word.
            if (i + 1 < n && (text[i] == u'e' || text[i] == u'E') &&
                (isDigit(text[i + 1]) ||
                 ((text[i + 1] == u'-' || text[i + 1] == u'+') && i + 2 < n && isDigit(text[i + 2])))) {
                i += 2;
                while (i < n && isDigit(text[i]))
                    ++i;
            }
            const QString number = text.mid(start, i - start);
            push(TFilterTokenKind::Number, number, start);
        } else if (isWordStart(c)) {
            while (i < n && isWordPart(text[i]))
                ++i;
            push(TFilterTokenKind::Word, text.mid(start, i - start), start);
        } else if (c == u'(') {
            push(TFilterTokenKind::LParen, QStringLiteral("("), start);
            ++i;
        } else if (c == u')') {
            push(TFilterTokenKind::RParen, QStringLiteral(")"), start);
            ++i;
        } else if (c == u'=') {
            push(TFilterTokenKind::Op, QStringLiteral("="), start);
            ++i;
        } else if (c == u'<') {
            if (i + 1 < n && (text[i + 1] == u'>' || text[i + 1] == u'=')) {
                push(TFilterTokenKind::Op, text.mid(i, 2), start);
                i += 2;
            } else {
                push(TFilterTokenKind::Op, QStringLiteral("<"), start);
                ++i;
            }
        } else if (c == u'>') {
            if (i + 1 < n && text[i + 1] == u'=') {
                push(TFilterTokenKind::Op, QStringLiteral(">="), start);
                i += 2;
            } else {
                push(TFilterTokenKind::Op, QStringLiteral(">"), start);
                ++i;
            }
        } else if (c == u'!' && i + 1 < n && text[i + 1] == u'=') {
            // "!=" is stored as "<>", so the parser maps both to Ne. A lone '!' falls through to
            // the error branch below.
            push(TFilterTokenKind::Op, QStringLiteral("<>"), start);
            i += 2;
        } else {
            // A character outside the basic plane is quoted as its whole surrogate pair, never as
            // half of one.
            const int length = c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate() ? 2 : 1;
            fail(
                start, TFilterErrorCode::UnexpectedCharacter,
                QStringLiteral("unerwartetes Zeichen '%1'").arg(msgEscape(QStringView(text).mid(i, length))));
        }
    }
    // Using n as the start gives End the position length + 1.
    push(TFilterTokenKind::End, QString(), n);
    return tokens;
}
