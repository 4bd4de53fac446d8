/*
 * Builds the grid frame's widget tree and routes the grid's clicks, double clicks and context menu
 * to its own helpers. The navigator's data source `dbx` is the hub: exec binds the grid and the
 * memo to it and builds the columns, and dataSet() reads through it. ShowPanel, setTitle,
 * setFields, SavePos and LoadPos shape the layout, and a stored layout text always goes back into
 * the grid through setFields. mPopPopup must run before the menu opens, because it sets the global
 * CurField and which entries are visible. The entry handlers only act on CurField after curField()
 * finds it among this frame's fields.
 */
#include "views/dbframe.h"

#include "common/convert.h"
#include "common/formatting.h"
#include "common/messages.h"
#include "common/settings.h"
#include "common/strutil.h"
#include "data/dbfilter.h"
#include "data/fieldkinds.h"
#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "dataset/datasource.h"
#include "ui/formutil.h"
#include "views/viewguard.h"
#include "views/dbnavi.h"
#include "views/dbtool.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <exception>

// Shared by every frame. exec sets it to null, while mPopPopup and cellDoubleClick set it to the
// grid's selected field.
TField* CurField = nullptr;

namespace {

// The settings section that SavePos and LoadPos use with regWrite and regRead. Keys within it come
// from layoutKey.
const QString gridSection = QStringLiteral("#t\\Grid");

// The tool dialog's memo, picture and blob editors are not part of the program yet: their entries
// stay hidden and their requests are only announced.
constexpr bool toolPagesAvailable = false;

} // namespace

// --- TPanel

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    // No margins and no spacing, so a control added through addControl reaches the panel's edges.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
}

void TPanel::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

void TPanel::addControl(QWidget* control) {
    layout()->addWidget(control);
}

// The frame paints first and the caption goes on top, centred over the whole rectangle. An empty
// caption adds nothing.
void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignCenter, m_caption);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A press that leaves the panel before it is released sends nothing. Only a left-button
    // release inside the rectangle counts as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// --- TSplitter

TSplitter::TSplitter(QWidget* panel, Qt::Edge panelSide, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_side(panelSide) {
    // A left or right panel gets a 4-pixel vertical bar that changes its width. A top or bottom
    // panel gets a 4-pixel horizontal bar that changes its height.
    const bool across = panelSide == Qt::LeftEdge || panelSide == Qt::RightEdge;
    if (across) {
        setFixedWidth(4);
        setCursor(Qt::SplitHCursor);
    } else {
        setFixedHeight(4);
        setCursor(Qt::SplitVCursor);
    }
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    const bool across = m_side == Qt::LeftEdge || m_side == Qt::RightEdge;
    const QPoint at = event->globalPosition().toPoint();
    // Global coordinates keep the measured distance steady while the bar itself moves as the
    // layout follows the resized panel. Each move is computed from this press, not from the
    // previous move.
    m_startPos = across ? at.x() : at.y();
    m_startSize = m_panel ? (across ? m_panel->width() : m_panel->height()) : 0;
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!m_panel || !(event->buttons() & Qt::LeftButton))
        return;
    const bool across = m_side == Qt::LeftEdge || m_side == Qt::RightEdge;
    const QPoint at = event->globalPosition().toPoint();
    // Example: a left panel starts at 20 and the bar is dragged 30 pixels right, so delta is 30
    // and the size is 50. For a right panel the same drag gives 20 - 30, which is clamped to 0.
    const int delta = (across ? at.x() : at.y()) - m_startPos;
    // Moving the bar away from the panel makes it larger.
    const int size =
        qMax(0, m_startSize + (m_side == Qt::LeftEdge || m_side == Qt::TopEdge ? delta : -delta));
    // A fixed size keeps the layout from handing the space back on its next pass.
    if (across)
        m_panel->setFixedWidth(size);
    else
        m_panel->setFixedHeight(size);
}
// --- TDBFrame

