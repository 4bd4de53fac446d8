/*
 * Presents a TDataSet, reached through a TDataSource, as a Qt table model. Columns are field
 * indexes, taken from an explicit name list or from the visible fields, and rows are the dataset's
 * records plus one while a record is being inserted. Single-row insert, remove, move and change
 * signals from the source become fine-grained model notifications when the dataset's row count
 * agrees with them. Anything out of step becomes a full reset, which waits while a step or the
 * model's own cursor move is under way. While a step is being told, m_step lets liveRow map the
 * rows the views still count to the dataset's rows, and the selection model's current row and the
 * dataset cursor are kept in step both ways.
 */
#include "dataset/datasetmodel.h"
#include "dataset/dataset.h"
#include "dataset/datasource.h"

#include <exception>

namespace {

// The message of the exception being handled; call only inside a catch block.
QString exceptionText() {
    // Rethrowing the active exception lets the handlers below pick it by type; outside a catch
    // block `throw;` calls std::terminate.
    try {
        throw;
    } catch (const EDatabaseError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Fallback message for exceptions of any other type.
        return QStringLiteral("Unbekannter Fehler");
    }
}

// Every result is vertically centred; taLeftJustify and any value not listed fall through to left
// alignment.
int alignmentFlags(TAlignment a) {
    switch (a) {
    case taRightJustify:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case taCenter:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case taLeftJustify:
        break;
    }
    return int(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

TDataSetModel::~TDataSetModel() {
    // Drops the links to the data source, so no source signal reaches the model after this point.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
}

void TDataSetModel::setDataSource(TDataSource* source) {
    // Bound already: every change of the source's dataset reaches the model as it happens.
    if (source && source == m_source && !m_connections.isEmpty())
        return;
    // Old links go before rebinding; with a null source no signal arrives, and the reset below
    // yields zero rows.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &TDataSource::dataSetReset, this, &TDataSetModel::requestReset);
        m_connections << connect(source, &TDataSource::rowInserted, this, &TDataSetModel::rowInserted);
        m_connections << connect(source, &TDataSource::rowRemoved, this, &TDataSetModel::rowRemoved);
        m_connections << connect(source, &TDataSource::rowMoved, this, &TDataSetModel::rowMoved);
        m_connections << connect(source, &TDataSource::rowChanged, this, &TDataSetModel::rowChanged);
        m_connections << connect(source, &TDataSource::fieldChanged, this, &TDataSetModel::fieldChanged);
        m_connections << connect(source, &TDataSource::dataSetScrolled, this, &TDataSetModel::followCursor);
        m_connections << connect(source, &TDataSource::recordChanged, this, &TDataSetModel::recordChanged);
        m_connections << connect(source, &TDataSource::stateChanged, this, &TDataSetModel::stateChanged);
        // A destroyed source also triggers a reset, like a replaced dataset.
        m_connections << connect(source, &QObject::destroyed, this, &TDataSetModel::requestReset);
    }
    // Runs even when the same source was unbound, so columns and rows are read anew.
    requestReset();
}

TDataSet* TDataSetModel::dataSet() const {
    return m_source ? m_source->DataSet() : nullptr;
}

TField* TDataSetModel::fieldAt(int column) const {
    TDataSet* ds = dataSet();
    // Null for columns past the list, for an explicit name no field matched (-1), or for an index
    // beyond FieldCount after the fields changed.
    if (!ds || column < 0 || column >= m_columns.size() || m_columns[column] < 0 ||
        m_columns[column] >= ds->FieldCount())
        return nullptr;
    return ds->Fields(m_columns[column]);
}

int TDataSetModel::columnOf(const TField* field) const {
    // The first column showing the field; -1 for a null field or one that is not shown.
    return field ? int(m_columns.indexOf(field->Index())) : -1;
}

void TDataSetModel::setColumns(const QStringList& fieldNames) {
    m_names = fieldNames;
    requestReset();
}

QString TDataSetModel::columnName(int column) const {
    if (column < 0 || column >= m_columns.size())
        return QString();
    // With an explicit list the given name is returned even when no field has it, so the header
    // can still show it.
    if (!m_names.isEmpty())
        return m_names.value(column);
    const TField* field = fieldAt(column);
    return field ? field->FieldName() : QString();
}

int TDataSetModel::recordNumber(int row) const {
    bool pending = false;
    // 1-based record number; 0 for rows out of range, the pending insert row, or a row that the
    // current step removes.
    const int at = row >= 0 && row < m_rows ? datasetRow(row, &pending) : -1;
    return at < 0 ? 0 : at + 1;
}

QVector<int> TDataSetModel::columnFields() const {
    QVector<int> out;
    TDataSet* ds = dataSet();
    // Explicit names keep their order and duplicates, each mapped to its field index or -1;
    // otherwise the visible fields in field order.
    if (!m_names.isEmpty()) {
        for (const QString& name : m_names) {
            const TField* field = ds ? ds->FindField(name) : nullptr;
            out.append(field ? field->Index() : -1);
        }
        return out;
    }
    if (ds)
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible())
                out.append(i);
    return out;
}

int TDataSetModel::computeRows() const {
    TDataSet* ds = dataSet();
    if (!ds || !ds->Active())
        return 0;
    // The record being inserted adds one row on top of RecordCount.
    return ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0);
}

