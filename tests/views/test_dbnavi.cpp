/*
 * Tests TDBNavi, a record bar of buttons and a tool menu bound to a dataset through dbx. setFunc
 * turns a comma-separated function string into the set of wanted entries, and visibility further
 * drops those listed by unavailableEntries; exec and ReadOnly apply presets of that string.
 * execFunc takes a command name, lets the pre-hook myFunc replace or end it, runs the verb and
 * passes the verb to the post-hook afterFunc. Buttons take the same path but show failures as
 * error dialogs. The fixture binds a twelve-line plan and uses English formats.
 */
#include "views/dbnavi.h"

#include "common/folders.h"
#include "common/localefmt.h"
#include "data/dbfunc.h"
#include "dataset/datasource.h"
#include "support/planfixture.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace {

// A bar over a plan of the twelve lines 101 ... 112, standing on the first; the bar is in its
// initial state until a test calls setFunc, exec or ReadOnly.
class NaviTest : public ::testing::Test {
protected:
    void SetUp() override {
        // errorList is a shared global, emptied so a test starts without entries from another.
        errorList.clear();
        definePlan(plan);
        for (int i = 101; i <= 112; ++i)
            addLine(plan, QString::number(i), QStringLiteral("Zeile %1").arg(i));
        plan.First();
        navi.dbx->SetDataSet(&plan);
    }

    // The named buttons and entries, in bar and menu order, whose visibility setFunc last set on.
    QStringList wanted() const {
        QStringList names;
        for (QAction* action : namedActions()) {
            // wantedVisible is used, not isVisible, because the bar hides unavailable entries even
            // when setFunc wants them.
            if (navi.wantedVisible(action))
                names << action->objectName();
        }
        return names;
    }

    QList<QAction*> namedActions() const {
        QList<QAction*> actions;
        for (QAction* action : navi.ToolBar->actions() + navi.mnTool->actions()) {
            // Unnamed actions, such as the menu's separators, are skipped.
            if (!action->objectName().isEmpty())
                actions << action;
        }
        return actions;
    }

    int shownMenuSeparators() const {
        int count = 0;
        for (QAction* action : navi.mnTool->actions())
            count += action->isSeparator() && navi.wantedVisible(action) ? 1 : 0;
        return count;
    }

    // Records the commands that reach the post-hook and, when asked, the pre-hook.
    void recordHooks(bool withPreHook) {
        // The post-hook appends each command it gets to after.
        navi.afterFunc = [this](TDBNavi*, const QString& cmd) { after << cmd; };
        if (withPreHook) {
            // This pre-hook records each command and returns it unchanged, so the command runs as
            // if there were no pre-hook.
            navi.myFunc = [this](TDBNavi*, const QString& cmd) {
                before << cmd;
                return cmd;
            };
        }
    }

    TScriptedDialogs dialogs;
    TDialogsGuard dialogsGuard{&dialogs};
    TFormatSettingsScope locale{englishFormatSettings()};
    TClientDataSet plan;
    // navi is declared after plan, so it is destroyed first, while the dataset it is bound to
    // still exists.
    TDBNavi navi;
    QStringList before;
    QStringList after;
};

// --- setFunc

struct FuncCase {
    const char* name;
    const char* func;
    const char* shown; // the named entries setFunc leaves shown, in bar and menu order
    int menuSeparators;
};

// The read-only preset, given by "r", "ro" and ReadOnly(true). "w" adds insert, delete, cancel,
// post, duplicate, import and paste; "w-" takes duplicate, import and paste back out; and "w+"
// adds mnSet, mnChg and mnDelAll.
const char* const readOnlySet =
    "lRec,btFirst,btPrior,btNext,btLast,btSearch,btFilter,btFilterDel,btRefresh,btTool,"
    "mnSetBook,mnGoBook,mnExport,mnExcel,mnCopy,mnCopyAll";

