/*
 * Tests the TdbTool dialog by script. Each test first queues a script with onForm, which works the
 * tool's widgets when the next form is shown. It then calls an operation and checks the returned
 * flag, the plan's filter, order and rows, and the dialogs TScriptedDialogs recorded. Message
 * answers must be queued before the click or call that raises the message. The fixture rebuilds
 * the twelve-line plan for every test and keeps one tool object, so combo box histories carry over
 * between calls within a test.
 */
#include "views/dbtool.h"

#include "common/datetime.h"
#include "common/folders.h"
#include "common/localefmt.h"
#include "data/sorthook.h"
#include "support/planfixture.h"
#include "support/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A tool dialog over the plan lines 101 ... 112 (Betrag = 10 * (Nr - 100), Bezeichnung
// "Zeile <Nr>"), standing on the first line.
class DbToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        definePlan(plan);
        for (int i = 101; i <= 112; ++i)
            addLine(plan, QString::number(i), QStringLiteral("Zeile %1").arg(i), 1, 10.0 * (i - 100));
        plan.First();
    }

    // The next form shown is handed to the script as the tool dialog.
    void onForm(const std::function<void(TdbTool&)>& script) {
        // ASSERT_NE inside the lambda returns from the lambda only, so the script is never run on
        // a form that is not a TdbTool.
        dialogs.answerForm([script](QDialog* form) {
            auto* t = qobject_cast<TdbTool*>(form);
            ASSERT_NE(t, nullptr);
            script(*t);
        });
    }

    // The captions of the tabs shown and the active page's name.
    static QStringList shownTabs(const TdbTool& t) {
        QStringList tabs;
        // Hidden pages are skipped, so the result lists exactly the tabs an operation shows.
        for (int i = 0; i < t.PageControl->count(); ++i) {
            if (t.PageControl->isTabVisible(i))
                tabs << t.PageControl->tabText(i);
        }
        return tabs;
    }

    static QStringList items(const QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

    // Takes the text before the first '|' of each row rowsOf yields, which is Nr as in
    // "111|neu|1|110", in the dataset's current order and filter.
    QStringList nrs() {
        QStringList list;
        for (const QString& row : rowsOf(plan))
            list << row.section(QLatin1Char('|'), 0, 0);
        return list;
    }

    TScriptedDialogs dialogs;
    // Declared after dialogs, so it is built after, and destroyed before, the object it points to.
    TDialogsGuard dialogsGuard{&dialogs};
    TFormatSettingsScope locale{englishFormatSettings()};
    TClientDataSet plan;
    // Its combo boxes keep their entries across calls, so tests can read histories after several
    // operations.
    TdbTool tool;
};

// --- common machinery

TEST_F(DbToolTest, EachOperationShowsOnlyItsPageSizedFromItsAnchor) {
    struct Case {
        const char* name;
        // Returns the operation's result. Search returns nothing, so its lambda returns false to
        // share the same check.
        std::function<bool()> run;
        QStringList tabs;
        QSize size;
    };
    const Case cases[] = {
        {"search",
         [&] {
             tool.Search(&plan, QString(), QString());
             return false;
         },
         {"Suchen"},
         {512, 188}},
        {"field filter",
         [&] { return tool.FieldFilter(&plan, QString(), "Nr"); },
         {"Feld filtern"},
         {512, 188}},
        {"search filter",
         [&] { return tool.SearchFilter(&plan, QString(), "Nr"); },
         {"Suchen", "Feld filtern"},
         {512, 188}},
        {"filter", [&] { return tool.Filter(&plan, QString(), true, QString()); }, {"Filtern"}, {508, 304}},
        {"sort", [&] { return tool.Sort(&plan, QString(), 3); }, {"Sortieren"}, {292, 216}},
        {"set", [&] { return tool.setValue(&plan, QString()); }, {"Werte setzen"}, {364, 192}},
        {"chg", [&] { return tool.chgValue(&plan, QString()); }, {"Werte ersetzen"}, {507, 239}},
    };
    // Every case rejects the form at once, so every operation must report false and show the
    // caption of the application title.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList tabs;
        QSize size;
        QString active;
        onForm([&](TdbTool& t) {
            tabs = shownTabs(t);
            size = t.size();
            active = t.PageControl->tabText(t.PageControl->currentIndex());
            // Rejecting closes the form without acting, so the dataset stays as it was for the
            // next case.
            t.reject();
        });
        const bool result = c.run();
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(active, c.tabs.first());
        EXPECT_EQ(size, c.size);
        EXPECT_FALSE(result);
        EXPECT_EQ(dialogs.last().caption, applicationTitle());
    }
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join('\n').toStdString();
}

