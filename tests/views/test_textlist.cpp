#include "support/filecontent.h"
#include "support/folderfixture.h"
#include "support/scripteddialogs.h"
#include "views/textlist.h"
#include "views/textlistform.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The literals hold umlauts, so each item is read as UTF-8 instead of the execution character set.
QStringList L(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

class TextListFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame is given enough room for all three default entries, so at() finds visible rows
        // for clicks and drops.
        frame.resize(300, 300);
        frame.setLines(L({"Miete", "Strom", "Wasser"}));
    }

    // The centre of an entry in the list's viewport; row -1 is a point below the last entry.
    QPoint at(int row) {
        QListWidget* list = frame.Liste;
        if (row >= 0)
            return list->visualItemRect(list->item(row)).center();
        // For row -1 the point lies 10 pixels below the bottom edge of the last entry's rectangle,
        // inside the empty part of the viewport.
        const QRect last = list->visualItemRect(list->item(list->count() - 1));
        return {last.center().x(), last.bottom() + 10};
    }

    TScriptedDialogs script;
    TDialogsGuard guard{&script};
    TfTextList frame;
};

// A selected of -1 means no selection. An empty delem leaves the default separator, which the pair
// cases show to be '='. selectedAfter is the row selected once the insert is done.
struct InsertCase {
    const char* name;
    int selected;
    bool pair;
    const char* delem;
    const char* text;
    const char* value;
    QStringList lines;
    int selectedAfter;
};

} // namespace

// A duplicate is matched without regard to case and is not added again. Instead the existing entry
// becomes selected, so "miete" selects row 0. An empty entry text, or a pair with a value but no
// text, changes nothing and keeps the selection. A pair without a value is inserted as plain text.
// The change flag is set in every case, even when nothing was inserted.
TEST_F(TextListFrame, InsertPlacesTheEntryAfterTheSelectionAndNeverTwice) {
    const InsertCase cases[] = {
        {"appended without selection", -1, false, "", "Gas", "", L({"Miete", "Strom", "Wasser", "Gas"}), 3},
        {"after the selected entry", 0, false, "", "Gas", "", L({"Miete", "Gas", "Strom", "Wasser"}), 1},
        {"a duplicate in other capitals", 0, false, "", "sTROM", "", L({"Miete", "Strom", "Wasser"}), 1},
        {"empty entry text", 1, false, "", "", "", L({"Miete", "Strom", "Wasser"}), 1},
        {"pair", 2, true, "", "Gas", "80", L({"Miete", "Strom", "Wasser", "Gas=80"}), 3},
        {"pair with its own separator", -1, true, ";", "Gas", "80", L({"Miete", "Strom", "Wasser", "Gas;80"}),
         3},
        {"pair without value", 0, true, "", "Gas", "", L({"Miete", "Gas", "Strom", "Wasser"}), 1},
        {"pair without value, a duplicate", 2, true, "", "miete", "", L({"Miete", "Strom", "Wasser"}), 0},
        {"pair without entry text", 0, true, "", "", "80", L({"Miete", "Strom", "Wasser"}), 0},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        frame.setLines(L({"Miete", "Strom", "Wasser"}));
        frame.setPairMode(c.pair);
        frame.delem = QString::fromUtf8(c.delem);
        frame.selectRow(c.selected);
        frame.eText->setText(QString::fromUtf8(c.text));
        frame.eValue->setText(QString::fromUtf8(c.value));
        // Cleared before each insert, so the check below shows the insert sets it again every
        // time.
        frame.geaendert = false;
        frame.btInsert->trigger();
        EXPECT_EQ(frame.lines(), c.lines);
        EXPECT_EQ(frame.selectedRow(), c.selectedAfter);
        EXPECT_TRUE(frame.geaendert);
    }
}

