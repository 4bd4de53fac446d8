// The navigator bar: a tool bar that drives the dataset of one data source. A function string
// decides which buttons and tool-menu entries it shows; every command button and entry sends its
// own object name to one dispatcher, execFunc, which a host extends with a pre- and a post-hook.
#pragma once

#include "dataset/dataset.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TDataSource;

class TDBNavi : public QWidget {
    Q_OBJECT
public:
    // Pre-hook: gets the command (after its "bt"/"mn" prefix went and it was lower-cased) and
    // returns the command to run instead; an empty result ends the command.
    using TNaviFunc = std::function<QString(TDBNavi*, const QString&)>;
    // Post-hook: gets every command that ran to its end, known or not.
    using TNaviProc = std::function<void(TDBNavi*, const QString&)>;

    explicit TDBNavi(QWidget* parent = nullptr);
    ~TDBNavi() override;

    // --- published state
    // The one data source of the bar, owned by it; every command works on its dataset.
    TDataSource* dbx = nullptr;
    // Field selection for search, filter, export, copy and print; empty means all fields.
    QString ExportFelder;
    // Field selection for import, paste, set and replace values; empty means ExportFelder.
    QString ImportFelder;
    // The sort order last chosen through the sort command.
    QString SortStr;
    // The host's fixed filter condition, put back in front of the dataset's filter after every
    // filter command; empty means none.
    QString Filter;
    // Set by "setbook" or the answer "S" in the record box; empty until then.
    TBookmark Bookmark;
    TNaviFunc myFunc;
    TNaviProc afterFunc;
    // The bar's images, in the order of the buttons that show them; AddButton appends.
    QList<QIcon> ImageList;

    // --- controls: each carries its member name as objectName
    QToolBar* ToolBar = nullptr;
    QAction* lRec = nullptr; // text button showing the record counter
    QAction* btTNav = nullptr;
    QAction* btFirst = nullptr;
    QAction* btPrior = nullptr;
    QAction* btNext = nullptr;
    QAction* btLast = nullptr;
    QAction* btSearch = nullptr;
    QAction* btFilter = nullptr;
    QAction* btFilterDel = nullptr;
    QAction* btSort = nullptr;
    QAction* btRefresh = nullptr;
    QAction* btTMut = nullptr;
    QAction* btInsert = nullptr;
    QAction* btUpdate = nullptr;
    QAction* btDelete = nullptr;
    QAction* btTool = nullptr; // drops down mnTool
    QAction* btCancel = nullptr;
    QAction* btPost = nullptr;
    QAction* btTFirst = nullptr;
    QAction* btPrint = nullptr;
    // Buttons without an action of their own, for hosts to wire.
    QAction* btCut = nullptr;
    QAction* btCopy = nullptr;
    QAction* btPaste = nullptr;
    QAction* btNew = nullptr;
    QAction* btOpen = nullptr;
    QAction* btSave = nullptr;
    QAction* btHelp = nullptr;
    QAction* btUp = nullptr;
    QAction* btDown = nullptr;
    QAction* btClose = nullptr;

    QMenu* mnTool = nullptr;
    QAction* mnDuplicate = nullptr;
    QAction* mnSet = nullptr;
    QAction* mnChg = nullptr;
    QAction* mnDelAll = nullptr;
    QAction* mnSetBook = nullptr;
    QAction* mnGoBook = nullptr;
    QAction* mnExport = nullptr;
    QAction* mnExcel = nullptr;
    QAction* mnImport = nullptr;
    QAction* mnCopy = nullptr;
    QAction* mnCopyAll = nullptr;
    QAction* mnPaste = nullptr;
    QAction* mnBackup = nullptr;
    QAction* mnRestore = nullptr;
    QAction* mnPrint = nullptr;
    QAction* mnReorg = nullptr; // no action

    // --- operations
    // Shows and hides buttons and menu entries. f is a list of tokens separated by "," (not
    // trimmed), each handled completely before the next. A token with an upper-case letter shows,
    // one without hides; a leading "+" then forces show and a following leading "-" hide. The
    // lower-cased token is compared with every row of the bar's table (whole tokens, or the first
    // three letters for the prefix rows); "r", "w", "w-" and "w+" are presets that run other
    // function strings, "*" or "all" reaches every button, separator and menu entry.
    void setFunc(const QString& f);
    // Runs one command: a leading "bt", then a leading "mn" is removed and the rest lower-cased;
    // unless it begins with "@", myFunc (when set) replaces it, and an empty result ends here; a
    // leading "@" is removed; the command runs; then afterFunc (when set) gets it. A command that
    // stops (a declined question, a missing bookmark, a command not available) skips afterFunc;
    // an unknown command reaches afterFunc. Errors of the dataset verbs are reported by dbFunc in
    // the mode of the command: "post", "insert", "update" and "delete" raise EDatabaseError out of
    // execFunc.
    void execFunc(const QString& f);
    // The data source takes the dataset (may be null); then setFunc("w").
    void exec(TDataSet* ds);
    // setFunc("r") when r, else setFunc("w").
    void ReadOnly(bool r);
    // Moves a host's button to the end of the tool bar. With an icon, the icon is appended to
    // ImageList and the button shows it. The button counts as a button of the bar from then on
    // ("*" reaches it). Null buttons are ignored.
    void AddButton(QAction* bt, const QIcon* im = nullptr);
    void AddButton(QToolButton* bt, const QIcon* im = nullptr);
    // Places the button bt at the lead button's left edge plus pos pixels: the row of buttons keeps
    // its order, so bt moves in front of the first other shown button that begins at or right of
    // that point (to the end when none does). Names without the prefix "bt" get it. Nothing happens
    // unless both are buttons of the bar and lead is shown.
    void setButtonPos(const QString& bt, const QString& lead, int pos);

    // The visibility that setFunc (or the initial state) last gave the action. It differs from
    // the action's own visibility only for entries whose function is not available yet, which stay
    // hidden whatever this says.
    bool wantedVisible(const QAction* action) const;
    // The entries whose function is not available yet (object names).
    static const QStringList& unavailableEntries();

public slots:
    // The click handler of every command button and entry: execFunc with the sender's object
    // name. It is an entry point from Qt: a dataset error is shown with errMsg, any other failure
    // through TApplication::showException; nothing escapes.
    void FuncClick();
    // The click on lRec: when btNext is shown, asks for a record number ("S" stores a bookmark,
    // "P" returns to it, a number up to the record count goes there); every failure is ignored.
    void lRecClick();

private:
    QAction* addButton(QAction*& member, const char* name, const QString& hint, const QIcon& icon,
                       bool visible, bool command);
    QAction* addSeparator(QAction*& member, const char* name, bool visible);
    QAction* addEntry(QAction*& member, const char* name, const QString& caption, bool visible, bool command);
    void addMenuSeparator();
    void buildToolBar();
    void buildMenu();
    void applyToken(QString token);
    void setShown(QAction* action, bool visible);
    void setShownAll(bool visible);
    TDataSet* dataSet() const;
    void updateRecordCounter();
    QAction* findButton(const QString& name) const;

    // Keyed by object so that a host button that is destroyed can leave it.
    QHash<const QObject*, bool> m_wanted;
};
