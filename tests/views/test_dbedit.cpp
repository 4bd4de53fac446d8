/*
 * Tests TDBEdit, a line edit bound through a TDataSource to one field of a dataset. It shows that
 * field of the current record, follows scrolling, edits and cancels, and turns read-only when the
 * field or dataset is, or when the field does not exist. Typed text is assigned to the field when
 * focus leaves or Enter is pressed. A refused value is signalled through errorOccurred, which the
 * fixture forwards to errMsg so the scripted dialogs record each report. definePlan and addLine
 * build a plan with two rows, and the dataset sits on the first.
 */
#include "common/messages.h"
#include "data/dbfunc.h"
#include "dataset/datasource.h"
#include "support/planfixture.h"
#include "support/scripteddialogs.h"
#include "views/dbedit.h"

#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DBEdit : public ::testing::Test {
protected:
    void SetUp() override {
        definePlan(ds);
        addLine(ds, "10", "Miete", 12, 700);
        addLine(ds, "20", "Strom", 12, 80);
        ds.First();
        source.SetDataSet(&ds);
        edit.setDataSource(&source);
        edit.setDataField("Bezeichnung");
        // Turns every errorOccurred signal into an error message that the scripted dialogs record.
        QObject::connect(&edit, &TDBEdit::errorOccurred, [](const QString& m) { errMsg(m); });
    }

    // Sends the focus-out event straight to the edit, so no shown window or real focus is needed.
    void leave() {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&edit, &out);
    }

    // Reads the value stored in the dataset, not the text in the edit.
    QString value(const char* name = "Bezeichnung") { return ds.FieldByName(name)->AsString(); }

    TScriptedDialogs script;
    TDialogsGuard guard{&script};
    TClientDataSet ds;
    TDataSource source;
    TDBEdit edit;
};

} // namespace

TEST_F(DBEdit, ShowsTheCurrentValueAndFollowsTheDataset) {
    EXPECT_EQ(edit.text(), QStringLiteral("Miete"));
    EXPECT_FALSE(edit.isReadOnly());
    ds.Next();
    EXPECT_EQ(edit.text(), QStringLiteral("Strom"));

    // An assignment elsewhere, its cancel, and a row inserted before the current one.
    ds.Edit();
    ds.FieldByName("Bezeichnung")->SetAsString("Gas");
    EXPECT_EQ(edit.text(), QStringLiteral("Gas"));
    ds.Cancel();
    EXPECT_EQ(edit.text(), QStringLiteral("Strom"));
    ds.Append();
    // An appended row has no value yet, so the edit shows nothing until the append is cancelled.
    EXPECT_EQ(edit.text(), QString());
    ds.Cancel();
    EXPECT_EQ(edit.text(), QStringLiteral("Strom"));

    edit.setDataField("Nr");
    EXPECT_EQ(edit.text(), QStringLiteral("20"));
    // Binding Nr sets maxLength to 6, so the length limit follows the bound field.
    EXPECT_EQ(edit.maxLength(), 6);
    ds.Close();
    EXPECT_EQ(edit.text(), QString());
    // A closed dataset leaves the edit empty and read-only.
    EXPECT_TRUE(edit.isReadOnly());
}

TEST_F(DBEdit, ReadOnlyWhenTheFieldOrDatasetIs) {
    struct Case {
        const char* name;
        const char* fieldName;
        bool fieldReadOnly;
        bool dataSetReadOnly;
        bool readOnly;
    };
    const Case cases[] = {
        {"writable", "Bezeichnung", false, false, false},
        {"field read-only", "Bezeichnung", true, false, true},
        {"dataset read-only", "Bezeichnung", false, true, true},
        {"no such field", "Fehlt", false, false, true},
    };
    for (const Case& c : cases) {
        ds.FieldByName("Bezeichnung")->SetReadOnly(c.fieldReadOnly);
        ds.ReadOnly = c.dataSetReadOnly;
        // Clearing the field first makes setting the same name read the field's state again.
        edit.setDataField(QString());
        edit.setDataField(c.fieldName);
        ds.Next(); // a scroll re-reads the state as well
        EXPECT_EQ(edit.isReadOnly(), c.readOnly) << c.name;
        // Goes back to the first row, so the next case's Next() moves again.
        ds.First();
    }
}

