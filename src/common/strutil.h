// Text helpers: separated list texts, search and replace, encodings and scrambling.
// Positions are 1-based; 0 means "not found".
#pragma once

#include <QByteArray>
#include <QString>

// ---- List texts -------------------------------------------------------------------------------

// The separator of a list text. With candidates (each character one candidate): the first
// candidate, in the candidates' order, that occurs in the text, else the first candidate.
// Without candidates: TAB, ";", "|", "<br>", "," in that priority; TAB when none occurs.
QString sepOf(const QString& text, const QString& candidates = QString());
// Removes the first item and its separator from `list` and returns the item. An empty separator
// means sepOf(list). When the separator does not occur the whole list is the item and the list
// becomes empty.
QString cutItem(QString& list, const QString& sep = QString());
// The n-th item (1-based) of the list; empty when the list has fewer than n items.
QString getItem(const QString& list, const QString& sep, int n);
// The list without its n-th item, the remaining items joined by the separator (an empty item at
// the front of the result is dropped with its separator). An empty separator means sepOf(list).
QString delItem(const QString& list, const QString& sep, int n);
// True when the word is a whole item of the comma-separated list ("," framed comparison);
// with ignoreCase both are lower-cased first.
bool inList(const QString& word, const QString& list, bool ignoreCase = false);

// ---- Search and replace -----------------------------------------------------------------------

// Every occurrence of `from` replaced by `to`, left to right, replaced text not rescanned.
// An empty `from` leaves the text unchanged.
QString replStr(const QString& text, const QString& from, const QString& to, bool ignoreCase = false);
void replIn(QString& text, const QString& from, const QString& to, bool ignoreCase = false);
// Removes every occurrence of sub, repeating until none is left (so "aabb" less "ab" is "").
QString removeAll(const QString& text, const QString& sub);
// 1-based position of sub in text, letter case ignored; 0 when not found or either is empty.
int posNoCase(const QString& sub, const QString& text);
// 1-based position of the last occurrence of sub in text, letter case ignored; 0 when none.
int rPos(const QString& sub, const QString& text);
// When sub occurs in the text: sub removed from the start as often as the text starts with it
// (exact), then from the end as often as it ends with it (case ignored); else the text unchanged.
QString trimText(const QString& text, const QString& sub);
// The text filled up with `fill` to `length` characters; a longer text is never cut.
QString padRight(const QString& text, int length, QChar fill = QLatin1Char(' '));
// True when every character is "0".."9"; true for an empty text.
bool isDigits(const QString& text);

// ---- Encodings --------------------------------------------------------------------------------

// The text in the 8-bit "ANSI" code page, Windows-1252; characters it lacks become "?".
QByteArray toAnsi(const QString& text);
// Windows-1252 bytes as text (the five unassigned bytes map to the same code points, U+0081 etc.).
QString fromAnsi(const QByteArray& bytes);
// A text file's bytes as text: a byte-order mark (UTF-8, UTF-16 LE/BE) decides, else valid UTF-8
// is UTF-8, else Windows-1252.
QString decodeText(const QByteArray& bytes);

// URL encoding: "*-./0-9:@A-Za-z_{}" copied; a blank becomes "+" (spaceAsPlus) or "%20"; any
// other byte "%XX" with upper-case hex digits. Pass toAnsi(text) for texts (ä gives %E4).
QByteArray urlEncode(const QByteArray& bytes, bool spaceAsPlus);
// mode >= 0 encodes umlauts and ß as entities; >= 1 also <, >, " and every blank (&nbsp;);
// >= 2 also every CR LF as "<br>". mode < 0 decodes the umlaut entities; <= -2 also &lt; &gt;
// &quot; &nbsp;. "&" itself is never encoded, "<br>" never decoded.
QString htmlText(const QString& text, int mode);
// Two upper-case hexadecimal digits per byte, in order.
QString hexText(const QByteArray& bytes);
QString hexText(const char* buffer, int count);
// The bytes of a hexadecimal text; a leading "0x"/"0X" is dropped. The result always has
// (remaining length / 2) bytes; conversion stops at the first pair that is not hexadecimal and
// the bytes from there on are 0; the count of bytes read is the result's size.
QByteArray hexBytes(const QString& text);

// Each character at or above code 32 XOR ((key code mod 31) + 1), the key character taken at
// 0-based position (1-based text position mod key length); codes below 32 stay. Applying it twice
// with the same key restores the text. An empty key returns the text unchanged.
QString scramble(const QString& text, const QString& key);
