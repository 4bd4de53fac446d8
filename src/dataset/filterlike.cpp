/*
 * Implements "like" matching once, as a template over Latin-1 and UTF-16 views. unitAt reads a raw
 * code unit to spot "%" and "_", codePointAt reads a whole character for comparing and for
 * stepping over one "_", and fold applies case folding only when asked. The TTextView overload
 * visits both views, so any mix of Latin-1 and UTF-16 text and pattern reaches the same code.
 */
#include "dataset/filterlike.h"

#include <QChar>

namespace {

inline char16_t unitAt(QLatin1StringView s, qsizetype i) {
    return uchar(s.data()[i]);
}

inline char16_t unitAt(QStringView s, qsizetype i) {
    return s.utf16()[i];
}

// The code point at i and its length in code units; a lone surrogate stands for itself.
inline char32_t codePointAt(QLatin1StringView s, qsizetype i, qsizetype& length) {
    length = 1;
    return unitAt(s, i);
}

inline char32_t codePointAt(QStringView s, qsizetype i, qsizetype& length) {
    const char16_t u = s[i].unicode();
    // A high surrogate counts as a pair only when a low surrogate follows inside the view; at the
    // end it stays a single unit.
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
        length = 2;
        return QChar::surrogateToUcs4(u, s[i + 1].unicode());
    }
    length = 1;
    return u;
}

inline char32_t fold(char32_t c, bool caseInsensitive) {
    if (!caseInsensitive)
        return c;
    // ASCII fast path: 'A' (65) plus 32 gives 'a' (97).
    if (c < 128)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

template <class Text, class Pattern> bool likeMatch(Text text, Pattern pattern, bool caseInsensitive) {
    const qsizetype n = text.size(), m = pattern.size();
    qsizetype i = 0, j = 0;
    // Greedy matching with one resume point: only the last "%" seen ever needs to absorb more
    // text, so a failure retries from there with one more character and never branches.
    qsizetype resumeJ = -1, resumeI = 0;
    // Example, text "abXc" with pattern "a%c": "a" matches, "%" sets the resume point at i=1, "c"
    // fails on "b" and on "X" as the resume point moves to 2 and 3, then matches "c"; j reaches m,
    // so true.
    while (i < n) {
        if (j < m && unitAt(pattern, j) == u'%') {
            resumeJ = ++j;
            resumeI = i;
            continue;
        }
        qsizetype ti = 0;
        if (j < m) {
            const char32_t t = codePointAt(text, i, ti);
            if (unitAt(pattern, j) == u'_') {
                i += ti;
                ++j;
                continue;
            }
            qsizetype pj = 0;
            const char32_t p = codePointAt(pattern, j, pj);
            if (fold(p, caseInsensitive) == fold(t, caseInsensitive)) {
                i += ti;
                j += pj;
                continue;
            }
        }
        if (resumeJ < 0)
            return false;
        // Steps the resume point over a whole code point, so a surrogate pair is never split.
        codePointAt(text, resumeI, ti);
        resumeI += ti;
        i = resumeI;
        j = resumeJ;
    }
    // A trailing "%" matches the empty rest.
    while (j < m && unitAt(pattern, j) == u'%')
        ++j;
    return j == m;
}

} // namespace

bool filterLikeMatch(QStringView text, QStringView pattern, bool caseInsensitive) {
    return likeMatch(text, pattern, caseInsensitive);
}

bool filterLikeMatch(TTextView text, TTextView pattern, bool caseInsensitive) {
    return text.visit(
        [&](auto t) { return pattern.visit([&](auto p) { return likeMatch(t, p, caseInsensitive); }); });
}
