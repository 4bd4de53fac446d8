/*
 * Builds the main window of the plan: a menu, a top strip with print and preview buttons, a plan
 * page with the grid frame, a side panel and an edit strip bound through dbQ to the plan table,
 * and a settings page whose tab is hidden. Menu, button, timer and event handlers are called
 * through runGuarded. Text typed in the edit strip is assigned to the record by updateEdits before
 * adding, duplicating, posting, reporting or leaving the plan page, and closing asks before it
 * discards a line that cannot be posted. dbQ is linked to dbm's plan table at the program's own
 * showing, since dbm is created after this window.
 */
#include "app/kalvexmain.h"

#include "app/aboutbox.h"
#include "app/dbm.h"
#include "app/donate.h"
#include "app/fpr.h"
#include "app/frep.h"
#include "app/mainicons.h"
#include "app/skin.h"
#include "app/webinfo.h"
#include "common/datetime.h"
#include "common/dialogs.h"
#include "common/messages.h"
#include "data/dbcopy.h"
#include "data/dbfunc.h"
#include "dataset/clientdataset.h"
#include "dataset/datasource.h"
#include "ui/application.h"
#include "ui/ctrlini.h"
#include "ui/formutil.h"
#include "ui/printer.h"
#include "ui/weblinks.h"
#include "views/dbedit.h"
#include "views/dbframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Set by the constructor; the destructor clears it only while it still points to this window.
TKalvexMain* KalvexMain = nullptr;

namespace {

// The striping colour of the plan grid: red 216, green 241, blue 254.
constexpr TColor planRowColor = 0x00FEF1D8;

// True when w is page itself or lies anywhere inside it; a null w, such as no previous focus, is
// never inside.
bool inside(const QWidget* w, const QWidget* page) {
    return w && (w == page || page->isAncestorOf(w));
}

QLabel* captionLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TKalvexMain::TKalvexMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("KalvexMain"));
    setWindowTitle(QStringLiteral("Kalvex"));
    KalvexMain = this;
    setMainForm(this);

    // Made before the edit strip, whose edits all bind to it.
    dbQ = new TDataSource(this);
    dbQ->setObjectName(QStringLiteral("dbQ"));

    buildMenu();
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    buildTopStrip();
    v->addWidget(pTop);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    v->addWidget(PageControl1, 1);
    buildPlanPage();
    buildSettingsPage();
    setCentralWidget(central);

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusBar1->addWidget(StatusPanel, 1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { runGuarded([this] { Timer1Timer(); }); });
    Timer1->start();
    // Called once directly so the status panel shows the time at once rather than a second later.
    Timer1Timer();

    // The application-wide focus signal drives the page-leaving steps in focusChanged.
    connect(qApp, &QApplication::focusChanged, this, &TKalvexMain::focusChanged);
    // Needs TabEinstellung, so it comes after buildSettingsPage; eventFilter turns the page's Show
    // into TabEinstellungShow.
    TabEinstellung->installEventFilter(this);

    // A client area of 644 x 404 below the menu; the minimum keeps every control of the strips
    // whole.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(560, 360)));
    resize(644, 404 + menuBar()->sizeHint().height());
    // Centres the window on the primary screen's free area; without a screen it stays where Qt
    // places it.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Runs last, once every control it touches exists.
    runGuarded([this] { FormCreate(); });
}

TKalvexMain::~TKalvexMain() {
    if (KalvexMain == this)
        KalvexMain = nullptr;
    if (mainForm() == this)
        setMainForm(nullptr);
}