TEST_F(TextListFrame, EnterInTheEntryLineInsertsAndGoesNoFurther) {
    // A host dialog with a default button would close on an Enter that reached it.
    QDialog host;
    auto* layout = new QVBoxLayout(&host);
    frame.setParent(&host);
    layout->addWidget(&frame);
    auto* ok = new QPushButton(QStringLiteral("OK"), &host);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &host, &QDialog::accept);
    layout->addWidget(ok);
    // Pair mode shows the value line, so Enter can be tried on both the entry text and the value.
    frame.setPairMode(true);
    host.show();

    frame.eText->setText(QStringLiteral("Gas"));
    frame.eValue->setText(QStringLiteral("80"));
    // Return in the value line inserts "Gas=80" at the end. Enter in the text line then inserts
    // "Heizung" with no value part.
    QTest::keyClick(frame.eValue, Qt::Key_Return);
    frame.eText->setText(QStringLiteral("Heizung"));
    frame.eValue->clear();
    QTest::keyClick(frame.eText, Qt::Key_Enter);

    EXPECT_EQ(frame.lines(), L({"Miete", "Strom", "Wasser", "Gas=80", "Heizung"}));
    // The dialog stays open and has not been accepted, so neither key reached the default OK
    // button.
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.result(), QDialog::Rejected);
    // The frame is a fixture member, so it is taken back from the stack dialog before the dialog
    // is destroyed and would delete it as a child.
    frame.setParent(nullptr);
}

// Outside pair mode a click copies the whole line into the entry text. In pair mode
// "Miete=1200=monatlich" gives the text "Miete" and the value "1200", and the part after the
// second '=' does not appear in either line.
TEST_F(TextListFrame, AClickedEntryFillsTheEntryLine) {
    frame.setLines(L({"Miete=1200=monatlich", "Notiz"}));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    QTest::mouseClick(frame.Liste->viewport(), Qt::LeftButton, {}, at(0));
    EXPECT_EQ(frame.eText->text(), QStringLiteral("Miete=1200=monatlich"));

    frame.setPairMode(true);
    QTest::mouseClick(frame.Liste->viewport(), Qt::LeftButton, {}, at(0));
    EXPECT_EQ(frame.eText->text(), QStringLiteral("Miete"));
    EXPECT_EQ(frame.eValue->text(), QStringLiteral("1200"));
    // Moving the selection with the keyboard also refills the entry line, and an entry with no '='
    // leaves the value empty.
    QTest::keyClick(frame.Liste, Qt::Key_Down);
    EXPECT_EQ(frame.eText->text(), QStringLiteral("Notiz"));
    EXPECT_EQ(frame.eValue->text(), QString());

    // Changing the selected entry writes the entry line back as one pair.
    frame.eText->setText(QStringLiteral("Notizen"));
    frame.eValue->setText(QStringLiteral("3"));
    frame.btChg->trigger();
    EXPECT_EQ(frame.lines(), L({"Miete=1200=monatlich", "Notizen=3"}));
}

// Without a selection, or with an empty entry text, a change leaves the list alone; with both it
// replaces the selected row.
TEST_F(TextListFrame, ChangeNeedsAnEntryTextAndASelection) {
    frame.eText->setText(QStringLiteral("Gas"));
    frame.btChg->trigger();
    EXPECT_EQ(frame.lines(), L({"Miete", "Strom", "Wasser"}));

    frame.selectRow(1);
    frame.eText->clear();
    frame.btChg->trigger();
    EXPECT_EQ(frame.lines(), L({"Miete", "Strom", "Wasser"}));

    frame.eText->setText(QStringLiteral("Gas"));
    frame.btChg->trigger();
    EXPECT_EQ(frame.lines(), L({"Miete", "Gas", "Wasser"}));
}