TDBFrame::TDBFrame(QWidget* parent) : QWidget(parent) {
    // layoutKey builds on this object name, so stored layouts belong to the frame's name.
    setObjectName(QStringLiteral("DBFrame1"));
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };

    // Top to bottom: title strip, navigator, detail area (the only stretching part), bottom strip.
    // The side panels stay hidden until setTitle or ShowPanel shows them.
    PanelTop = named(new TPanel(this), "PanelTop");
    PanelTop->setFixedHeight(22);
    PanelTop->hide();
    DBNavi = named(new TDBNavi(this), "DBNavi");
    pDetail = named(new QWidget(this), "pDetail");
    PanelBottom = named(new TPanel(this), "PanelBottom");
    PanelBottom->setFixedHeight(20);
    PanelBottom->hide();
    auto* frameBox = new QVBoxLayout(this);
    frameBox->setContentsMargins(0, 0, 0, 0);
    frameBox->setSpacing(0);
    frameBox->addWidget(PanelTop);
    frameBox->addWidget(DBNavi);
    frameBox->addWidget(pDetail, 1);
    frameBox->addWidget(PanelBottom);

    // Within the detail area, left to right: panel, splitter, centre, splitter, panel. Each
    // splitter is told its panel's side, so dragging the bar away from the panel enlarges it.
    PanelLeft = named(new TPanel(pDetail), "PanelLeft");
    PanelLeft->setFixedWidth(20);
    PanelLeft->hide();
    SplitterLeft = named(new TSplitter(PanelLeft, Qt::LeftEdge, pDetail), "SplitterLeft");
    SplitterLeft->hide();
    PanelRight = named(new TPanel(pDetail), "PanelRight");
    PanelRight->setFixedWidth(20);
    PanelRight->hide();
    SplitterRight = named(new TSplitter(PanelRight, Qt::RightEdge, pDetail), "SplitterRight");
    SplitterRight->hide();
    auto* centre = new QWidget(pDetail);
    auto* detailBox = new QHBoxLayout(pDetail);
    detailBox->setContentsMargins(0, 0, 0, 0);
    detailBox->setSpacing(0);
    detailBox->addWidget(PanelLeft);
    detailBox->addWidget(SplitterLeft);
    detailBox->addWidget(centre, 1);
    detailBox->addWidget(SplitterRight);
    detailBox->addWidget(PanelRight);

    // The grid sits above the memo strip. Splitter1 uses BottomEdge because the memo panel lies
    // below it, so dragging the bar upward makes the memo taller.
    DBGrid = new TDBGrid(centre);
    MemoPanel = named(new TPanel(centre), "MemoPanel");
    MemoPanel->setFixedHeight(120);
    MemoPanel->hide();
    Splitter1 = named(new TSplitter(MemoPanel, Qt::BottomEdge, centre), "Splitter1");
    Splitter1->hide();
    auto* centreBox = new QVBoxLayout(centre);
    centreBox->setContentsMargins(0, 0, 0, 0);
    centreBox->setSpacing(0);
    centreBox->addWidget(DBGrid, 1);
    centreBox->addWidget(Splitter1);
    centreBox->addWidget(MemoPanel);

    // The memo strip has a "Memo schliessen" bar on top and a narrow "<" panel left of the editor.
    // Clicking either one runs CloseMemo.
    MemoPanelEnd = named(new TPanel(MemoPanel), "MemoPanelEnd");
    MemoPanelEnd->setCaption(QStringLiteral("Memo schliessen"));
    MemoPanelEnd->setFixedHeight(18);
    MemoPanelEnd->hide();
    auto* memoBody = new QWidget(MemoPanel);
    MemoPanelc = named(new TPanel(memoBody), "MemoPanelc");
    MemoPanelc->setCaption(QStringLiteral("<"));
    MemoPanelc->setFixedWidth(14);
    DBMemo = named(new QPlainTextEdit(memoBody), "DBMemo");
    DBMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DBMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* memoBox = new QHBoxLayout(memoBody);
    memoBox->setContentsMargins(0, 0, 0, 0);
    memoBox->setSpacing(0);
    memoBox->addWidget(MemoPanelc);
    memoBox->addWidget(DBMemo, 1);
    MemoPanel->addControl(MemoPanelEnd);
    MemoPanel->addControl(memoBody);
    connect(MemoPanelEnd, &TPanel::clicked, this, &TDBFrame::CloseMemo);
    connect(MemoPanelc, &TPanel::clicked, this, &TDBFrame::CloseMemo);

    mFeld = named(new QPlainTextEdit(this), "mFeld");
    mFeld->setLineWrapMode(QPlainTextEdit::NoWrap);
    mFeld->hide();

    // The menu must exist before the context-menu lambda below can pop it up.
    buildMenu();
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid's own context menu is replaced. mPopPopup adjusts the entries first, and the
    // position is mapped from the viewport, where Qt reports it.
    connect(DBGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!m_autoPopup)
            return;
        viewGuarded([this] { mPopPopup(); });
        mPop->popup(DBGrid->viewport()->mapToGlobal(pos));
    });
    connect(DBGrid, &TDBGrid::titleClicked, this,
            [this](const QString& name) { viewGuarded([this, name] { titleClick(name); }); });
    connect(DBGrid, &QAbstractItemView::doubleClicked, this,
            [this] { viewGuarded([this] { cellDoubleClick(); }); });
    // Errors from the data model are passed to errMsg.
    connect(DBGrid->dataModel(), &TDataSetModel::errorOccurred, this,
            [](const QString& message) { errMsg(message); });
}