// Tokens act left to right: "*" hides everything, a lowercase or "-" token hides, and a
// capitalised, uppercase or "+" token shows. Some words match longer tokens ("Navigation",
// "Records", "Delx"), while others need the whole token ("Postx" shows nothing, and "Upd" is not
// "Up"); a leading space matches nothing. The copies follow export only, paste follows import, and
// delx or delall also set delete. Menu separators show only in the initial and "All" sets.
const FuncCase funcCases[] = {
    {"Initial", "",
     "lRec,btTNav,btFirst,btPrior,btNext,btLast,btSearch,btFilter,btFilterDel,btRefresh,btTMut,btInsert,"
     "btDelete,"
     "btTool,btCancel,btPost,mnDuplicate,mnSetBook,mnGoBook,mnExport,mnExcel,mnImport,mnCopy,mnCopyAll,"
     "mnPaste",
     6},
    {"ReadOnly", "r", readOnlySet, 0},
    {"ReadOnlyLong", "ro", readOnlySet, 0},
    {"Editable", "w",
     "lRec,btFirst,btPrior,btNext,btLast,btSearch,btFilter,btFilterDel,btRefresh,btInsert,btDelete,btTool,"
     "btCancel,btPost,mnDuplicate,mnSetBook,mnGoBook,mnExport,mnExcel,mnImport,mnCopy,mnCopyAll,mnPaste",
     0},
    {"EditableButtonsOnly", "w-",
     "lRec,btFirst,btPrior,btNext,btLast,btSearch,btFilter,btFilterDel,btRefresh,btInsert,btDelete,btTool,"
     "btCancel,btPost,mnSetBook,mnGoBook,mnExport,mnExcel,mnCopy,mnCopyAll",
     0},
    {"EditableAll", "w+",
     "lRec,btFirst,btPrior,btNext,btLast,btSearch,btFilter,btFilterDel,btRefresh,btInsert,btDelete,btTool,"
     "btCancel,btPost,mnDuplicate,mnSet,mnChg,mnDelAll,mnSetBook,mnGoBook,mnExport,mnExcel,mnImport,mnCopy,"
     "mnCopyAll,mnPaste",
     0},
    {"LaterDelHidesDeleteAll", "w+,del",
     "lRec,btFirst,btPrior,btNext,btLast,btSearch,btFilter,btFilterDel,btRefresh,btInsert,btTool,btCancel,"
     "btPost,mnDuplicate,mnSet,mnChg,mnSetBook,mnGoBook,mnExport,mnExcel,mnImport,mnCopy,mnCopyAll,mnPaste",
     0},
    {"NavLowerHides", "r,nav",
     "lRec,btSearch,btFilter,btFilterDel,btRefresh,btTool,mnSetBook,mnGoBook,mnExport,mnExcel,mnCopy,"
     "mnCopyAll",
     0},
    {"NavCapitalShows", "*,Nav", "btFirst,btPrior,btNext,btLast", 0},
    {"NavUpperShows", "*,NAV", "btFirst,btPrior,btNext,btLast", 0},
    {"NavPlusShows", "*,+nav", "btFirst,btPrior,btNext,btLast", 0},
    {"NavMinusHides", "r,-Nav",
     "lRec,btSearch,btFilter,btFilterDel,btRefresh,btTool,mnSetBook,mnGoBook,mnExport,mnExcel,mnCopy,"
     "mnCopyAll",
     0},
    {"PrefixOfLongerWord", "*,Navigation,Records", "lRec,btFirst,btPrior,btNext,btLast", 0},
    {"TokensNotTrimmed", "*, Nav", "", 0},
    {"CopyFollowsHiddenExport", "*,Cop", "", 0},
    {"ExportShowsCopies", "*,Exp", "mnExport,mnCopy,mnCopyAll", 0},
    {"CopyIgnoresItsOwnValue", "*,Exp,cop", "mnExport,mnCopy,mnCopyAll", 0},
    {"DelxAlsoSetsDelete", "*,Delx", "btDelete,mnDelAll", 0},
    {"DelallAlsoSetsDelete", "*,+delall", "btDelete,mnDelAll", 0},
    {"UpNeedsWholeToken", "*,Up", "btUp,btDown", 0},
    {"UpdIsUpdateOnly", "*,Upd", "btUpdate", 0},
    {"DownShowsBoth", "*,Down", "btUp,btDown", 0},
    {"ExitAndClose", "*,Exit", "btClose", 0},
    {"PostWholeOnly", "*,Postx", "", 0},
    {"ImportShowsPaste", "*,Imp", "mnImport,mnPaste", 0},
    {"PasteAlone", "*,Past", "mnPaste", 0},
    {"PrintIsTheMenuEntry", "*,Print", "mnPrint", 0},
    {"PrnWhole", "*,Prn", "mnPrint", 0},
    {"MenuEntries", "*,Dup,Set,Chg,Boo,Exc,Tool", "btTool,mnDuplicate,mnSet,mnChg,mnSetBook,mnGoBook,mnExcel",
     0},
    {"SortAndRefresh", "*,Sort,Ref,Sea,Fil", "btSearch,btFilter,btFilterDel,btSort,btRefresh", 0},
    {"AllShowsEverything", "All",
     "lRec,btTNav,btFirst,btPrior,btNext,btLast,btSearch,btFilter,btFilterDel,btSort,btRefresh,btTMut,"
     "btInsert,"
     "btUpdate,btDelete,btTool,btCancel,btPost,btTFirst,btPrint,btCut,btCopy,btPaste,btNew,btOpen,btSave,"
     "btHelp,"
     "btUp,btDown,btClose,mnDuplicate,mnSet,mnChg,mnDelAll,mnSetBook,mnGoBook,mnExport,mnExcel,mnImport,"
     "mnCopy,"
     "mnCopyAll,mnPaste,mnBackup,mnRestore,mnPrint,mnReorg",
     6},
    {"StarHidesEverything", "All,*", "", 0},
};

