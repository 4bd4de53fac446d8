/*
 * Tests the dialog seam: dialogs() is the object behind input boxes, file choosers, messages and
 * modal forms, and a TDialogsGuard built with a TScriptedDialogs makes that script answer instead.
 * The script hands out queued answers in call order and records every call, reachable through
 * calls() and last(). It lists in unexpected() each call it had no answer for and each answer left
 * over. qtFileFilter turns the pipe-separated filter text into Qt's filter syntax.
 */
#include "common/messages.h"
#include "support/scripteddialogs.h"
#include "ui/qtdialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order and destroyed in reverse, so the script exists before the
// guard points at it and outlives it.
class ScriptedSeam : public ::testing::Test {
protected:
    TScriptedDialogs script;
    TDialogsGuard guard{&script};
};

} // namespace

TEST_F(ScriptedSeam, ScriptedSeamAnswersInOrderAndReportsWhatItLacked) {
    script.answerInput(true, "3");
    script.answerFile("/tmp/out.pdf");
    QString value = "1";
    EXPECT_TRUE(dialogs()->inputBox("Zu welcher Seite?", "Bitte Seitenzahl eingeben", value));
    EXPECT_EQ(value, QStringLiteral("3"));
    EXPECT_EQ(dialogs()->saveFileName("Export", "", "PDF Dokument (*.pdf)|*.pdf", "Journal", "pdf"),
              QStringLiteral("/tmp/out.pdf"));
    // The recorded call keeps the value passed in ("1"), not the scripted answer.
    EXPECT_EQ(script.calls()[0].value, QStringLiteral("1"));
    EXPECT_EQ(script.calls()[1].filter, QStringLiteral("PDF Dokument (*.pdf)|*.pdf"));
    EXPECT_TRUE(script.unexpected().isEmpty());

    // No answer left: the cancelled answer, and the lack is reported.
    EXPECT_FALSE(showMsg("Frage", "q"));
    EXPECT_EQ(dialogs()->openFileName("Laden", "", "", "", ""), QString());
    // Both unanswered calls count: the showMsg question and the openFileName.
    EXPECT_EQ(script.unexpected().size(), 2);

    script.clear();
    script.answerMessage(mrOk);
    // After clear() a queued answer that no call has taken yet is reported at once, numbered from
    // 1.
    EXPECT_EQ(script.unexpected(), QStringList{"unused answer #1"});
}

TEST_F(ScriptedSeam, ScriptedFormIsShownAndItsButtonsDecide) {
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
    // The handler runs while the form is shown; clicking Ok accepts the form, which ends showModal
    // and hides it.
    script.answerForm([&](QDialog* d) {
        wasVisible = d->isVisible();
        edit->setText("Eingabe");
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dialogs()->showModal(&form), int(QDialog::Accepted));
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(form.isVisible());
    // The record keeps the window title as caption and the object name as text.
    EXPECT_EQ(script.last().caption, QStringLiteral("Test"));
    EXPECT_EQ(script.last().text, QStringLiteral("TFTest"));

    // A handler that calls done() with another code makes showModal return that code.
    script.answerForm([&](QDialog* d) { d->done(7); });
    EXPECT_EQ(dialogs()->showModal(&form), 7);
    // A form without a handler is rejected, even after an earlier accept.
    EXPECT_EQ(dialogs()->showModal(&form), int(QDialog::Rejected));
    // Only the third showModal, which had no handler, counts as unexpected.
    EXPECT_EQ(script.unexpected().size(), 1);
}

// Each "label|patterns" pair becomes "label (patterns)", with ';' between patterns turned into a
// blank, and the pairs are joined by ";;". A text without '|' passes through unchanged.
TEST(DialogSeam, FilterTextsBecomeQtFilters) {
    EXPECT_EQ(qtFileFilter("Textdatei (txt,csv)|*.txt;*.csv|Alle|*.*"),
              QStringLiteral("Textdatei (txt,csv) (*.txt *.csv);;Alle (*.*)"));
    EXPECT_EQ(qtFileFilter("Images (*.png)"), QStringLiteral("Images (*.png)"));
}
