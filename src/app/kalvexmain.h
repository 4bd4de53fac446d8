// The main window: the plan in a grid frame with an edit strip below it, the line commands, the
// menu that reaches the other windows, a hidden settings page and the status-bar clock.
#pragma once

#include <array>

#include <QMainWindow>

class QAction;
class QCheckBox;
class QEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TDataSource;
class TDBEdit;
class TDBFrame;

class TKalvexMain : public QMainWindow {
    Q_OBJECT
public:
    // Builds every control and runs FormCreate. The data module does not exist yet: nothing here
    // touches the plan table.
    explicit TKalvexMain(QWidget* parent = nullptr);
    ~TKalvexMain() override;

    // Creation steps: the grid frame's striping colour, the plan page active, the settings page's
    // values (all but eNr) loaded from the ini file, the grid in browse mode.
    void FormCreate();
    // Show-time steps, in this order: the stored colour (through Skin, when it exists), the
    // preview window's edit button hidden and its title set to "Kalvex" (when FPr exists), the grid
    // frame bound to the plan table of dbm with its stored column layout, the donation panel
    // docked into Panel2 (when it exists), the web info panel (made when missing) started below
    // this window with a reload every 5 minutes. dbQ is bound to the plan table first. Runs when
    // the window is shown by the program, not when it is restored.
    void FormShow();
    // Whether the window may close: a line still being edited is assigned and posted first, so
    // closing never loses what was typed; a new line nobody typed into is dropped. When the post
    // is refused (an empty number), the user is asked whether to end anyway and drop the change;
    // false when the answer is No.
    bool FormCloseQuery();
    // Stores the grid's column layout; when the settings page is the active page, its values too.
    void FormClose();
    // The clock: the current date and time in the locale's date-and-time format ("c").
    void Timer1Timer();

    // The line commands: verbs "add" (then the focus goes to edNr), "del" (asks first), "cancel"
    // and "post" on the plan table, all with error mode 0, results ignored.
    void btNeuClick();
    void btDelClick();
    void btCancelClick();
    void btPostClick();
    // Appends a copy of the current line (all fields) in insert state and focuses edNr.
    void btDupliClick();
    // "&Drucken" and "&Vorschau": the line being edited is posted (error mode 0; a refused post
    // leaves the table as it is), the plan page is activated, and frep's Pr runs with "p" (print
    // at once) or "v" (preview). A failure of the run is shown in an error box.
    void btPrintClick();
    void btVorschauClick();
    // "&Drucker einrichten...": the printer set-up dialog on the process-wide current printer; the
    // printer chosen there is the printer of every later run.
    void DruckersetupClick();
    // Shows the colour dialog Skin modally.
    void Farbewhlen1Click();
    // Closes the window, which ends the program.
    void FileExitItemClick();
    // The help menu: the maker's home, support and shop pages and the update check in the
    // browser; the about box, shown modally.
    void Homepage1Click();
    void Support1Click();
    void OnlineShop1Click();
    void Updateberprfen1Click();
    void HelpAboutItemClick();
    // The window moved: a visible web info panel follows it (MainResize).
    void WMMove();
    // Focus leaves the plan page: verb "post".
    void TabKalvexExit();
    // The settings page: eNr loaded when the page is shown; all five values saved when the focus
    // leaves it.
    void TabEinstellungShow();
    void TabEinstellungExit();

    // Top strip.
    QWidget* pTop = nullptr;
    QLabel* lVersion = nullptr;
    QPushButton* btPrint = nullptr;
    QPushButton* btVorschau = nullptr;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabKalvex = nullptr;
    TDBFrame* DBFrame1 = nullptr;
    QWidget* Panel2 = nullptr; // right of the grid, the host of the donation panel
    QWidget* Panel1 = nullptr; // tool bar and edit strip
    QToolBar* ToolBar1 = nullptr;
    QToolButton* btNeu = nullptr;
    QToolButton* btDupli = nullptr;
    QToolButton* btDel = nullptr;
    QToolButton* btCancel = nullptr;
    QToolButton* btPost = nullptr;
    TDBEdit* edNr = nullptr;
    TDBEdit* edBezeichnung = nullptr;
    TDBEdit* edAnzahl = nullptr;
    TDBEdit* edBetrag = nullptr;
    TDataSource* dbQ = nullptr; // the plan table of dbm, bound at the first FormShow

    // The settings page; its tab is never shown.
    QWidget* TabEinstellung = nullptr;
    QLineEdit* eOrt = nullptr;
    QLineEdit* eZusatz = nullptr;
    QLineEdit* eWaehrung = nullptr;
    QLineEdit* eNr = nullptr;
    QCheckBox* eRund05 = nullptr;

    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel = nullptr; // the status bar's one panel: the clock
    QTimer* Timer1 = nullptr;

    // Main menu.
    QMenu* mnDatei = nullptr;
    QAction* FileNewItem = nullptr; // hidden, like the four below
    QAction* FileOpenItem = nullptr;
    QAction* FileSaveItem = nullptr;
    QAction* FileSaveAsItem = nullptr;
    QAction* Export1 = nullptr;
    QAction* Vorschau1 = nullptr;
    QAction* Drucken1 = nullptr;
    QAction* Druckersetup = nullptr;
    QAction* Farbewhlen1 = nullptr;
    QAction* FileExitItem = nullptr;
    QMenu* mnHilfe = nullptr;
    QAction* Homepage1 = nullptr;
    QAction* Support1 = nullptr;
    QAction* OnlineShop1 = nullptr;
    QAction* Updateberprfen1 = nullptr;
    QAction* HelpAboutItem = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildTopStrip();
    void buildPlanPage();
    void buildEditStrip();
    void buildSettingsPage();
    void focusChanged(QWidget* old, QWidget* now);
    void runReport(const QString& cmd);
    // Assigns what the user typed into the edit strip; false when an edit refused its text.
    bool updateEdits();
    std::array<TDBEdit*, 4> edits() const { return {edNr, edBezeichnung, edAnzahl, edBetrag}; }
    QToolButton* addToolButton(const char* name, const QString& caption, const QIcon& icon,
                               void (TKalvexMain::*handler)());
};

// The main window of the program; set while it exists.
extern TKalvexMain* KalvexMain;
