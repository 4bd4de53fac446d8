/*
 * A navigation bar: a widget that owns a data source (dbx), a tool bar of record buttons and a
 * tool menu hung on btTool. Command actions all go to FuncClick, which passes the sender's object
 * name to execFunc. execFunc strips the "bt"/"mn" prefix, lets myFunc rewrite or veto the command,
 * runs it against dbx's dataset through dbFunc, the dataset or dbTool, and then calls afterFunc.
 * setFunc takes comma-separated tokens that show or hide groups of actions. m_wanted remembers the
 * visibility asked for, which unavailableEntries() may override. The lRec counter shows
 * "record/count" and is refreshed by every data source signal that can move or change records.
 */
#include "views/dbnavi.h"

#include "common/convert.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "common/messages.h"
#include "data/dbcopy.h"
#include "data/dbfilter.h"
#include "data/dbfunc.h"
#include "dataset/datasource.h"
#include "ui/application.h"
#include "views/dbtool.h"
#include "views/glyphs.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


// Gives the style's standard icon for pixmap, asking QApplication::style() only on the first
// request for that id; the hash is allocated once and never freed.
QIcon styleIcon(QStyle::StandardPixmap pixmap) {
    // The style reads its icons from image files at every call; one load of each is shared too.
    static auto* loaded = new QHash<int, QIcon>;
    auto it = loaded->find(pixmap);
    if (it == loaded->end())
        it = loaded->insert(pixmap, QApplication::style()->standardIcon(pixmap));
    return *it;
}

// The first three letters of a token, so that both "Navigation" and "nav" name the navigation row.
bool prefixIs(const QString& token, const char* row) {
    // A token shorter than three letters is compared whole, so row "up" matches the token "up" but
    // not "upd". "update" matches row "upd", and "Navigation" lowered to "navigation" matches row
    // "nav".
    return token.left(3) == QLatin1String(row);
}

// True only when the token equals one of the names exactly, so unlike prefixIs a token "posting"
// does not match "post".
bool wholeIs(const QString& token, std::initializer_list<const char*> rows) {
    for (const char* row : rows) {
        if (token == QLatin1String(row))
            return true;
    }
    return false;
}

// Removes the prefix once and only at the start: "btFirst" gives "First", while "mnExport" passes
// a "bt" strip unchanged.
QString stripPrefix(const QString& text, const char* prefix) {
    const QLatin1String p(prefix);
    return text.startsWith(p) ? text.mid(p.size()) : text;
}

} // namespace

// setShown checks each action's object name against this list. A listed action stays hidden even
// when a token asks for it, while m_wanted still records the request.
const QStringList& TDBNavi::unavailableEntries() {
    // The tool dialog's field choice and print pages, the export and import services and backup
    // and restore do not exist in the program yet.
    static const QStringList names = {
        QStringLiteral("btPrint"),  QStringLiteral("mnExport"), QStringLiteral("mnExcel"),
        QStringLiteral("mnImport"), QStringLiteral("mnCopy"),   QStringLiteral("mnCopyAll"),
        QStringLiteral("mnPaste"),  QStringLiteral("mnBackup"), QStringLiteral("mnRestore"),
        QStringLiteral("mnPrint"),
    };
    return names;
}

TDBNavi::TDBNavi(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DBNavi"));
    dbx = new TDataSource(this);
    dbx->setObjectName(QStringLiteral("dbx"));

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    // The bar is as high as its tool bar and no higher.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The menu is created before buildToolBar, which attaches it to btTool.
    mnTool = new QMenu(this);
    mnTool->setObjectName(QStringLiteral("mnTool"));
    mnTool->setToolTipsVisible(true);

    buildToolBar();
    buildMenu();

    // Every signal that can change the current record number or the record count refreshes lRec.
    // The direct call then fills the counter for the start state.
    connect(dbx, &TDataSource::dataSetReset, this, &TDBNavi::updateRecordCounter);
    connect(dbx, &TDataSource::dataSetChanged, this, &TDBNavi::updateRecordCounter);
    connect(dbx, &TDataSource::dataSetScrolled, this, &TDBNavi::updateRecordCounter);
    connect(dbx, &TDataSource::stateChanged, this, &TDBNavi::updateRecordCounter);
    connect(dbx, &TDataSource::rowInserted, this, &TDBNavi::updateRecordCounter);
    connect(dbx, &TDataSource::rowRemoved, this, &TDBNavi::updateRecordCounter);
    connect(dbx, &TDataSource::rowMoved, this, &TDBNavi::updateRecordCounter);
    updateRecordCounter();
}

