#include "views/dbgrid.h"

#include "data/dbfunc.h"
#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "dataset/datasource.h"
#include "ui/formutil.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

qint32 AltRowColor = 0;

namespace {

constexpr int noFieldWidth = 64;

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QColor altRowQColor() {
    return toQColor(AltRowColor);
}

// --- TDBGridDelegate

QWidget* TDBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    m_editor = QStyledItemDelegate::createEditor(parent, option, index);
    return m_editor.data();
}

void TDBGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (AltRowColor == 0 || (option->state & (QStyle::State_Selected | QStyle::State_HasFocus)))
        return;
    const auto* model = qobject_cast<const TDataSetModel*>(index.model());
    const int record = model ? model->recordNumber(index.row()) : 0;
    if (record >= 1 && record % 2 == 1)
        option->backgroundBrush = altRowQColor();
}

// --- TDBGrid

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), m_model(new TDataSetModel(this)), m_delegate(new TDBGridDelegate(this)) {
    setObjectName(QStringLiteral("DBGrid"));
    setModel(m_model);
    m_model->setSelectionModel(selectionModel());
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // The view and its header follow a reset first (connected in setModel); the layout is put
    // back on top of what they rebuilt.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &TDBGrid::captureLayout);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TDBGrid::applyLayout);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &TDBGrid::sizeNewColumns);
    connect(header, &QHeaderView::sectionMoved, this, &TDBGrid::sectionMoved);
    connect(header, &QHeaderView::sectionClicked, this, &TDBGrid::sectionClicked);
    header->viewport()->installEventFilter(this);
    // A post that moves the current record to another place in the order keeps it current; the
    // grid follows it there, as it follows a move of the record pointer.
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &TDBGrid::showCurrentRow, Qt::QueuedConnection);
    fitRowHeight();
    setRowSelect(false);
}

void TDBGrid::fitRowHeight() {
    // One line of text per row with a small margin; the style's default leaves room for two and
    // shows only a handful of plan lines.
    QHeaderView* rows = verticalHeader();
    const int height = fontMetrics().height() + 6;
    rows->setMinimumSectionSize(qMin(rows->minimumSectionSize(), height));
    rows->setDefaultSectionSize(height);
}

void TDBGrid::showCurrentRow() {
    const QModelIndex current = currentIndex();
    if (current.isValid())
        scrollTo(current);
}

void TDBGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event) {
    // Releasing the mouse after dragging a column sends no title click: once the release is
    // handled, Tag is back at 0, so the user's next click on a title counts.
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(
            this, [this] { Tag = 0; }, Qt::QueuedConnection);
    return QTableView::eventFilter(watched, event);
}

void TDBGrid::setDataSource(TDataSource* source) {
    m_model->setDataSource(source);
}

TDataSource* TDBGrid::dataSource() const {
    return m_model->dataSource();
}

TDataSet* TDBGrid::dataSet() const {
    return m_model->dataSet();
}

QList<TDBGrid::Column> TDBGrid::columns() const {
    QList<Column> out;
    const QHeaderView* header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        out.append({m_model->columnName(logical), header->sectionSize(logical)});
    }
    return out;
}

void TDBGrid::setColumns(const QList<Column>& columns) {
    QStringList names;
    for (const Column& c : columns)
        names << c.fieldName;
    m_layout = columns;
    m_layoutGiven = true;
    // The same fields again (a frame bound anew): only order and widths change, and a reset would
    // rebuild the whole view for nothing.
    if (m_model->columns() == names) {
        applyLayout();
        return;
    }
    m_model->setColumns(names);
}

bool TDBGrid::defaultColumns() const {
    return m_model->columns().isEmpty();
}

int TDBGrid::defaultWidth(int visualColumn) const {
    return defaultWidthOf(horizontalHeader()->logicalIndex(visualColumn));
}

int TDBGrid::defaultWidthOf(int logical) const {
    const TField* field = m_model->fieldAt(logical);
    if (!field)
        return noFieldWidth;
    const int digits = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int cell = field->EffectiveDisplayWidth() * digits + 4;
    const QHeaderView* header = horizontalHeader();
    const int title = header->fontMetrics().horizontalAdvance(field->DisplayName()) +
                      2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    return qMin(qMax(cell, title), maxDefaultWidth);
}

void TDBGrid::setColumnWidthAt(int visualColumn, int width) {
    const int logical = horizontalHeader()->logicalIndex(visualColumn);
    if (logical >= 0)
        horizontalHeader()->resizeSection(logical, width);
}