TEST_F(DBEdit, TypingEditsAndLeavingAssignsTheText) {
    // With all text selected, the typed text replaces the old value.
    edit.selectAll();
    QTest::keyClicks(&edit, "Pacht");
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(edit.text(), QStringLiteral("Pacht")); // entering edit state kept the typing
    EXPECT_EQ(value(), QStringLiteral("Miete"));     // not yet assigned
    leave();
    EXPECT_EQ(value(), QStringLiteral("Pacht"));
    // pendingText is false once the typed text has been assigned.
    EXPECT_FALSE(edit.pendingText());

    // Enter assigns as well; posting is left to the window.
    edit.setDataField("Anzahl");
    edit.selectAll();
    QTest::keyClicks(&edit, "4");
    QTest::keyClick(&edit, Qt::Key_Return);
    // Enter assigns the value but leaves the dataset in edit state until it is posted.
    EXPECT_EQ(ds.FieldByName("Anzahl")->AsInteger(), 4);
    EXPECT_EQ(ds.State(), dsEdit);
    ASSERT_TRUE(dbFunc(&ds, "post"));
    // Both assignments went into the first row before the post.
    EXPECT_EQ(rowsOf(ds).first(), QStringLiteral("10|Pacht|4|700"));
    EXPECT_TRUE(script.calls().isEmpty());

    // Escape drops the typing and shows the field again.
    QTest::keyClicks(&edit, "9");
    QTest::keyClick(&edit, Qt::Key_Escape);
    // Escape shows the field value again, so the next leave assigns nothing new.
    EXPECT_EQ(edit.text(), QStringLiteral("4"));
    leave();
    EXPECT_EQ(ds.FieldByName("Anzahl")->AsInteger(), 4);
}

TEST_F(DBEdit, TypingIntoANewLine) {
    edit.setDataField("Nr");
    ASSERT_TRUE(dbFunc(&ds, "app"));
    EXPECT_EQ(edit.text(), QString());
    QTest::keyClicks(&edit, "15");
    EXPECT_EQ(ds.State(), dsInsert);
    leave();
    ASSERT_TRUE(dbFunc(&ds, "post"));
    // The new row 15 lies between the two others after the post, and the edit still shows it.
    EXPECT_EQ(column(ds), "10,15,20");
    EXPECT_EQ(edit.text(), QStringLiteral("15"));
}

TEST_F(DBEdit, TypingOnAnEmptyDatasetIsUndone) {
    // With no record to edit, the typed text is removed, the dataset stays in browse state and no
    // message is shown.
    ds.EmptyDataSet();
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_TRUE(script.calls().isEmpty());
}

TEST_F(DBEdit, ARefusedValueKeepsTheTextAndIsReportedOnce) {
    // Every text assigned to Nr is refused with a message that names the text.
    ds.FieldByName("Nr")->OnSetText = [](TField*, const QString& text) {
        throw EDatabaseError(QStringLiteral("Ungültige Nummer: %1").arg(text));
    };
    struct Case {
        const char* fieldName;
        const char* typed;
        const char* message; // empty: any
    };
    // "zwoelf" fails as a number for Anzahl with whatever message the field gives, while Nr fails
    // with the handler's own message.
    const Case cases[] = {
        {"Anzahl", "zwoelf", ""},
        {"Nr", "7", "Ungültige Nummer: 7"},
    };
    for (const Case& c : cases) {
        script.clear();
        edit.setDataField(c.fieldName);
        const QString before = value(c.fieldName);
        edit.selectAll();
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        leave();
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.typed)) << c.fieldName;
        // The field keeps its old value and the edit keeps the refused text.
        EXPECT_EQ(value(c.fieldName), before) << c.fieldName;
        ASSERT_EQ(script.calls().size(), 1) << c.fieldName;
        EXPECT_EQ(script.last().type, TMsgType::Error);
        EXPECT_EQ(script.last().text, edit.lastError());
        EXPECT_FALSE(edit.lastError().isEmpty());
        // An empty expected message accepts any text.
        if (*c.message) {
            EXPECT_EQ(edit.lastError(), QString::fromUtf8(c.message));
        }

        // Focus coming back and leaving again, or Enter, do not report the same text again.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(&edit, &in);
        leave();
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(script.calls().size(), 1) << c.fieldName;
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.typed)) << c.fieldName;

        // Typing again makes it a new attempt.
        QTest::keyClicks(&edit, "x");
        leave();
        EXPECT_EQ(script.calls().size(), 2) << c.fieldName;
        // Cancel leaves edit state, and the edit shows the stored value again.
        ds.Cancel();
        EXPECT_EQ(edit.text(), before) << c.fieldName;
    }
}

TEST_F(DBEdit, ReachedByTheKeyboardTheTextIsSelectedSoTypingReplacesIt) {
    edit.setDataField("Anzahl");
    // Only focus reached by Tab selects the text; a mouse click leaves it unselected.
    for (const Qt::FocusReason why : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        edit.deselect();
        QFocusEvent in(QEvent::FocusIn, why);
        QCoreApplication::sendEvent(&edit, &in);
        EXPECT_EQ(edit.selectedText(), why == Qt::TabFocusReason ? QStringLiteral("12") : QString()) << why;
        leave();
    }
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &in);
    QTest::keyClicks(&edit, "4");
    leave();
    // After Tab focus, the typed "4" replaces the selected "12".
    EXPECT_EQ(ds.FieldByName("Anzahl")->AsInteger(), 4);
}