TDBNavi::~TDBNavi() {
    // The host buttons tell m_wanted when they go, so they must go while it still exists.
    delete ToolBar;
}

// Creates a tool bar action and stores it in member, so the rest of the class reaches it by that
// pointer. Non-null icons are also kept in ImageList. Only command buttons are connected to
// FuncClick, which dispatches on the object name, so name must be "bt" plus a command that
// execFunc knows.
QAction* TDBNavi::addButton(QAction*& member, const char* name, const QString& hint, const QIcon& icon,
                            bool visible, bool command) {
    member = ToolBar->addAction(icon, hint);
    member->setObjectName(QLatin1String(name));
    member->setToolTip(hint);
    if (!icon.isNull())
        ImageList << icon;
    if (command)
        connect(member, &QAction::triggered, this, &TDBNavi::FuncClick);
    setShown(member, visible);
    return member;
}

// Separators get object names so that findButton and setButtonPos can use them as reference
// points, for example "TNav" for btTNav.
QAction* TDBNavi::addSeparator(QAction*& member, const char* name, bool visible) {
    member = ToolBar->addSeparator();
    member->setObjectName(QLatin1String(name));
    setShown(member, visible);
    return member;
}

// The menu counterpart of addButton, without an icon. Command entries go through FuncClick, so
// name must be "mn" plus an execFunc command.
QAction* TDBNavi::addEntry(QAction*& member, const char* name, const QString& caption, bool visible,
                           bool command) {
    member = mnTool->addAction(caption);
    member->setObjectName(QLatin1String(name));
    if (command)
        connect(member, &QAction::triggered, this, &TDBNavi::FuncClick);
    setShown(member, visible);
    return member;
}

// The separator is unnamed but recorded in m_wanted, so setShownAll shows and hides it with the
// entries.
void TDBNavi::addMenuSeparator() {
    setShown(mnTool->addSeparator(), true);
}

