/*
 * Tests message boxes and text lookup against a scripted dialog object that stands in for real
 * dialogs. In the fixture, TDialogsGuard is given script for the length of each test. Each
 * answerMessage queues the result the next message returns. The script records every call's kind,
 * type, caption, buttons and text, and collects calls it did not expect. The TextOf tests work on
 * a text table filled by setTextTable and emptied by clearTextTable.
 */
#include "common/dialogs.h"
#include "common/messages.h"
#include "support/scripteddialogs.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class Messages : public ::testing::Test {
protected:
    TScriptedDialogs script;
    // Declared after script, so it is built after and destroyed before the object it points at.
    TDialogsGuard guard{&script};
};

} // namespace

// Kinds "i", "w" and "e" give information, warning and error boxes with OK. "c", "?" and "q" give
// a Yes/No confirmation. An empty kind gives a plain box titled with the application name. Unknown
// or upper-case kinds fall back to information. Only a confirmation answered Yes returns true; an
// information box answered Yes still returns false.
TEST_F(Messages, KindsChooseTypeCaptionButtonsAndResult) {
    const QString title = QCoreApplication::applicationName();
    struct Case {
        const char* kind;
        TModalResult answer;
        TMsgType type;
        QString caption;
        TMsgButtons buttons;
        bool result;
    };
    const Case cases[] = {
        {"i", mrOk, TMsgType::Information, "Informationen", btnOk, false},
        {"w", mrOk, TMsgType::Warning, "Warnung", btnOk, false},
        {"e", mrOk, TMsgType::Error, "Fehler", btnOk, false},
        {"c", mrYes, TMsgType::Confirmation, "Bestätigen", btnYes | btnNo, true},
        {"?", mrYes, TMsgType::Confirmation, "Bestätigen", btnYes | btnNo, true},
        {"q", mrYes, TMsgType::Confirmation, "Bestätigen", btnYes | btnNo, true},
        {"q", mrNo, TMsgType::Confirmation, "Bestätigen", btnYes | btnNo, false},
        {"q", mrNone, TMsgType::Confirmation, "Bestätigen", btnYes | btnNo, false},
        {"", mrOk, TMsgType::Plain, title, btnOk, false},
        {"x", mrOk, TMsgType::Information, "Informationen", btnOk, false},
        {"W", mrOk, TMsgType::Information, "Informationen", btnOk, false},
        {"i", mrYes, TMsgType::Information, "Informationen", btnOk, false},
    };
    for (const Case& c : cases) {
        script.clear();
        script.answerMessage(c.answer);
        EXPECT_EQ(showMsg("Text", QString::fromUtf8(c.kind)), c.result) << "kind '" << c.kind << "'";
        // ASSERT makes sure exactly one call was recorded before last() is read.
        ASSERT_EQ(script.calls().size(), 1);
        const auto& call = script.last();
        EXPECT_EQ(call.kind, TScriptedDialogs::Kind::Message);
        EXPECT_EQ(call.type, c.type) << c.kind;
        EXPECT_EQ(call.caption, c.caption) << c.kind;
        EXPECT_EQ(call.buttons, c.buttons) << c.kind;
        EXPECT_EQ(call.text, QStringLiteral("Text"));
        EXPECT_TRUE(script.unexpected().isEmpty()) << c.kind;
    }
}

// "/n" in the text becomes a real line break, a null QVariant shows as empty text and a number as
// its digits; the five queued answers are used in the order of the five calls.
TEST_F(Messages, LineBreaksAndValuesBecomeText) {
    script.answerMessage(mrOk);
    script.answerMessage(mrOk);
    script.answerMessage(mrYes);
    script.answerMessage(mrOk);
    script.answerMessage(mrOk);
    showMsg("Datei/nnicht gefunden", "w");
    errMsg("a/nb/n");
    EXPECT_TRUE(askYes("Löschen?/nSicher"));
    showMsg(QVariant());
    showMsg(12);

    ASSERT_EQ(script.calls().size(), 5);
    EXPECT_EQ(script.calls()[0].text, QStringLiteral("Datei\nnicht gefunden"));
    EXPECT_EQ(script.calls()[1].text, QStringLiteral("a\nb\n"));
    EXPECT_EQ(script.calls()[1].type, TMsgType::Error);
    EXPECT_EQ(script.calls()[1].buttons, btnOk);
    EXPECT_EQ(script.calls()[2].text, QStringLiteral("Löschen?\nSicher"));
    EXPECT_EQ(script.calls()[2].buttons, btnYes | btnNo);
    EXPECT_EQ(script.calls()[3].text, QString());
    EXPECT_EQ(script.calls()[4].text, QStringLiteral("12"));
    EXPECT_TRUE(script.unexpected().isEmpty());
}

// Closing without an answer (mrNone) counts the same as No.
TEST_F(Messages, AskYesIsFalseForNoAndForClosing) {
    script.answerMessage(mrNo);
    script.answerMessage(mrNone);
    EXPECT_FALSE(askYes("?"));
    EXPECT_FALSE(askYes("?"));
}

// Without a table the default comes back exactly as given, with '~' and "/n" left unconverted.
TEST(TextOf, WithoutTableTheDefaultStands) {
    clearTextTable();
    EXPECT_EQ(textOf("q_del", "Löschen?"), QStringLiteral("Löschen?"));
    EXPECT_EQ(textOf("TFPr.q_page", "Zu welcher~Seite?/n"), QStringLiteral("Zu welcher~Seite?/n"));
    EXPECT_EQ(textOf("", "x"), QStringLiteral("x"));
}

// Keys match regardless of case, and '~' in a table value becomes a line break. A value that is
// exactly {key} is looked up again, at most twice, so thrice stops at the literal "{q_del}". A
// redirect to a missing key, an empty value, a missing key and an empty key all give the default.
TEST(TextOf, TableLookupRedirectsAndBreaksLines) {
    setTextTable({"q_del=Entfernen?", "Q_ALL=Alles~weg?", "alias={q_del}", "twice={alias}", "thrice={twice}",
                  "dangling={nothing}", "empty="});
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"q_del", "Entfernen?"}, {"q_all", "Alles\nweg?"}, {"alias", "Entfernen?"},
        {"twice", "Entfernen?"}, {"thrice", "{q_del}"},    {"dangling", "Vorgabe"},
        {"empty", "Vorgabe"},    {"missing", "Vorgabe"},   {"", "Vorgabe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.key, "Vorgabe"), QString::fromUtf8(c.expected)) << c.key;
    clearTextTable();
    EXPECT_FALSE(hasTextTable());
}

// With the seam set to nullptr, dialogs() still returns an object that answers at once: askYes
// gives false, and inputBox gives false without changing v. The previous seam is put back at the
// end.
TEST(DialogSeam, WithoutAnInstalledSeamNothingBlocks) {
    TDialogs* previous = setDialogs(nullptr);
    EXPECT_FALSE(askYes("Löschen?"));
    QString v = "x";
    EXPECT_FALSE(dialogs()->inputBox("a", "b", v));
    EXPECT_EQ(v, QStringLiteral("x"));
    setDialogs(previous);
}