// Lets gtest print a case as its function string.
void PrintTo(const FuncCase& c, std::ostream* os) {
    *os << c.func;
}

class FuncTable : public NaviTest, public ::testing::WithParamInterface<FuncCase> {};

TEST_P(FuncTable, ShownEntries) {
    const FuncCase& c = GetParam();
    navi.setFunc(QString::fromUtf8(c.func));
    EXPECT_EQ(wanted().join(QLatin1Char(',')), QString::fromUtf8(c.shown));
    EXPECT_EQ(shownMenuSeparators(), c.menuSeparators);
    // What the bar really shows: the same, less the entries whose function is not available yet.
    for (QAction* action : namedActions()) {
        const bool available = !TDBNavi::unavailableEntries().contains(action->objectName());
        EXPECT_EQ(action->isVisible(), navi.wantedVisible(action) && available) << str(action->objectName());
    }
}

// The case names become the test names, so they must stay valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(NaviFunc, FuncTable, ::testing::ValuesIn(funcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NaviTest, ExecAndReadOnlyApplyThePresets) {
    TClientDataSet other;
    definePlan(other);
    // exec binds the dataset and applies the editable preset, the same set "w" gives.
    navi.exec(&other);
    EXPECT_EQ(navi.dbx->DataSet(), &other);
    const QStringList editable = wanted();
    navi.setFunc(QStringLiteral("w"));
    EXPECT_EQ(wanted(), editable);

    // ReadOnly(true) gives the read-only preset, and ReadOnly(false) returns to the editable one.
    navi.ReadOnly(true);
    EXPECT_EQ(wanted().join(QLatin1Char(',')), QString::fromUtf8(readOnlySet));
    navi.ReadOnly(false);
    EXPECT_EQ(wanted(), editable);
}

TEST_F(NaviTest, ControlsCarryTheirNames) {
    EXPECT_EQ(navi.btFirst->objectName(), QStringLiteral("btFirst"));
    EXPECT_EQ(navi.findChild<QAction*>(QStringLiteral("mnDelAll")), navi.mnDelAll);
    // Tooltips carry the German texts, and the tool button opens mnTool.
    EXPECT_EQ(navi.btFirst->toolTip(), QStringLiteral("Erster Datensatz"));
    EXPECT_EQ(navi.mnDelAll->toolTip(), QStringLiteral("Alle (gefilterte) Datensätze löschen"));
    EXPECT_EQ(navi.btTool->menu(), navi.mnTool);
    EXPECT_TRUE(navi.btTNav->isSeparator());
}

// --- AddButton and setButtonPos