TEST_F(DbToolTest, FieldListsFollowThePageKindsAndTheSelection) {
    TClientDataSet mixed;
    mixed.FieldDefs().Add("Name", ftString, 20);
    mixed.FieldDefs().Add("Menge", ftInteger);
    mixed.FieldDefs().Add("Tag", ftDate);
    mixed.FieldDefs().Add("Ok", ftBoolean);
    mixed.FieldDefs().Add("Notiz", ftMemo);
    mixed.FieldDefs().Add("Daten", ftBlob);
    mixed.CreateDataSet();

    QStringList search, filter, sort;
    onForm([&](TdbTool& t) {
        search = items(t.eSuchFeld);
        filter = items(t.edFField);
        t.reject();
    });
    // Fields "Menge" preselects that field on the field-filter page and is stored in tool.Fields.
    tool.SearchFilter(&mixed, QString(), "Menge");
    onForm([&](TdbTool& t) {
        sort = items(t.eSort1);
        t.reject();
    });
    // With "*,-Name" the sort list offers Menge, Tag and Ok: Name is removed and the memo and blob
    // fields are not offered.
    tool.Sort(&mixed, "*,-Name", 1);

    // The search list starts with "*" and includes the memo field. The filter list also drops the
    // memo. Neither list offers the blob.
    EXPECT_EQ(search, QStringList({"*", "Name", "Menge", "Tag", "Ok", "Notiz"}));
    EXPECT_EQ(filter, QStringList({"Name", "Menge", "Tag", "Ok"}));
    EXPECT_EQ(tool.edFField->currentText(), "Menge");
    EXPECT_EQ(tool.Fields, "Menge");
    EXPECT_EQ(sort, QStringList({"Menge", "Tag", "Ok"}));
}

// --- search

