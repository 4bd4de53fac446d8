#include "common/dialogs.h"
#include "common/messages.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class Messages : public ::testing::Test {
protected:
    TScriptedDialogs script;
    TDialogsGuard guard{&script};
};

} // namespace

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

TEST_F(Messages, AskYesIsFalseForNoAndForClosing) {
    script.answerMessage(mrNo);
    script.answerMessage(mrNone);
    EXPECT_FALSE(askYes("?"));
    EXPECT_FALSE(askYes("?"));
}

TEST(TextOf, WithoutTableTheDefaultStands) {
    clearTextTable();
    EXPECT_EQ(textOf("q_del", "Löschen?"), QStringLiteral("Löschen?"));
    EXPECT_EQ(textOf("TFPr.q_page", "Zu welcher~Seite?/n"), QStringLiteral("Zu welcher~Seite?/n"));
    EXPECT_EQ(textOf("", "x"), QStringLiteral("x"));
}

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

TEST_F(Messages, ScriptedSeamAnswersInOrderAndReportsWhatItLacked) {
    script.answerInput(true, "3");
    script.answerFile("/tmp/out.pdf");
    QString value = "1";
    EXPECT_TRUE(dialogs()->inputBox("Zu welcher Seite?", "Bitte Seitenzahl eingeben", value));
    EXPECT_EQ(value, QStringLiteral("3"));
    EXPECT_EQ(dialogs()->saveFileName("Export", "", "PDF Dokument (*.pdf)|*.pdf", "Journal", "pdf"),
              QStringLiteral("/tmp/out.pdf"));
    EXPECT_EQ(script.calls()[0].value, QStringLiteral("1"));
    EXPECT_EQ(script.calls()[1].filter, QStringLiteral("PDF Dokument (*.pdf)|*.pdf"));
    EXPECT_TRUE(script.unexpected().isEmpty());

    // No answer left: the cancelled answer, and the lack is reported.
    EXPECT_FALSE(showMsg("Frage", "q"));
    EXPECT_EQ(dialogs()->openFileName("Laden", "", "", "", ""), QString());
    EXPECT_EQ(script.unexpected().size(), 2);

    script.clear();
    script.answerMessage(mrOk);
    EXPECT_EQ(script.unexpected(), QStringList{"unused answer #1"});
}

TEST_F(Messages, ScriptedFormIsShownAndItsButtonsDecide) {
    QDialog form;
    form.setObjectName("TFTest");
    form.setWindowTitle("Test");
    auto* edit = new QLineEdit(&form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(edit);
    layout->addWidget(buttons);

    bool wasVisible = false;
    script.answerForm([&](QDialog* d) {
        wasVisible = d->isVisible();
        edit->setText("Eingabe");
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dialogs()->showModal(&form), int(QDialog::Accepted));
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(script.last().caption, QStringLiteral("Test"));
    EXPECT_EQ(script.last().text, QStringLiteral("TFTest"));

    script.answerForm([&](QDialog* d) { d->done(7); });
    EXPECT_EQ(dialogs()->showModal(&form), 7);
    // A form without a handler is rejected, even after an earlier accept.
    EXPECT_EQ(dialogs()->showModal(&form), int(QDialog::Rejected));
    EXPECT_EQ(script.unexpected().size(), 1);
}

TEST(DialogSeam, WithoutAnInstalledSeamNothingBlocks) {
    TDialogs* previous = setDialogs(nullptr);
    EXPECT_FALSE(askYes("Löschen?"));
    QString v = "x";
    EXPECT_FALSE(dialogs()->inputBox("a", "b", v));
    EXPECT_EQ(v, QStringLiteral("x"));
    setDialogs(previous);
}

TEST(DialogSeam, FilterTextsBecomeQtFilters) {
    EXPECT_EQ(qtFileFilter("Textdatei (txt,csv)|*.txt;*.csv|Alle|*.*"),
              QStringLiteral("Textdatei (txt,csv) (*.txt *.csv);;Alle (*.*)"));
    EXPECT_EQ(qtFileFilter("Images (*.png)"), QStringLiteral("Images (*.png)"));
}