TEST_F(NaviTest, AddedButtonsBelongToTheBar) {
    auto* host = new QAction(QStringLiteral("Host"), &navi);
    host->setObjectName(QStringLiteral("btHost"));
    const QIcon icon(QPixmap(16, 16));
    const int images = navi.ImageList.size();
    // A QAction is moved into the bar and appended last; its icon is added to ImageList and set on
    // the action.
    navi.AddButton(host, &icon);
    EXPECT_EQ(host->parent(), navi.ToolBar);
    EXPECT_EQ(navi.ToolBar->actions().last(), host);
    ASSERT_EQ(navi.ImageList.size(), images + 1);
    EXPECT_EQ(host->icon().cacheKey(), navi.ImageList.last().cacheKey());

    auto* tool = new QToolButton;
    tool->setObjectName(QStringLiteral("btHostTool"));
    // A widget with no icon is reparented the same way and adds no image.
    navi.AddButton(tool, nullptr);
    EXPECT_EQ(tool->parent(), navi.ToolBar);
    EXPECT_EQ(navi.ImageList.size(), images + 1);

    // Added entries are hidden by "w" and shown by "All".
    navi.setFunc(QStringLiteral("w"));
    EXPECT_FALSE(host->isVisible());
    EXPECT_FALSE(wanted().contains(QStringLiteral("btHostTool")));
    navi.setFunc(QStringLiteral("All"));
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(wanted().contains(QStringLiteral("btHostTool")));
}

TEST_F(NaviTest, SetButtonPosPlacesByLeadButton) {
    navi.setFunc(QStringLiteral("w"));
    navi.show();
    navi.ToolBar->layout()->activate();
    auto order = [this] {
        QStringList names;
        for (QAction* action : navi.ToolBar->actions()) {
            if (action->isVisible())
                names << action->objectName();
        }
        return names.join(QLatin1Char(','));
    };
    // Names work with or without bt, and 0 places the button before its lead, so Post moves in
    // front of btFirst.
    navi.setButtonPos(QStringLiteral("Post"), QStringLiteral("btFirst"), 0);
    EXPECT_EQ(
        order(),
        QStringLiteral("lRec,btPost,btFirst,btPrior,btNext,btLast,btSearch,btFilter,btFilterDel,btRefresh,"
                       "btInsert,btDelete,btTool,btCancel"));
    navi.ToolBar->layout()->activate();
    // 1 places the button after its lead, so Post goes behind Cancel.
    navi.setButtonPos(QStringLiteral("btPost"), QStringLiteral("Cancel"), 1);
    EXPECT_EQ(order(),
              QStringLiteral("lRec,btFirst,btPrior,btNext,btLast,btSearch,btFilter,btFilterDel,btRefresh,"
                             "btInsert,btDelete,btTool,btCancel,btPost"));
    const QString kept = order();
    // An unknown lead, or one hidden under "w" like Sort, leaves the order as it was.
    navi.setButtonPos(QStringLiteral("Post"), QStringLiteral("Nothing"), 0);
    navi.setButtonPos(QStringLiteral("Post"), QStringLiteral("Sort"), 0); // lead hidden
    EXPECT_EQ(order(), kept);
}

// --- execFunc

struct NameCase {
    const char* command;
    int recNo;         // where the dataset stands afterwards, starting on record 5
    const char* after; // what the post-hook gets
};

// Commands match regardless of case after a leading "@", then one lowercase bt, then one mn, are
// dropped. "btmnNext" therefore runs next, while "mnbtNext" leaves btnext and "BtFirst" is not
// stripped, so neither moves. The post-hook gets the lowercased remainder even when nothing ran,
// as with close.
const NameCase nameCases[] = {
    {"btFirst", 1, "first"},   {"first", 1, "first"},   {"mnFirst", 1, "first"},
    {"btLAST", 12, "last"},    {"@Prior", 4, "prior"},  {"BtFirst", 5, "btfirst"},
    {"mnbtNext", 5, "btnext"}, {"btmnNext", 6, "next"}, {"close", 5, "close"},
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.command;
}

class NameTable : public NaviTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTable, CommandNameForms) {
    const NameCase& c = GetParam();
    recordHooks(false);
    // Each case starts on record 5, so a move either way shows.
    plan.SetRecNo(5);
    navi.execFunc(QString::fromUtf8(c.command));
    EXPECT_EQ(plan.RecNo(), c.recNo);
    EXPECT_EQ(after, QStringList{QString::fromUtf8(c.after)});
}

