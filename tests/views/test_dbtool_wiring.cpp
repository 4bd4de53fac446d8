// The tool dialog as the navigator and the grid frame reach it.
#include "common/localefmt.h"
#include "dataset/datasource.h"
#include "support/folderfixture.h"
#include "support/planfixture.h"
#include "support/scripteddialogs.h"
#include "views/dbframe.h"
#include "views/dbnavi.h"
#include "views/dbtool.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The plan lines 101 ... 106 (Betrag = 10 * (Nr - 100)) behind a grid frame whose navigator
// keeps the fixed condition "[Nr] <> '106'"; the tool dialog exists.
class ToolWiringTest : public SettingsFixture {
protected:
    // Betrag is 10 * (Nr - 100), so the six lines carry 10, 20, 30, 40, 50 and 60, and filters on
    // Betrag can be traced by Nr.
    void SetUp() override {
        SettingsFixture::SetUp();
        definePlan(plan);
        for (int i = 101; i <= 106; ++i)
            addLine(plan, QString::number(i), QStringLiteral("Zeile %1").arg(i), 1, 10.0 * (i - 100));
        // The frame is given the plan positioned on its first line.
        plan.First();
        frame = std::make_unique<TDBFrame>();
        frame->exec(&plan, QString());
        // The fixed condition is set only after exec, so it is in place for every command the
        // tests run and keeps 106 out of any filtered view.
        navi()->Filter = QStringLiteral("[Nr] <> '106'");
    }
    void TearDown() override {
        // The frame goes first, so dialogs it raises while closing are still caught by the check
        // below.
        frame.reset();
        EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join('\n').toStdString();
        SettingsFixture::TearDown();
    }

    TDBNavi* navi() const { return frame->DBNavi; }

    // The next form shown is the tool dialog; the script records its shown tabs and acts.
    void onTool(const std::function<void(TdbTool&)>& script) {
        // The ASSERT leaves only this lambda, so a form of another type skips the script instead
        // of ending the test.
        dialogs.answerForm([this, script](QDialog* form) {
            auto* t = qobject_cast<TdbTool*>(form);
            ASSERT_NE(t, nullptr);
            // Cleared on every showing, so tabs always reflects the most recent tool dialog.
            tabs.clear();
            for (int i = 0; i < t->PageControl->count(); ++i) {
                if (t->PageControl->isTabVisible(i))
                    tabs << t->PageControl->tabText(i);
            }
            script(*t);
        });
    }

    // Keeps the text before the first '|' of each row rowsOf reports; the tests compare this
    // against Nr values, so row order and filtering can be checked together.
    QStringList nrs() {
        QStringList list;
        for (const QString& row : rowsOf(plan))
            list << row.section(QLatin1Char('|'), 0, 0);
        return list;
    }

    TScriptedDialogs dialogs;
    // Declared after dialogs, so it is built after the script it points to and destroyed before
    // it.
    TDialogsGuard guard{&dialogs};
    TFormatSettingsScope locale{englishFormatSettings()};
    TClientDataSet plan;
    TdbTool tool;
    std::unique_ptr<TDBFrame> frame;
    QStringList tabs;
};