void TKalvexMain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // The hint goes to both the status bar and the tool tip; an empty hint sets neither.
    auto entry = [this](QMenu* menu, const char* name, const QString& caption, const QString& hint) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!hint.isEmpty()) {
            a->setStatusTip(hint);
            a->setToolTip(hint);
        }
        return a;
    };

    mnDatei = bar->addMenu(QStringLiteral("&Datei"));
    mnDatei->setObjectName(QStringLiteral("mnDatei"));
    // Without this, the hints set by entry would not appear as tool tips in the menu.
    mnDatei->setToolTipsVisible(true);
    // Entries of a plan file kept for the menu's layout; the plan has no open or save command.
    FileNewItem = entry(mnDatei, "FileNewItem", QStringLiteral("&Neu..."), {});
    FileOpenItem = entry(mnDatei, "FileOpenItem", QStringLiteral("&Öffnen..."), {});
    FileSaveItem = entry(mnDatei, "FileSaveItem", QStringLiteral("&Speichern"), {});
    FileSaveAsItem = entry(mnDatei, "FileSaveAsItem", QStringLiteral("Speichern &unter..."), {});
    Export1 = entry(mnDatei, "Export1", QStringLiteral("&Export..."), {});
    for (QAction* hidden : {FileNewItem, FileOpenItem, FileSaveItem, FileSaveAsItem, Export1})
        hidden->setVisible(false);
    Vorschau1 = entry(mnDatei, "Vorschau1", QStringLiteral("Vorschau..."), QStringLiteral("Druck-Vorschau"));
    Drucken1 = entry(mnDatei, "Drucken1", QStringLiteral("Drucken..."), QStringLiteral("Buchungen drucken"));
    Druckersetup = entry(mnDatei, "Druckersetup", QStringLiteral("&Drucker einrichten..."), {});
    Farbewhlen1 = entry(mnDatei, "Farbewhlen1", QStringLiteral("Farbe wählen..."), {});
    mnDatei->addSeparator();
    FileExitItem =
        entry(mnDatei, "FileExitItem", QStringLiteral("&Beenden"), QStringLiteral("Diese Anwendung beenden"));

    mnHilfe = bar->addMenu(QStringLiteral("&Hilfe"));
    mnHilfe->setObjectName(QStringLiteral("mnHilfe"));
    mnHilfe->setToolTipsVisible(true);
    Homepage1 = entry(mnHilfe, "Homepage1", QStringLiteral("Home&page"), {});
    Support1 = entry(mnHilfe, "Support1", QStringLiteral("&Support"), {});
    OnlineShop1 = entry(mnHilfe, "OnlineShop1", QStringLiteral("Online-&Shop"), {});
    mnHilfe->addSeparator();
    Updateberprfen1 = entry(mnHilfe, "Updateberprfen1", QStringLiteral("Update überprüfen..."), {});
    HelpAboutItem = entry(mnHilfe, "HelpAboutItem", QStringLiteral("&Info..."),
                          QStringLiteral("Programminformationen anzeigen"));

    connect(Vorschau1, &QAction::triggered, this, [this] { runGuarded([this] { btVorschauClick(); }); });
    connect(Drucken1, &QAction::triggered, this, [this] { runGuarded([this] { btPrintClick(); }); });
    connect(Druckersetup, &QAction::triggered, this, [this] { runGuarded([this] { DruckersetupClick(); }); });

    connect(Farbewhlen1, &QAction::triggered, this, [this] { runGuarded([this] { Farbewhlen1Click(); }); });
    connect(FileExitItem, &QAction::triggered, this, [this] { runGuarded([this] { FileExitItemClick(); }); });
    connect(Homepage1, &QAction::triggered, this, [this] { runGuarded([this] { Homepage1Click(); }); });
    connect(Support1, &QAction::triggered, this, [this] { runGuarded([this] { Support1Click(); }); });
    connect(OnlineShop1, &QAction::triggered, this, [this] { runGuarded([this] { OnlineShop1Click(); }); });
    connect(Updateberprfen1, &QAction::triggered, this,
            [this] { runGuarded([this] { Updateberprfen1Click(); }); });
    connect(HelpAboutItem, &QAction::triggered, this, [this] { runGuarded([this] { HelpAboutItemClick(); }); });
}