void TDBFrame::buildMenu() {
    mPop = new QMenu(this);
    mPop->setObjectName(QStringLiteral("mPop"));
    auto add = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    mnSetBook = add(mPop, "mnSetBook", QStringLiteral("Set Bookmark"));
    mnGoBook = add(mPop, "mnGoBook", QStringLiteral("Goto Bookmark"));
    mPop->addSeparator();
    mCopy = add(mPop, "mCopy", QStringLiteral("Kopieren"));
    mInsert = add(mPop, "mInsert", QStringLiteral("Einfügen"));
    mPop->addSeparator();
    // The submenu's action is kept in mFilter so that mPopPopup can hide the whole filter submenu
    // with one call.
    QMenu* filterMenu = mPop->addMenu(QStringLiteral("Filter"));
    filterMenu->setObjectName(QStringLiteral("mFilterMenu"));
    mFilter = filterMenu->menuAction();
    mFilter->setObjectName(QStringLiteral("mFilter"));
    mnFilter = add(filterMenu, "mnFilter", QStringLiteral("setzen..."));
    mnFilVal = add(filterMenu, "mnFilVal", QStringLiteral("nach Wert"));
    mnFilNoVal = add(filterMenu, "mnFilNoVal", QStringLiteral("ohne Wert"));
    mnFilterDel = add(filterMenu, "mnFilterDel", QStringLiteral("aufheben"));
    mMemo = add(mPop, "mMemo", QStringLiteral("Memo..."));
    mImage = add(mPop, "mImage", QStringLiteral("Bild..."));
    mBlob = add(mPop, "mBlob", QStringLiteral("Blob..."));
    // While toolPagesAvailable is false, the memo, picture and blob entries never show.
    for (QAction* toolEntry : {mMemo, mImage, mBlob})
        toolEntry->setVisible(toolPagesAvailable);

    // The navigator keeps the bookmark and knows how to drop a filter while keeping the host's
    // fixed condition; the menu's entries use its commands.
    auto navi = [this](const QString& command) { viewGuarded([this, command] { DBNavi->execFunc(command); }); };
    connect(mnSetBook, &QAction::triggered, this, [navi] { navi(QStringLiteral("setbook")); });
    connect(mnGoBook, &QAction::triggered, this, [navi] { navi(QStringLiteral("gobook")); });
    connect(mnFilterDel, &QAction::triggered, this, [navi] { navi(QStringLiteral("filterdel")); });
    connect(mCopy, &QAction::triggered, this, [this] { viewGuarded([this] { copyValue(); }); });
    connect(mInsert, &QAction::triggered, this, [this] { viewGuarded([this] { insertClipboard(); }); });
    connect(mnFilVal, &QAction::triggered, this,
            [this] { viewGuarded([this] { filterByValue(QStringLiteral("=")); }); });
    connect(mnFilNoVal, &QAction::triggered, this,
            [this] { viewGuarded([this] { filterByValue(QStringLiteral("<>")); }); });
    // A CurField that is not among this frame's fields (left over from another frame or an earlier
    // dataset) opens nothing.
    auto page = [this](ToolPage p) {
        if (TField* field = curField())
            viewGuarded([this, p, field] { openToolPage(p, field->FieldName()); });
    };
    connect(mnFilter, &QAction::triggered, this, [page] { page(ToolPage::FieldFilter); });
    connect(mMemo, &QAction::triggered, this, [page] { page(ToolPage::Memo); });
    connect(mImage, &QAction::triggered, this, [page] { page(ToolPage::Image); });
    connect(mBlob, &QAction::triggered, this, [page] { page(ToolPage::Blob); });
}

