/*
 * String helpers on plain QString. They cover separated-list texts with 1-based item numbers and
 * optional separator detection, and search and replace with 1-based positions where 0 means not
 * found. Windows-1252 conversion uses one table in both directions, and text decoding falls back
 * to Windows-1252. Also included are URL, HTML-entity and hex encodings and a self-inverse
 * character scramble.
 */
#include "common/strutil.h"

#include <QList>
#include <QStringDecoder>

// ---- List texts -------------------------------------------------------------------------------

QString sepOf(const QString& text, const QString& candidates) {
    // With candidates, the first candidate character found in text wins, else the first candidate:
    // ";," on "a,b" gives ",". Without candidates, each fixed separator is tried in turn and the
    // last one present wins: "a,b;c" gives ";". If none is present the result is tab.
    if (!candidates.isEmpty()) {
        for (const QChar c : candidates) {
            if (text.contains(c))
                return QString(c);
        }
        return QString(candidates.at(0));
    }
    QString sep = QStringLiteral("\t");
    for (const char* candidate : {",", "<br>", "|", ";", "\t"}) {
        const QString s = QString::fromLatin1(candidate);
        if (text.contains(s))
            sep = s;
    }
    return sep;
}

QString cutItem(QString& list, const QString& sep) {
    if (list.isEmpty())
        return QString();
    // With an empty sep, the separator is detected again on what is left of the list at each call.
    const QString s = sep.isEmpty() ? sepOf(list) : sep;
    const int at = list.indexOf(s);
    if (at < 0) {
        QString item = list;
        list.clear();
        return item;
    }
    const QString item = list.left(at);
    list.remove(0, at + s.size());
    return item;
}

QString getItem(const QString& list, const QString& sep, int n) {
    QString rest = list;
    QString item;
    // n counts from 1. An n of 0 or less, or past the last item, gives an empty text.
    for (int i = 1; i <= n; ++i) {
        if (rest.isEmpty())
            return QString();
        item = cutItem(rest, sep);
    }
    return item;
}

QString delItem(const QString& list, const QString& sep, int n) {
    // The separator is detected once on the whole list, so every item is cut with the same one.
    const QString s = sep.isEmpty() ? sepOf(list) : sep;
    QString rest = list;
    QString result;
    int i = 0;
    while (!rest.isEmpty()) {
        const QString item = cutItem(rest, s);
        if (++i == n)
            continue;
        if (result.isEmpty())
            result = item;
        else
            result += s + item;
    }
    return result;
}

bool inList(const QString& word, const QString& list, bool ignoreCase) {
    const QLatin1Char comma(',');
    // Wrapping both sides in commas lets only whole items match: "b" is found in "a,b,c" but not
    // in "ab,c".
    QString w = comma + word + comma;
    QString l = comma + list + comma;
    if (ignoreCase) {
        w = w.toLower();
        l = l.toLower();
    }
    return l.contains(w);
}

// ---- Search and replace -----------------------------------------------------------------------

QString replStr(const QString& text, const QString& from, const QString& to, bool ignoreCase) {
    QString result = text;
    replIn(result, from, to, ignoreCase);
    return result;
}

void replIn(QString& text, const QString& from, const QString& to, bool ignoreCase) {
    if (from.isEmpty())
        return;
    text.replace(from, to, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

QString removeAll(const QString& text, const QString& sub) {
    if (sub.isEmpty())
        return text;
    QString result = text;
    // Repeats until no occurrence is left, so a match formed by a removal is caught too: "aabb"
    // without "ab" gives "".
    while (result.contains(sub))
        result.remove(sub);
    return result;
}

int posNoCase(const QString& sub, const QString& text) {
    if (sub.isEmpty() || text.isEmpty())
        return 0;
    // indexOf's -1 for not found becomes 0, and a match at the start gives 1.
    return text.toLower().indexOf(sub.toLower()) + 1;
}

int rPos(const QString& sub, const QString& text) {
    if (sub.isEmpty() || text.isEmpty())
        return 0;
    // The last match, compared without regard to case, as a 1-based position.
    return text.lastIndexOf(sub, -1, Qt::CaseInsensitive) + 1;
}

QString trimText(const QString& text, const QString& sub) {
    if (sub.isEmpty() || !text.contains(sub))
        return text;
    QString result = text;
    // Strips repeated copies from both ends: "--a--" with "-" gives "a".
    while (result.startsWith(sub))
        result.remove(0, sub.size());
    while (!result.isEmpty() && result.endsWith(sub, Qt::CaseInsensitive))
        result.chop(sub.size());
    return result;
}

QString padRight(const QString& text, int length, QChar fill) {
    if (text.size() >= length)
        return text;
    return text + QString(length - text.size(), fill);
}

bool isDigits(const QString& text) {
    // ASCII digits only; an empty text counts as digits.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// ---- Encodings --------------------------------------------------------------------------------

namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned bytes keep their own code points, as the
// Windows conversion does.
const char16_t cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code points below 0x80 and from 0xA0 to 0xFF are the same byte in Windows-1252. The rest are
// looked up in the table, and anything not found, including characters outside the BMP, becomes
// '?'.
char ansiOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return char(cp);
    for (int i = 0; i < 32; ++i) {
        if (cp1252High[i] == cp)
            return char(0x80 + i);
    }
    return '?';
}

const char hexDigits[] = "0123456789ABCDEF";

int hexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QByteArray toAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    // toUcs4 joins a surrogate pair into one code point, so such a character gives a single '?'
    // byte.
    for (const char32_t cp : text.toUcs4())
        out += ansiOf(cp);
    return out;
}

QString fromAnsi(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const uchar u = uchar(b);
        out += (u >= 0x80 && u < 0xA0) ? QChar(cp1252High[u - 0x80]) : QChar(u);
    }
    return out;
}

