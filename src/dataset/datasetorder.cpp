// Record order, filter and search of TDataSet.
#include "dataset/dataset.h"
#include "dataset/datasetimpl.h"
#include "dataset/keysort.h"

#include <algorithm>
#include <cstring>

namespace {

int threeWay(qint64 a, qint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int threeWay(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareBytes(const QByteArray& a, const QByteArray& b) {
    const int n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0;
    return c != 0 ? (c < 0 ? -1 : 1) : threeWay(qint64(a.size()), qint64(b.size()));
}

// Plain code-unit order, so "10" sorts before "9" and upper case before lower case.
int compareText(TTextView a, TTextView b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareCells(const TTableData& t, int a, int b, int f) {
    const bool na = t.isNull(a, f);
    const bool nb = t.isNull(b, f);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (t.column(f).storage) {
    case TStorageClass::Int:
        return threeWay(t.intAt(a, f), t.intAt(b, f));
    case TStorageClass::Float:
        return threeWay(t.floatAt(a, f), t.floatAt(b, f));
    case TStorageClass::Text:
        return compareText(t.textAt(a, f), t.textAt(b, f));
    case TStorageClass::Bytes:
        return compareBytes(t.bytesAt(a, f), t.bytesAt(b, f));
    }
    return 0;
}

// The key of a text: its first code units big-endian (seven of 8 bits in Latin-1 mode, else three
// of 16 bits), zero-padded, then its length capped at one more unit than that. Two texts whose
// padded units are equal differ only in the shorter being a prefix of the longer, which the length
// orders, so key order never contradicts code-unit order. Returns whether the key holds the text
// whole (then equal keys mean equal texts); in Latin-1 mode a unit above 255 among the first
// seven makes the key unusable, also reported as false with out = 0.
bool packTextKey(TTextView t, bool latin1, quint64& out) {
    if (latin1 && t.isLatin1()) {
        // The bytes are the units: up to seven of them big-endian, then the capped length.
        const QLatin1StringView s = t.latin1();
        const qsizetype n = std::min<qsizetype>(s.size(), 7);
        quint64 key = 0;
        for (qsizetype i = 0; i < n; ++i)
            key = (key << 8) | uchar(s.data()[i]);
        key <<= 8 * (7 - n);
        out = (key << 8) | quint64(std::min<qsizetype>(s.size(), 8));
        return s.size() <= 7;
    }
    const int units = latin1 ? 7 : 3;
    const int bits = latin1 ? 8 : 16;
    const qsizetype n = std::min<qsizetype>(t.size(), units);
    quint64 key = 0;
    for (int i = 0; i < units; ++i) {
        const char16_t u = i < n ? t.at(i) : char16_t(0);
        if (latin1 && u > 255) {
            out = 0;
            return false;
        }
        key = (key << bits) | u;
    }
    out = (key << bits) | quint64(std::min<qsizetype>(t.size(), units + 1));
    return t.size() <= units;
}

// First position in [0, n) whose key is not below k. Without branches on the data, and with the
// two possible next probes fetched ahead, so that the cache misses of a large array overlap.
size_t lowerBoundKeys(const quint64* keys, size_t n, quint64 k) {
    if (n == 0)
        return 0;
    const quint64* base = keys;
    while (n > 1) {
        const size_t half = n / 2;
        __builtin_prefetch(base + half / 2);
        __builtin_prefetch(base + half + half / 2);
        base = base[half - 1] < k ? base + half : base;
        n -= half;
    }
    return size_t(base - keys) + (*base < k ? 1 : 0);
}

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

int compareCell(const TTableData& t, int slot, int f, const TCell& key) {
    const bool n = t.isNull(slot, f);
    if (n || key.null)
        return n == key.null ? 0 : (n ? -1 : 1);
    switch (t.column(f).storage) {
    case TStorageClass::Int:
        return threeWay(t.intAt(slot, f), key.i);
    case TStorageClass::Float:
        return threeWay(t.floatAt(slot, f), key.f);
    case TStorageClass::Text:
        return compareText(t.textAt(slot, f), QStringView(key.t));
    case TStorageClass::Bytes:
        return compareBytes(t.bytesAt(slot, f), key.b);
    }
    return 0;
}

// --- Impl

int TDataSet::Impl::compareSlots(int a, int b) const {
    for (int f : indexFields) {
        const int c = compareCells(data, a, b, f);
        if (c != 0)
            return c;
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

int TDataSet::Impl::compareKey(int slot, const std::vector<TCell>& key) const {
    for (size_t i = 0; i < key.size(); ++i) {
        const int c = compareCell(data, slot, indexFields[i], key[i]);
        if (c != 0)
            return c;
    }
    return 0;
}

void TDataSet::Impl::sortOrder() {
    settle();
    if (!hasIndex()) {
        dropKeys();
        return;
    }
    const int f = indexFields[0];
    const TColumn& col = data.column(f);
    if (col.storage != TStorageClass::Text && col.storage != TStorageClass::Int) {
        dropKeys();
        std::sort(order.begin(), order.end(), [this](int a, int b) { return compareSlots(a, b) < 0; });
        return;
    }
    // Sorting by a 64-bit key of the leading field keeps the comparisons in one array: the biased
    // integer, or a text's first code units and its capped length (see packTextKey): seven units
    // of 8 bits when every text of the column is Latin-1, else three of 16. Equal keys of texts
    // that the key holds whole are equal texts; only other ties look at the records. Nulls go
    // first, by slot. The keys are sorted together with `order` in place.
    const bool latin1 = col.storage != TStorageClass::Text || col.texts.allLatin1();
    const bool single = indexFields.size() == 1;
    const auto firstKeyed = std::partition(order.begin(), order.end(),
                                           [&col](int slot) { return bool(col.isNull[size_t(slot)]); });
    const size_t nulls = size_t(firstKeyed - order.begin());
    std::sort(order.begin(), firstKeyed, [this](int a, int b) { return compareSlots(a, b) < 0; });
    keys.assign(order.size(), 0);
    for (size_t i = nulls; i < order.size(); ++i) {
        const size_t slot = size_t(order[i]);
        if (col.storage == TStorageClass::Int)
            keys[i] = quint64(col.ints[slot]) ^ (quint64(1) << 63);
        else
            packTextKey(col.texts.at(slot), latin1, keys[i]);
    }
    // Whether a key holds its text whole, read from the capped length in its lowest unit.
    const quint64 lengthMask = latin1 ? 0xFF : 0xFFFF;
    const quint64 wholeBelow = latin1 ? 8 : 4;
    const bool ints = col.storage == TStorageClass::Int;
    sortPairs(keys.data() + nulls, order.data() + nulls, order.size() - nulls,
              [&](quint64 ka, int a, quint64 kb, int b) {
                  if (ka != kb)
                      return ka < kb;
                  if (single && (ints || (ka & lengthMask) < wholeBelow))
                      return a < b;
                  return compareSlots(a, b) < 0;
              });
    keysLatin1 = latin1;
    keysValid = true;
}

bool TDataSet::Impl::restricted() const {
    return masterActive || (q->m_filtered && (filter || q->OnFilterRecord));
}

bool TDataSet::Impl::passes(int slot) {
    if (masterActive) {
        if (masterEmpty)
            return false;
        for (size_t i = 0; i < masterDetailFields.size(); ++i)
            if (compareCell(data, slot, masterDetailFields[i], masterValues[i]) != 0)
                return false;
    }
    if (!q->m_filtered)
        return true;
    if (filter && !filter->matches(TSlotFilterRecord(data, slot)))
        return false;
    if (q->OnFilterRecord) {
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

void TDataSet::Impl::restartAtFirst() {
    rebuildVisible();
    placeCursor(0);
    bof = true;
    eof = count() == 0;
}

void TDataSet::Impl::rebuildVisible() {
    settle();
    if (filter && filterCaseInsensitive != bool(q->FilterOptions & foCaseInsensitive)) {
        try {
            q->compileFilter(q->m_filterText);
        } catch (const EDatabaseError&) {
            // compiled once already with the same fields; keep the previous form
        }
    }
    allVisible = !restricted();
    visible.clear();
    if (allVisible) {
        visible.shrink_to_fit();
        return;
    }
    if (masterActive || !filter || q->OnFilterRecord) {
        for (int slot : order)
            if (passes(slot))
                visible.push_back(slot);
        return;
    }
    // Filter expression only: one adapter for the whole walk.
    TSlotFilterRecord rec(data, 0);
    for (int slot : order) {
        rec.setSlot(slot);
        if (filter->matches(rec))
            visible.push_back(slot);
    }
}

int TDataSet::Impl::findInList(const std::vector<int>& list, int slot) const {
    if (slot < 0)
        return -1;
    if (hasIndex()) {
        auto it = std::lower_bound(list.begin(), list.end(), slot,
                                   [this](int a, int b) { return compareSlots(a, b) < 0; });
        return it != list.end() && *it == slot ? int(it - list.begin()) : -1;
    }
    auto it = std::find(list.begin(), list.end(), slot);
    return it != list.end() ? int(it - list.begin()) : -1;
}

int TDataSet::Impl::insertPosition(const std::vector<int>& list, int slot) const {
    auto it = std::lower_bound(list.begin(), list.end(), slot,
                               [this](int a, int b) { return compareSlots(a, b) < 0; });
    return int(it - list.begin());
}

int TDataSet::Impl::findSlotById(qint64 id) const {
    const int n = data.slotCount();
    int lo = 0;
    if (!data.idsAscending()) {
        if (idIndexStamp != data.layoutStamp() || idIndexSlots > n) {
            idIndex.clear();
            idIndex.reserve(size_t(n));
            for (int s = 0; s < n; ++s)
                idIndex.emplace_back(data.idOf(s), s);
            std::sort(idIndex.begin(), idIndex.end());
            idIndexSlots = n;
            idIndexStamp = data.layoutStamp();
        }
        const auto it = std::lower_bound(idIndex.begin(), idIndex.end(), std::make_pair(id, 0));
        if (it != idIndex.end() && it->first == id)
            return data.isLive(it->second) ? it->second : -1;
        lo = idIndexSlots;
    }
    // Appending hands out ascending ids, so the slots from lo on are sorted by id.
    int hi = n - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const qint64 v = data.idOf(mid);
        if (v == id)
            return data.isLive(mid) ? mid : -1;
        if (v < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void TDataSet::Impl::dropKeys() {
    keysValid = false;
    keys.clear();
    keys.shrink_to_fit();
}

bool TDataSet::Impl::packKey(const TCell& value, quint64& out, bool* exact) const {
    bool whole = true;
    if (value.null) {
        out = 0;
    } else if (data.column(indexFields[0]).storage == TStorageClass::Int) {
        out = quint64(value.i) ^ (quint64(1) << 63);
    } else {
        whole = packTextKey(QStringView(value.t), keysLatin1, out);
        if (!whole && keysLatin1 && out == 0)
            return false;
    }
    // Null, the empty text and the smallest integer all have key 0.
    if (exact)
        *exact = whole && out != 0;
    return true;
}

bool TDataSet::Impl::keyOfSlot(int slot, quint64& out) const {
    const TColumn& col = data.column(indexFields[0]);
    if (col.isNull[size_t(slot)] || col.storage == TStorageClass::Int) {
        TCell cell;
        cell.null = col.isNull[size_t(slot)] != 0;
        if (!cell.null)
            cell.i = col.ints[size_t(slot)];
        return packKey(cell, out);
    }
    // The text is packed where it is stored, as packKey packs a text.
    const bool whole = packTextKey(col.texts.at(size_t(slot)), keysLatin1, out);
    return whole || !keysLatin1 || out != 0;
}

void TDataSet::Impl::keysInsert(size_t pos, int slot) {
    if (!keysValid)
        return;
    quint64 key;
    if (!keyOfSlot(slot, key) || pos > keys.size()) {
        dropKeys();
        return;
    }
    keys.insert(keys.begin() + qsizetype(pos), key);
}

void TDataSet::Impl::keysErase(size_t pos) {
    if (!keysValid)
        return;
    if (pos >= keys.size()) {
        dropKeys();
        return;
    }
    keys.erase(keys.begin() + qsizetype(pos));
}

void TDataSet::Impl::narrowByKeys(const TCell& value, size_t& first, size_t& last, bool& exact) const {
    first = 0;
    last = order.size();
    exact = false;
    quint64 k;
    if (!keysValid || keys.size() != order.size() || !packKey(value, k, &exact))
        return;
    first = lowerBoundKeys(keys.data(), keys.size(), k);
    // Runs of equal keys are short: gallop to the run's end instead of a second full search.
    size_t step = 1;
    size_t lo = first;
    while (lo + step < keys.size() && keys[lo + step] == k) {
        lo += step;
        step *= 2;
    }
    const size_t hi = std::min(lo + step, keys.size());
    last = size_t(std::upper_bound(keys.begin() + qsizetype(lo), keys.begin() + qsizetype(hi), k) -
                  keys.begin());
    if (first == last)
        exact = true; // no key equals k: no record has the value
}

void TDataSet::Impl::eraseVisible(int pos) {
    std::vector<int>& list = allVisible ? order : visible;
    const bool withKeys = allVisible && keysValid;
    if (withKeys && keys.size() != list.size())
        dropKeys();
    const size_t p = size_t(pos);
    if (gapLen == 0)
        gapPos = p;
    // Moving the gap to p shifts only the entries between its old and its new place.
    auto move = [&](auto& v) {
        if (p > gapPos)
            std::move(v.begin() + qsizetype(gapPos + gapLen), v.begin() + qsizetype(p + gapLen),
                      v.begin() + qsizetype(gapPos));
        else if (p < gapPos)
            std::move_backward(v.begin() + qsizetype(p), v.begin() + qsizetype(gapPos),
                               v.begin() + qsizetype(gapPos + gapLen));
    };
    move(list);
    if (allVisible && keysValid)
        move(keys);
    gapPos = p;
    ++gapLen;
}

void TDataSet::Impl::settle() {
    if (gapLen > 0) {
        std::vector<int>& list = allVisible ? order : visible;
        const auto first = qsizetype(gapPos);
        const auto last = qsizetype(gapPos + gapLen);
        if (allVisible && keysValid) {
            if (keys.size() == list.size())
                keys.erase(keys.begin() + first, keys.begin() + last);
            else
                dropKeys();
        }
        list.erase(list.begin() + first, list.begin() + last);
        gapPos = 0;
        gapLen = 0;
    }
    if (orderDead > 0) {
        const bool withKeys = keysValid && keys.size() == order.size();
        size_t w = 0;
        for (size_t r = 0; r < order.size(); ++r) {
            if (!data.isLive(order[r]))
                continue;
            order[w] = order[r];
            if (withKeys)
                keys[w] = keys[r];
            ++w;
        }
        order.resize(w);
        if (withKeys)
            keys.resize(w);
        else
            dropKeys();
        orderDead = 0;
    }
}

const std::vector<int>* TDataSet::Impl::naturalRows() {
    settle();
    if (hasIndex() || int(order.size()) != data.liveCount())
        return nullptr;
    for (int slot : order)
        if (slot < 0 || slot >= data.slotCount() || !data.isLive(slot))
            return nullptr;
    return &order;
}

void TDataSet::Impl::maybeCompact() {
    const int dead = data.slotCount() - data.liveCount();
    if (dead < 4096 || dead < data.liveCount())
        return;
    settle();
    const std::vector<int> map = data.compact();
    for (int& s : order)
        s = map[size_t(s)];
    for (int& s : visible)
        s = map[size_t(s)];
}

// --- TDataSet: index, filter, search

void TDataSet::resolveIndex() {
    std::vector<int> fields;
    for (const QString& name : splitNames(m_indexFieldNames)) {
        const int i = m_fields.isEmpty() ? m_fieldDefs.IndexOf(name)
                                         : (FindField(name) ? FindField(name)->Index() : -1);
        if (i < 0)
            throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden").arg(name));
        fields.push_back(i);
    }
    d->indexFields = fields;
}

void TDataSet::SetIndexFieldNames(const QString& names) {
    const QString old = m_indexFieldNames;
    m_indexFieldNames = names;
    if (!Active())
        return;
    d->checkBrowseMode();
    try {
        resolveIndex();
    } catch (...) {
        m_indexFieldNames = old;
        throw;
    }
    const int slot = d->currentSlot();
    if (d->hasIndex()) {
        d->sortOrder();
    } else {
        d->settle();
        d->dropKeys();
        std::sort(d->order.begin(), d->order.end());
    }
    d->rebuildVisible();
    const int pos = d->findInList(d->visibleList(), slot);
    d->placeCursor(pos >= 0 ? pos : 0);
    d->notifyChanged();
}

void TDataSet::compileFilter(const QString& text) {
    if (text.trimmed().isEmpty()) {
        d->filter.reset();
        d->filterPending = false;
        return;
    }
    if (m_fields.isEmpty() && m_fieldDefs.Count() == 0) {
        d->filter.reset();
        d->filterPending = true;
        return;
    }
    TFilterOptions options;
    options.caseInsensitive = (FilterOptions & foCaseInsensitive) != 0;
    options.resolveField = [this](const QString& name, TFilterField& out) {
        if (!m_fields.isEmpty()) {
            TField* f = FindField(name);
            if (!f)
                return false;
            out.index = f->Index();
            out.type = f->DataType();
            return true;
        }
        const int i = m_fieldDefs.IndexOf(name);
        if (i < 0)
            return false;
        out.index = i;
        out.type = m_fieldDefs[i].DataType;
        return true;
    };
    options.readDate = [](const QString& s, double& out) { return readDateText(s, out); };
    std::unique_ptr<TFilterExpr> expr = TFilterExpr::compile(text, options);
    d->filter = std::move(expr);
    d->filterPending = false;
    d->filterCaseInsensitive = options.caseInsensitive;
}

void TDataSet::SetFilter(const QString& text) {
    if (Active())
        d->checkBrowseMode();
    compileFilter(text);
    m_filterText = text;
    if (Active() && m_filtered) {
        d->restartAtFirst();
        d->notifyChanged();
    }
}

void TDataSet::SetFiltered(bool on) {
    if (on == m_filtered)
        return;
    if (on && d->filterPending)
        compileFilter(m_filterText);
    m_filtered = on;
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
        cached = cached && f->Index() >= 0 && f->Index() < m_fields.size() && m_fields[f->Index()] == f;
    if (!cached) {
        QList<TField*> found;
        for (const QString& name : splitNames(keyFields))
            found.append(FieldByName(name));
        d->locateNames = keyFields;
        d->locateFields = found;
    }
    const QList<TField*> fieldList = d->locateFields;
    if (fieldList.isEmpty())
        return false;
    const qsizetype fieldCount = fieldList.size();
    // One field takes the value itself or a list of one; several take a list of as many.
    const QVariantList listed =
        keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList() : QVariantList();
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

    const std::vector<int>& list = d->visibleList();
    int found = -1;
    // On the leading index fields the list is sorted by them: binary search. The key fields may
    // be named in any order; they are matched to the index positions.
    bool leading = d->indexFields.size() >= fields.size();
    std::vector<TCell> ordered;
    if (leading) {
        for (size_t i = 0; i < fields.size() && leading; ++i) {
            auto it = std::find(fields.begin(), fields.end(), d->indexFields[i]);
            if (it == fields.end())
                leading = false;
            else
                ordered.push_back(keys[size_t(it - fields.begin())]);
        }
    }
    if (leading) {
        size_t lo = 0;
        size_t hi = list.size();
        bool exact = false;
        if (d->allVisible)
            d->narrowByKeys(ordered.front(), lo, hi, exact);
        if (exact && ordered.size() == 1) {
            found = lo < hi ? int(lo) : -1;
        } else {
            auto it = std::lower_bound(
                list.begin() + qsizetype(lo), list.begin() + qsizetype(hi), 0,
                [this, &ordered](int slot, int) { return d->compareKey(slot, ordered) < 0; });
            if (it != list.end() && d->compareKey(*it, ordered) == 0)
                found = int(it - list.begin());
        }
    } else {
        for (size_t pos = 0; pos < list.size() && found < 0; ++pos) {
            bool match = true;
            for (size_t i = 0; i < fields.size() && match; ++i)
                match = compareCell(d->data, list[pos], fields[i], keys[i]) == 0;
            if (match)
                found = int(pos);
        }
    }
    if (found < 0)
        return false;
    d->cur = found;
    d->bof = d->eof = false;
    if (AfterScroll)
        AfterScroll(this);
    d->notifyScrolled();
    return true;
}

void TDataSet::resetRows() {
    d->dropKeys();
    d->gapPos = 0;
    d->gapLen = 0;
    d->orderDead = 0;
    d->order.clear();
    d->visible.clear();
    d->allVisible = true;
    d->cur = -1;
    d->autoIncNext.clear();
    d->order.reserve(size_t(d->data.liveCount()));
    for (int s = 0; s < d->data.slotCount(); ++s)
        if (d->data.isLive(s))
            d->order.push_back(s);
}