TDataSet* TDBFrame::dataSet() const {
    // Null while the navigator has no data source.
    return DBNavi->dbx ? DBNavi->dbx->DataSet() : nullptr;
}

bool TDBFrame::naviShows(const QAction* button) const {
    // What the navigator's function string asks for, also for a button whose command waits for the
    // tool dialog: the host allows filtering or editing through it.
    return button && DBNavi->wantedVisible(button);
}

TDataSource* TDBFrame::memoSource() const {
    return m_memoSource.data();
}

// Compares pointers against every field of the current dataset and returns CurField only on a
// match. A null dataset or a null CurField gives null.
TField* TDBFrame::curField() const {
    TDataSet* ds = dataSet();
    if (!ds || !CurField)
        return nullptr;
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i) == CurField)
            return CurField;
    return nullptr;
}

void TDBFrame::exec(const QString& Felder) {
    // The memo is closed before rebinding, so it never shows a field of the previous source.
    // CurField is cleared before the "#" early return, so even "#" drops it.
    CloseMemo();
    m_autoPopup = !DBGrid->rowSelect();
    DBGrid->setDataSource(DBNavi->dbx);
    m_memoSource = DBNavi->dbx;
    CurField = nullptr;
    if (Felder == QLatin1String("#"))
        return;
    // Example: "*" becomes empty, which means default columns through setColumns({}). With an
    // inactive dataset, "a,,b" turns into "a\n\nb", is split into three items and loses the empty
    // one, leaving columns a and b.
    const QString selection = Felder == QLatin1String("*") ? QString() : Felder;
    if (selection.isEmpty()) {
        mFeld->clear();
        DBGrid->setColumns({});
    } else {
        TDataSet* ds = dataSet();
        QStringList names;
        if (ds && ds->Active())
            fieldSel(ds, names, selection);
        else
            names = replStr(selection, QStringLiteral(","), QStringLiteral("\n")).split(QLatin1Char('\n'));
        names.removeAll(QString());
        mFeld->setPlainText(names.join(QLatin1Char('\n')));
        // A width of 0 asks the grid for the field's default width.
        QList<TDBGrid::Column> columns;
        for (const QString& name : std::as_const(names))
            columns.append({name, 0});
        DBGrid->setColumns(columns);
    }
    setMaxWidth(TDBGrid::maxDefaultWidth);
}

void TDBFrame::exec(TDataSource* db, const QString& Felder) {
    // Any exception from SetDataSet is swallowed, and exec(Felder) still rebinds to whatever dbx
    // holds.
    try {
        if (DBNavi->dbx && db)
            DBNavi->dbx->SetDataSet(db->DataSet());
    } catch (...) {
    }
    exec(Felder);
}

void TDBFrame::exec(TDataSet* ds, const QString& Felder) {
    try {
        if (DBNavi->dbx)
            DBNavi->dbx->SetDataSet(ds);
    } catch (...) {
    }
    exec(Felder);
}

void TDBFrame::ShowPanel(const QString& com, int size, QWidget* wc) {
    struct Side {
        QChar letter;
        TPanel* panel;
        TSplitter* splitter;
        const char* pair;
        bool across; // sized by its width
    };
    // One row per side letter. Only left and right have a splitter and a two-letter code for
    // showing it, and only they are sized by width.
    const Side sides[] = {{QLatin1Char('l'), PanelLeft, SplitterLeft, "ls", true},
                          {QLatin1Char('r'), PanelRight, SplitterRight, "rs", true},
                          {QLatin1Char('t'), PanelTop, nullptr, nullptr, false},
                          {QLatin1Char('b'), PanelBottom, nullptr, nullptr, false}};
    const bool show = size >= 0;
    for (const Side& side : sides) {
        if (!com.contains(side.letter))
            continue;
        side.panel->setVisible(show);
        // With a plain "l" the splitter keeps its current visibility. Example: "ls" with 150 shows
        // the left panel at width 150 along with its splitter, while "l" with -1 hides both.
        if (side.splitter && (!show || com.contains(QLatin1String(side.pair))))
            side.splitter->setVisible(show);
        // Sizes 0 and 1 leave the panel's size alone here.
        if (size >= 2) {
            if (side.across)
                side.panel->setFixedWidth(size);
            else
                side.panel->setFixedHeight(size);
        }
        if (!wc)
            continue;
        // A control the host hid on purpose stays hidden in its new place.
        const bool hidden = wc->testAttribute(Qt::WA_WState_ExplicitShowHide) && wc->isHidden();
        wc->setParent(side.panel);
        // Example: a 90-pixel-wide wc with "r" and size 1 makes the right panel 90 wide, and wc is
        // added to its layout.
        if (size == 1) {
            if (side.across)
                side.panel->setFixedWidth(wc->width());
            else
                side.panel->setFixedHeight(wc->height());
            side.panel->addControl(wc);
        }
        wc->setVisible(!hidden);
    }
}

