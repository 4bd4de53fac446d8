/*
 * Implements TDataSet on top of the private Impl. Rows live in Impl::data, addressed by storage
 * slots; Impl::order maps the visible positions (filter and index applied) to slots; and a one-row
 * buffer, buf, holds the record being edited or inserted. Field reads go through readPos, which
 * picks the row being painted, the buffer, or the cursor's slot. Edit copies a row into the
 * buffer, Post moves it back and lets the order place it, and Cancel clears it. Every cursor move
 * first settles a pending record through checkBrowseMode, and attached data sources are told of
 * changes unless controls are disabled.
 */
#include "dataset/dataset.h"
#include "common/msgquote.h"
#include "dataset/dataset_p.h"
#include "dataset/datasource.h"
#include "dataset/fieldvalue.h"

#include <algorithm>

namespace {

EDatabaseError notActive() {
    return EDatabaseError(QStringLiteral("Datenmenge ist nicht geöffnet"));
}

// Points the fields at another stored slot for the guard's lifetime.
class TPaintGuard {
public:
    // The destructor restores the saved slot, so the previous value comes back even when
    // DisplayText raises.
    TPaintGuard(int& paintSlot, int slot) : m_ref(paintSlot), m_saved(paintSlot) { paintSlot = slot; }
    ~TPaintGuard() { m_ref = m_saved; }

private:
    int& m_ref;
    int m_saved;
};

// Copies cell by cell according to the storage class. Null cells are written as null, so no stale
// value from the target slot survives. Both tables must share one column layout; only the source's
// column count is consulted.
void copyRow(const TTableData& from, int fromSlot, TTableData& to, int toSlot) {
    for (int f = 0; f < from.columnCount(); ++f) {
        if (from.isNull(fromSlot, f)) {
            to.setNull(toSlot, f);
            continue;
        }
        switch (from.column(f).storage) {
        case TStorageClass::Int:
            to.setInt(toSlot, f, from.intAt(fromSlot, f));
            break;
        case TStorageClass::Float:
            to.setFloat(toSlot, f, from.floatAt(fromSlot, f));
            break;
        case TStorageClass::Text:
            to.setText(toSlot, f, from.textAt(fromSlot, f));
            break;
        case TStorageClass::Bytes:
            to.setBytes(toSlot, f, from.bytesAt(fromSlot, f));
            break;
        }
    }
}

// Moves the values of one row into another and leaves the source row null; the bytes change hands
// without copying.
void moveRow(TTableData& from, int fromSlot, TTableData& to, int toSlot) {
    for (int f = 0; f < from.columnCount(); ++f) {
        TColumn& src = from.column(f);
        if (src.isNull[size_t(fromSlot)]) {
            to.setNull(toSlot, f);
            continue;
        }
        TColumn& dst = to.column(f);
        switch (src.storage) {
        case TStorageClass::Int:
            dst.ints.set(size_t(toSlot), src.ints[size_t(fromSlot)]);
            break;
        case TStorageClass::Float:
            dst.floats[size_t(toSlot)] = src.floats[size_t(fromSlot)];
            break;
        case TStorageClass::Text:
            dst.texts.set(size_t(toSlot), src.texts.at(size_t(fromSlot)));
            break;
        case TStorageClass::Bytes:
            dst.blobs[size_t(toSlot)] = std::move(src.blobs[size_t(fromSlot)]);
            break;
        }
        // The values above go straight into the column storage, so the null flag is cleared here
        // explicitly.
        dst.isNull[size_t(toSlot)] = 0;
        // Nulling the source leaves the edit buffer empty, ready for the next Edit or Insert.
        from.setNull(fromSlot, f);
    }
}

} // namespace

// --- Impl: reading, writing, notifications

bool TDataSet::Impl::readPos(const TTableData*& table, int& slot, int field) const {
    // Precedence: a paint slot set by DisplayTextAt first, then the edit buffer while editing or
    // inserting, then the cursor's slot. Returns false for a field index out of range, an inactive
    // dataset, or no current record.
    if (field < 0 || field >= data.columnCount())
        return false;
    if (paintSlot >= 0) {
        table = &data;
        slot = paintSlot;
        return true;
    }
    if (state == dsEdit || state == dsInsert) {
        table = &buf;
        slot = 0;
        return true;
    }
    if (state == dsInactive)
        return false;
    slot = currentSlot();
    table = &data;
    return slot >= 0;
}