// Between a begin and end call of a step the dataset already holds the change while the views
// still count the old rows; this maps an old row to the dataset's. Move from 1 to 3: row 1 gives
// 3, rows 2 and 3 give 1 and 2. Insert at 2: row 2 gives 3. The removed row gives -1.
int TDataSetModel::liveRow(int row) const {
    const int from = m_step.from;
    const int to = m_step.to;
    switch (m_step.kind) {
    case Step::None:
        return row;
    case Step::Insert:
        return row < from ? row : row + 1;
    case Step::Remove:
        return row < from ? row : (row == from ? -1 : row - 1);
    case Step::Move:
        if (row == from)
            return to;
        if (from < to && row > from && row <= to)
            return row - 1;
        if (to < from && row >= to && row < from)
            return row + 1;
        return row;
    }
    return row;
}

int TDataSetModel::datasetRow(int row, bool* pending) const {
    *pending = false;
    const int live = liveRow(row);
    TDataSet* ds = dataSet();
    if (live < 0 || !ds)
        return -1;
    // The pending insert record sits at CurrentRow and is read through its fields. With insert row
    // 2: model row 2 is pending, row 3 is dataset row 2, row 1 stays 1.
    if (ds->State() == dsInsert) {
        const int insertRow = ds->CurrentRow();
        if (live == insertRow) {
            *pending = true;
            return -1;
        }
        if (live > insertRow)
            return live - 1;
    }
    return live;
}

// --- following the data source

void TDataSetModel::requestReset() {
    // Inside a row change the views still count the rows before it; inside the view's own move to
    // another row they are busy with it: the reset waits for either to end.
    if (m_step.kind != Step::None) {
        m_resetPending = true;
        return;
    }
    if (m_rowChange > 0) {
        m_resetPending = true;
        queueReset();
        return;
    }
    reload();
}

// Only one queued call is outstanding; it reloads only if a reset is still pending and no row
// change is in progress, otherwise setCurrentRow's end queues it again.
void TDataSetModel::queueReset() {
    if (m_resetQueued)
        return;
    m_resetQueued = true;
    // Still inside the row change (a message box's event loop): the change's end queues it again.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_resetQueued = false;
            if (m_resetPending && m_rowChange == 0)
                reload();
        },
        Qt::QueuedConnection);
}

void TDataSetModel::reload() {
    // Columns and rows are read afresh inside the reset, and remembered read failures are cleared
    // so their messages can be reported again.
    m_resetPending = false;
    // While set, selectionMoved ignores the view's loss of its current index.
    m_resetting = true;
    beginResetModel();
    m_columns = columnFields();
    m_rows = computeRows();
    m_readFailures.clear();
    endResetModel();
    m_resetting = false;
    // The views lost their current cell with the reset: tell them the row again.
    m_current = -2;
    followCursor();
}