INSTANTIATE_TEST_SUITE_P(NaviNames, NameTable, ::testing::ValuesIn(nameCases));

TEST_F(NaviTest, PreHookReplacesOrEndsTheCommand) {
    recordHooks(false);
    // The pre-hook ends delete by returning an empty string and turns next into last.
    navi.myFunc = [this](TDBNavi*, const QString& cmd) {
        before << cmd;
        if (cmd == QLatin1String("delete"))
            return QString();
        return cmd == QLatin1String("next") ? QStringLiteral("last") : cmd;
    };

    // An ended command neither asks, deletes nor reaches the post-hook.
    navi.btDelete->trigger();
    EXPECT_EQ(plan.RecordCount(), 12);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(before, QStringList{QStringLiteral("delete")});
    EXPECT_TRUE(after.isEmpty());

    navi.btNext->trigger();
    EXPECT_EQ(plan.RecNo(), 12);
    EXPECT_EQ(after, QStringList{QStringLiteral("last")});

    // "@" bypasses the pre-hook: the question of the delete verb comes, and Yes deletes.
    before.clear();
    after.clear();
    dialogs.answerMessage(mrYes);
    navi.execFunc(QStringLiteral("@delete"));
    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(plan.RecordCount(), 11);
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Datensatz löschen?"));
    EXPECT_EQ(after, QStringList{QStringLiteral("delete")});
}

TEST_F(NaviTest, DeclinedDeleteSkipsThePostHook) {
    recordHooks(true);
    // With No the record stays and the post-hook is not called, though the pre-hook saw the
    // command.
    dialogs.answerMessage(mrNo);
    navi.btDelete->trigger();
    EXPECT_EQ(plan.RecordCount(), 12);
    EXPECT_EQ(before, QStringList{QStringLiteral("delete")});
    EXPECT_TRUE(after.isEmpty());
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << str(dialogs.unexpected().join('\n'));
}

TEST_F(NaviTest, EditingCommands) {
    recordHooks(false);
    // Insert, then post with Nr 120, adds a thirteenth record.
    navi.btInsert->trigger();
    EXPECT_EQ(plan.State(), dsInsert);
    plan.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("120"));
    navi.btPost->trigger();
    EXPECT_EQ(plan.State(), dsBrowse);
    EXPECT_EQ(plan.RecordCount(), 13);

    navi.btUpdate->trigger();
    EXPECT_EQ(plan.State(), dsEdit);
    navi.btCancel->trigger();
    EXPECT_EQ(plan.State(), dsBrowse);

    // Duplicate opens an insert holding the current record's values, here Nr 120 from the record
    // just posted.
    navi.mnDuplicate->trigger();
    EXPECT_EQ(plan.State(), dsInsert);
    EXPECT_EQ(nrOf(plan), QStringLiteral("120"));
    navi.btCancel->trigger();

    plan.SetFilter(QStringLiteral("Anzahl = 2"));
    plan.SetFiltered(true);
    // Refresh applies the filter, and no line has Anzahl 2, so no record is left.
    navi.btRefresh->trigger();
    EXPECT_EQ(plan.RecordCount(), 0);
    // The post-hook saw every verb in order, and none of them asked a question.
    EXPECT_EQ(after, (QStringList{"insert", "post", "update", "cancel", "duplicate", "cancel", "refresh"}));
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(NaviTest, VerbFailureRaisedByExecFuncShownByTheButton) {
    recordHooks(false);
    navi.execFunc(QStringLiteral("insert"));
    // Without Nr the post fails; execFunc lets EDatabaseError through, and the record stays in
    // insert state.
    EXPECT_THROW(navi.execFunc(QStringLiteral("post")), EDatabaseError);
    EXPECT_EQ(plan.State(), dsInsert);

    // The button catches the same failure and shows its message as an error dialog; the post-hook
    // only ever saw the insert.
    EXPECT_NO_THROW(navi.btPost->trigger());
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().type, TMsgType::Error);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Nummer fehlt!"));
    EXPECT_EQ(after, QStringList{QStringLiteral("insert")});

    // A failure that is not the dataset's stops at the button as well.
    navi.afterFunc = [](TDBNavi*, const QString&) { throw std::runtime_error("Hook kaputt"); };
    // The throwing post-hook turns the completed cancel into an error dialog carrying the
    // exception's text.
    EXPECT_NO_THROW(navi.btCancel->trigger());
    ASSERT_EQ(dialogs.calls().size(), 2);
    EXPECT_EQ(dialogs.last().type, TMsgType::Error);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Hook kaputt"));
}