void TDataSet::Impl::checkWritable(const TField* field) const {
    if (state != dsEdit && state != dsInsert)
        throw EDatabaseError(QStringLiteral("Datenmenge ist nicht im Bearbeitungs- oder Einfügemodus"));
    // Retired fields carry index -1 (see retireFields), so a field pointer kept across a change of
    // definitions raises here instead of writing into another column.
    if (field->Index() < 0 || field->Index() >= buf.columnCount())
        throw EDatabaseError(
            QStringLiteral("Feld '%1' gehört nicht mehr zur Datenmenge").arg(msgEscape(field->FieldName())));
    if (field->ReadOnly)
        throw EDatabaseError(
            QStringLiteral("Feld '%1' kann nicht geändert werden").arg(msgEscape(field->FieldName())));
}

// The fields are not deleted: callers may still hold pointers to them. They are parked in
// retiredFields until the destructor, and index -1 marks them as detached.
void TDataSet::Impl::retireFields(QList<TField*>& list) {
    for (TField* f : list)
        f->m_index = -1;
    retiredFields += list;
    list.clear();
}

void TDataSet::Impl::afterWrite(TField* field) {
    // Defaults set by OnNewRecord are not the user's change: an untouched new record stays unmodified.
    if (!inNewRecord)
        modified = true;
    notifyRecord(field);
}

// Post may raise (from BeforePost or a null required field); the exception then leaves the pending
// record in place and aborts the caller's move.
void TDataSet::Impl::checkBrowseMode() {
    if (state == dsEdit || state == dsInsert) {
        if (modified)
            q->Post();
        else
            q->Cancel();
    }
}

// Clamps into the visible rows, e.g. pos 7 with 5 rows gives 4 and pos -1 gives 0. Only the empty
// case sets Bof and Eof; otherwise callers set the flags themselves.
void TDataSet::Impl::placeCursor(int pos) {
    const int n = count();
    if (n == 0) {
        cur = -1;
        bof = eof = true;
        return;
    }
    cur = std::clamp(pos, 0, n - 1);
}

void TDataSet::Impl::resetBuffer() {
    for (int f = 0; f < buf.columnCount(); ++f)
        buf.setNull(0, f);
}

// Nothing is sent when there is no attached source or while DisableControls is nested at least
// once.
bool TDataSet::Impl::quiet() const {
    return sources.isEmpty() || disableCount > 0;
}

void TDataSet::Impl::notifyChanged() {
    if (quiet())
        return;
    for (TDataSource* s : sources)
        if (s->Enabled)
            Q_EMIT s->dataSetChanged();
}

void TDataSet::Impl::notifyScrolled() {
    if (quiet())
        return;
    for (TDataSource* s : sources)
        if (s->Enabled)
            Q_EMIT s->dataSetScrolled();
}

void TDataSet::Impl::notifyRecord(TField* field) {
    if (quiet())
        return;
    for (TDataSource* s : sources)
        if (s->Enabled)
            Q_EMIT s->recordChanged(field);
}

void TDataSet::Impl::notifyState() {
    if (quiet())
        return;
    for (TDataSource* s : sources)
        if (s->Enabled)
            Q_EMIT s->stateChanged();
}

// --- TDataSet

TDataSet::TDataSet(QObject* parent) : QObject(parent), d(new Impl(this)) {}

TDataSet::~TDataSet() {
    // Each source detaches itself from the list while being told.
    const QList<TDataSource*> sources = d->sources;
    // The loop runs over a copy, because each SetDataSet(nullptr) removes the source from
    // d->sources while the loop is still running.
    for (TDataSource* s : sources)
        s->SetDataSet(nullptr);
    // The dataset owns both its live fields and the ones retired by a change of definitions.
    qDeleteAll(d->fields);
    qDeleteAll(d->retiredFields);
}

bool TDataSet::Active() const {
    return d->active();
}

TDataSetState TDataSet::State() const {
    return d->state;
}

bool TDataSet::Modified() const {
    return d->modified;
}

bool TDataSet::CanModify() const {
    return d->active() && !ReadOnly;
}