// expectedRows is the count the dataset must show after the change, e.g. 6 when an insert arrives
// with m_rows at 5.
bool TDataSetModel::startStep(int expectedRows) {
    // A step that does not lead to the dataset's rows (a notification missed or out of turn)
    // cannot be told row by row.
    if (m_step.kind != Step::None || m_resetPending || computeRows() != expectedRows) {
        requestReset();
        return false;
    }
    return true;
}

void TDataSetModel::finishStep() {
    // A reset asked for during the step runs now; otherwise the views are told the cursor's row.
    if (m_resetPending)
        requestReset();
    else
        followCursor();
}

void TDataSetModel::rowInserted(int row) {
    // row may equal m_rows: a record appended after the last one.
    if (row < 0 || row > m_rows) {
        requestReset();
        return;
    }
    if (!startStep(m_rows + 1))
        return;
    // Set only around the begin call: the step is cleared and the count raised before
    // endInsertRows, so views reading then see the new rows without mapping.
    m_step = {Step::Insert, row, row};
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    m_step = {};
    endInsertRows();
    finishStep();
}

void TDataSetModel::rowRemoved(int row) {
    if (row < 0 || row >= m_rows) {
        requestReset();
        return;
    }
    if (!startStep(m_rows - 1))
        return;
    // Same pattern as an insert: the removed row maps to -1 while views still count it.
    m_step = {Step::Remove, row, row};
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    m_step = {};
    endRemoveRows();
    finishStep();
}

void TDataSetModel::rowMoved(int from, int to) {
    if (from < 0 || from >= m_rows || to < 0 || to >= m_rows) {
        requestReset();
        return;
    }
    // Nothing moves, so the record is refreshed in place.
    if (from == to) {
        rowChanged(to);
        return;
    }
    if (!startStep(m_rows))
        return;
    m_step = {Step::Move, from, to};
    // The destination counts the rows before the move: below the record it is one further on.
    if (!beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to)) {
        // Qt refuses some moves; the views then get a reset instead.
        m_step = {};
        requestReset();
        return;
    }
    m_step = {};
    endMoveRows();
    // The moved record may also carry changed values, so its row at the new place is refreshed.
    if (!m_columns.isEmpty())
        Q_EMIT dataChanged(index(to, 0), index(to, int(m_columns.size()) - 1));
    finishStep();
}