TEST_F(NaviTest, CommandsNotAvailableYetStop) {
    recordHooks(true);
    // Each of these commands reaches the pre-hook but stops before its verb, so there is no
    // post-hook call and no dialog.
    for (const char* cmd : {"btSearch", "btFilter", "btSort", "mnSet", "mnChg", "mnExport", "mnExcel",
                            "mnImport", "btPrint", "mnPrint"})
        navi.execFunc(QString::fromUtf8(cmd));
    EXPECT_EQ(before.size(), 10);
    EXPECT_TRUE(after.isEmpty());
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(NaviTest, FilterDelKeepsTheHostFilterAlone) {
    recordHooks(false);
    plan.SetFilter(QStringLiteral("[Nr] > '108'"));
    plan.SetFiltered(true);
    // With a navigator condition, filterdel puts it in place of the dataset's filter: [Nr] > '108'
    // gives way to [Nr] < '104', leaving 101 to 103.
    navi.Filter = QStringLiteral("[Nr] < '104' ");
    navi.btFilterDel->trigger();
    EXPECT_TRUE(plan.Filtered());
    EXPECT_EQ(plan.Filter().trimmed(), QStringLiteral("[Nr] < '104'"));
    EXPECT_EQ(column(plan), "101,102,103");

    // With no condition, filterdel turns filtering off and all twelve records come back.
    navi.Filter.clear();
    navi.execFunc(QStringLiteral("filterdel"));
    EXPECT_FALSE(plan.Filtered());
    EXPECT_EQ(plan.RecordCount(), 12);
    EXPECT_EQ(after, (QStringList{"filterdel", "filterdel"}));
}

TEST_F(NaviTest, DeleteAllAsksFirst) {
    recordHooks(false);
    // Three records pass this filter: 110, 111 and 112.
    plan.SetFilter(QStringLiteral("[Nr] > '109'"));
    plan.SetFiltered(true);

    // On No nothing is deleted and the post-hook is not called.
    dialogs.answerMessage(mrNo);
    navi.mnDelAll->trigger();
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().type, TMsgType::Confirmation);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("!!! Alle (gefilterte) Datensätze löschen? !!!"));
    EXPECT_EQ(plan.RecordCount(), 3);
    EXPECT_TRUE(after.isEmpty());

    // Yes answers the question and Ok the report; only the three filtered records go, so nine
    // remain once the filter is off.
    dialogs.answerMessage(mrYes);
    dialogs.answerMessage(mrOk);
    navi.mnDelAll->trigger();
    EXPECT_EQ(plan.RecordCount(), 0);
    ASSERT_EQ(dialogs.calls().size(), 3);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("3 gelöscht"));
    plan.SetFiltered(false);
    EXPECT_EQ(plan.RecordCount(), 9);
    EXPECT_EQ(after, QStringList{QStringLiteral("delall")});
}

TEST_F(NaviTest, Bookmarks) {
    recordHooks(false);
    // Going to a bookmark before one is set does nothing, not even calling the post-hook.
    navi.mnGoBook->trigger(); // none stored yet
    EXPECT_TRUE(after.isEmpty());

    plan.SetRecNo(3);
    navi.mnSetBook->trigger();
    EXPECT_FALSE(navi.Bookmark.isEmpty());
    plan.Last();
    navi.mnGoBook->trigger();
    EXPECT_EQ(nrOf(plan), QStringLiteral("103"));

    // del1 runs while the dataset stands on the bookmarked 103; going to the bookmark afterwards
    // neither throws nor asks, the dataset stays on 112, and the post-hook still gets gobook.
    ASSERT_TRUE(dbFunc(&plan, QStringLiteral("del1")));
    plan.Last();
    EXPECT_NO_THROW(navi.mnGoBook->trigger());
    EXPECT_EQ(nrOf(plan), QStringLiteral("112"));
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(after, (QStringList{"setbook", "gobook", "gobook"}));
}