void TDBFrame::setTitle(const QString& s) {
    PanelTop->setCaption(s);
    // The height is set again because ShowPanel may have changed it.
    PanelTop->setFixedHeight(22);
    PanelTop->setVisible(!s.isEmpty());
}

void TDBFrame::setMaxWidth(int w) {
    // Columns are walked in display order, and only wider ones change. Example: with w = 160, a
    // column of 200 becomes 160 and one of 90 stays 90.
    const QList<TDBGrid::Column> columns = DBGrid->columns();
    for (int v = 0; v < columns.size(); ++v)
        if (columns[v].width > w)
            DBGrid->setColumnWidthAt(v, w);
}

void TDBFrame::setFields(const QString& Felder) {
    if (Felder.isEmpty())
        return;
    QList<TDBGrid::Column> columns;
    // Example: "name:120,city,:50,zip:-5" gives name at 120, city at 0 (default width) and zip at
    // 0 after qMax. ":50" is skipped because its name is empty.
    for (const QString& item : Felder.split(QLatin1Char(','))) {
        const int colon = int(item.indexOf(QLatin1Char(':')));
        const QString name = colon < 0 ? item : item.left(colon);
        if (name.isEmpty())
            continue;
        const int width = colon < 0 ? 0 : strInt(item.mid(colon + 1));
        columns.append({name, qMax(0, width)});
    }
    DBGrid->setColumns(columns);
}

QString TDBFrame::layoutKey(const QString& v) const {
    // Example: the frame "Orders" with v "2" gives "Orders_2". An empty v gives "Orders".
    return v.isEmpty() ? objectName() : objectName() + QLatin1Char('_') + v;
}

void TDBFrame::SavePos(const QString& v) {
    // Reads the grid's dataset, not the navigator's. Widths are the current pixel sizes, in
    // display order.
    TDataSet* ds = DBGrid->dataSet();
    if (!ds || !ds->Active())
        return;
    QStringList items;
    for (const TDBGrid::Column& c : DBGrid->columns())
        items << c.fieldName + QLatin1Char(':') + intStr(c.width);
    const QString text = items.join(QLatin1Char(','));
    // Nothing is written when the grid has no columns.
    if (!text.isEmpty())
        regWrite(gridSection, layoutKey(v), text);
}

void TDBFrame::LoadPos(const QString& v) {
    const QString stored = regRead(gridSection, layoutKey(v));
    if (stored.isEmpty())
        return;
    QStringList current;
    for (const TDBGrid::Column& c : DBGrid->columns())
        current << c.fieldName;
    // With no columns the stored text is applied unfiltered.
    if (current.isEmpty()) {
        setFields(stored);
        return;
    }
    const QString currentList = current.join(QLatin1Char(','));
    QStringList kept;
    for (const QString& item : stored.split(QLatin1Char(','))) {
        const QString name = item.section(QLatin1Char(':'), 0, 0);
        if (!item.isEmpty() && inList(name, currentList))
            kept << item;
    }
    // A column the stored text does not name keeps its place at the end, with its default width.
    const QString names = replStr(kept.join(QLatin1Char(',')), QStringLiteral(":"), QStringLiteral(","));
    for (const QString& name : std::as_const(current))
        if (!inList(name, names))
            kept << name;
    setFields(kept.join(QLatin1Char(',')));
}

void TDBFrame::ReadOnly(bool r) {
    DBNavi->ReadOnly(r);
    DBMemo->setReadOnly(r);
    // Read-only puts the grid into row-select mode, and editable gives cell selection.
    GridMut(!r);
}