void TDBNavi::buildToolBar() {
    // lRec is a text-only record counter without icon or hint. Its click opens lRecClick's go-to
    // box instead of going through FuncClick.
    addButton(lRec, "lRec", QString(), QIcon(), true, false);
    lRec->setToolTip(QString());
    connect(lRec, &QAction::triggered, this, &TDBNavi::lRecClick);
    if (auto* button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(lRec)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);

    addSeparator(btTNav, "btTNav", true);
    addButton(btFirst, "btFirst", QStringLiteral("Erster Datensatz"), glyphIcon(TGlyph::First), true, true);
    addButton(btPrior, "btPrior", QStringLiteral("Vorheriger Datensatz"), glyphIcon(TGlyph::Prior), true,
              true);
    addButton(btNext, "btNext", QStringLiteral("Nächster Datensatz"), glyphIcon(TGlyph::Next), true, true);
    addButton(btLast, "btLast", QStringLiteral("Letzter Datensatz"), glyphIcon(TGlyph::Last), true, true);
    addButton(btSearch, "btSearch", QStringLiteral("Suchen"), glyphIcon(TGlyph::Search), true, true);
    addButton(btFilter, "btFilter", QStringLiteral("Filtern"), glyphIcon(TGlyph::Filter), true, true);
    addButton(btFilterDel, "btFilterDel", QStringLiteral("Filter aufheben"), glyphIcon(TGlyph::FilterDel),
              true, true);
    addButton(btSort, "btSort", QStringLiteral("Sortieren"), glyphIcon(TGlyph::Sort), false, true);
    addButton(btRefresh, "btRefresh", QStringLiteral("Aktualisieren"), styleIcon(QStyle::SP_BrowserReload),
              true, true);
    addSeparator(btTMut, "btTMut", true);
    addButton(btInsert, "btInsert", QStringLiteral("Neuer Datensatz"), glyphIcon(TGlyph::Insert), true, true);
    addButton(btUpdate, "btUpdate", QStringLiteral("Datensatz ändern"), glyphIcon(TGlyph::Update), false,
              true);
    addButton(btDelete, "btDelete", QStringLiteral("Datensatz löschen"), glyphIcon(TGlyph::Delete), true,
              true);
    // btTool is not a command: it only opens mnTool, set up below, so its click never reaches
    // execFunc.
    addButton(btTool, "btTool", QStringLiteral("Tools"), glyphIcon(TGlyph::Tool), true, false);
    addButton(btCancel, "btCancel", QStringLiteral("Rückgängig"), glyphIcon(TGlyph::Cancel), true, true);
    addButton(btPost, "btPost", QStringLiteral("Speichern"), glyphIcon(TGlyph::Post), true, true);
    addSeparator(btTFirst, "btTFirst", false);
    addButton(btPrint, "btPrint", QStringLiteral("Datensätze drucken"), glyphIcon(TGlyph::Print), false, true);
    // Cut, copy, paste, new, open, save, help, up and down start hidden and have no connection to
    // FuncClick.
    addButton(btCut, "btCut", QStringLiteral("Ausschneiden"), glyphIcon(TGlyph::Cut), false, false);
    addButton(btCopy, "btCopy", QStringLiteral("Kopieren"), glyphIcon(TGlyph::Copy), false, false);
    addButton(btPaste, "btPaste", QStringLiteral("Einfügen"), glyphIcon(TGlyph::Paste), false, false);
    addButton(btNew, "btNew", QStringLiteral("Neu"), styleIcon(QStyle::SP_FileIcon), false, false);
    addButton(btOpen, "btOpen", QStringLiteral("Öffnen"), styleIcon(QStyle::SP_DialogOpenButton), false,
              false);
    addButton(btSave, "btSave", QStringLiteral("Speichern"), styleIcon(QStyle::SP_DialogSaveButton), false,
              false);
    addButton(btHelp, "btHelp", QStringLiteral("Hilfe"), glyphIcon(TGlyph::Help), false, false);
    addButton(btUp, "btUp", QStringLiteral("Auf"), styleIcon(QStyle::SP_ArrowUp), false, false);
    addButton(btDown, "btDown", QStringLiteral("Ab"), styleIcon(QStyle::SP_ArrowDown), false, false);
    // btClose is a command, but execFunc has no branch of its own for "close", so it reaches only
    // myFunc and afterFunc.
    addButton(btClose, "btClose", QStringLiteral("Schliessen"), styleIcon(QStyle::SP_DialogCloseButton),
              false, true);

    // InstantPopup opens the menu on any click of the button rather than from a separate arrow.
    btTool->setMenu(mnTool);
    if (auto* button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(btTool)))
        button->setPopupMode(QToolButton::InstantPopup);
}

void TDBNavi::buildMenu() {
    addEntry(mnDuplicate, "mnDuplicate", QStringLiteral("Datensatz duplizieren"), true, true);
    addMenuSeparator();
    // Set, change and delete-all start hidden; the "w+" token shows them.
    addEntry(mnSet, "mnSet", QStringLiteral("Werte setzen"), false, true);
    addEntry(mnChg, "mnChg", QStringLiteral("Werte ersetzen"), false, true);
    addEntry(mnDelAll, "mnDelAll", QStringLiteral("Alle Datensätze löschen"), false, true);
    mnDelAll->setToolTip(QStringLiteral("Alle (gefilterte) Datensätze löschen"));
    mnDelAll->setStatusTip(mnDelAll->toolTip());
    addMenuSeparator();
    addEntry(mnSetBook, "mnSetBook", QStringLiteral("Set Bookmark"), true, true);
    addEntry(mnGoBook, "mnGoBook", QStringLiteral("Goto Bookmark"), true, true);
    addMenuSeparator();
    addEntry(mnExport, "mnExport", QStringLiteral("Export..."), true, true);
    addEntry(mnExcel, "mnExcel", QStringLiteral("Export Excel"), true, true);
    addEntry(mnImport, "mnImport", QStringLiteral("Import"), true, true);
    addMenuSeparator();
    // Copy, copy all, paste, backup and restore have handlers of their own instead of execFunc;
    // they are connected here when the clipboard export, the import and the table backup exist.
    addEntry(mnCopy, "mnCopy", QStringLiteral("Kopieren"), true, false);
    addEntry(mnCopyAll, "mnCopyAll", QStringLiteral("Alle kopieren"), true, false);
    addEntry(mnPaste, "mnPaste", QStringLiteral("Einfügen"), true, false);
    addMenuSeparator();
    addEntry(mnBackup, "mnBackup", QStringLiteral("Tab. Backup"), false, false);
    addEntry(mnRestore, "mnRestore", QStringLiteral("Tab. Restore"), false, false);
    addMenuSeparator();
    addEntry(mnPrint, "mnPrint", QStringLiteral("Drucken"), false, true);
    addEntry(mnReorg, "mnReorg", QStringLiteral("Reorganisieren"), false, false);
}