void TDataSet::Open() {
    if (Active())
        return;
    // Only a change in count triggers re-creation: 3 fields and 4 definitions retire all 3 and
    // create 4 new ones. Definitions of the same count keep the existing field objects.
    if (!d->fields.isEmpty() && d->fields.size() != d->fieldDefs.Count() && d->fieldDefs.Count() > 0) {
        // The definitions were changed after the fields were made: the fields follow them.
        d->retireFields(d->fields);
    }
    if (d->fields.isEmpty()) {
        // With no definitions but a table that has columns, the table's own definitions are
        // adopted.
        if (d->fieldDefs.Count() == 0 && d->data.columnCount() > 0)
            d->fieldDefs = d->data.defs();
        if (d->fieldDefs.Count() == 0)
            throw EDatabaseError(
                QStringLiteral("Datenmenge '%1' hat keine Felddefinitionen").arg(msgEscape(Name())));
        for (int i = 0; i < d->fieldDefs.Count(); ++i)
            d->fields.append(createField(this, d->fieldDefs[i], i));
    }
    // The rows stay unless the columns no longer fit the definitions: a changed flag or width of
    // a definition must not drop the table.
    d->order.settle();
    // Only the column count and each column's DataType decide whether the rows stay: e.g. a
    // definition changed from text to integer drops every row.
    bool fits = d->data.columnCount() == d->fields.size() && d->data.defs().Count() == d->fieldDefs.Count();
    for (int i = 0; fits && i < d->fieldDefs.Count(); ++i)
        fits = d->data.defs()[i].DataType == d->fieldDefs[i].DataType;
    if (!fits) {
        d->data.reset(d->fieldDefs);
        d->order.reset();
    }
    d->buf.reset(d->fieldDefs);
    d->buf.appendSlot();
    // An order whose record count disagrees with the live rows cannot map positions to slots, so
    // it is rebuilt.
    if (d->order.recordCount() != d->data.liveCount())
        d->order.reset();
    // Both may raise; the dataset is still closed then.
    d->resolveIndex();
    if (d->filterPending)
        d->compileFilter(d->filterText);
    d->state = dsBrowse;
    d->modified = false;
    d->order.sort();
    d->restartAtFirst();
    if (AfterOpen)
        AfterOpen(this);
    d->notifyState();
    d->notifyChanged();
}

void TDataSet::Close() {
    if (!Active())
        return;
    // A pending record is discarded silently: no Cancel, so AfterCancel does not fire.
    if (d->state == dsEdit || d->state == dsInsert) {
        d->resetBuffer();
        d->editSlot = -1;
    }
    d->state = dsInactive;
    d->modified = false;
    if (AfterClose)
        AfterClose(this);
    d->notifyState();
    d->notifyChanged();
}

// --- navigation

void TDataSet::First() {
    if (!Active())
        throw notActive();
    d->checkBrowseMode();
    d->placeCursor(0);
    // First always sets Bof, even with rows present; Eof only when the dataset is empty.
    d->bof = true;
    d->eof = d->count() == 0;
    if (AfterScroll)
        AfterScroll(this);
    d->notifyScrolled();
}

void TDataSet::Last() {
    if (!Active())
        throw notActive();
    d->checkBrowseMode();
    d->placeCursor(d->count() - 1);
    d->eof = true;
    d->bof = d->count() == 0;
    if (AfterScroll)
        AfterScroll(this);
    d->notifyScrolled();
}

void TDataSet::Next() {
    MoveBy(1);
}
void TDataSet::Prior() {
    MoveBy(-1);
}