void TKalvexMain::buildTopStrip() {
    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setFixedHeight(51);
    auto* h = new QHBoxLayout(pTop);
    h->setContentsMargins(10, 4, 10, 4);
    h->setSpacing(8);

    lVersion = new QLabel(QStringLiteral("Kalvex"), pTop);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(27);
    f.setBold(true);
    lVersion->setFont(f);
    QPalette pal = lVersion->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lVersion->setPalette(pal);
    h->addWidget(lVersion);
    h->addStretch(1);

    // The handler is a member pointer called through runGuarded, so one lambda serves both
    // buttons.
    auto button = [this, h](const char* name, const QString& caption, TMainIcon icon, const QString& hint,
                            void (TKalvexMain::*handler)()) {
        auto* b = new QPushButton(mainIcon(icon), caption, pTop);
        b->setObjectName(QLatin1String(name));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        connect(b, &QPushButton::clicked, this,
                [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
        h->addWidget(b);
        return b;
    };
    btPrint = button("btPrint", QStringLiteral("&Drucken"), TMainIcon::Print,
                     QStringLiteral("Buchungen drucken"), &TKalvexMain::btPrintClick);
    btVorschau = button("btVorschau", QStringLiteral("&Vorschau"), TMainIcon::Preview,
                        QStringLiteral("Druck-Vorschau"), &TKalvexMain::btVorschauClick);
}

void TKalvexMain::buildPlanPage() {
    TabKalvex = new QWidget(PageControl1);
    TabKalvex->setObjectName(QStringLiteral("TabKalvex"));
    auto* v = new QVBoxLayout(TabKalvex);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(0);
    DBFrame1 = new TDBFrame(TabKalvex);
    DBFrame1->setObjectName(QStringLiteral("DBFrame1"));
    upper->addWidget(DBFrame1, 1);
    Panel2 = new QWidget(TabKalvex);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(127);
    Panel2->setLayout(new QVBoxLayout);
    Panel2->layout()->setContentsMargins(0, 0, 0, 0);
    upper->addWidget(Panel2);
    v->addLayout(upper, 1);

    buildEditStrip();
    v->addWidget(Panel1);
    PageControl1->addTab(TabKalvex, QStringLiteral("Kalvex"));
}

// ToolBar1 must exist before this is called; each click runs handler through runGuarded.
QToolButton* TKalvexMain::addToolButton(const char* name, const QString& caption, const QIcon& icon,
                                        void (TKalvexMain::*handler)()) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(icon);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this,
            [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    ToolBar1->addWidget(b);
    return b;
}

void TKalvexMain::buildEditStrip() {
    Panel1 = new QWidget(TabKalvex);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(103);
    auto* v = new QVBoxLayout(Panel1);
    v->setContentsMargins(4, 2, 4, 6);
    v->setSpacing(2);

    ToolBar1 = new QToolBar(Panel1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setFloatable(false);
    ToolBar1->setMovable(false);
    // The bar shows the colour of its panel, which it inherits from the window; setColor passes
    // it by, so every colour the user chooses reaches it.
    setToolBarParentColor(ToolBar1, false);
    btNeu = addToolButton("btNeu", QStringLiteral("Einfügen"), mainIcon(TMainIcon::Insert),
                          &TKalvexMain::btNeuClick);
    btDupli = addToolButton("btDupli", QStringLiteral("Duplikat"), mainIcon(TMainIcon::Duplicate),
                            &TKalvexMain::btDupliClick);
    btDel = addToolButton("btDel", QStringLiteral("Löschen"), mainIcon(TMainIcon::Delete),
                          &TKalvexMain::btDelClick);
    btCancel = addToolButton("btCancel", QStringLiteral("Abbruch"), mainIcon(TMainIcon::Cancel),
                             &TKalvexMain::btCancelClick);
    btPost =
        addToolButton("btPost", QStringLiteral("Ok"), mainIcon(TMainIcon::Post), &TKalvexMain::btPostClick);
    v->addWidget(ToolBar1);

    // Each edit binds one plan field through dbQ; its errors go straight to errMsg, not through
    // runGuarded.
    auto edit = [this](const char* name, const QString& field) {
        auto* e = new TDBEdit(Panel1);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(dbQ);
        e->setDataField(field);
        connect(e, &TDBEdit::errorOccurred, this, [](const QString& message) { errMsg(message); });
        return e;
    };
    edNr = edit("edNr", QStringLiteral("Nr"));
    edBezeichnung = edit("edBezeichnung", QStringLiteral("Bezeichnung"));
    edAnzahl = edit("edAnzahl", QStringLiteral("Anzahl"));
    edBetrag = edit("edBetrag", QStringLiteral("Betrag"));
    edNr->setFixedWidth(70);
    edAnzahl->setFixedWidth(110);
    edBetrag->setFixedWidth(130);
    edBezeichnung->setMinimumWidth(160);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    grid->addWidget(captionLabel(QStringLiteral("Nr."), edNr, Panel1), 0, 0);
    grid->addWidget(captionLabel(QStringLiteral("Bezeichnung"), edBezeichnung, Panel1), 0, 1);
    grid->addWidget(captionLabel(QStringLiteral("Anzahl pro Jahr"), edAnzahl, Panel1), 0, 2);
    grid->addWidget(captionLabel(QStringLiteral("Kalvex Betrag [+/-] "), edBetrag, Panel1), 0, 3);
    grid->addWidget(edNr, 1, 0);
    grid->addWidget(edBezeichnung, 1, 1);
    grid->addWidget(edAnzahl, 1, 2);
    grid->addWidget(edBetrag, 1, 3);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    v->addStretch(1);

    // Tab moves across the strip in the order of its captions.
    setTabOrder(edNr, edBezeichnung);
    setTabOrder(edBezeichnung, edAnzahl);
    setTabOrder(edAnzahl, edBetrag);
}

void TKalvexMain::buildSettingsPage() {
    TabEinstellung = new QWidget(PageControl1);
    TabEinstellung->setObjectName(QStringLiteral("TabEinstellung"));
    auto* h = new QHBoxLayout(TabEinstellung);
    // The captions stand one per line beside the fields, in one label.
    auto* captions = new QLabel(
        QStringLiteral("Ort\nZusatztext\nWährung\nNächste Beleg Nr.\nRundung auf 0.05"), TabEinstellung);
    captions->setObjectName(QStringLiteral("lEinstellung"));
    captions->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    h->addWidget(captions);
    auto* fields = new QVBoxLayout;
    auto line = [this, fields](const char* name) {
        auto* e = new QLineEdit(TabEinstellung);
        e->setObjectName(QLatin1String(name));
        fields->addWidget(e);
        return e;
    };
    eOrt = line("eOrt");
    eZusatz = line("eZusatz");
    eWaehrung = line("eWaehrung");
    eNr = line("eNr");
    eRund05 = new QCheckBox(TabEinstellung);
    eRund05->setObjectName(QStringLiteral("eRund05"));
    fields->addWidget(eRund05);
    fields->addStretch(1);
    h->addLayout(fields, 1);
    PageControl1->addTab(TabEinstellung, QStringLiteral("Einstellung"));
    // The page exists and its controls are kept, but the user has no tab to open it.
    PageControl1->setTabVisible(PageControl1->indexOf(TabEinstellung), false);
}

// Calls ctrlIni with 0 for four settings controls; eNr gets that call each time the page is shown
// (TabEinstellungShow), and all five get ctrlIni with 1 when the page is left.
void TKalvexMain::FormCreate() {
    AltRowColor = planRowColor;
    PageControl1->setCurrentWidget(TabKalvex);
    for (QWidget* c : std::initializer_list<QWidget*>{eZusatz, eOrt, eWaehrung, eRund05})
        ctrlIni(c, 0);
    DBFrame1->GridMut(false);
}

// Runs at each of the program's own showings. Without dbm the grid is not filled, yet LoadPos and
// the side panel steps still run.
void TKalvexMain::FormShow() {
    // The data module is created after this window; its plan table is linked at the first showing.
    if (dbm && dbQ->DataSet() != dbm->aKalvex)
        dbQ->SetDataSet(dbm->aKalvex);
    TSkin::Ini(clBtnFace);
    // The preview window decides the edit button's visibility again each time it is shown.
    if (FPr) {
        if (FPr->btEdit)
            FPr->btEdit->hide();
        FPr->Title = QStringLiteral("Kalvex");
    }
    if (dbm)
        DBFrame1->exec(dbm->aKalvex, QString());
    DBFrame1->LoadPos();
    // The donation form is placed into the 127-pixel side panel.
    if (DonateForm)
        embedForm(DonateForm, Panel2);
    // WebInfo->exec right below relies on TWebInfo's constructor setting WebInfo.
    if (!WebInfo)
        new TWebInfo(this);
    WebInfo->exec(this, 5);
}

// Returns whether the window may close. Outside editing or inserting it always may. An inserted
// line with neither a changed field nor typed text is cancelled silently. Otherwise typed text is
// assigned and the line posted; if the assignment or the post fails, the user is asked, and a yes
// cancels the line, a no keeps the window open.
bool TKalvexMain::FormCloseQuery() {
    TDataSet* ds = dbQ->DataSet();
    if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert))
        return true;
    const auto strip = edits();
    // Catches text still waiting in an edit, which Modified does not show because it is not yet
    // assigned.
    const bool typed =
        std::any_of(strip.begin(), strip.end(), [](const TDBEdit* e) { return e->pendingText(); });
    if (ds->State() == dsInsert && !ds->Modified() && !typed) {
        dbFunc(ds, QStringLiteral("cancel"), 0);
        return true;
    }
    // An edit that refuses its text has shown why already; a refused post says it here.
    QString why;
    if (updateEdits()) {
        if (dbFunc(ds, QStringLiteral("post"), 0))
            return true;
        // Only a refused post fills why; a refused edit leaves it empty, because the edit has
        // reported already.
        why = QStringLiteral(" (%1)").arg(lastError);
    }
    if (!askYes(QStringLiteral("Die Zeile in Bearbeitung kann nicht gespeichert werden%1./n/n"
                               "Kalvex trotzdem beenden und diese Änderung verwerfen?")
                    .arg(why)))
        return false;
    dbFunc(ds, QStringLiteral("cancel"), 0);
    return true;
}

// Closing moves no focus off the settings page, so its leaving step runs here when it is the
// current page.
void TKalvexMain::FormClose() {
    DBFrame1->SavePos();
    if (PageControl1->currentWidget() == TabEinstellung)
        TabEinstellungExit();
}

void TKalvexMain::Timer1Timer() {
    StatusPanel->setText(dateTimeToStr(nowDateTime()));
}

// Focus goes to edNr even when a refused text kept add from running.
void TKalvexMain::btNeuClick() {
    // "add" posts a pending line first, with what was typed for it.
    if (updateEdits())
        dbFunc(dbQ->DataSet(), QStringLiteral("add"), 0);
    edNr->setFocus();
}

void TKalvexMain::btDelClick() {
    dbFunc(dbQ->DataSet(), QStringLiteral("del"), 0);
}

void TKalvexMain::btCancelClick() {
    dbFunc(dbQ->DataSet(), QStringLiteral("cancel"), 0);
}

void TKalvexMain::btPostClick() {
    if (updateEdits())
        dbFunc(dbQ->DataSet(), QStringLiteral("post"), 0);
}

// Stops at the first refusal, so edits after it keep their text unassigned until the next call.
bool TKalvexMain::updateEdits() {
    // A tool button takes no focus, so typing in the edit strip is assigned here rather than by
    // the edit's leaving; a refused text stays in its edit, reported, and nothing is posted.
    for (TDBEdit* e : edits())
        if (!e->updateRecord())
            return false;
    return true;
}

// Duplicates on dbm's plan table directly rather than through dbQ; focus goes to edNr even when
// nothing was duplicated.
void TKalvexMain::btDupliClick() {
    if (dbm && updateEdits())
        dbDupli(dbm->aKalvex);
    edNr->setFocus();
}

void TKalvexMain::btPrintClick() {
    runReport(QStringLiteral("p"));
}

void TKalvexMain::btVorschauClick() {
    runReport(QStringLiteral("v"));
}

// The plan page is made current before the report runs; without frep nothing is printed or shown.
void TKalvexMain::runReport(const QString& cmd) {
    // A refused post is no reason to stop: the report's copy posts the line again and reports it.
    if (updateEdits())
        dbFunc(dbQ->DataSet(), QStringLiteral("post"), 0);
    PageControl1->setCurrentWidget(TabKalvex);
    if (frep)
        frep->Pr(cmd);
}

// Works on the process-wide current printer, the one FPr's setPrinter later gives to the report.
void TKalvexMain::DruckersetupClick() {
    dialogs()->printerSetupDialog(&currentPrinter());
}

void TKalvexMain::Farbewhlen1Click() {
    if (Skin)
        Skin->ShowModal();
}

void TKalvexMain::FileExitItemClick() {
    close();
}

void TKalvexMain::Homepage1Click() {
    shellOpen(homePageUrl());
}

void TKalvexMain::Support1Click() {
    shellOpen(supportUrl());
}

void TKalvexMain::OnlineShop1Click() {
    shellOpen(shopUrl());
}

void TKalvexMain::Updateberprfen1Click() {
    checkUpdate();
}

void TKalvexMain::HelpAboutItemClick() {
    if (AboutBox)
        AboutBox->ShowModal();
}

// Keeps a visible WebInfo placed with the main window as it moves.
void TKalvexMain::WMMove() {
    if (WebInfo && WebInfo->isVisible())
        WebInfo->MainResize();
}

// Runs when focus moves off the plan page to another control of this window, assigning and posting
// what was typed there.
void TKalvexMain::TabKalvexExit() {
    if (updateEdits())
        dbFunc(dbQ->DataSet(), QStringLiteral("post"), 0);
}

void TKalvexMain::TabEinstellungShow() {
    ctrlIni(eNr, 0);
}

void TKalvexMain::TabEinstellungExit() {
    for (QWidget* c : std::initializer_list<QWidget*>{eZusatz, eOrt, eWaehrung, eNr, eRund05})
        ctrlIni(c, 1);
}

void TKalvexMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window restored from the task bar sends a spontaneous show; the steps run for the
    // program's own showing only.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

// mayClose starts true, so a FormCloseQuery that ends without returning lets the window close;
// FormClose runs only when closing goes ahead.
void TKalvexMain::closeEvent(QCloseEvent* event) {
    bool mayClose = true;
    runGuarded([this, &mayClose] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    runGuarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TKalvexMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    runGuarded([this] { WMMove(); });
}

// Only the settings page's Show is acted on; every event still goes on to the base filter.
bool TKalvexMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TabEinstellung && event->type() == QEvent::Show)
        runGuarded([this] { TabEinstellungShow(); });
    return QMainWindow::eventFilter(watched, event);
}

void TKalvexMain::focusChanged(QWidget* old, QWidget* now) {
    // Leaving a page means the focus went to another control of this window; the focus going to
    // another window or application (a question box among them) is no leaving.
    if (!now || now->window() != this)
        return;
    // Example: focus from edNr to a settings field runs TabKalvexExit only; from edNr to the grid,
    // both inside TabKalvex, runs nothing.
    if (inside(old, TabKalvex) && !inside(now, TabKalvex))
        runGuarded([this] { TabKalvexExit(); });
    if (inside(old, TabEinstellung) && !inside(now, TabEinstellung))
        runGuarded([this] { TabEinstellungExit(); });
}