// The visibility last asked for through setShown or AddButton. It can differ from isVisible() for
// unavailable entries. An action never recorded falls back to its current visibility, and a null
// action to false.
bool TDBNavi::wantedVisible(const QAction* action) const {
    return m_wanted.value(action, action && action->isVisible());
}

void TDBNavi::setShown(QAction* action, bool visible) {
    if (!action)
        return;
    m_wanted.insert(action, visible);
    action->setVisible(visible && !unavailableEntries().contains(action->objectName()));
    // updateRecordCounter skips a hidden counter, so its text may be stale and is refreshed as
    // soon as it is shown.
    if (action == lRec && visible)
        updateRecordCounter();
}

void TDBNavi::setShownAll(bool visible) {
    for (QAction* action : ToolBar->actions())
        setShown(action, visible);
    // After the tool bar, the tool menu and every submenu under it are walked breadth-first. This
    // covers separators and host buttons added through AddButton too.
    QList<QMenu*> menus = {mnTool};
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* action : menu->actions()) {
            setShown(action, visible);
            if (action->menu())
                menus << action->menu();
        }
    }
}

// Tokens are applied left to right, and a later token overrides an earlier one for the same
// action. For example, "Nav,-prior" shows the navigation buttons except btPrior.
void TDBNavi::setFunc(const QString& f) {
    for (const QString& token : f.split(QLatin1Char(',')))
        applyToken(token);
}