void TDataSet::MoveBy(int distance) {
    if (!Active())
        throw notActive();
    d->checkBrowseMode();
    // The pending record is settled before this test, so even a move that goes nowhere posts or
    // cancels it.
    if (distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return;
    d->bof = d->eof = false;
    const int n = d->count();
    if (n == 0) {
        d->placeCursor(0);
    } else {
        // Computed in 64 bits so that a distance near the int limits cannot overflow. Example: cur
        // 3, 5 rows, distance 4 → target 7 → Eof set, cursor clamped to 4.
        const qint64 target = qint64(d->cur) + distance;
        if (target >= n)
            d->eof = true;
        if (target < 0)
            d->bof = true;
        d->cur = int(std::clamp<qint64>(target, 0, n - 1));
    }
    if (AfterScroll)
        AfterScroll(this);
    d->notifyScrolled();
}

bool TDataSet::Bof() const {
    return Active() && d->state != dsInsert && d->bof;
}
bool TDataSet::Eof() const {
    return Active() && d->state != dsInsert && d->eof;
}

int TDataSet::RecordCount() const {
    return Active() ? d->count() : 0;
}

int TDataSet::RecNo() const {
    return CurrentRow() + 1;
}

int TDataSet::CurrentRow() const {
    if (!Active())
        return -1;
    if (d->state == dsInsert)
        return d->insertPos;
    return d->cur;
}

void TDataSet::SetRecNo(int recNo) {
    if (!Active())
        throw notActive();
    d->checkBrowseMode();
    // An empty dataset is left as it is: no flags change and AfterScroll does not fire.
    if (d->count() == 0)
        return;
    d->placeCursor(recNo - 1);
    // Both flags are cleared even when the number was clamped, e.g. SetRecNo(0) lands on row 0
    // with Bof false.
    d->bof = d->eof = false;
    if (AfterScroll)
        AfterScroll(this);
    d->notifyScrolled();
}

// --- editing

void TDataSet::Edit() {
    if (!Active())
        throw notActive();
    if (d->state == dsEdit || d->state == dsInsert)
        return;
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Datenmenge kann nicht geändert werden"));
    if (d->count() == 0)
        throw EDatabaseError(QStringLiteral("Datenmenge ist leer: kein Datensatz zum Bearbeiten"));
    // The stored row stays untouched until Post; only the buffer copy is changed by field writes.
    d->editSlot = d->currentSlot();
    copyRow(d->data, d->editSlot, d->buf, 0);
    d->state = dsEdit;
    d->modified = false;
    if (AfterEdit)
        AfterEdit(this);
    d->notifyState();
}

void TDataSet::Append() {
    beginInsert(true);
}
void TDataSet::Insert() {
    beginInsert(false);
}

void TDataSet::beginInsert(bool atEnd) {
    if (!Active())
        throw notActive();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Datenmenge kann nicht geändert werden"));
    d->checkBrowseMode();
    const int n = d->count();
    // Kept so that Cancel, or a failing OnNewRecord, can return the cursor to where it was.
    d->curBeforeInsert = d->cur;
    if (atEnd || n == 0) {
        d->insertPos = n;
        d->insertOrderPos = -1;
    } else {
        // Without an index, the order position of the current row is noted so that Post puts the
        // new record before it in insertion order; -1 lets the index or the end decide.
        d->insertPos = d->cur;
        if (d->order.hasIndex())
            d->insertOrderPos = -1;
        else
            d->insertOrderPos = d->order.orderPosAt(d->cur);
    }
    d->resetBuffer();
    // A detail record starts with the master's values in its link fields.
    if (d->masterActive && !d->masterEmpty) {
        // masterValues and masterDetailFields are parallel lists; a null master value leaves its
        // link field null.
        for (size_t i = 0; i < d->masterDetailFields.size(); ++i) {
            const TCell& v = d->masterValues[i];
            const int f = d->masterDetailFields[i];
            if (v.null)
                continue;
            switch (d->buf.column(f).storage) {
            case TStorageClass::Int:
                d->buf.setInt(0, f, v.i);
                break;
            case TStorageClass::Float:
                d->buf.setFloat(0, f, v.f);
                break;
            case TStorageClass::Text:
                d->buf.setText(0, f, v.t);
                break;
            case TStorageClass::Bytes:
                d->buf.setBytes(0, f, v.b);
                break;
            }
        }
    }
    d->state = dsInsert;
    d->modified = false;
    if (OnNewRecord) {
        d->inNewRecord = true;
        try {
            OnNewRecord(this);
        } catch (...) {
            // A failing handler aborts the new record: nothing half-initialised stays pending.
            d->inNewRecord = false;
            d->resetBuffer();
            d->insertPos = -1;
            d->state = dsBrowse;
            d->modified = false;
            d->placeCursor(d->curBeforeInsert);
            throw;
        }
        // Writes made by the handler went through afterWrite while inNewRecord was set, so they
        // did not mark the record modified.
        d->inNewRecord = false;
    }
    d->modified = false;
    if (AfterInsert)
        AfterInsert(this);
    d->notifyState();
}

void TDataSet::Post() {
    if (!Active())
        throw notActive();
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    if (BeforePost)
        BeforePost(this);
    if (d->state != dsEdit && d->state != dsInsert)
        return; // the handler cancelled
    // A field counts as required by its own flag or by its definition. AutoInc fields are exempt
    // because they are filled in just below.
    for (TField* f : d->fields)
        if ((f->Required || f->m_def.Required) && d->buf.isNull(0, f->Index()) && f->DataType() != ftAutoInc)
            throw EDatabaseError(
                QStringLiteral("Feld '%1' muss einen Wert haben").arg(msgEscape(f->FieldName())));
    // Only a null AutoInc field gets the next number, so an explicitly assigned value is kept.
    for (TField* f : d->fields)
        if (f->DataType() == ftAutoInc && d->buf.isNull(0, f->Index()))
            d->buf.setInt(0, f->Index(), d->nextAutoInc(f->Index()));

    // Where the record went; when out of sight, the record that follows its place becomes current.
    int pos;
    if (d->state == dsInsert) {
        // A new record always takes a fresh slot at the end of storage; its visible place comes
        // only from the order.
        const int slot = d->data.appendSlot();
        moveRow(d->buf, 0, d->data, slot);
        pos = d->order.insert(slot, d->insertOrderPos, d->insertPos).pos;
    } else {
        const int slot = d->editSlot;
        // The old spot is taken before the new values reach the slot, so update can find where the
        // record stood before the change.
        const TRecordOrder::Spot was = d->order.spotOf(slot, d->cur);
        moveRow(d->buf, 0, d->data, slot);
        pos = d->order.update(slot, was).pos;
    }
    d->editSlot = -1;
    d->insertPos = -1;
    d->state = dsBrowse;
    d->modified = false;
    d->contentChanged = true;
    // A record that left the view at the end has no following record: the walk is at its end.
    const bool pastEnd = pos >= d->count();
    d->placeCursor(pos);
    d->bof = d->count() == 0;
    d->eof = d->count() == 0 || pastEnd;
    if (AfterPost)
        AfterPost(this);
    d->notifyState();
    d->notifyChanged();
}

void TDataSet::Cancel() {
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    const bool inserting = d->state == dsInsert;
    d->resetBuffer();
    d->editSlot = -1;
    d->insertPos = -1;
    d->state = dsBrowse;
    d->modified = false;
    if (inserting) {
        d->placeCursor(d->curBeforeInsert);
        // Only a cancelled insert moves the cursor back; a cancelled edit leaves cursor and flags
        // as they were.
        d->bof = d->eof = d->count() == 0;
    }
    if (AfterCancel)
        AfterCancel(this);
    d->notifyState();
    d->notifyChanged();
}

void TDataSet::Delete() {
    if (!Active())
        throw notActive();
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Datenmenge kann nicht geändert werden"));
    if (d->state == dsEdit)
        Cancel();
    if (d->count() == 0)
        throw EDatabaseError(QStringLiteral("Datenmenge ist leer: kein Datensatz zum Löschen"));
    // BeforeDelete may raise, which aborts the delete before anything is removed.
    if (BeforeDelete)
        BeforeDelete(this);
    const int slot = d->currentSlot();
    const int pos = d->cur;
    d->data.kill(slot);
    d->order.removeAt(pos);
    d->contentChanged = true;
    d->bof = false;
    // Deleting the last visible row sets Eof and the clamp moves to the new last row: with 5 rows,
    // deleting position 4 leaves 4 rows, cursor 3, Eof true. Otherwise the following record takes
    // the old position.
    d->eof = pos >= d->count();
    d->placeCursor(pos);
    d->maybeCompact();
    if (AfterDelete)
        AfterDelete(this);
    d->notifyChanged();
}

void TDataSet::Refresh() {
    if (!Active())
        throw notActive();
    d->checkBrowseMode();
    // The slot is taken before re-sorting so that the same record can be found again afterwards;
    // if it no longer passes the filter, the cursor stays at its old position, clamped.
    const int slot = d->currentSlot();
    d->order.sort();
    d->rebuildVisible();
    const int pos = slot >= 0 ? d->order.find(slot) : -1;
    d->placeCursor(pos >= 0 ? pos : d->cur);
    if (AfterRefresh)
        AfterRefresh(this);
    d->notifyChanged();
}

// --- bookmarks

TBookmark TDataSet::GetBookmark() const {
    TBookmark b;
    if (Active() && d->state != dsInsert) {
        const int slot = d->currentSlot();
        if (slot >= 0)
            b.id = d->data.idOf(slot);
    }
    return b;
}

TBookmark TDataSet::BookmarkAt(int row) const {
    TBookmark b;
    if (Active() && row >= 0 && row < d->count())
        b.id = d->data.idOf(d->order.slotAt(row));
    return b;
}

void TDataSet::GotoBookmark(const TBookmark& b) {
    if (!Active())
        throw notActive();
    d->checkBrowseMode();
    // The bookmark's id leads to a slot and then to a visible position; a deleted or filtered-out
    // record raises.
    const int slot = b.isEmpty() ? -1 : d->order.findSlotById(b.id);
    const int pos = slot < 0 ? -1 : d->order.find(slot);
    if (pos < 0)
        throw EDatabaseError(QStringLiteral("Datensatz nicht gefunden: das Lesezeichen ist ungültig"));
    d->cur = pos;
    d->bof = d->eof = false;
    if (AfterScroll)
        AfterScroll(this);
    d->notifyScrolled();
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
    if (!Active() || b.isEmpty())
        return false;
    const int slot = d->order.findSlotById(b.id);
    return slot >= 0 && d->order.find(slot) >= 0;
}

// --- controls

bool TDataSet::ControlsDisabled() const {
    return d->disableCount > 0;
}

void TDataSet::DisableControls() {
    ++d->disableCount;
}

void TDataSet::EnableControls() {
    // An unbalanced EnableControls is ignored instead of driving the depth negative.
    if (d->disableCount == 0)
        return;
    // Only the return to depth 0 sends one change notification, covering everything held back.
    if (--d->disableCount == 0)
        d->notifyChanged();
}

void TDataSet::attachSource(TDataSource* s) {
    if (!d->sources.contains(s))
        d->sources.append(s);
}

void TDataSet::detachSource(TDataSource* s) {
    d->sources.removeAll(s);
}

// --- fields

TFieldDefs& TDataSet::FieldDefs() {
    return d->fieldDefs;
}

const TFieldDefs& TDataSet::FieldDefs() const {
    return d->fieldDefs;
}

int TDataSet::FieldCount() const {
    return int(d->fields.size());
}

TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= d->fields.size())
        throw EDatabaseError(QStringLiteral("Feldindex %1 liegt außerhalb des gültigen Bereichs").arg(index));
    return d->fields[index];
}