void TDBFrame::GridMut(bool mut) {
    DBGrid->setRowSelect(!mut);
}

void TDBFrame::CloseMemo() {
    // Returns at once if the memo is already hidden, so the editor is not cleared again.
    if (MemoPanel->isHidden())
        return;
    MemoPanel->hide();
    Splitter1->hide();
    m_memoField.clear();
    DBMemo->clear();
}

void TDBFrame::mPopPopup() {
    // In row-select mode CurField is not updated, and the cell entries are hidden.
    if (DBGrid->rowSelect()) {
        for (QAction* entry : {mCopy, mInsert, mFilter, mImage, mBlob})
            entry->setVisible(false);
        return;
    }
    mCopy->setVisible(true);
    // "Einfügen" follows the navigator's post button.
    mInsert->setVisible(naviShows(DBNavi->btPost));
    CurField = DBGrid->selectedField();
    if (!CurField)
        return;
    // Filtering is offered only for non-blob fields whose navigator allows filtering. The picture
    // and blob entries appear only for blobs, and only while tool pages are available.
    const bool blob = CurField->IsBlob();
    mFilter->setVisible(naviShows(DBNavi->btFilter) && !blob);
    mImage->setVisible(blob && toolPagesAvailable);
    mBlob->setVisible(blob && toolPagesAvailable);
}

void TDBFrame::openToolPage(ToolPage page, const QString& fieldName) {
    // The signal is sent before any check, so the host learns of every request, including the
    // memo, picture and blob pages the frame does not handle.
    Q_EMIT toolPageRequested(page, fieldName);
    TDataSet* ds = dataSet();
    if (!dbTool || !ds)
        return;
    // A filter chosen in the dialog goes in front of the host's fixed condition, which stays.
    switch (page) {
    case ToolPage::Search:
        dbTool->Search(ds, DBNavi->ExportFelder, fieldName);
        break;
    case ToolPage::SearchFilter:
        // addFilter runs only when the dialog reports a change.
        if (dbTool->SearchFilter(ds, DBNavi->ExportFelder, fieldName))
            addFilter(ds, DBNavi->Filter);
        break;
    case ToolPage::FieldFilter:
        if (dbTool->FieldFilter(ds, DBNavi->ExportFelder, fieldName))
            addFilter(ds, DBNavi->Filter);
        break;
    default:
        // The memo, picture and blob editors are only announced.
        break;
    }
}

void TDBFrame::titleClick(const QString& fieldName) {
    // The click that ends dragging a column is no title click.
    if (DBGrid->Tag > 0) {
        DBGrid->Tag = 0;
        return;
    }
    // Title clicks open the search-and-filter page when the navigator allows filtering, and plain
    // search otherwise.
    const bool filter = naviShows(DBNavi->btFilter);
    openToolPage(filter ? ToolPage::SearchFilter : ToolPage::Search, fieldName);
}

void TDBFrame::cellDoubleClick() {
    CurField = DBGrid->selectedField();
    if (!CurField)
        return;
    // Memo and wide-memo fields request the memo page, and ftBlob requests the blob page. Other
    // types do nothing.
    switch (CurField->DataType()) {
    case ftMemo:
    case ftWideMemo:
        openToolPage(ToolPage::Memo, CurField->FieldName());
        break;
    case ftBlob:
        openToolPage(ToolPage::Blob, CurField->FieldName());
        break;
    default:
        break;
    }
}

void TDBFrame::copyValue() {
    // Copies AsString, which may differ from the text the cell displays.
    if (TField* field = curField())
        QGuiApplication::clipboard()->setText(field->AsString());
}

void TDBFrame::insertClipboard() {
    // While a cell is being edited, the grid's keyPressEvent passes keys that did not come from
    // the user on to the cell editor.
    sendText(DBGrid, QGuiApplication::clipboard()->text());
}

void TDBFrame::filterByValue(const QString& op) {
    TDataSet* ds = dataSet();
    TField* field = curField();
    if (!ds || !field)
        return;
    // Example: op "=" on field "Qty" holding 42 asks for "=42". Then addFilter puts the
    // navigator's Filter in front of it.
    askFilter(ds, field->FieldName(), op + field->AsString());
    addFilter(ds, DBNavi->Filter);
}