TEST_F(TextListFrame, DeleteAndNewAskFirst) {
    // The list starts with no selection, so the first delete neither asks nor records a call.
    frame.btDelete->trigger(); // nothing selected: no question
    EXPECT_TRUE(script.calls().isEmpty());

    frame.selectRow(1);
    script.answerMessage(mrNo);
    frame.btDelete->trigger();
    EXPECT_EQ(frame.lines(), L({"Miete", "Strom", "Wasser"}));
    script.answerMessage(mrYes);
    frame.btDelete->trigger();
    EXPECT_EQ(frame.lines(), L({"Miete", "Wasser"}));
    // One confirmation per delete attempt: the one answered No and the one answered Yes.
    ASSERT_EQ(script.calls().size(), 2);
    EXPECT_EQ(script.last().type, TMsgType::Confirmation);
    EXPECT_EQ(script.last().text, QStringLiteral("Löschen?"));

    script.answerMessage(mrNo);
    frame.btNew->trigger();
    EXPECT_EQ(frame.lines(), L({"Miete", "Wasser"}));
    script.answerMessage(mrYes);
    frame.btNew->trigger();
    // New asks its own question and, when answered Yes, empties the whole list.
    EXPECT_TRUE(frame.lines().isEmpty());
    EXPECT_EQ(script.last().text, QStringLiteral("Alles löschen?"));
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TextListFrame, SortOnceAlphabeticallyAndMoveUpAndDown) {
    frame.setLines(L({"b", "Zucker", "Äpfel", "a", "B"}));
    frame.selectRow(1);
    frame.btSort->trigger();
    // The sort ignores case, puts "Äpfel" next to the a entries, keeps "b" before "B" as they
    // stood, and moves the selection with "Zucker" from row 1 to row 4.
    EXPECT_EQ(frame.lines(), L({"a", "Äpfel", "b", "B", "Zucker"}));
    EXPECT_EQ(frame.selectedRow(), 4); // Zucker stays selected

    // The list does not stay sorted.
    frame.selectRow(-1);
    frame.eText->setText(QStringLiteral("Apfel"));
    frame.btInsert->trigger();
    EXPECT_EQ(frame.lines().last(), QStringLiteral("Apfel"));

    frame.setLines(L({"A", "B", "C"}));
    frame.selectRow(0);
    // Up on the first row and Down on the last row leave the list unchanged; the second Down below
    // is such a case.
    frame.btUp->trigger();
    EXPECT_EQ(frame.lines(), L({"A", "B", "C"}));
    frame.btDown->trigger();
    EXPECT_EQ(frame.lines(), L({"B", "A", "C"}));
    EXPECT_EQ(frame.selectedRow(), 1);
    frame.btDown->trigger();
    frame.btDown->trigger();
    EXPECT_EQ(frame.lines(), L({"B", "C", "A"}));
    EXPECT_EQ(frame.selectedRow(), 2);
    frame.btUp->trigger();
    EXPECT_EQ(frame.lines(), L({"B", "A", "C"}));
    EXPECT_EQ(frame.selectedRow(), 1);
}

