/*
 * Implements the text-list frame: an entry line above a tool bar and a list box, with each bar
 * action wired to one handler. Entries exist only as the item texts of Liste. text() and lines()
 * read them out; setText, setLines and the file routines replace them; every editing handler sets
 * geaendert. m_selecting marks selection changes made by the code, so currentRowChanged copies an
 * entry to the entry line only when the user moves. Drags inside the list pass from TListe to
 * ListeDragOver and ListeDragDrop, and an event filter lays out the entry line and turns Enter
 * into an insert.
 */
#include "views/textlist.h"

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/strutil.h"
#include "common/textfile.h"
#include "ui/formutil.h"
#include "views/glyphs.h"

#include <QAction>
#include <QCollator>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString fileFilter() {
    return QStringLiteral("Textdateien (*.txt)|*.txt|Alle Dateien (*)|*");
}

// Lines as a text-list file routine splits them: at CR LF, LF or CR; a break at the very end ends
// the last line instead of starting an empty one.
QStringList splitLines(const QString& text) {
    // Example: "a", CR, LF, "b", LF gives "a" at the CR and skips the LF, so that pair makes no
    // empty line. It then gives "b" at the last LF and leaves start at the end, for the result
    // "a", "b". The text "a", LF, LF, "b" gives "a", "", "b", and an empty text gives an empty
    // list.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break is the last line; without this step a text with no break at all
    // would give no line.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// The list box drags only its own entries and hands drops to the frame, which decides and moves.
// The drag carries a move action that the drop performs itself, so the view never removes the
// dragged entry on its own.
class TListe : public QListWidget {
public:
    explicit TListe(TfTextList* frame) : QListWidget(frame), m_frame(frame) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDropIndicatorShown(true);
    }

protected:
    // The supported actions passed in are ignored, so the drag always offers a move. Its text only
    // fills the drag object, since the drop works from the event's source and the current item.
    void startDrag(Qt::DropActions) override {
        QListWidgetItem* item = currentItem();
        if (!item)
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(item->text());
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* event) override { acceptOwn(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { acceptOwn(event); }
    void dropEvent(QDropEvent* event) override {
        if (!acceptOwn(event))
            return;
        m_frame->ListeDragDrop(event->source(), event->position().toPoint());
    }

private:
    // The frame decides whether the source is acceptable. Forcing the move action makes every
    // accepted drag show and deliver a move, never a copy.
    bool acceptOwn(QDropEvent* event) {
        if (!m_frame->ListeDragOver(event->source())) {
            event->ignore();
            return false;
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return true;
    }

    TfTextList* m_frame;
};

} // namespace

TfTextList::TfTextList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fTextList"));

    pText = new QWidget(this);
    pText->setObjectName(QStringLiteral("pText"));
    lText = new QLabel(QStringLiteral("Eintrag"), pText);
    lText->setObjectName(QStringLiteral("lText"));
    eText = new QLineEdit(pText);
    eText->setObjectName(QStringLiteral("eText"));
    lValue = new QLabel(QStringLiteral("Wert"), pText);
    lValue->setObjectName(QStringLiteral("lValue"));
    eValue = new QLineEdit(pText);
    eValue->setObjectName(QStringLiteral("eValue"));
    lText->adjustSize();
    lValue->adjustSize();
    lText->setBuddy(eText);
    lValue->setBuddy(eValue);
    lValue->hide();
    eValue->hide();
    // Leaves room for the label, the edit and 6 pixels: FrameResize puts the edit 3 pixels below
    // the label, which leaves 3 pixels below the edit.
    pText->setFixedHeight(lText->height() + eText->sizeHint().height() + 6);
    pText->setMinimumWidth(120);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    buildToolBar();

    Liste = new TListe(this);
    Liste->setObjectName(QStringLiteral("Liste"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pText);
    layout->addWidget(ToolBar1);
    layout->addWidget(Liste, 1);

    // The filter watches the entry line for resizes, eValue for being shown or hidden, and both
    // edits for Enter.
    pText->installEventFilter(this);
    eText->installEventFilter(this);
    eValue->installEventFilter(this);

    connect(btNew, &QAction::triggered, this, [this] { btNewClick(); });
    connect(btOpen, &QAction::triggered, this, [this] { btOpenClick(); });
    connect(btSave, &QAction::triggered, this, [this] { btSaveClick(); });
    connect(btInsert, &QAction::triggered, this, [this] { btInsertClick(); });
    connect(btChg, &QAction::triggered, this, [this] { btChgClick(); });
    connect(btDelete, &QAction::triggered, this, [this] { btDeleteClick(); });
    connect(btSort, &QAction::triggered, this, [this] { btSortClick(); });
    connect(btUp, &QAction::triggered, this, [this] { btUpClick(); });
    connect(btDown, &QAction::triggered, this, [this] { btDownClick(); });
    // Needed beside currentRowChanged, because a click on the entry that is already current
    // changes no row but must still fill the entry line.
    connect(Liste, &QListWidget::itemClicked, this, [this] { ListeClick(); });
    // Moving through the list with the keyboard fills the entry line as a click does; selections
    // the buttons make leave it alone.
    connect(Liste, &QListWidget::currentRowChanged, this, [this] {
        if (!m_selecting)
            ListeClick();
    });
}

void TfTextList::buildToolBar() {
    // The member is taken by reference, so each call stores its action in the named field. The
    // tool button the bar creates gets the same name with a Button suffix.
    auto add = [this](QAction*& member, const char* name, const QString& hint, TGlyph glyph) {
        member = ToolBar1->addAction(glyphIcon(glyph), hint);
        member->setObjectName(QLatin1String(name));
        member->setToolTip(hint);
        member->setStatusTip(hint);
        if (QWidget* button = ToolBar1->widgetForAction(member))
            button->setObjectName(QLatin1String(name) + QLatin1String("Button"));
    };
    add(btNew, "btNew", QStringLiteral("Neu"), TGlyph::New);
    add(btOpen, "btOpen", QStringLiteral("Öffnen"), TGlyph::Open);
    add(btSave, "btSave", QStringLiteral("Speichern"), TGlyph::Save);
    add(btInsert, "btInsert", QStringLiteral("Einfügen"), TGlyph::Insert);
    add(btChg, "btChg", QStringLiteral("Ändern"), TGlyph::Update);
    add(btDelete, "btDelete", QStringLiteral("Entfernen"), TGlyph::Delete);
    add(btSort, "btSort", QStringLiteral("Sortieren"), TGlyph::SortAscending);
    add(btUp, "btUp", QStringLiteral("Auf"), TGlyph::Up);
    add(btDown, "btDown", QStringLiteral("Ab"), TGlyph::Down);
    add(btClose, "btClose", QStringLiteral("Schliessen"), TGlyph::Cancel);
    btClose->setVisible(false);
}

QString TfTextList::text() const {
    return linesText(lines());
}

QString TfTextList::linesText(const QStringList& lines) {
    // Example: the entries "a", "b " and " " join to "a", LF, "b ", LF, " ". Stripping every
    // trailing character up to code 32 leaves "a", LF, "b", so empty or blank entries at the end
    // vanish from the text.
    QString all = lines.join(QLatin1Char('\n'));
    qsizetype end = all.size();
    while (end > 0 && all.at(end - 1).unicode() <= 32)
        --end;
    all.truncate(end);
    return all;
}

void TfTextList::setText(const QString& text) {
    setLines(splitLines(text));
}

QStringList TfTextList::lines() const {
    QStringList out;
    out.reserve(Liste->count());
    for (int i = 0; i < Liste->count(); ++i)
        out << Liste->item(i)->text();
    return out;
}

void TfTextList::setLines(const QStringList& lines) {
    // Clearing and refilling change the current row; the guard keeps those changes from copying an
    // entry to the entry line.
    QScopedValueRollback<bool> guard(m_selecting, true);
    Liste->clear();
    Liste->addItems(lines);
    selectRow(-1);
}

bool TfTextList::showDialog() const {
    return btNew->isVisible();
}

void TfTextList::setShowDialog(bool show) {
    for (QAction* button : {btNew, btOpen, btSave})
        button->setVisible(show);
}

bool TfTextList::pairMode() const {
    // isHidden reports eValue's own shown state, so the mode reads correctly even while the frame
    // itself is not on screen.
    return !eValue->isHidden();
}

void TfTextList::setPairMode(bool on) {
    lValue->setVisible(on);
    eValue->setVisible(on);
    FrameResize();
}

QString TfTextList::separator() const {
    return delem.isEmpty() ? QStringLiteral("=") : delem;
}

int TfTextList::selectedRow() const {
    const QListWidgetItem* item = Liste->currentItem();
    // A current item can exist without being selected, so a row counts only when both hold.
    return item && item->isSelected() ? Liste->currentRow() : -1;
}

void TfTextList::selectRow(int row) {
    QScopedValueRollback<bool> guard(m_selecting, true);
    // Any row out of range, not only -1, clears both the selection and the current row.
    if (row < 0 || row >= Liste->count()) {
        Liste->clearSelection();
        Liste->setCurrentRow(-1);
        return;
    }
    Liste->setCurrentRow(row);
    Liste->scrollToItem(Liste->item(row));
}

QString TfTextList::newEntry() const {
    // With an empty value no separator is added, so the entry is eText alone.
    if (pairMode() && !eValue->text().isEmpty())
        return eText->text() + separator() + eValue->text();
    return eText->text();
}

bool TfTextList::loadFromFile(const QString& fileName, QString* error) {
    QString content;
    if (!readTextFile(fileName, content, error))
        return false;
    setText(content);
    return true;
}

bool TfTextList::saveToFile(const QString& fileName, QString* error) const {
    QString content;
    for (const QString& line : lines())
        content += line + QLatin1String("\r\n");
    return writeTextFile(fileName, content, true, error);
}

int TfTextList::indexOfEntry(const QString& entry) const {
    for (int i = 0; i < Liste->count(); ++i) {
        if (Liste->item(i)->text().compare(entry, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TfTextList::swapRows(int row, int other) {
    // Only the texts change places and the items stay where they are. Callers pass two valid rows
    // and move the selection themselves.
    QListWidgetItem* a = Liste->item(row);
    QListWidgetItem* b = Liste->item(other);
    const QString text = a->text();
    a->setText(b->text());
    b->setText(text);
}

void TfTextList::btInsertClick() {
    if (!eText->text().isEmpty()) {
        const QString entry = newEntry();
        // Example: the list holds a, b and c with a selected, and x is typed. x is not found, so
        // it goes to row 1 (giving a, x, b, c) and is selected. Typing B instead finds b at row 1
        // and only selects it.
        int row = indexOfEntry(entry);
        if (row < 0) {
            const int selected = selectedRow();
            row = selected < 0 ? Liste->count() : selected + 1;
            // Inserting can shift the current row, which would otherwise copy an entry to the
            // entry line before selectRow runs.
            QScopedValueRollback<bool> guard(m_selecting, true);
            Liste->insertItem(row, entry);
        }
        selectRow(row);
    }
    geaendert = true;
}

void TfTextList::btChgClick() {
    const int row = selectedRow();
    if (!eText->text().isEmpty() && row >= 0)
        Liste->item(row)->setText(newEntry());
    geaendert = true;
}

void TfTextList::btDeleteClick() {
    const int row = selectedRow();
    // With nothing selected no question is asked and nothing changes, geaendert included.
    if (row < 0 || !askYes(textOf(QStringLiteral("q_del"), QStringLiteral("Löschen?"))))
        return;
    {
        QScopedValueRollback<bool> guard(m_selecting, true);
        // takeItem hands the item over to the caller, which frees it here.
        delete Liste->takeItem(row);
    }
    selectRow(-1);
    geaendert = true;
}

void TfTextList::btNewClick() {
    if (!askYes(textOf(QStringLiteral("q_del_all"), QStringLiteral("Alles löschen?"))))
        return;
    setLines(QStringList());
    geaendert = true;
}

void TfTextList::btSortClick() {
    // The guard spans the whole sort, because taking every item and adding each back moves the
    // current row many times.
    QScopedValueRollback<bool> guard(m_selecting, true);
    const int selected = selectedRow();
    // The selected item is remembered by pointer. Since the items are taken out and added back
    // rather than destroyed, Liste->row(keep) finds its new row afterwards.
    QListWidgetItem* keep = selected < 0 ? nullptr : Liste->item(selected);
    QList<QListWidgetItem*> items;
    while (Liste->count() > 0)
        items << Liste->takeItem(0);
    // The entries are German words and names: umlauts belong beside their base letters, which a
    // comparison of code points would put after "z".
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps entries that the collator calls equal, such as ones differing only in
    // letter case, in their earlier order.
    std::stable_sort(items.begin(), items.end(),
                     [&collator](const QListWidgetItem* a, const QListWidgetItem* b) {
                         return collator.compare(a->text(), b->text()) < 0;
                     });
    for (QListWidgetItem* item : items)
        Liste->addItem(item);
    selectRow(keep ? Liste->row(keep) : -1);
    geaendert = true;
}

void TfTextList::btUpClick() {
    const int row = selectedRow();
    // row > 0 rules out both the top entry and the case with no selection (-1).
    if (row > 0) {
        swapRows(row, row - 1);
        selectRow(row - 1);
    }
    geaendert = true;
}

void TfTextList::btDownClick() {
    const int row = selectedRow();
    if (row >= 0 && row < Liste->count() - 1) {
        swapRows(row, row + 1);
        selectRow(row + 1);
    }
    geaendert = true;
}

void TfTextList::btOpenClick() {
    const QString fileName = dialogs()->openFileName(QStringLiteral("Datei öffnen"), QString(), fileFilter(),
                                                     QString(), QStringLiteral("txt"));
    if (fileName.isEmpty())
        return;
    loadFromFile(fileName);
    geaendert = false;
}

void TfTextList::btSaveClick() {
    const QString fileName = dialogs()->saveFileName(QStringLiteral("Datei Speichern"), QString(),
                                                     fileFilter(), QString(), QStringLiteral("txt"));
    if (fileName.isEmpty())
        return;
    if (!saveToFile(fileName)) {
        errMsg(textOf(QStringLiteral("e_save_file"), QStringLiteral("Datei kann nicht gesichert werden!")));
        return;
    }
    geaendert = false;
    gesichert = true;
}

void TfTextList::ListeClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString entry = Liste->item(row)->text();
    if (pairMode()) {
        const QString sep = separator();
        eText->setText(getItem(entry, sep, 1));
        eValue->setText(getItem(entry, sep, 2));
    } else {
        eText->setText(entry);
    }
}

bool TfTextList::ListeDragOver(const QObject* source) const {
    // Only a drag started by this list passes; drags from other widgets or other programs carry
    // another source or none.
    return source == Liste;
}

void TfTextList::ListeDragDrop(QObject* source, const QPoint& pos) {
    if (!ListeDragOver(source) || selectedRow() < 0)
        return;
    // Unlike the buttons, a drop sets geaendert only when the order actually changed, which is
    // found by comparing the lines before and after.
    const QStringList before = lines();
    {
        QScopedValueRollback<bool> guard(m_selecting, true);
        // listDrop changes the current row, so the guard keeps that change from refilling the
        // entry line.
        listDrop(Liste, source, pos.x(), pos.y());
    }
    if (lines() != before)
        geaendert = true;
}

void TfTextList::FrameResize() {
    if (delem.isEmpty())
        delem = QStringLiteral("=");
    // Example in pair mode at width 200: half is 98, so eText spans x 2 to 99. eValue starts at
    // 102 with width 96 and ends at 197. Each label sits 4 pixels right of its edit's left edge,
    // at y 1.
    const int width = pText->width();
    const int editTop = lText->height() + 3;
    const int editHeight = eText->sizeHint().height();
    if (pairMode()) {
        const int half = width / 2 - 2;
        eText->setGeometry(2, editTop, half, editHeight);
        eValue->setGeometry(eText->geometry().right() + 1 + 2, editTop, half - 2, editHeight);
        lValue->move(eValue->x() + 4, 1);
    } else {
        eText->setGeometry(2, editTop, width - 4, editHeight);
    }
    lText->move(eText->x() + 4, 1);
}

bool TfTextList::eventFilter(QObject* watched, QEvent* event) {
    // ShowToParent and HideToParent also arrive when a host shows or hides eValue directly, so the
    // layout follows pair mode however it is switched.
    if (watched == pText && event->type() == QEvent::Resize) {
        FrameResize();
    } else if (watched == eValue &&
               (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        FrameResize();
    } else if ((watched == eText || watched == eValue) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in either edit runs the insert handler through its action, and the key is
            // consumed so it goes no further.
            btInsert->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