TEST_F(DbToolTest, SearchFindsDisplayTextsAndPartsAndKeepsTheRecordWhenNothingIsFound) {
    TClientDataSet dated;
    dated.FieldDefs().Add("Name", ftString, 20);
    dated.FieldDefs().Add("Tag", ftDate);
    dated.CreateDataSet();
    const QStringList names = {"Anna", "Bernd", "Clara"};
    for (int i = 0; i < names.size(); ++i) {
        dated.Append();
        dated.FieldByName("Name")->SetAsString(names[i]);
        // Tag is 10, 11 and 12 March for Anna, Bernd and Clara.
        dated.FieldByName("Tag")->SetAsDateTime(toTDateTime(QDate(2024, 3, 10 + i)));
        dated.Post();
    }
    dated.Last();
    // Reads Bernd's date display text by stepping back from the last record. It then returns to
    // the first record, so the first search starts at Anna.
    const QString secondDate = [&] {
        dated.Prior();
        const QString text = dated.FieldByName("Tag")->DisplayText();
        dated.First();
        return text;
    }();

    struct Step {
        QString value;
        bool exact;
        QPushButton* TdbTool::*button;
        QString name; // where the cursor stands afterwards
        bool message;
    };
    // Traced from Anna: the exact date finds Bernd, the part "lar" finds Clara, exact "lar"
    // matches nothing and stays there, Prior with "r" goes back to Bernd, Next returns to Clara,
    // and a further Next finds nothing after Clara.
    const Step steps[] = {
        {secondDate, true, &TdbTool::btSearch, "Bernd", false},
        {"lar", false, &TdbTool::btSearch, "Clara", false},
        {"lar", true, &TdbTool::btSearch, "Clara", true}, // no whole value: stays
        {"r", false, &TdbTool::btSearchPrior, "Bernd", false},
        {"r", false, &TdbTool::btSearchNext, "Clara", false},
        {"r", false, &TdbTool::btSearchNext, "Clara", true}, // no wrap-around
    };
    QStringList where;
    bool stillOpen = true;
    onForm([&](TdbTool& t) {
        for (const Step& s : steps) {
            t.eSuch->setEditText(s.value);
            t.eSuchGenau->setChecked(s.exact);
            // The not-found error appears during the click, so its answer has to be queued first.
            if (s.message)
                dialogs.answerMessage(mrOk);
            (t.*s.button)->click();
            where << dated.FieldByName("Name")->AsString();
            // Not-found messages must not close the form.
            stillOpen = stillOpen && t.isVisible();
        }
        t.btSearchCancel->click();
    });
    // Searching over "*" lets the date and the name fields both match.
    tool.Search(&dated, QString(), "*");

    QStringList expected;
    for (const Step& s : steps)
        expected << s.name;
    EXPECT_EQ(where, expected);
    EXPECT_TRUE(stillOpen);
    int messages = 0;
    // Only message calls are counted. The form call is recorded too but skipped.
    for (const auto& call : dialogs.calls()) {
        if (call.kind != TScriptedDialogs::Kind::Message)
            continue;
        ++messages;
        EXPECT_EQ(call.type, TMsgType::Error);
        EXPECT_TRUE(call.text == "Nicht gefunden \"lar\"" || call.text == "Nicht gefunden \"r\"")
            << call.text.toStdString();
    }
    EXPECT_EQ(messages, 2);
    // Recent values: the last one typed on top, each once.
    EXPECT_EQ(items(tool.eSuch), QStringList({"r", "lar", secondDate}));
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join('\n').toStdString();
}

// --- three-row filter

TEST_F(DbToolTest, ThreeRowFilterJoinsTheFilledRowsAndSetsTheDataset) {
    struct Row {
        QString field, op, value;
    };
    struct Case {
        const char* name;
        Row rows[3];
        QString and2, and3;
        QString text;
        QStringList nrs;
    };
    // Rows with an empty field are left out, and the connective before a kept row is that row's
    // own. In the first case row 2 is empty, so "and" from row 3 joins rows 1 and 3. Nr values are
    // quoted and Betrag values are not.
    const Case cases[] = {
        {"rows 1 and 3 with and",
         {{"Betrag", ">", "100"}, {"", "=", ""}, {"Nr", "=", "111"}},
         "or",
         "and",
         "[Betrag] > 100  and \n[Nr] = '111' ",
         {"111"}},
        {"only row 2",
         {{"", "=", ""}, {"Nr", "=", "105"}, {"", "=", ""}},
         "and",
         "and",
         "[Nr] = '105' ",
         {"105"}},
        {"or then and",
         {{"Nr", "=", "101"}, {"Nr", "=", "102"}, {"Betrag", "<", "15"}},
         "or",
         "and",
         "[Nr] = '101'  or \n[Nr] = '102'  and \n[Betrag] < 15 ",
         {"101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        onForm([&](TdbTool& t) {
            QComboBox* const fields[] = {t.edFeld1, t.edFeld2, t.edFeld3};
            QComboBox* const ops[] = {t.edVer1, t.edVer2, t.edVer3};
            QComboBox* const values[] = {t.edWert1, t.edWert2, t.edWert3};
            for (int i = 0; i < 3; ++i) {
                fields[i]->setEditText(c.rows[i].field);
                ops[i]->setEditText(c.rows[i].op);
                values[i]->setEditText(c.rows[i].value);
            }
            t.edAnd2->setCurrentText(c.and2);
            t.edAnd3->setCurrentText(c.and3);
            // The filter text is read before the click because the form builds it from the rows as
            // they are typed.
            shown = t.FilterStr->toPlainText(); // built while typing
            t.btFilter->click();
        });
        // The third argument true makes the tool apply the text to the dataset.
        EXPECT_TRUE(tool.Filter(&plan, QString(), true, QString()));
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(plan.Filter(), c.text);
        EXPECT_TRUE(plan.Filtered());
        EXPECT_EQ(nrs(), c.nrs);
    }
    // The values typed last are on top of every row's list.
    EXPECT_EQ(items(tool.edWert3).mid(0, 3), QStringList({"101", "102", "15"}));
    // Rows 1 and 2 share the same value history.
    EXPECT_EQ(items(tool.edWert2), items(tool.edWert1));

    // "Filter aufheben" leaves the dataset unfiltered; without setFilter the dataset is not touched.
    onForm([](TdbTool& t) { t.btNoFilter->click(); });
    EXPECT_TRUE(tool.Filter(&plan, QString(), true, QString()));
    EXPECT_FALSE(plan.Filtered());
    EXPECT_EQ(nrs().size(), 12);
    // The tool keeps the last case's rows, so clicking Filter rebuilds that case's text.
    onForm([](TdbTool& t) { t.btFilter->click(); }); // the rows of the last case are still there
    // With false the text is built into FilterStr, but the dataset stays unfiltered.
    EXPECT_TRUE(tool.Filter(&plan, QString(), false, QString()));
    EXPECT_FALSE(plan.Filtered());
    EXPECT_EQ(tool.FilterStr->toPlainText(), cases[2].text);
}