QString decodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return dec.decode(bytes.mid(2));
    }
    // Decoding is stateless and strict. If any UTF-8 sequence is invalid, the whole input is
    // decoded as Windows-1252 instead, so no text mixes the two encodings.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromAnsi(bytes);
}

QByteArray urlEncode(const QByteArray& bytes, bool spaceAsPlus) {
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char b : bytes) {
        const uchar u = uchar(b);
        // Digits, letters and ":", "@", "*", "-", ".", "/", "_", "{", "}" are kept. Every other
        // byte, non-ASCII bytes included, becomes %XX in upper case: "a b&" gives "a+b%26" with
        // spaceAsPlus, or "a%20b%26" without.
        if ((u >= '0' && u <= ':') || (u >= '@' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '*' ||
            u == '-' || u == '.' || u == '/' || u == '_' || u == '{' || u == '}') {
            out += char(u);
        } else if (u == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += hexDigits[u >> 4];
            out += hexDigits[u & 15];
        }
    }
    return out;
}

QString htmlText(const QString& text, int mode) {
    static const char16_t umlauts[] = {u'ä', u'ö', u'ü', u'Ä', u'Ö', u'Ü', u'ß'};
    static const char* const umlautEntities[] = {"&auml;", "&ouml;", "&uuml;", "&Auml;",
                                                 "&Ouml;", "&Uuml;", "&szlig;"};
    static const char* const marks[] = {"<", ">", "\"", " "};
    static const char* const markEntities[] = {"&lt;", "&gt;", "&quot;", "&nbsp;"};
    QString s = text;
    // Positive modes build up: 0 encodes the seven umlaut letters, 1 also <, >, " and every blank,
    // and 2 also CR LF as <br>. Negative modes decode: -1 only the umlauts, and -2 or below the
    // four marks as well. <br> is never turned back.
    if (mode >= 0) {
        for (int i = 0; i < 7; ++i)
            s.replace(QChar(umlauts[i]), QLatin1String(umlautEntities[i]));
        if (mode >= 1) {
            for (int i = 0; i < 4; ++i)
                s.replace(QLatin1String(marks[i]), QLatin1String(markEntities[i]));
        }
        if (mode >= 2)
            s.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    } else {
        for (int i = 0; i < 7; ++i)
            s.replace(QLatin1String(umlautEntities[i]), QString(QChar(umlauts[i])));
        if (mode <= -2) {
            for (int i = 0; i < 4; ++i)
                s.replace(QLatin1String(markEntities[i]), QLatin1String(marks[i]));
        }
    }
    return s;
}

QString hexText(const char* buffer, int count) {
    QString out;
    // qMax keeps the reserve from going negative; a count of 0 or less gives an empty text.
    out.reserve(2 * qMax(count, 0));
    for (int i = 0; i < count; ++i) {
        const uchar u = uchar(buffer[i]);
        out += QLatin1Char(hexDigits[u >> 4]);
        out += QLatin1Char(hexDigits[u & 15]);
    }
    return out;
}

QString hexText(const QByteArray& bytes) {
    return hexText(bytes.constData(), int(bytes.size()));
}

QByteArray hexBytes(const QString& text) {
    int start = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        start = 2;
    // A trailing odd character is ignored: "0x1F2" gives the single byte 0x1F. At the first pair
    // that is not hex the loop stops, and the remaining bytes stay zero.
    const int count = int(text.size() - start) / 2;
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i) {
        const int hi = hexValue(text[start + 2 * i]);
        const int lo = hexValue(text[start + 2 * i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out[i] = char(hi * 16 + lo);
    }
    return out;
}

QString scramble(const QString& text, const QString& key) {
    if (key.isEmpty())
        return text;
    QString out = text;
    const int keyLen = int(key.size());
    // i runs from 1, so the first character uses key[1 % keyLen]. (k % 31) + 1 lies in 1..31 and
    // flips only the low five bits, so a character of 32 or more stays at 32 or more, and
    // characters below 32 are skipped. Scrambling twice with the same key therefore restores the
    // text.
    for (int i = 1; i <= int(out.size()); ++i) {
        const ushort c = out[i - 1].unicode();
        if (c < 32)
            continue;
        const ushort k = key[i % keyLen].unicode();
        out[i - 1] = QChar(ushort(c ^ ((k % 31) + 1)));
    }
    return out;
}