// --- record box and counter

struct BoxCase {
    const char* answer; // nullptr: cancelled
    int recNo;          // starting on record 5
};

// Answers at or below 0, and those that do not start with a digit, leave record 5; 999 stops at
// the last record, 12, and "7b" is read as its leading 7.
const BoxCase boxCases[] = {
    {"0", 5}, {"-5", 5}, {"999", 12}, {"7", 7}, {"7b", 7}, {"x", 5}, {"", 5}, {nullptr, 5},
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << (c.answer ? c.answer : "(cancelled)");
}

class BoxTable : public NaviTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxTable, GoesToTheRecordNumber) {
    const BoxCase& c = GetParam();
    plan.SetRecNo(5);
    // A nullptr answer scripts a cancelled input.
    dialogs.answerInput(c.answer != nullptr, QString::fromUtf8(c.answer));
    navi.lRec->trigger();
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().kind, TScriptedDialogs::Kind::Input);
    EXPECT_EQ(dialogs.last().caption, applicationTitle());
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Go to Record No:"));
    EXPECT_EQ(plan.RecNo(), c.recNo);
}

INSTANTIATE_TEST_SUITE_P(NaviBox, BoxTable, ::testing::ValuesIn(boxCases));

TEST_F(NaviTest, RecordBoxBookmarks) {
    plan.SetRecNo(4);
    // The box also takes letters: s sets the bookmark, and p or P goes to it.
    dialogs.answerInput(true, QStringLiteral("p")); // nothing stored: ignored
    navi.lRec->trigger();
    EXPECT_EQ(plan.RecNo(), 4);

    dialogs.answerInput(true, QStringLiteral("s"));
    navi.lRec->trigger();
    plan.Last();
    dialogs.answerInput(true, QStringLiteral("P"));
    navi.lRec->trigger();
    EXPECT_EQ(nrOf(plan), QStringLiteral("104"));

    // del1 runs with the dataset on the bookmarked 104; p afterwards neither throws nor moves away
    // from record 1.
    ASSERT_TRUE(dbFunc(&plan, QStringLiteral("del1")));
    plan.First();
    dialogs.answerInput(true, QStringLiteral("p"));
    EXPECT_NO_THROW(navi.lRec->trigger());
    EXPECT_EQ(plan.RecNo(), 1);
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << str(dialogs.unexpected().join('\n'));

    navi.setFunc(QStringLiteral("*,Rec")); // without btNext there is no record box
    navi.lRec->trigger();
    // There were four earlier inputs, and this trigger asked nothing.
    EXPECT_EQ(dialogs.calls().size(), 4);
}

TEST_F(NaviTest, CounterFollowsTheDataset) {
    // The counter reads " current/total", with a leading space.
    navi.exec(&plan);
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 1/12"));
    navi.btNext->trigger();
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 2/12"));
    navi.btLast->trigger();
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 12/12"));
    plan.SetRecNo(3);
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 3/12"));

    // An inserted record counts past the total until it is posted.
    navi.btInsert->trigger();
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 13/12"));
    plan.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("100"));
    navi.btPost->trigger();
    // Nr 100 sorts before 101, so the posted record comes first.
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 1/13"));

    dialogs.answerMessage(mrYes);
    navi.btDelete->trigger();
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 1/12"));

    // While controls are disabled the counter does not follow the dataset; EnableControls brings
    // it up to date.
    plan.DisableControls();
    plan.Last();
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 1/12"));
    plan.EnableControls();
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 12/12"));

    plan.SetFilter(QStringLiteral("[Nr] < '104'"));
    plan.SetFiltered(true);
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 1/3"));

    // A hidden counter is left alone until it is shown again.
    navi.setFunc(QStringLiteral("rec"));
    plan.Last();
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 1/3"));
    // Capital Rec shows the counter again and refreshes it to the record that Last reached.
    navi.setFunc(QStringLiteral("Rec"));
    EXPECT_EQ(navi.lRec->text(), QStringLiteral(" 3/3"));
}

} // namespace