TEST_F(TextListFrame, DropMovesOnlyTheListsOwnEntries) {
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Only the list itself is accepted as a drag source.
    EXPECT_TRUE(frame.ListeDragOver(frame.Liste));
    EXPECT_FALSE(frame.ListeDragOver(frame.eText));

    struct Case {
        const char* name;
        int selected;
        int dropRow; // -1: below the last entry
        bool fromList;
        QStringList lines;
    };
    // The dragged entry lands in front of the entry it is dropped on, or at the end when dropped
    // below the last entry. A drop onto itself, or from any other control, changes nothing.
    const Case cases[] = {
        {"down onto an entry", 0, 2, true, L({"Strom", "Miete", "Wasser"})},
        {"up onto an entry", 2, 0, true, L({"Wasser", "Miete", "Strom"})},
        {"below the last entry", 0, -1, true, L({"Strom", "Wasser", "Miete"})},
        {"onto itself", 1, 1, true, L({"Miete", "Strom", "Wasser"})},
        {"from another control", 0, 2, false, L({"Miete", "Strom", "Wasser"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.setLines(L({"Miete", "Strom", "Wasser"}));
        frame.selectRow(c.selected);
        // The cast gives both branches of the conditional the common type QObject*.
        frame.ListeDragDrop(c.fromList ? static_cast<QObject*>(frame.Liste) : frame.eText, at(c.dropRow));
        EXPECT_EQ(frame.lines(), c.lines);
    }
}

TEST_F(TextListFrame, TextIsOneEntryPerLineWithoutTheTrailingBreak) {
    frame.setLines(L({"A", "B"}));
    EXPECT_EQ(frame.text(), QStringLiteral("A\nB"));
    // Trailing blank lines and trailing spaces are cut from the end of the text, so "B  " plus two
    // blank lines gives "A\nB".
    frame.setLines(L({"A", "B  ", "", " "}));
    EXPECT_EQ(frame.text(), QStringLiteral("A\nB"));

    // CRLF, lone CR and lone LF all end a line. An inner empty line stays, and the final break
    // does not add an empty entry.
    frame.setText(QStringLiteral("A\r\nB\rC\n\nD\r\n"));
    EXPECT_EQ(frame.lines(), L({"A", "B", "C", "", "D"}));
    frame.setText(QString());
    EXPECT_TRUE(frame.lines().isEmpty());
}

TEST_F(TextListFrame, ShowDialogShowsTheFileButtonsTogether) {
    // Dialog mode is on from the start, yet the close button stays hidden in a frame used on its
    // own.
    EXPECT_TRUE(frame.showDialog());
    EXPECT_FALSE(frame.btClose->isVisible());
    frame.setShowDialog(false);
    for (QAction* button : {frame.btNew, frame.btOpen, frame.btSave})
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
    EXPECT_TRUE(frame.btInsert->isVisible());
}

// Saving writes UTF-8 with CRLF after every line, the last line included, and clears the change
// flag while setting the saved flag.
TEST_F(TextListFrame, SaveAndOpenListFiles) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString saved = tmp.filePath(QStringLiteral("liste.txt"));
    frame.setLines(L({"Grüße", "Miete=1200"}));
    frame.geaendert = true;

    script.answerFile(saved);
    frame.btSave->trigger();
    EXPECT_EQ(readAll(saved), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                         "e\r\nMiete=1200\r\n"));
    EXPECT_EQ(script.last().caption, QStringLiteral("Datei Speichern"));
    EXPECT_EQ(script.last().defaultExt, QStringLiteral("txt"));
    EXPECT_FALSE(frame.geaendert);
    EXPECT_TRUE(frame.gesichert);

    // A file of the old code page.
    const QString ansi = tmp.filePath(QStringLiteral("ansi.txt"));
    // The older code-page file must open as the same words the UTF-8 file above holds.
    writeAll(ansi, QByteArray("Gr\xFC\xDF"
                              "e\r\nStrom\r\n"));
    frame.geaendert = true;
    script.answerFile(ansi);
    frame.btOpen->trigger();
    EXPECT_EQ(frame.lines(), L({"Grüße", "Strom"}));
    EXPECT_EQ(script.last().caption, QStringLiteral("Datei öffnen"));
    EXPECT_FALSE(frame.geaendert);

    // A file that cannot be read is passed by silently.
    script.answerFile(tmp.filePath(QStringLiteral("fehlt.txt")));
    frame.btOpen->trigger();
    EXPECT_EQ(frame.lines(), L({"Grüße", "Strom"}));

    // A folder that cannot be made: the save fails with the message and nothing counts as saved.
    writeAll(tmp.filePath(QStringLiteral("datei")), "x");
    frame.gesichert = false;
    frame.geaendert = true;
    script.answerFile(tmp.filePath(QStringLiteral("datei/liste.txt")));
    script.answerMessage(mrOk);
    frame.btSave->trigger();
    EXPECT_EQ(script.last().kind, TScriptedDialogs::Kind::Message);
    EXPECT_EQ(script.last().type, TMsgType::Error);
    EXPECT_EQ(script.last().text, QStringLiteral("Datei kann nicht gesichert werden!"));
    // After the failed save the change flag stays set and the saved flag stays cleared.
    EXPECT_TRUE(frame.geaendert);
    EXPECT_FALSE(frame.gesichert);
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(QLatin1Char('\n')).toStdString();
}

// ---- the form

namespace {

class TextListForm : public SettingsFixture {
protected:
    // The next showing of the form runs the steps and closes it with its close button; what the
    // form looked like when it was shown is kept.
    void onShow(std::function<void(TfTextList*)> steps = {}) {
        script.answerForm([this, steps](QDialog*) {
            TfTextList* f = form.fTL;
            shownCaption = form.windowTitle();
            // The two lines are joined, so the result is empty only when both the text and the
            // value are empty.
            shownEntryLine = f->eText->text() + f->eValue->text();
            shownFileButtons = f->btNew->isVisible() || f->btOpen->isVisible() || f->btSave->isVisible();
            shownLines = f->lines();
            if (steps)
                steps(f);
            f->btClose->trigger();
        });
    }

    static void insert(TfTextList* f, const QString& entry) {
        f->eText->setText(entry);
        f->btInsert->trigger();
    }

    TScriptedDialogs script;
    TDialogsGuard guard{&script};
    TTextList form;
    QString shownCaption;
    QString shownEntryLine;
    // Starts as true, so a form that was never shown fails the EXPECT_FALSE on the file buttons.
    bool shownFileButtons = true;
    QStringList shownLines;
};

} // namespace

// The result tells whether the lines changed, not whether the frame's flag was set: an empty
// insert or a duplicate returns false. Deleting a trailing blank counts as no change, since
// trailing blank lines are dropped before the comparison. When the result is false the caller's
// list is left exactly as it was passed.
TEST_F(TextListForm, ExecOfAListTellsWhetherTheLinesChanged) {
    struct Case {
        const char* name;
        QStringList lines;
        std::function<void(TfTextList*)> steps;
        bool asks; // the steps ask a question, answered Yes
        bool changed;
        QStringList after;
    };
    const Case cases[] = {
        {"unchanged", L({"Miete", "Strom"}), {}, false, false, L({"Miete", "Strom"})},
        {"a line added", L({"Miete", "Strom"}), [](TfTextList* f) { insert(f, QStringLiteral("Gas")); },
         false, true, L({"Miete", "Strom", "Gas"})},
        {"an empty insert marks the frame only", L({"Miete"}), [](TfTextList* f) { insert(f, QString()); },
         false, false, L({"Miete"})},
        {"a duplicate", L({"Miete"}), [](TfTextList* f) { insert(f, QStringLiteral("MIETE")); }, false, false,
         L({"Miete"})},
        {"trailing blank lines dropped", L({"Miete", "", " "}),
         [](TfTextList* f) {
             f->selectRow(2);
             f->btDelete->trigger();
         },
         true, false, L({"Miete", "", " "})},
        {"sorted", L({"b", "a"}), [](TfTextList* f) { f->btSort->trigger(); }, false, true, L({"a", "b"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "alt" is put in the entry line before each exec; the empty shownEntryLine then shows
        // exec clears it before showing.
        form.fTL->eText->setText(QStringLiteral("alt"));
        // exec writes back through its argument, so each case works on a copy of its input.
        QStringList St = c.lines;
        onShow(c.steps);
        if (c.asks)
            script.answerMessage(mrYes);
        EXPECT_EQ(form.exec(St), c.changed);
        EXPECT_EQ(St, c.after);
        EXPECT_EQ(shownLines, c.lines);
        EXPECT_EQ(shownCaption, QStringLiteral("Text"));
        EXPECT_EQ(shownEntryLine, QString());
        EXPECT_FALSE(shownFileButtons);
        EXPECT_TRUE(script.unexpected().isEmpty())
            << script.unexpected().join(QLatin1Char('\n')).toStdString();
        // Drops the recorded calls and answers, so each case is checked on its own.
        script.clear();
    }
}

// Given a file name, exec reads it from the data folder, whether it is in UTF-8 or the older code
// page. It shows the name as the caption, returns the edited lines and writes them back as UTF-8
// with CRLF.
TEST_F(TextListForm, ExecOfAFileLoadsAndAlwaysWritesIt) {
    const QString file = dataDir + "Text.dat";
    writeFile(file, QByteArray("Gr\xFC\xDF"
                               "e\r\nMiete=1200\r\n"));
    onShow([](TfTextList* f) { insert(f, QStringLiteral("Gas")); });
    EXPECT_EQ(form.exec(QStringLiteral("Text.dat")), L({"Grüße", "Miete=1200", "Gas"}));
    EXPECT_EQ(shownCaption, QStringLiteral("Text.dat"));
    EXPECT_EQ(shownLines, L({"Grüße", "Miete=1200"}));
    EXPECT_EQ(readFile(file), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                         "e\r\nMiete=1200\r\nGas\r\n"));

    // A missing file opens an empty list and is made when the form closes.
    const QString fresh = dataDir + "Neu.dat";
    // No steps: the form is only shown and closed, so the new file is written empty.
    onShow();
    EXPECT_TRUE(form.exec(QStringLiteral("Neu.dat")).isEmpty());
    EXPECT_TRUE(shownLines.isEmpty());
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    EXPECT_TRUE(readFile(fresh).isEmpty());
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(QLatin1Char('\n')).toStdString();
}

// The error about reading is the first call and the form the second. The folder is still there
// afterwards, so no write was tried over it.
TEST_F(TextListForm, AFileThatCannotBeReadIsNotWrittenOver) {
    // A folder where the list file should be cannot be read as a list.
    ASSERT_TRUE(QDir().mkpath(dataDir + "Text.dat"));
    script.answerMessage(mrOk);
    onShow([](TfTextList* f) { insert(f, QStringLiteral("Gas")); });
    EXPECT_EQ(form.exec(QStringLiteral("Text.dat")), L({"Gas"}));
    // One message, about the reading; no attempt to write followed.
    ASSERT_EQ(script.calls().size(), 2);
    EXPECT_EQ(script.calls().first().type, TMsgType::Error);
    EXPECT_TRUE(script.calls().first().text.contains(QStringLiteral("nicht gelesen")));
    EXPECT_EQ(script.last().kind, TScriptedDialogs::Kind::Form);
    EXPECT_TRUE(QFileInfo(dataDir + "Text.dat").isDir());
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(QLatin1Char('\n')).toStdString();
}

// Given both a list and a file name, exec edits the list and writes the result to the file, with
// the file name as the caption.
TEST_F(TextListForm, ExecOfAListAndAFileWritesTheEditedLines) {
    onShow([](TfTextList* f) { insert(f, QStringLiteral("Gas")); });
    EXPECT_EQ(form.exec(L({"Miete"}), QStringLiteral("Liste.txt")), L({"Miete", "Gas"}));
    EXPECT_EQ(shownCaption, QStringLiteral("Liste.txt"));
    EXPECT_EQ(readFile(dataDir + "Liste.txt"), QByteArray("Miete\r\nGas\r\n"));

    // A write that fails is reported.
    writeFile(dataDir + "datei", "x");
    // No steps run here, so the failed write still hands back the list as it was passed.
    onShow();
    script.answerMessage(mrOk);
    EXPECT_EQ(form.exec(L({"Miete"}), QStringLiteral("datei/Liste.txt")), L({"Miete"}));
    EXPECT_EQ(script.last().type, TMsgType::Error);
    EXPECT_TRUE(script.last().text.startsWith(QStringLiteral("Datei kann nicht gesichert werden!")));
    EXPECT_TRUE(script.unexpected().isEmpty()) << script.unexpected().join(QLatin1Char('\n')).toStdString();
}