void TDBNavi::applyToken(QString token) {
    // A token with any capital letter means show, an all-lowercase one means hide, and a leading
    // "+" or "-" overrides the case. "Ins" shows btInsert, "ins" hides it, "+ins" shows it. "*"
    // has no capitals, so it hides everything.
    bool show = token.toLower() != token;
    token = token.toLower();
    if (token.startsWith(QLatin1Char('+'))) {
        token.remove(0, 1);
        show = true;
    }
    if (token.startsWith(QLatin1Char('-'))) {
        token.remove(0, 1);
        show = false;
    }

    // Every row is tried in turn; a token may match several of them ("delx" is also "del").
    if (wholeIs(token, {"*", "all"}))
        setShownAll(show);
    // The shortcut rows ignore show; their expanded lists carry their own case. "r" becomes "*",
    // which hides everything, followed by capitalised tokens that show the read set. "w" builds on
    // "r", "w-" is "w" without the duplicate and import entries, and "w+" adds delete-all, set and
    // change to "w".
    if (wholeIs(token, {"r", "ro"}))
        setFunc(QStringLiteral("*,Rec,Nav,Sea,Fil,Ref,Tool,Exp,Exc,Book"));
    if (wholeIs(token, {"w", "wr"}))
        setFunc(QStringLiteral("r,Ins,Del,Can,Post,Dup,Imp"));
    if (wholeIs(token, {"w-"}))
        setFunc(QStringLiteral("r,Ins,Del,Can,Post"));
    if (wholeIs(token, {"w+", "w*"}))
        setFunc(QStringLiteral("w,Delx,Set,Chg"));
    if (prefixIs(token, "rec"))
        setShown(lRec, show);
    if (prefixIs(token, "nav")) {
        for (QAction* action : {btFirst, btPrior, btNext, btLast})
            setShown(action, show);
    }
    if (prefixIs(token, "fil")) {
        setShown(btFilter, show);
        setShown(btFilterDel, show);
    }
    if (prefixIs(token, "sea"))
        setShown(btSearch, show);
    if (prefixIs(token, "sor"))
        setShown(btSort, show);
    if (prefixIs(token, "ref"))
        setShown(btRefresh, show);
    if (prefixIs(token, "ins"))
        setShown(btInsert, show);
    if (prefixIs(token, "upd"))
        setShown(btUpdate, show);
    // Hiding delete also hides delete-all, but showing delete leaves delete-all as it is. "Delx"
    // also matches this row, so it shows both btDelete and mnDelAll.
    if (prefixIs(token, "del")) {
        setShown(btDelete, show);
        if (!show)
            setShown(mnDelAll, false);
    }
    // Both tokens act on the pair: "Up" or "Down" shows btUp and btDown together.
    if (prefixIs(token, "up") || prefixIs(token, "dow")) {
        setShown(btUp, show);
        setShown(btDown, show);
    }
    if (prefixIs(token, "exi") || prefixIs(token, "clo"))
        setShown(btClose, show);
    if (prefixIs(token, "can"))
        setShown(btCancel, show);
    // Only the exact token "post" names the post button.
    if (wholeIs(token, {"post"}))
        setShown(btPost, show);
    if (prefixIs(token, "dup"))
        setShown(mnDuplicate, show);
    if (prefixIs(token, "set"))
        setShown(mnSet, show);
    if (prefixIs(token, "chg"))
        setShown(mnChg, show);
    if (prefixIs(token, "boo")) {
        setShown(mnSetBook, show);
        setShown(mnGoBook, show);
    }
    if (wholeIs(token, {"delx", "delall"}))
        setShown(mnDelAll, show);
    if (wholeIs(token, {"tool"}))
        setShown(btTool, show);
    if (prefixIs(token, "exp")) {
        setShown(mnExport, show);
        // Turning the token into "cpy" makes the copy row below run. No later row matches "cpy".
        token = QStringLiteral("cpy");
    }
    // The copy entries follow the export entry, whatever the token says.
    if (prefixIs(token, "cop") || token == QLatin1String("cpy")) {
        // mnCopy takes the wanted state of mnExport, and mnCopyAll takes that of mnCopy, so "-Exp"
        // hides all three. A "copy" token only re-applies this and ignores its own case.
        setShown(mnCopy, wantedVisible(mnExport));
        setShown(mnCopyAll, wantedVisible(mnCopy));
    }
    if (prefixIs(token, "exc"))
        setShown(mnExcel, show);
    if (prefixIs(token, "imp")) {
        setShown(mnImport, show);
        setShown(mnPaste, show);
    }
    if (wholeIs(token, {"past"}))
        setShown(mnPaste, show);
    if (prefixIs(token, "pri") || token == QLatin1String("prn"))
        setShown(mnPrint, show);
}

// Every command and the counter read the dataset through dbx, so the dataset set by exec is the
// one they act on.
TDataSet* TDBNavi::dataSet() const {
    return dbx->DataSet();
}

