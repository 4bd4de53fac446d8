#include "common/msgquote.h"

namespace {

// A raw line break, NUL or direction override would break the message's layout, cut it short in
// a C API or make the quoted part read as something else.
bool hidden(char16_t c) {
    return c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendHex(QString& out, char16_t c, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    out += digits == 2 ? QLatin1String("\\x") : QLatin1String("\\u");
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += QLatin1Char(hex[(c >> shift) & 0xF]);
}

} // namespace

QString msgEscape(QStringView text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || hidden(c) || QChar::isSurrogate(c))
            break;
    }
    if (i == n)
        return text.toString();
    QString out = text.left(i).toString();
    out.reserve(n + 8);
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            appendHex(out, c, 2);
        } else if (hidden(c)) {
            appendHex(out, c, 4);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if (QChar::isSurrogate(c)) {
            appendHex(out, c, 4);
        } else {
            out += text[i];
        }
    }
    return out;
}