// Betrag > 30 keeps 104, 105 and 106, and the fixed condition then drops 106, which leaves 104 and
// 105.
TEST_F(ToolWiringTest, NavigatorShowsAndRunsTheToolCommands) {
    navi()->setFunc(QStringLiteral("Search,Filter,Sort,Set,Chg"));
    for (QAction* a : {navi()->btSearch, navi()->btFilter, navi()->btSort, navi()->mnSet, navi()->mnChg})
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();

    QStringList hooked;
    // The post-hook records only the command name, while the pre-hook marks its entries with "pre
    // " and hands the command back unchanged.
    navi()->afterFunc = [&](TDBNavi*, const QString& cmd) { hooked << cmd; };
    navi()->myFunc = [&](TDBNavi*, const QString& cmd) {
        hooked << QStringLiteral("pre ") + cmd;
        return cmd;
    };

    // The three-row filter goes behind the navigator's fixed condition.
    onTool([](TdbTool& t) {
        t.edFeld1->setEditText("Betrag");
        t.edVer1->setEditText(">");
        t.edWert1->setEditText("30");
        t.btFilter->click();
    });
    navi()->execFunc(QStringLiteral("btFilter"));
    EXPECT_EQ(tabs, QStringList({"Filtern"}));
    EXPECT_EQ(nrs(), QStringList({"104", "105"}));

    // Sort: the order comes back to the bar and its pre-hook; the bar sets no index itself.
    onTool([](TdbTool& t) {
        t.eSort1->setEditText("Betrag");
        t.eSort3->setEditText("Nr");
        t.btSort->click();
    });
    navi()->execFunc(QStringLiteral("btSort"));
    // The empty middle sort field is skipped, so the two set fields join with ';' into
    // "Betrag;Nr".
    EXPECT_EQ(navi()->SortStr, "Betrag;Nr");

    // Cancelled commands stop before the post-hook.
    onTool([](TdbTool& t) { t.btCancel->click(); });
    // This cancelled filter adds only "pre filter" to hooked, with no plain "filter" after it.
    navi()->execFunc(QStringLiteral("btFilter"));

    // Set values work on the import fields, else the export fields.
    navi()->ExportFelder = QStringLiteral("Nr;Bezeichnung");
    QStringList setFields;
    onTool([&](TdbTool& t) {
        for (int i = 0; i < t.eFieldSetV->count(); ++i)
            setFields << t.eFieldSetV->itemText(i);
        t.btSetValueCancel->click();
    });
    navi()->execFunc(QStringLiteral("mnSet"));
    EXPECT_EQ(tabs, QStringList({"Werte setzen"}));
    EXPECT_EQ(setFields, QStringList({"Nr", "Bezeichnung"}));

    // The sort asks the pre-hook twice, once with the bare command and once with the chosen order
    // after a colon. The set entry gets its post-hook even though its dialog was cancelled.
    EXPECT_EQ(hooked, QStringList({"pre filter", "filter", "pre sort", "pre sort:Betrag;Nr", "sort",
                                   "pre filter", "pre set", "set"}));

    // No open dataset: set and replace show nothing.
    plan.Close();
    // The number of dialog calls before the replace command; it must not grow while the dataset is
    // closed.
    const int shown = int(dialogs.calls().size());
    navi()->execFunc(QStringLiteral("mnChg"));
    EXPECT_EQ(int(dialogs.calls().size()), shown);
}

// The first and third cases differ only in the capital letter of "Fil". The expected tabs show
// that a title click offers the field filter only with "Fil".
TEST_F(ToolWiringTest, TitleClickAndMenuOpenTheSearchAndFieldFilter) {
    struct Case {
        const char* name;
        QString naviFunc;
        std::function<void()> open;
        QStringList tabs;
    };
    const Case cases[] = {
        {"title with filter button",
         "Fil",
         [&] { Q_EMIT frame->DBGrid->titleClicked("Betrag"); },
         {"Suchen", "Feld filtern"}},
        {"menu entry", "Fil", [&] { frame->mnFilter->trigger(); }, {"Feld filtern"}},
        {"title without filter button",
         "fil",
         [&] { Q_EMIT frame->DBGrid->titleClicked("Betrag"); },
         {"Suchen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts unfiltered, so a filter left by the case before cannot pass as this
        // case's result.
        plan.SetFiltered(false);
        navi()->setFunc(c.naviFunc);
        // The global current field decides which field the dialog preselects, here Betrag for
        // every case.
        CurField = plan.FieldByName("Betrag");
        QString field;
        onTool([&](TdbTool& t) {
            // Reads whichever field box the shown tab uses, so the same check covers the search
            // tab and the field filter tab.
            field = t.eSuchFeld->isVisible() ? t.eSuchFeld->currentText() : t.edFField->currentText();
            if (!t.PageControl->isTabVisible(t.PageControl->indexOf(t.tabFieldFilter))) {
                t.btSearchCancel->click();
                return;
            }
            // Betrag >= 40 keeps 104, 105 and 106, and the fixed condition removes 106.
            t.eVerg->setCurrentText(">=");
            t.eFilter->setEditText("40");
            t.btFFilter->click();
        });
        c.open();
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(field, "Betrag");
        // The field filter and the navigator's fixed condition both hold.
        const bool filtered = c.tabs.contains("Feld filtern");
        // Only the cancelled search leaves the plan unfiltered, and then all six lines, 106
        // included, are back in view.
        EXPECT_EQ(plan.Filtered(), filtered);
        EXPECT_EQ(nrs(), filtered ? QStringList({"104", "105"})
                                  : QStringList({"101", "102", "103", "104", "105", "106"}));
    }
    // Reset so no later test inherits this field.
    CurField = nullptr;
}

} // namespace