TField* TDataSet::FindField(const QString& name) const {
    // Linear search; with names differing only in letter case the first field wins.
    for (TField* f : d->fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden").arg(msgEscape(name)));
    return f;
}

QVariant TDataSet::FieldValues(const QString& name) const {
    return FieldByName(name)->Value();
}

void TDataSet::SetFieldValues(const QString& name, const QVariant& v) {
    FieldByName(name)->SetValue(v);
}

void TDataSet::GetFieldNames(QStringList& list) const {
    list.clear();
    // Before the fields exist, the names come from the definitions.
    if (d->fields.isEmpty()) {
        for (const TFieldDef& def : d->fieldDefs.Items())
            list.append(def.Name);
        return;
    }
    for (TField* f : d->fields)
        list.append(f->FieldName());
}

// The counter per field is computed lazily as the highest live non-null value plus one (0 marks
// "not yet computed") and then only counts up. Example: values 3 and 7 give 8, then 9; deleting
// the 9 does not make it reusable. The cache is reset when the number of fields changes.
qint64 TDataSet::Impl::nextAutoInc(int field) {
    std::vector<qint64>& next = autoIncNext;
    if (int(next.size()) != fields.size())
        next.assign(size_t(fields.size()), 0);
    if (next[size_t(field)] == 0) {
        qint64 top = 0;
        for (int s = 0; s < data.slotCount(); ++s)
            if (data.isLive(s) && !data.isNull(s, field))
                top = std::max(top, data.intAt(s, field));
        next[size_t(field)] = top + 1;
    }
    return next[size_t(field)]++;
}

// --- row access for views

QVariant TDataSet::ValueAt(int row, int fieldIndex) const {
    if (!Active() || row < 0 || row >= d->count() || fieldIndex < 0 || fieldIndex >= d->fields.size())
        return QVariant();
    // Only the row under edit shows the buffer; a record being inserted is not among the counted
    // rows.
    if (d->state == dsEdit && row == d->cur)
        return cellValue(d->buf, 0, d->fields[fieldIndex]);
    return cellValue(d->data, d->order.slotAt(row), d->fields[fieldIndex]);
}

QString TDataSet::DisplayTextAt(int row, int fieldIndex) const {
    if (!Active() || row < 0 || row >= d->count() || fieldIndex < 0 || fieldIndex >= d->fields.size())
        return QString();
    if (d->state == dsEdit && row == d->cur) {
        // Paint slot -1 lets readPos fall through to the edit buffer, so DisplayText shows the
        // edited values.
        TPaintGuard guard(d->paintSlot, -1);
        return d->fields[fieldIndex]->DisplayText();
    }
    // The guard points readPos at the drawn row, so OnGetText sees that record rather than the
    // cursor's.
    TPaintGuard guard(d->paintSlot, d->order.slotAt(row));
    return d->fields[fieldIndex]->DisplayText();
}