QWidget* TDBGrid::cellEditor() const {
    return state() == QAbstractItemView::EditingState ? m_delegate->editor() : nullptr;
}

TField* TDBGrid::selectedField() const {
    const QModelIndex at = currentIndex();
    return at.isValid() ? m_model->fieldAt(at.column()) : nullptr;
}

void TDBGrid::setRowSelect(bool on) {
    m_rowSelect = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    if (currentIndex().isValid())
        currentChanged(currentIndex(), currentIndex());
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The dataset moves the current index without touching the selection: the selection follows.
    if (current.isValid())
        selectionModel()->select(current,
                                 m_rowSelect ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                             : QItemSelectionModel::ClearAndSelect);
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    // Characters sent to the grid (not typed: those reach the focused editor themselves) while a
    // cell is being edited belong to the cell's editor. A key the editor leaves unused travels back
    // up to the grid and ends here.
    if (m_forwarding)
        return;
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier) && !m_rowSelect &&
        !cellEditor()) {
        // "del" asks the user before it deletes.
        TDataSet* ds = dataSet();
        if (ds && ds->Active() && !ds->IsEmpty())
            dbFunc(ds, QStringLiteral("del"), 1);
        return;
    }
    QWidget* editor = event->spontaneous() ? nullptr : cellEditor();
    if (!editor) {
        QTableView::keyPressEvent(event);
        return;
    }
    m_forwarding = true;
    QCoreApplication::sendEvent(editor, event);
    m_forwarding = false;
}

void TDBGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // Leaving the grid for another control drops a new record nobody typed into; a cell editor,
    // the context menu or another window taking the focus leave it alone.
    // In row-select mode the grid edits nothing: a record being inserted belongs to the host's
    // own controls (an edit strip), which take the focus right after the insert.
    const QWidget* now = QApplication::focusWidget();
    if (m_rowSelect || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason || (now && isAncestorOf(now)))
        return;
    TDataSet* ds = dataSet();
    if (ds && ds->State() == dsInsert && !ds->Modified())
        dbFunc(ds, QStringLiteral("cancel"), 1);
}

void TDBGrid::captureLayout() {
    if (m_layoutGiven)
        return;
    // A column without a field keeps the width it was given, so it takes its field's default width
    // once the field is there.
    QList<Column> previous = m_layout;
    QList<Column> now;
    const QHeaderView* header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        Column c{m_model->columnName(logical), header->sectionSize(logical)};
        if (!m_model->fieldAt(logical)) {
            c.width = 0;
            for (int i = 0; i < previous.size(); ++i)
                if (sameName(previous[i].fieldName, c.fieldName)) {
                    c.width = previous.takeAt(i).width;
                    break;
                }
        }
        now.append(c);
    }
    m_layout = now;
}

void TDBGrid::applyLayout() {
    m_layoutGiven = false;
    const int count = m_model->columnCount();
    QVector<bool> used(count, false);
    QList<QPair<int, Column>> order; // logical column and its entry, in display order
    for (const Column& c : std::as_const(m_layout))
        for (int logical = 0; logical < count; ++logical)
            if (!used[logical] && sameName(m_model->columnName(logical), c.fieldName)) {
                used[logical] = true;
                order.append({logical, c});
                break;
            }
    for (int logical = 0; logical < count; ++logical)
        if (!used[logical])
            order.append({logical, Column{m_model->columnName(logical), 0}});
    QHeaderView* header = horizontalHeader();
    m_applying = true;
    m_layout.clear();
    for (int v = 0; v < order.size(); ++v) {
        const int logical = order[v].first;
        const int from = header->visualIndex(logical);
        if (from != v)
            header->moveSection(from, v);
        const int width = order[v].second.width;
        header->resizeSection(logical, width > 0 ? width : defaultWidthOf(logical));
        m_layout.append(order[v].second);
    }
    m_applying = false;
}

void TDBGrid::sizeNewColumns(const QModelIndex& parent, int first, int last) {
    if (parent.isValid())
        return;
    m_applying = true;
    for (int logical = first; logical <= last; ++logical)
        horizontalHeader()->resizeSection(logical, defaultWidthOf(logical));
    m_applying = false;
}

void TDBGrid::sectionMoved() {
    if (!m_applying)
        Tag = 1;
}

void TDBGrid::sectionClicked(int logical) {
    Q_EMIT titleClicked(m_model->columnName(logical));
}