TEST_F(DbToolTest, RejectedFilterTextRestoresThePreviousFilter) {
    plan.SetFilter("[Betrag] > 50");
    plan.SetFiltered(true);
    onForm([](TdbTool& t) {
        t.edFeld1->setEditText("Betrag");
        // The rejected text raises an error message, answered by the mrOk queued below before
        // Filter runs.
        t.edVer1->setEditText("=<"); // typed: no comparison the dataset knows
        t.edWert1->setEditText("30");
        t.btFilter->click();
    });
    dialogs.answerMessage(mrOk);

    EXPECT_TRUE(tool.Filter(&plan, QString(), true, QString()));
    // FilterOld holds the filter from before the call, and it is put back on the dataset.
    EXPECT_EQ(tool.FilterOld, "[Betrag] > 50");
    EXPECT_EQ(plan.Filter(), "[Betrag] > 50");
    EXPECT_TRUE(plan.Filtered());
    EXPECT_EQ(nrs(), QStringList({"106", "107", "108", "109", "110", "111", "112"}));
    EXPECT_EQ(dialogs.last().type, TMsgType::Error);
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join('\n').toStdString();
}

// --- field filter

TEST_F(DbToolTest, FieldFilterSetsExtendsAndRemoves) {
    plan.SetFilter("[Betrag] > 100");
    plan.SetFiltered(true);
    // Queues a script that sets comparison and value and clicks the given button, then runs the
    // field filter on Nr.
    auto press = [&](const QString& op, const QString& value, QPushButton* TdbTool::*button) {
        onForm([=](TdbTool& t) {
            t.eVerg->setCurrentText(op);
            t.eFilter->setEditText(value);
            (t.*button)->click();
        });
        return tool.FieldFilter(&plan, QString(), "Nr");
    };

    // btFFilter2 keeps the existing "[Betrag] > 100" part, and the rows stay those that part
    // already gave.
    EXPECT_TRUE(press("=", "11", &TdbTool::btFFilter2));
    EXPECT_TRUE(plan.Filter().contains("[Betrag] > 100"));
    EXPECT_EQ(nrs(), QStringList({"111", "112"}));

    EXPECT_TRUE(press("<", "103", &TdbTool::btFFilter));
    EXPECT_FALSE(plan.Filter().contains("Betrag"));
    EXPECT_EQ(nrs(), QStringList({"101", "102"}));

    // btFNoFilter clears both the filter text and the Filtered flag.
    EXPECT_TRUE(press("=", "", &TdbTool::btFNoFilter));
    EXPECT_FALSE(plan.Filtered());
    EXPECT_TRUE(plan.Filter().isEmpty());

    onForm([](TdbTool& t) { t.btFCancel->click(); });
    EXPECT_FALSE(tool.FieldFilter(&plan, QString(), "Nr"));
    // Most recent value first. The empty value from the remove step is not recorded.
    EXPECT_EQ(items(tool.eFilter), QStringList({"103", "11"}));
}