void TDBNavi::execFunc(const QString& f) {
    // Object names become commands: "btFirst" gives "first" and "mnDelAll" gives "delall". myFunc
    // sees the command first and may return another command, or an empty string to cancel it. A
    // leading "@" skips myFunc and is then removed.
    QString cmd = stripPrefix(stripPrefix(f, "bt"), "mn").toLower();
    if (myFunc && !cmd.startsWith(QLatin1Char('@'))) {
        cmd = myFunc(this, cmd);
        if (cmd.isEmpty())
            return;
    }
    if (cmd.startsWith(QLatin1Char('@')))
        cmd.remove(0, 1);

    TDataSet* ds = dataSet();
    if (wholeIs(cmd, {"first", "prior", "next", "last", "cancel"})) {
        // Branches that return early skip afterFunc: a declined delete or delete-all, a missing
        // bookmark or dbTool, and a tool dialog that returns false.
        dbFunc(ds, cmd, 0);
    } else if (cmd == QLatin1String("post")) {
        dbFunc(ds, QStringLiteral("post"), 2);
    } else if (cmd == QLatin1String("refresh")) {
        dbFunc(ds, QStringLiteral("refreshx"), 0);
    } else if (cmd == QLatin1String("insert")) {
        dbFunc(ds, QStringLiteral("new"), 2);
    } else if (cmd == QLatin1String("update")) {
        dbFunc(ds, QStringLiteral("edit"), 2);
    } else if (cmd == QLatin1String("delete")) {
        // False means the question was declined or there was nothing to delete.
        if (!dbFunc(ds, QStringLiteral("del"), 2))
            return;
    } else if (cmd == QLatin1String("filterdel")) {
        // Turns the dataset's filter off and then passes the dataset and Filter to addFilter.
        if (ds) {
            ds->SetFiltered(false);
            addFilter(ds, Filter);
        }
    } else if (cmd == QLatin1String("duplicate")) {
        dbDupli(ds);
    } else if (cmd == QLatin1String("delall")) {
        const QString question = QStringLiteral("!!! ") +
                                 textOf(QStringLiteral("TDBNavi.q_del_filtered_rec"),
                                        QStringLiteral("Alle (gefilterte) Datensätze löschen?")) +
                                 QStringLiteral(" !!!");
        if (!askYes(question))
            return;
        dbDelAll(ds, true);
    } else if (cmd == QLatin1String("setbook")) {
        if (ds)
            Bookmark = ds->GetBookmark();
    } else if (cmd == QLatin1String("gobook")) {
        if (Bookmark.isEmpty() || !ds)
            return;
        // A bookmark whose record is gone raises EDatabaseError. It is swallowed here, so
        // afterFunc still runs.
        try {
            ds->GotoBookmark(Bookmark);
        } catch (const EDatabaseError&) {
            // The record is gone; the dataset stays where it is.
        }
    } else if (cmd == QLatin1String("search")) {
        if (!dbTool)
            return;
        dbTool->Search(ds, ExportFelder, QString());
    } else if (cmd == QLatin1String("filter")) {
        if (!dbTool || !dbTool->Filter(ds, ExportFelder, true, QString()))
            return;
        addFilter(ds, Filter);
    } else if (cmd == QLatin1String("sort")) {
        if (!dbTool || !dbTool->Sort(ds, QString(), 3))
            return;
        // The sort string is kept and reported to myFunc as "sort:" plus the string; what myFunc
        // returns is ignored here.
        SortStr = dbTool->SortStr;
        if (myFunc)
            myFunc(this, QStringLiteral("sort:") + SortStr);
    } else if (cmd == QLatin1String("set") || cmd == QLatin1String("chg")) {
        if (!dbTool || !ds || !ds->Active())
            return;
        // Set and change work on ImportFelder and fall back to ExportFelder when it is empty.
        const QString fields = ImportFelder.isEmpty() ? ExportFelder : ImportFelder;
        if (cmd == QLatin1String("set"))
            dbTool->setValue(ds, fields);
        else
            dbTool->chgValue(ds, fields);
    } else if (cmd == QLatin1String("export") || cmd == QLatin1String("excel") ||
               cmd == QLatin1String("import") || cmd == QLatin1String("print")) {
        // These open pages of the tool dialog or the export and import services, which the program
        // does not have yet; their entries are among unavailableEntries(). Each is wired here.
        return;
    }

    // Any command without a branch, such as "close" or a name returned by myFunc, reaches only
    // this call.
    if (afterFunc)
        afterFunc(this, cmd);
}

// Binds the dataset, switches to the writable layout "w" and refreshes the counter for the new
// dataset.
void TDBNavi::exec(TDataSet* ds) {
    dbx->SetDataSet(ds);
    setFunc(QStringLiteral("w"));
    updateRecordCounter();
}

void TDBNavi::ReadOnly(bool r) {
    // "w" starts from "r", so going writable keeps every read-only action and adds the editing
    // ones.
    setFunc(r ? QStringLiteral("r") : QStringLiteral("w"));
}

void TDBNavi::AddButton(QAction* bt, const QIcon* im) {
    if (!bt)
        return;
    // Reparenting makes the tool bar own the action. The destructor deletes the tool bar first, so
    // the destroyed connection below still finds m_wanted.
    bt->setParent(ToolBar);
    ToolBar->addAction(bt);
    if (im) {
        ImageList << *im;
        // The icon is copied into ImageList and the stored copy is used.
        bt->setIcon(ImageList.last());
    }
    // The caller's visibility is recorded as wanted. The name is not checked against
    // unavailableEntries here.
    m_wanted.insert(bt, bt->isVisible());
    connect(bt, &QObject::destroyed, this, [this](QObject* gone) { m_wanted.remove(gone); });
}

