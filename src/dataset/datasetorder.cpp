// Index, filter and search of TDataSet; the order itself is TRecordOrder's.
#include "common/msgquote.h"
#include "dataset/dataset.h"
#include "dataset/dataset_p.h"

#include <algorithm>

namespace {

// Splits a semicolon-separated name list, trimming each part and dropping the empty ones; for
// example " A; ;B;" gives A and B, and an empty string gives an empty list.
QStringList splitNames(const QString& names) {
    QStringList out;
    for (const QString& part : names.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}

} // namespace

// --- Impl

bool TDataSet::Impl::restricts() const {
    // A record can be hidden by an active master link at any time, but by a filter expression or
    // OnFilterRecord only while Filtered is on.
    return masterActive || (filtered && (filter || q->OnFilterRecord));
}

// The master link is tested first and rejects every record while the master is empty or any detail
// field differs from its master value; only then, and only while Filtered is on, must the compiled
// filter and after it OnFilterRecord accept the slot.
bool TDataSet::Impl::passes(int slot) {
    if (masterActive) {
        if (masterEmpty)
            return false;
        for (size_t i = 0; i < masterDetailFields.size(); ++i)
            if (compareCell(data, slot, masterDetailFields[i], masterValues[i]) != 0)
                return false;
    }
    if (!filtered)
        return true;
    if (filter && !filter->matches(TSlotFilterRecord(data, slot)))
        return false;
    if (q->OnFilterRecord) {
        // OnFilterRecord reads field values through paintSlot, so the slot under test is set for
        // the call and the previous slot is put back on both paths; a throwing handler would
        // otherwise leave later field reads on the tested record.
        const int saved = paintSlot;
        paintSlot = slot;
        bool ok = false;
        try {
            ok = q->OnFilterRecord(q);
        } catch (...) {
            paintSlot = saved;
            throw;
        }
        paintSlot = saved;
        return ok;
    }
    return true;
}

// The single-adapter walk is taken only when a compiled filter expression is the whole test; a
// master link, OnFilterRecord, no filter or filtering switched off sends the list to
// TRecordFilter::select.
void TDataSet::Impl::select(const std::vector<int>& list, std::vector<int>& out) {
    if (masterActive || !filtered || !filter || q->OnFilterRecord) {
        TRecordFilter::select(list, out);
        return;
    }
    // Filter expression only: one adapter for the whole walk.
    TSlotFilterRecord rec(data, 0);
    // Slots are kept in the order of list, so out keeps the incoming row order.
    for (int slot : list) {
        rec.setSlot(slot);
        if (filter->matches(rec))
            out.push_back(slot);
    }
}

// bof is always set and eof only when no record passes, so an empty result counts as both at once.
void TDataSet::Impl::restartAtFirst() {
    rebuildVisible();
    placeCursor(0);
    bof = true;
    eof = count() == 0;
}

void TDataSet::Impl::rebuildVisible() {
    // The compiled filter keeps the case rule it was built with; when the case-insensitive flag of
    // FilterOptions has changed since, the text is compiled again before the rows are rebuilt.
    if (filter && filterCaseInsensitive != bool(q->FilterOptions & foCaseInsensitive)) {
        try {
            compileFilter(filterText);
        } catch (const EDatabaseError&) {
            // compiled once already with the same fields; keep the previous form
        }
    }
    order.rebuildVisible();
}

void TDataSet::Impl::maybeCompact() {
    // Dead slots are those still stored but no longer live. Compaction needs at least 4096 of them
    // and at least as many as live ones: 5000 dead beside 3000 live compacts, 5000 dead beside
    // 6000 live does not.
    const int dead = data.slotCount() - data.liveCount();
    if (dead < 4096 || dead < data.liveCount())
        return;
    // The order is renumbered from what compact returns, so the slot numbers it holds follow the
    // moved records.
    order.renumber(data.compact());
}

// With field objects present the names are looked up by FindField, before they exist by position
// in fieldDefs. Any unknown name throws before setIndexFields, leaving the order as it was; an
// empty name list gives an empty index.
void TDataSet::Impl::resolveIndex() {
    std::vector<int> index;
    for (const QString& name : splitNames(indexFieldNames)) {
        const TField* field = fields.isEmpty() ? nullptr : q->FindField(name);
        const int i = fields.isEmpty() ? fieldDefs.IndexOf(name) : (field ? field->Index() : -1);
        if (i < 0)
            throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden").arg(msgEscape(name)));
        index.push_back(i);
    }
    order.setIndexFields(index);
}

void TDataSet::Impl::compileFilter(const QString& text) {
    // Blank text, spaces included, clears the filter and any postponed compile.
    if (text.trimmed().isEmpty()) {
        filter.reset();
        filterPending = false;
        return;
    }
    // With neither fields nor field defs there is nothing to resolve names against, so the compile
    // is postponed through filterPending until SetFiltered switches filtering on.
    if (fields.isEmpty() && fieldDefs.Count() == 0) {
        filter.reset();
        filterPending = true;
        return;
    }
    TFilterOptions options;
    options.caseInsensitive = (q->FilterOptions & foCaseInsensitive) != 0;
    // Names resolve to a column index and type, from field objects when they exist and otherwise
    // from fieldDefs, so one filter text compiles both before and after the fields are created.
    options.resolveField = [this](const QString& name, TFilterField& out) {
        if (!fields.isEmpty()) {
            TField* f = q->FindField(name);
            if (!f)
                return false;
            out.index = f->Index();
            out.type = f->DataType();
            return true;
        }
        const int i = fieldDefs.IndexOf(name);
        if (i < 0)
            return false;
        out.index = i;
        out.type = fieldDefs[i].DataType;
        return true;
    };
    options.readDate = [](const QString& s, double& out) { return readDateText(s, out); };
    // When compile throws, filter, filterPending and filterCaseInsensitive keep their previous
    // values, because they are assigned only after it returns.
    std::unique_ptr<TFilterExpr> expr = TFilterExpr::compile(text, options);
    filter = std::move(expr);
    filterPending = false;
    filterCaseInsensitive = options.caseInsensitive;
}

// Besides the rows and the cursor, the next auto-increment values are forgotten as well.
void TDataSet::Impl::resetRows() {
    order.reset();
    cur = -1;
    autoIncNext.clear();
}

// --- TDataSet: index, filter, search

QString TDataSet::IndexFieldNames() const {
    return d->indexFieldNames;
}

QString TDataSet::Filter() const {
    return d->filterText;
}

bool TDataSet::Filtered() const {
    return d->filtered;
}

// While inactive only the names are stored. While active, a name that fails to resolve restores
// the previous names before rethrowing, so IndexFieldNames keeps matching the order in use.
void TDataSet::SetIndexFieldNames(const QString& names) {
    const QString old = d->indexFieldNames;
    d->indexFieldNames = names;
    if (!Active())
        return;
    d->checkBrowseMode();
    try {
        d->resolveIndex();
    } catch (...) {
        d->indexFieldNames = old;
        throw;
    }
    // The current record's slot is taken before sorting so the same record can be found at its new
    // row; without index fields the order falls back to slot order, and a record that is no longer
    // visible sends the cursor to row 0.
    const int slot = d->currentSlot();
    if (d->order.hasIndex())
        d->order.sort();
    else
        d->order.sortBySlot();
    d->rebuildVisible();
    const int pos = d->order.find(slot);
    d->placeCursor(pos >= 0 ? pos : 0);
    d->notifyChanged();
}

// The text is compiled before it is stored, so a text that fails to compile throws and leaves
// Filter unchanged; the rows restart at the first record only while filtering is on.
void TDataSet::SetFilter(const QString& text) {
    if (Active())
        d->checkBrowseMode();
    d->compileFilter(text);
    d->filterText = text;
    if (Active() && d->filtered) {
        d->restartAtFirst();
        d->notifyChanged();
    }
}

void TDataSet::SetFiltered(bool on) {
    if (on == d->filtered)
        return;
    // A filter postponed for lack of fields is compiled now; a failure throws before filtered
    // changes.
    if (on && d->filterPending)
        d->compileFilter(d->filterText);
    d->filtered = on;
    if (!Active())
        return;
    d->checkBrowseMode();
    d->restartAtFirst();
    d->notifyChanged();
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues) {
    if (!Active())
        throw EDatabaseError(QStringLiteral("Datenmenge ist nicht geöffnet"));
    d->checkBrowseMode();
    // A cached field may have been retired by a load since; its index then no longer leads back.
    bool cached = !d->locateFields.isEmpty() && d->locateNames == keyFields;
    for (const TField* f : std::as_const(d->locateFields))
        cached = cached && f->Index() >= 0 && f->Index() < d->fields.size() && d->fields[f->Index()] == f;
    // A different name list, or a stale cache, looks each name up again with FieldByName and
    // caches both the names and the fields for the next call.
    if (!cached) {
        QList<TField*> found;
        for (const QString& name : splitNames(keyFields))
            found.append(FieldByName(name));
        d->locateNames = keyFields;
        d->locateFields = found;
    }
    const QList<TField*> fieldList = d->locateFields;
    // An empty or blank name list finds nothing.
    if (fieldList.isEmpty())
        return false;
    const qsizetype fieldCount = fieldList.size();
    // One field takes the value itself or a list of one; several take a list of as many.
    const QVariantList listed =
        keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList() : QVariantList();
    // For example two fields with a list of three values throw. One field given a list of two
    // values sets single, because the size is not 1, and the whole list becomes its one value.
    if (fieldCount > 1 && listed.size() != fieldCount)
        throw EDatabaseError(
            QStringLiteral("Locate: %1 Felder, aber %2 Werte").arg(fieldCount).arg(listed.size()));
    const bool single = fieldCount == 1 && listed.size() != 1;

    std::vector<int> fields;
    std::vector<TCell> keys(static_cast<size_t>(fieldCount));
    for (qsizetype i = 0; i < fieldCount; ++i) {
        TField* f = fieldList[i];
        fields.push_back(f->Index());
        const QVariant& value = single ? keyValues : listed[i];
        if (!variantToCell(f, value, keys[size_t(i)], nullptr))
            return false; // a value the field cannot hold matches nothing
    }

    int found = -1;
    // On the leading index fields the order searches itself. The key fields may be named in any
    // order; they are matched to the index positions.
    const std::vector<int>& indexFields = d->order.indexFields();
    // The index needs at least as many fields as there are keys, and each of its first
    // fields.size() fields must be among the keys; ordered then holds the keys in index order.
    // With index Name, City, the keys City;Name are searched as Name, City by the order, while
    // City alone fails on Name and is scanned.
    bool leading = indexFields.size() >= fields.size();
    std::vector<TCell> ordered;
    if (leading) {
        for (size_t i = 0; i < fields.size() && leading; ++i) {
            auto it = std::find(fields.begin(), fields.end(), indexFields[i]);
            if (it == fields.end())
                leading = false;
            else
                ordered.push_back(keys[size_t(it - fields.begin())]);
        }
    }
    if (leading) {
        found = d->order.locate(ordered);
    } else {
        // The scan walks the visible rows from the top, so the first matching row wins.
        const std::vector<int>& list = d->order.visibleSlots();
        for (size_t pos = 0; pos < list.size() && found < 0; ++pos) {
            bool match = true;
            for (size_t i = 0; i < fields.size() && match; ++i)
                match = compareCell(d->data, list[pos], fields[i], keys[i]) == 0;
            if (match)
                found = int(pos);
        }
    }
    // A miss leaves the cursor, bof and eof as they were.
    if (found < 0)
        return false;
    // found is a position among the visible rows, not a slot; AfterScroll runs before the data
    // source is told of the scroll.
    d->cur = found;
    d->bof = d->eof = false;
    if (AfterScroll)
        AfterScroll(this);
    d->notifyScrolled();
    return true;
}