TEST_F(DbToolTest, SearchFilterIsTrueOnlyWhenTheFilterPageActed) {
    onForm([](TdbTool& t) {
        t.eSuch->setEditText("Zeile 104");
        t.btSearch->click();
        t.btSearchCancel->click();
    });
    // Only searching and then cancelling gives false, although the cursor moved to the line found.
    EXPECT_FALSE(tool.SearchFilter(&plan, QString(), "Bezeichnung"));
    EXPECT_EQ(nrOf(plan), "104");

    onForm([](TdbTool& t) {
        t.PageControl->setCurrentWidget(t.tabFieldFilter);
        t.eVerg->setCurrentText(">=");
        t.eFilter->setEditText("110");
        t.edFField->setEditText("Betrag");
        t.btFFilter->click();
    });
    EXPECT_TRUE(tool.SearchFilter(&plan, QString(), "Bezeichnung"));
    EXPECT_EQ(nrs(), QStringList({"111", "112"}));
}

// --- sort

TEST_F(DbToolTest, SortJoinsTheChosenFields) {
    struct Case {
        int ct;
        QStringList texts;
        bool box2, box3;
        QString order;
    };
    // ct sets how many sort boxes are visible: 1 shows only eSort1, 2 adds eSort2, 3 shows all
    // three. Empty boxes are skipped and the rest joined with ';', so all empty gives an empty
    // order.
    const Case cases[] = {
        {1, {"Betrag", "", ""}, false, false, "Betrag"},
        {3, {"Nr", "", "Betrag"}, true, true, "Nr;Betrag"},
        {2, {"", "Bezeichnung", ""}, true, false, "Bezeichnung"},
        {3, {"", "", ""}, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join(',').toStdString());
        bool box2 = false, box3 = false;
        onForm([&](TdbTool& t) {
            box2 = t.eSort2->isVisible();
            box3 = t.eSort3->isVisible();
            // The first sort box starts empty on every call, even after an earlier choice.
            EXPECT_TRUE(t.eSort1->currentText().isEmpty());
            t.eSort1->setEditText(c.texts[0]);
            t.eSort2->setEditText(c.texts[1]);
            t.eSort3->setEditText(c.texts[2]);
            t.btSort->click();
        });
        EXPECT_TRUE(tool.Sort(&plan, QString(), c.ct));
        EXPECT_EQ(box2, c.box2);
        EXPECT_EQ(box3, c.box3);
        EXPECT_EQ(tool.SortStr, c.order);
    }
    onForm([](TdbTool& t) { t.btSortCancel->click(); });
    EXPECT_FALSE(tool.Sort(&plan, QString(), 1));
}

TEST_F(DbToolTest, SortClientAsksTheSortPageAndKeepsTheRecord) {
    for (int i = 0; i < 3; ++i)
        addLine(plan, QStringLiteral("20%1").arg(i), QString(), 1, 5.0 + i);
    plan.Locate("Nr", "103");
    onForm([](TdbTool& t) {
        t.eSort1->setEditText("Betrag");
        t.eSort2->setEditText("Nr");
        t.btSort->click();
    });
    EXPECT_TRUE(sortClient(&plan));
    EXPECT_EQ(plan.IndexFieldNames(), "Betrag;Nr");
    EXPECT_EQ(nrOf(plan), "103");
    EXPECT_EQ(nrs().mid(0, 4), QStringList({"200", "201", "202", "101"}));

    onForm([](TdbTool& t) { t.btSortCancel->click(); });
    EXPECT_FALSE(sortClient(&plan));
    // Cancelling returns false and leaves the index order as it was.
    EXPECT_EQ(plan.IndexFieldNames(), "Betrag;Nr");
}