// A widget joins the tool bar through a holder action. The holder takes the button's object name,
// so findButton and setShown's name check treat it like a named action.
void TDBNavi::AddButton(QToolButton* bt, const QIcon* im) {
    if (!bt)
        return;
    if (im) {
        ImageList << *im;
        bt->setIcon(ImageList.last());
    }
    QAction* holder = ToolBar->addWidget(bt);
    holder->setObjectName(bt->objectName());
    m_wanted.insert(holder, true);
    connect(holder, &QObject::destroyed, this, [this](QObject* gone) { m_wanted.remove(gone); });
}

QAction* TDBNavi::findButton(const QString& name) const {
    // The "bt" prefix is optional: "First" and "btFirst" both find btFirst.
    const QString full = name.startsWith(QLatin1String("bt")) ? name : QStringLiteral("bt") + name;
    QObject* found = findChild<QObject*>(full);
    // An action counts only while it is on the tool bar. A widget added through AddButton is
    // mapped back to its holder action.
    if (auto* action = qobject_cast<QAction*>(found))
        return ToolBar->actions().contains(action) ? action : nullptr;
    if (auto* widget = qobject_cast<QWidget*>(found)) {
        for (QAction* action : ToolBar->actions()) {
            if (ToolBar->widgetForAction(action) == widget)
                return action;
        }
    }
    return nullptr;
}

// Places button before the first visible tool bar item whose widget lies at or right of the
// leader's x plus pos. With the leader at x 100 and pos 20, that is the first item at x 120 or
// more. pos 0 puts it just before the leader, and with no such item it goes to the end. Nothing
// moves when the leader is hidden or has no widget.
void TDBNavi::setButtonPos(const QString& bt, const QString& lead, int pos) {
    QAction* button = findButton(bt);
    QAction* leader = findButton(lead);
    if (!button || !leader || button == leader || !leader->isVisible())
        return;
    const QWidget* leadWidget = ToolBar->widgetForAction(leader);
    if (!leadWidget)
        return;
    const int x = leadWidget->x() + pos;
    QAction* before = nullptr;
    for (QAction* action : ToolBar->actions()) {
        const QWidget* widget = ToolBar->widgetForAction(action);
        if (action != button && action->isVisible() && widget && widget->x() >= x) {
            before = action;
            break;
        }
    }
    ToolBar->removeAction(button);
    ToolBar->insertAction(before, button);
}

// The sender's object name picks the command. Database errors are shown as a message, any other
// exception goes to showException, and none leaves the slot.
void TDBNavi::FuncClick() {
    const QObject* source = sender();
    if (!source)
        return;
    try {
        execFunc(source->objectName());
    } catch (const EDatabaseError& error) {
        errMsg(error.message());
    } catch (...) {
        TApplication::showException(std::current_exception());
    }
}

void TDBNavi::lRecClick() {
    // The go-to box works only while the navigation buttons are shown.
    if (!btNext->isVisible())
        return;
    try {
        QString answer;
        if (!dialogs()->inputBox(applicationTitle(), QStringLiteral("Go to Record No:"), answer))
            return;
        // Answers are case-insensitive: "S" stores a bookmark and "P" jumps to it. Anything else
        // is read as a record number capped at the record count. "250" with 120 records goes to
        // record 120, and any value below 1 leaves the record unchanged.
        answer = answer.toUpper();
        TDataSet* ds = dataSet();
        if (!ds)
            return;
        if (answer == QLatin1String("S")) {
            Bookmark = ds->GetBookmark();
        } else if (answer == QLatin1String("P")) {
            ds->GotoBookmark(Bookmark);
        } else {
            const int recNo = qMin(strInt(answer), ds->RecordCount());
            if (recNo >= 1)
                ds->SetRecNo(recNo);
        }
    } catch (...) {
        // A record box that cannot go where it was told leaves everything as it is.
    }
}

void TDBNavi::updateRecordCounter() {
    // A hidden counter is not updated; setShown refreshes it when it is shown again.
    if (!lRec || !lRec->isVisible())
        return;
    const TDataSet* ds = dataSet();
    // While the dataset's controls are disabled, the text stays as it is.
    if (ds && ds->ControlsDisabled())
        return;
    // A negative record number shows as 0, so an empty dataset reads " 0/0".
    const int recNo = ds ? qMax(ds->RecNo(), 0) : 0;
    const int count = ds ? ds->RecordCount() : 0;
    lRec->setText(QStringLiteral(" %1/%2").arg(recNo).arg(count));
}