void TDataSetModel::rowChanged(int row) {
    if (row < 0 || row >= m_rows) {
        requestReset();
        return;
    }
    if (!startStep(m_rows))
        return;
    if (!m_columns.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    finishStep();
}

void TDataSetModel::fieldChanged(TField* field) {
    if (m_step.kind != Step::None || m_resetPending) {
        requestReset();
        return;
    }
    // With the same column list only headers and column contents change; otherwise the lists must
    // differ by exactly this field. Columns [0,2] with field 1 now shown give [0,1,2]; removing
    // position 1 restores [0,2], so one column is inserted at 1.
    const QVector<int> now = columnFields();
    if (now == m_columns) {
        // An explicit list may show the field in several columns.
        for (int col = 0; col < m_columns.size(); ++col) {
            if (m_columns[col] != field->Index())
                continue;
            Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
            if (m_rows > 0)
                Q_EMIT dataChanged(index(0, col), index(m_rows - 1, col));
        }
        return;
    }
    // One field shown or hidden: one column comes or goes, the others keep their place.
    const int shown = int(now.indexOf(field->Index()));
    const int hidden = int(m_columns.indexOf(field->Index()));
    QVector<int> check = now;
    if (shown >= 0 && hidden < 0 && now.size() == m_columns.size() + 1) {
        check.remove(shown);
        if (check == m_columns) {
            beginInsertColumns(QModelIndex(), shown, shown);
            m_columns = now;
            endInsertColumns();
            return;
        }
    } else if (hidden >= 0 && shown < 0 && now.size() + 1 == m_columns.size()) {
        check.insert(hidden, field->Index());
        if (check == m_columns) {
            beginRemoveColumns(QModelIndex(), hidden, hidden);
            m_columns = now;
            endRemoveColumns();
            return;
        }
    }
    // Several columns differ, or the field's place does not match: reset.
    requestReset();
}

// The current record's values changed: only the field's column is refreshed, or the whole row when
// the field is null or not shown.
void TDataSetModel::recordChanged(TField* field) {
    if (m_step.kind != Step::None)
        return; // the values are read when the step's views ask
    if (m_resetPending || computeRows() != m_rows) {
        requestReset();
        return;
    }
    const int row = currentRow();
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    const int col = columnOf(field);
    if (col >= 0)
        Q_EMIT dataChanged(index(row, col), index(row, col));
    else
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void TDataSetModel::stateChanged() {
    if (m_step.kind != Step::None)
        return;
    // Entering or leaving dsInsert changes the row count, which forces a reset here.
    if (m_resetPending || computeRows() != m_rows) {
        requestReset();
        return;
    }
    followCursor();
}

// currentRowChanged is emitted only when the row differs, but the selection is put back on the
// record every time.
void TDataSetModel::followCursor() {
    // Within a step, a pending reset or the view's own move the row is told when that is over.
    if (m_step.kind != Step::None || m_resetPending || m_rowChange > 0)
        return;
    const int row = currentRow();
    if (row != m_current) {
        m_current = row;
        Q_EMIT currentRowChanged(row);
    }
    showCurrent();
}

void TDataSetModel::setSelectionModel(QItemSelectionModel* selection) {
    // The previous selection model's link goes before the new one is made.
    disconnect(m_selectionConnection);
    m_selection = selection;
    if (selection)
        m_selectionConnection =
            connect(selection, &QItemSelectionModel::currentRowChanged, this, &TDataSetModel::selectionMoved);
    showCurrent();
}

void TDataSetModel::selectionMoved(const QModelIndex& current) {
    // A current index that moves because its row goes away is no move of the user's: the view is
    // put on the dataset's record when the step is over.
    if (m_showing || m_step.kind != Step::None || m_resetting || !current.isValid() ||
        current.model() != this)
        return;
    // When the dataset refuses the move, the view is put back on the dataset's record after the
    // view has finished handling its own move.
    if (!setCurrentRow(current.row()))
        QMetaObject::invokeMethod(this, &TDataSetModel::showCurrent, Qt::QueuedConnection);
}

void TDataSetModel::showCurrent() {
    if (!m_selection || m_selection->model() != this || m_step.kind != Step::None || m_resetPending ||
        m_rowChange > 0)
        return;
    const int row = currentRow();
    const QModelIndex at = m_selection->currentIndex();
    if (row < 0 || row >= m_rows || m_columns.isEmpty() || (at.isValid() && at.row() == row))
        return;
    // Guards selectionMoved against the model's own change of the current index.
    m_showing = true;
    // NoUpdate moves the current index without touching the selection; the view's column is kept.
    m_selection->setCurrentIndex(index(row, at.isValid() ? at.column() : 0), QItemSelectionModel::NoUpdate);
    m_showing = false;
}

// --- the model interface

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return QVariant();
    // Stored rows are read by position from the dataset; the pending insert record is read through
    // the field. Any exception yields an empty value and one queued error report.
    try {
        TField* field = fieldAt(index.column());
        if (!field)
            return QVariant();
        if (role == Qt::TextAlignmentRole)
            return QVariant(alignmentFlags(field->Alignment()));
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        TDataSet* ds = field->DataSet();
        bool pending = false;
        const int row = datasetRow(index.row(), &pending);
        if (!pending && row < 0)
            return QVariant();
        if (role == Qt::DisplayRole)
            return pending ? field->DisplayText() : ds->DisplayTextAt(row, field->Index());
        return pending ? field->Value() : ds->ValueAt(row, field->Index());
    } catch (...) {
        failReading();
        return QVariant();
    }
}

// Same results as data for several roles at once, with the dataset row located only once for all
// of them.
void TDataSetModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    for (QModelRoleData& r : roleDataSpan)
        r.clearData();
    if (!index.isValid() || index.row() >= m_rows)
        return;
    try {
        TField* field = fieldAt(index.column());
        if (!field)
            return;
        bool located = false;
        bool pending = false;
        int row = -1;
        for (QModelRoleData& r : roleDataSpan) {
            const int role = r.role();
            if (role == Qt::TextAlignmentRole) {
                r.setData(alignmentFlags(field->Alignment()));
                continue;
            }
            if (role != Qt::DisplayRole && role != Qt::EditRole)
                continue;
            if (!located) {
                row = datasetRow(index.row(), &pending);
                located = true;
            }
            if (!pending && row < 0)
                continue;
            if (role == Qt::DisplayRole)
                r.setData(pending ? field->DisplayText()
                                  : field->DataSet()->DisplayTextAt(row, field->Index()));
            else
                r.setData(pending ? field->Value() : field->DataSet()->ValueAt(row, field->Index()));
        }
    } catch (...) {
        failReading();
        for (QModelRoleData& r : roleDataSpan)
            r.clearData();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    try {
        // Horizontal headers show the field's display name, or the explicit name when no field
        // matches; vertical headers show 1-based record numbers.
        if (orientation == Qt::Horizontal) {
            TField* field = fieldAt(section);
            if (field)
                return field->DisplayName();
            return section >= 0 && section < m_columns.size() ? QVariant(columnName(section)) : QVariant();
        }
        return section >= 0 && section < m_rows ? QVariant(section + 1) : QVariant();
    } catch (...) {
        failReading();
        return QVariant();
    }
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    try {
        if (!index.isValid() || index.column() >= m_columns.size())
            return Qt::NoItemFlags;
        TField* field = fieldAt(index.column());
        // A column without a field can still be selected, but never edited.
        if (!field)
            return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        // Editing needs a writable field that is not a blob, on a dataset that can be modified.
        if (!field->ReadOnly() && field->DataType() != ftBlob && field->DataSet()->CanModify())
            f |= Qt::ItemIsEditable;
        return f;
    } catch (...) {
        failReading();
        return Qt::NoItemFlags;
    }
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_rows || role != Qt::EditRole)
        return false;
    try {
        TField* field = fieldAt(index.column());
        if (!field)
            return false;
        TDataSet* ds = field->DataSet();
        // The dataset is moved to the row first, then put into Edit when browsing; an insert or
        // edit already under way keeps going.
        if (!setCurrentRow(index.row()))
            return false;
        if (ds->State() == dsBrowse)
            ds->Edit();
        // Strings are handed over as text, any other variant as a value.
        if (value.typeId() == QMetaType::QString)
            field->SetText(value.toString());
        else
            field->SetValue(value);
    } catch (...) {
        fail(exceptionText());
        return false;
    }
    return true;
}

