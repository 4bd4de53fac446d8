/*
 * Tests ctrlIni, which copies a widget's value to or from the setting named by ctrlIniKey of the
 * widget's object name, checked through iniRead and iniWrite on the fixture's settings store. A
 * second argument of 0 loads the widget, 1 saves it, and 2 saves a line edit only when it is
 * marked modified. The optional third argument is what gets saved when the widget's value is
 * empty. Each step writes to the same store that later ctrlIni calls read, so the order of calls
 * inside a test matters.
 */
#include "support/folderfixture.h"
#include "ui/ctrlini.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// Only renames SettingsFixture, so these tests run as the Settings suite on its settings store.
class Settings : public SettingsFixture {};

} // namespace

// The leading lower-case letters are dropped up to the first capital: "edName" gives "Name". A
// name that starts upper-case is kept whole, and an all lower-case name such as "ed" gives an
// empty key.
TEST(CtrlIniKey, PrefixesAreDropped) {
    const std::pair<const char*, const char*> cases[] = {
        {"eWaehrung", "Waehrung"}, {"edName", "Name"}, {"lTitle", "Title"},
        {"Rund05", "Rund05"},      {"ed", ""},         {"Edit1", "Edit1"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(ctrlIniKey(name), QString::fromUtf8(key)) << name;
}

// On saving, line breaks are stored as ';', so "A\nB" becomes "A;B", and loading turns ';' back
// into breaks. When the stored text holds a tab, the tab separates the lines and ';' stays a plain
// character: "x\ty;z" loads as "x" and "y;z".
TEST_F(Settings, CtrlIniMemoRoundTripAndSeparatorPriority) {
    QPlainTextEdit memo;
    memo.setObjectName("eZusatz");
    memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo.setPlainText("A\nB");
    ctrlIni(&memo, 1);
    EXPECT_EQ(iniRead("", "Zusatz").toString(), QStringLiteral("A;B"));

    memo.clear();
    ctrlIni(&memo, 0);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("A\nB"));

    ASSERT_TRUE(iniWrite("", "Zusatz", "x\ty;z"));
    QTextEdit rich;
    rich.setObjectName("eZusatz");
    // A QTextEdit with the same object name reads the same key as the QPlainTextEdit.
    ctrlIni(&rich, 0);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("x\ny;z"));
}

// The check box loads "ja" as checked, and the spin box takes the leading digits of "12x". The
// editable combo selects the item equal to the text. The group box checks its radio button with
// the stored index. A control whose key was never written is emptied rather than keeping its old
// text.
TEST_F(Settings, CtrlIniLoadsEveryControlKind) {
    ASSERT_TRUE(iniWrite("", "Ort", "Bonn"));
    ASSERT_TRUE(iniWrite("", "Rund05", "ja"));
    ASSERT_TRUE(iniWrite("", "Anzahl", "12x"));
    ASSERT_TRUE(iniWrite("", "Waehrung", "CHF"));
    ASSERT_TRUE(iniWrite("", "Modus", "2"));
    ASSERT_TRUE(iniWrite("", "Title", "Hallo"));

    QLineEdit edit("alt");
    edit.setObjectName("edOrt");
    QCheckBox check;
    check.setObjectName("Rund05");
    QSpinBox spin;
    spin.setObjectName("eAnzahl");
    QComboBox combo;
    combo.setObjectName("eWaehrung");
    combo.setEditable(true);
    combo.addItems({"EUR", "CHF"});
    QGroupBox group;
    group.setObjectName("eModus");
    // The radio buttons count in the order they are created as children of the group, so the
    // stored "2" selects r2.
    auto* r0 = new QRadioButton("a", &group);
    auto* r1 = new QRadioButton("b", &group);
    auto* r2 = new QRadioButton("c", &group);
    QLabel label;
    label.setObjectName("lTitle");
    QLineEdit missing("alt");
    missing.setObjectName("eFehlt");

    for (QWidget* w : std::initializer_list<QWidget*>{&edit, &check, &spin, &combo, &group, &label, &missing})
        ctrlIni(w, 0);
    EXPECT_EQ(edit.text(), QStringLiteral("Bonn"));
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(spin.value(), 12);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("CHF"));
    EXPECT_TRUE(r2->isChecked());
    EXPECT_FALSE(r0->isChecked() || r1->isChecked());
    EXPECT_EQ(label.text(), QStringLiteral("Hallo"));
    EXPECT_EQ(missing.text(), QString());

    // A value missing from the list: no item chosen, the typed text shows it.
    ASSERT_TRUE(iniWrite("", "Waehrung", "USD"));
    ctrlIni(&combo, 0);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("USD"));

    // Saving writes each control's value; an empty value falls back to the default.
    r0->setChecked(true);
    check.setChecked(false);
    edit.clear();
    for (QWidget* w : std::initializer_list<QWidget*>{&group, &check})
        ctrlIni(w, 1);
    ctrlIni(&edit, 1, "Berlin");
    // The group saves the index of its checked button, here r0.
    EXPECT_EQ(iniRead("", "Modus").toString(), QStringLiteral("0"));
    // An unchecked box is saved as "0", not as the "ja" it was loaded from.
    EXPECT_EQ(iniRead("", "Rund05").toString(), QStringLiteral("0"));
    EXPECT_EQ(iniRead("", "Ort").toString(), QStringLiteral("Berlin"));
}

TEST_F(Settings, CtrlIniModeTwoSavesOnlyModifiedEdits) {
    QLineEdit edit;
    edit.setObjectName("eNr");
    QSpinBox spin;
    spin.setObjectName("eAnz");
    ASSERT_TRUE(iniWrite("", "Nr", "1"));
    ASSERT_TRUE(iniWrite("", "Anz", "3"));
    ctrlIni(&edit, 0);
    ctrlIni(&spin, 0);

    edit.setText("2"); // set by the program, not typed: not modified
    spin.setValue(3);
    // Mode 2 skips the edit because setText does not set the modified flag, so "Nr" keeps its
    // stored "1".
    ctrlIni(&edit, 2);
    ctrlIni(&spin, 2);
    EXPECT_EQ(iniRead("", "Nr").toString(), QStringLiteral("1"));

    edit.setModified(true);
    spin.setValue(4);
    ctrlIni(&edit, 2);
    ctrlIni(&spin, 2);
    EXPECT_EQ(iniRead("", "Nr").toString(), QStringLiteral("2"));
    EXPECT_EQ(iniRead("", "Anz").toString(), QStringLiteral("4"));
    // Saving in mode 2 clears the modified flag, so the next mode-2 save writes only after new
    // typing.
    EXPECT_FALSE(edit.isModified());
}
