// The controls of the tool dialog's pages. Controls stand at fixed places inside each page, so that
// the invisible anchor label of a page decides how large the dialog is for it.
#include "views/dbtool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The operators that every comparison box offers; the first one, "=", is selected initially.
const QStringList comparisons = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                 QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};

// The height of every combo box on the pages. The rows of the three-row filter are spaced 32
// pixels apart.
constexpr int rowHeight = 24;

// The parts makePage returns: the page itself, the body that holds the fixed-position controls,
// and the button row of the bottom panel.
struct TPage {
    QWidget* page;
    QWidget* body;        // the controls, placed at fixed positions
    QHBoxLayout* buttons; // the bottom panel's row of buttons
};

// Builds a page as a column with the body stretching above a bottom panel, and stores the page in
// member through the reference. It places the hidden anchor label at left,top inside the body and
// adds the page as a tab. Because pageSize reads the anchor's position, left and top decide the
// dialog size: the page's width is left + 20 and its height is top + 100.
TPage makePage(QTabWidget* pages, QWidget*& member, const char* name, const QString& caption, QLabel*& anchor,
               const char* anchorName, int left, int top) {
    member = new QWidget;
    member->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(member);
    // Without margins the body starts at the page's origin, so the anchor's coordinates relative
    // to the body are the ones pageSize adds to.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* body = new QWidget(member);
    body->setObjectName(QLatin1String(name) + QStringLiteral("Body"));
    column->addWidget(body, 1);
    auto* bottom = new QWidget(member);
    bottom->setObjectName(QLatin1String(name) + QStringLiteral("Buttons"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(8, 6, 8, 6);
    // The stretch goes in before any button, so the buttons line up at the right edge in the order
    // they are added.
    row->addStretch(1);
    column->addWidget(bottom);

    // The text must be exactly "XX", since pageSize finds the anchor by its text.
    anchor = new QLabel(QStringLiteral("XX"), body);
    anchor->setObjectName(QLatin1String(anchorName));
    anchor->move(left, top);
    // The label is hidden, but its position still counts for pageSize.
    anchor->setVisible(false);

    pages->addTab(member, caption);
    return {member, body, row};
}

// A caption sized to its text. It gets no object name because nothing looks it up.
QLabel* label(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QComboBox* combo(QWidget* parent, const char* name, int x, int y, int width, bool editable = true) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // NoInsert keeps Enter from adding the typed text as an item; the lists are filled only
    // through setList and the history helpers.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(x, y, width, rowHeight);
    return box;
}

// An editable box, so an operator that is not in the list can still be typed.
QComboBox* comparisonBox(QWidget* parent, const char* name, int x, int y, int width) {
    QComboBox* box = combo(parent, name, x, y, width);
    box->addItems(comparisons);
    box->setCurrentIndex(0);
    return box;
}

QPushButton* button(const TPage& page, const char* name, const QString& caption, bool isDefault = false) {
    // The page is only the initial parent; addWidget then moves the button into the bottom panel.
    auto* bt = new QPushButton(caption, page.page);
    bt->setObjectName(QLatin1String(name));
    bt->setDefault(isDefault);
    // With auto-default off, a button does not become the Enter target when it takes the focus, so
    // Enter always triggers the page's default button.
    bt->setAutoDefault(false);
    page.buttons->addWidget(bt);
    return bt;
}

} // namespace

void TdbTool::buildPages() {
    // The tab control takes all the height above Panel17, a fixed strip of 4 pixels.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    Panel17 = new QWidget(this);
    Panel17->setObjectName(QStringLiteral("Panel17"));
    Panel17->setFixedHeight(4);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(PageControl, 1);
    column->addWidget(Panel17);

    // The build order fixes the tab indexes, but showPages addresses pages only by widget.
    buildSearchPage();
    buildFieldFilterPage();
    buildFilterPage();
    buildSortPage();
    buildSetValuePage();
    buildChgValuePage();

    tabVar = new QWidget;
    tabVar->setObjectName(QStringLiteral("tabVar"));
    PageControl->addTab(tabVar, QStringLiteral("Var"));
    // The extra tab is hidden at once, and every showPages call hides it again.
    PageControl->setTabVisible(PageControl->indexOf(tabVar), false);
}

void TdbTool::buildSearchPage() {
    const TPage p =
        makePage(PageControl, tabSearch, "tabSearch", QStringLiteral("Suchen"), pSearch, "pSearch", 492, 88);
    label(p.body, QStringLiteral("Feld:"), 8, 8);
    eSuchFeld = combo(p.body, "eSuchFeld", 8, 26, 170);
    label(p.body, QStringLiteral("Wert:"), 186, 8);
    eSuch = combo(p.body, "eSuch", 186, 26, 298);
    eSuchGenau = new QCheckBox(QStringLiteral("genaue Suche"), p.body);
    eSuchGenau->setObjectName(QStringLiteral("eSuchGenau"));
    eSuchGenau->move(8, 60);
    eSuchGenau->adjustSize();
    // "Suchen" is the default button, so Enter searches from the first record.
    btSearch = button(p, "btSearch", QStringLiteral("&Suchen"), true);
    btSearchPrior = button(p, "btSearchPrior", QStringLiteral("&Vorher suchen"));
    btSearchNext = button(p, "btSearchNext", QStringLiteral("&Nächster suchen"));
    btSearchCancel = button(p, "btSearchCancel", QStringLiteral("Abbrechen"));
    connect(btSearch, &QPushButton::clicked, this, &TdbTool::btSearchClick);
    connect(btSearchPrior, &QPushButton::clicked, this, &TdbTool::btSearchPriorClick);
    connect(btSearchNext, &QPushButton::clicked, this, &TdbTool::btSearchNextClick);
    // Cancel is the only button that closes the search page.
    connect(btSearchCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdbTool::buildFieldFilterPage() {
    // Same anchor as the search page, so both pages ask for the same size when SearchFilter shows
    // them together.
    const TPage p = makePage(PageControl, tabFieldFilter, "tabFieldFilter", QStringLiteral("Feld filtern"),
                             pFFilter, "pFFilter", 492, 88);
    label(p.body, QStringLiteral("Feld:"), 8, 8);
    edFField = combo(p.body, "edFField", 8, 26, 170);
    label(p.body, QStringLiteral("Vergleich:"), 186, 8);
    eVerg = comparisonBox(p.body, "eVerg", 186, 26, 80);
    label(p.body, QStringLiteral("Wert:"), 274, 8);
    eFilter = combo(p.body, "eFilter", 274, 26, 210);
    // "Filter setzen" passes no prefix, "Filter erweitern" passes "+", and "Filter aufheben"
    // clears the filter; each of them closes the dialog.
    btFFilter = button(p, "btFFilter", QStringLiteral("&Filter setzen"), true);
    btFFilter2 = button(p, "btFFilter2", QStringLiteral("Filter &erweitern"));
    btFNoFilter = button(p, "btFNoFilter", QStringLiteral("Filter &aufheben"));
    btFCancel = button(p, "btFCancel", QStringLiteral("Abbrechen"));
    connect(btFFilter, &QPushButton::clicked, this, &TdbTool::btFFilterClick);
    connect(btFFilter2, &QPushButton::clicked, this, &TdbTool::btFFilter2Click);
    connect(btFNoFilter, &QPushButton::clicked, this, &TdbTool::btFNoFilterClick);
    connect(btFCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdbTool::buildFilterPage() {
    const TPage p = makePage(PageControl, tabFilter, "tabFilter", QStringLiteral("Filtern"), pFilter,
                             "pFilter", 488, 204);
    FilterStr = new QPlainTextEdit(p.body);
    FilterStr->setObjectName(QStringLiteral("FilterStr"));
    // The text is read-only, so it can change only through FilterChange from the rows.
    FilterStr->setReadOnly(true);
    FilterStr->setGeometry(8, 8, 472, 80);
    label(p.body, QStringLiteral("Feld:"), 62, 96);
    label(p.body, QStringLiteral("Vergleich:"), 216, 96);
    label(p.body, QStringLiteral("Wert:"), 304, 96);
    QComboBox** fields[] = {&edFeld1, &edFeld2, &edFeld3};
    QComboBox** ops[] = {&edVer1, &edVer2, &edVer3};
    QComboBox** values[] = {&edWert1, &edWert2, &edWert3};
    const char* fieldNames[] = {"edFeld1", "edFeld2", "edFeld3"};
    const char* opNames[] = {"edVer1", "edVer2", "edVer3"};
    const char* valueNames[] = {"edWert1", "edWert2", "edWert3"};
    for (int i = 0; i < 3; ++i) {
        // Rows start at y 114, 146 and 178. The connector boxes at 146 and 178 stand in front of
        // rows two and three.
        const int y = 114 + i * 32;
        *fields[i] = combo(p.body, fieldNames[i], 62, y, 146);
        *ops[i] = comparisonBox(p.body, opNames[i], 216, y, 80);
        *values[i] = combo(p.body, valueNames[i], 304, y, 176);
        // Any change in a row's field, operator or value box rebuilds the filter text.
        for (QComboBox* box : {*fields[i], *ops[i], *values[i]})
            connect(box, &QComboBox::currentTextChanged, this, &TdbTool::FilterChange);
    }
    // The connectors cannot be edited, so only "or" or "and" can reach the filter text; each
    // starts at "or".
    edAnd2 = combo(p.body, "edAnd2", 8, 146, 50, false);
    edAnd3 = combo(p.body, "edAnd3", 8, 178, 50, false);
    for (QComboBox* box : {edAnd2, edAnd3}) {
        box->addItems({QStringLiteral("or"), QStringLiteral("and")});
        box->setCurrentIndex(0);
        connect(box, &QComboBox::currentTextChanged, this, &TdbTool::FilterChange);
    }
    btFilter = button(p, "btFilter", QStringLiteral("&Filter setzen"), true);
    btNoFilter = button(p, "btNoFilter", QStringLiteral("Filter &aufheben"));
    btCancel = button(p, "btCancel", QStringLiteral("Abbrechen"));
    connect(btFilter, &QPushButton::clicked, this, &TdbTool::btFilterClick);
    connect(btNoFilter, &QPushButton::clicked, this, &TdbTool::btNoFilterClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdbTool::buildSortPage() {
    const TPage p =
        makePage(PageControl, tabSort, "tabSort", QStringLiteral("Sortieren"), pSort, "pSort", 272, 116);
    label(p.body, QStringLiteral("Feld:"), 8, 8);
    eSort1 = combo(p.body, "eSort1", 8, 26, 256);
    eSort2 = combo(p.body, "eSort2", 8, 58, 256);
    eSort3 = combo(p.body, "eSort3", 8, 90, 256);
    btSort = button(p, "btSort", QStringLiteral("&Sortieren"), true);
    btSortCancel = button(p, "btSortCancel", QStringLiteral("Abbrechen"));
    connect(btSort, &QPushButton::clicked, this, &TdbTool::btSortClick);
    connect(btSortCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdbTool::buildSetValuePage() {
    const TPage p = makePage(PageControl, tabSetValue, "tabSetValue", QStringLiteral("Werte setzen"), pSetV,
                             "pSetV", 344, 92);
    label(p.body, QStringLiteral("Feld:"), 8, 8);
    eFieldSetV = combo(p.body, "eFieldSetV", 8, 26, 160);
    label(p.body, QStringLiteral("neuer Wert:"), 176, 8);
    eValueSetV = combo(p.body, "eValueSetV", 176, 26, 160);
    btSetValue = button(p, "btSetValue", QStringLiteral("OK"), true);
    btSetValueCancel = button(p, "btSetValueCancel", QStringLiteral("Abbrechen"));
    connect(btSetValue, &QPushButton::clicked, this, &TdbTool::btSetValueClick);
    connect(btSetValueCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdbTool::buildChgValuePage() {
    const TPage p = makePage(PageControl, tabChgValue, "tabChgValue", QStringLiteral("Werte ersetzen"), pChgV,
                             "pChgV", 487, 139);
    label(p.body, QStringLiteral("Feld:"), 8, 8);
    eFieldChgV = combo(p.body, "eFieldChgV", 8, 26, 150);
    label(p.body, QStringLiteral("alter Wert:"), 166, 8);
    eValueChgOld = combo(p.body, "eValueChgOld", 166, 26, 150);
    label(p.body, QStringLiteral("neuer Wert:"), 324, 8);
    eValueChgNew = combo(p.body, "eValueChgNew", 324, 26, 155);
    eValueChgOpt = new QGroupBox(QStringLiteral("Change"), p.body);
    eValueChgOpt->setObjectName(QStringLiteral("eValueChgOpt"));
    eValueChgOpt->setGeometry(8, 60, 471, 76);
    auto* options = new QVBoxLayout(eValueChgOpt);
    eValueChgFull = new QRadioButton(QStringLiteral("ganzer Text (volltext)"), eValueChgOpt);
    eValueChgFull->setObjectName(QStringLiteral("eValueChgFull"));
    eValueChgPart = new QRadioButton(QStringLiteral("ein Teil (substring)"), eValueChgOpt);
    eValueChgPart->setObjectName(QStringLiteral("eValueChgPart"));
    // Replacing part of the text is preselected; btChgOkClick passes this button's state as the
    // part flag.
    eValueChgPart->setChecked(true);
    options->addWidget(eValueChgFull);
    options->addWidget(eValueChgPart);
    btChgOk = button(p, "btChgOk", QStringLiteral("OK"), true);
    btChgCancel = button(p, "btChgCancel", QStringLiteral("Abbrechen"));
    connect(btChgOk, &QPushButton::clicked, this, &TdbTool::btChgOkClick);
    connect(btChgCancel, &QPushButton::clicked, this, &QDialog::reject);
}
