#include "common/msgquote.h"

#include <gtest/gtest.h>

namespace {

TEST(MsgEscape, ControlCharactersAndHiddenMarksAreEscapedTheRestStays) {
    // The third case already holds the four characters \x05 and comes out the same, so existing
    // backslashes are not doubled.
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("Betrag"), QStringLiteral("Betrag")},
        {QString(), QString()},
        {QStringLiteral("Grüße € 😀 \\x05 C:\\Pfad 'a' \"b\""),
         QStringLiteral("Grüße € 😀 \\x05 C:\\Pfad 'a' \"b\"")},
        {QStringLiteral("a\x05"
                        "b"),
         QStringLiteral("a\\x05b")},
        {QString(QChar(0)) + QStringLiteral("x") + QChar(0), QStringLiteral("\\x00x\\x00")},
        {QStringLiteral("Zeile 1\r\nZeile 2\t|"), QStringLiteral("Zeile 1\\x0D\\x0AZeile 2\\x09|")},
        {QStringLiteral("\x1b[31m\x7f"), QStringLiteral("\\x1B[31m\\x7F")},
        {QStringLiteral("\u0085\u009f\u00a0"), QStringLiteral("\\x85\\x9F\u00a0")},
        {QStringLiteral("abc\u202Etxt.exe\u2028"), QStringLiteral("abc\\u202Etxt.exe\\u2028")},
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00),
         QStringLiteral("a\\uD800b\\uDC00")},
    };
    // The expected text is streamed so a failure names its case.
    for (const auto& c : cases)
        EXPECT_EQ(msgEscape(c.text), c.shown) << c.shown.toStdString();
}

} // namespace