// --- set and replace values

TEST_F(DbToolTest, SetValuesAsksAndNoKeepsTheDialogOpen) {
    plan.SetFilter("[Betrag] > 100");
    plan.SetFiltered(true);
    const QStringList before = rowsOf(plan);
    QStringList afterNo;
    bool openAfterNo = false;
    int messagesAfterEmptyField = -1;
    onForm([&](TdbTool& t) {
        EXPECT_TRUE(t.eValueSetV->currentText().isEmpty());
        t.eFieldSetV->setEditText("");
        t.eValueSetV->setEditText("neu");
        t.btSetValue->click(); // no field: nothing, no question
        // The form itself is the one recorded call, so subtracting it counts messages raised by
        // the empty-field click.
        messagesAfterEmptyField = int(dialogs.calls().size()) - 1;
        t.eFieldSetV->setEditText("Bezeichnung");
        dialogs.answerMessage(mrNo);
        // Answering No changes no row and leaves the form open and not yet accepted.
        t.btSetValue->click();
        afterNo = rowsOf(plan);
        openAfterNo = t.isVisible() && t.result() == QDialog::Rejected;
        dialogs.answerMessage(mrYes);
        // Answering Yes sets Bezeichnung only on the filtered rows, 111 and 112.
        t.btSetValue->click();
    });
    EXPECT_TRUE(tool.setValue(&plan, QString()));

    EXPECT_EQ(messagesAfterEmptyField, 0);
    EXPECT_EQ(afterNo, before);
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(dialogs.calls().at(1).text, "Werte für alle gefilterte Datensätze setzen?");
    EXPECT_EQ(rowsOf(plan), QStringList({"111|neu|1|110", "112|neu|1|120"}));
    plan.SetFiltered(false);
    EXPECT_EQ(plan.Locate("Bezeichnung", "neu") ? nrOf(plan) : QString(), "111");
    EXPECT_EQ(items(tool.eValueSetV), QStringList({"neu"}));
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join('\n').toStdString();
}

TEST_F(DbToolTest, ReplaceChangesWholeTextsOrTheFirstPart) {
    plan.Edit();
    plan.FieldByName("Bezeichnung")->SetAsString("ab-ab");
    plan.Post();
    struct Case {
        bool part;
        QString oldText, newText;
        QString first; // Bezeichnung of line 101 afterwards
        QString second;
    };
    // Whole mode replaces only texts equal to the old value. Part mode replaces the first
    // occurrence in each text, as "ab-ab" becomes "X-ab" and "Zeile 102" becomes "Z. 102".
    const Case cases[] = {
        {false, "ab", "X", "ab-ab", "Zeile 102"}, // no whole text equals "ab"
        {true, "ab", "X", "X-ab", "Zeile 102"},   // the first occurrence only
        {true, "Zeile", "Z.", "X-ab", "Z. 102"},
        {false, "X-ab", "voll", "voll", "Z. 102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldText.toStdString());
        onForm([&](TdbTool& t) {
            t.eFieldChgV->setEditText("Bezeichnung");
            t.eValueChgOld->setEditText(c.oldText);
            t.eValueChgNew->setEditText(c.newText);
            (c.part ? t.eValueChgPart : t.eValueChgFull)->setChecked(true);
            dialogs.answerMessage(mrYes);
            t.btChgOk->click();
        });
        EXPECT_TRUE(tool.chgValue(&plan, QString()));
        const QStringList rows = rowsOf(plan);
        EXPECT_EQ(rows.at(0).section('|', 1, 1), c.first);
        EXPECT_EQ(rows.at(1).section('|', 1, 1), c.second);
    }
    // The old-value history puts the most recent first and holds "ab" once, although it was typed
    // twice.
    EXPECT_EQ(items(tool.eValueChgOld), QStringList({"X-ab", "Zeile", "ab"}));
}

} // namespace