int TDataSetModel::currentRow() const {
    TDataSet* ds = dataSet();
    return ds ? ds->CurrentRow() : -1;
}

// True when the dataset is already on the row; false for the pending insert row, for a row the
// current step removes, or when the move raises.
bool TDataSetModel::setCurrentRow(int row) {
    TDataSet* ds = dataSet();
    if (!ds || row < 0 || row >= m_rows)
        return false;
    const int live = liveRow(row);
    if (live < 0)
        return false;
    if (live == currentRow())
        return true;
    bool pending = false;
    const int target = datasetRow(row, &pending);
    if (target < 0)
        return false;
    bool ok = true;
    // While above zero, resets, cursor following and selection updates are held back.
    ++m_rowChange;
    try {
        // A bookmark finds the record again after the pending record was posted and took its place.
        ds->GotoBookmark(ds->BookmarkAt(target));
    } catch (...) {
        fail(exceptionText());
        ok = false;
    }
    --m_rowChange;
    // A reset asked for during the move is queued so that it runs after the view's own handling of
    // its move.
    if (m_resetPending)
        queueReset();
    else
        followCursor();
    return ok;
}

void TDataSetModel::fail(const QString& message) {
    m_lastError = message;
    Q_EMIT errorOccurred(message);
}

// Const because the const readers call it. Each distinct message is reported once until the next
// reload, and fail is queued so errorOccurred is not emitted while a view is in the middle of
// reading.
void TDataSetModel::failReading() const {
    const QString message = exceptionText();
    if (m_readFailures.contains(message))
        return;
    m_readFailures.append(message);
    TDataSetModel* self = const_cast<TDataSetModel*>(this);
    QMetaObject::invokeMethod(
        self, [self, message]() { self->fail(message); }, Qt::QueuedConnection);
}
