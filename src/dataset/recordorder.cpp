// The record order: sorting, the visible list, the delete gap, the packed keys and the id index.
#include "dataset/recordorder_p.h"

#include "dataset/keysort_p.h"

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

quint64 packIntKey(qint64 v) {
    return quint64(v) ^ (quint64(1) << 63);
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

// --- the order

void TRecordOrder::reset() {
    dropKeys();
    m_gapPos = 0;
    m_gapLen = 0;
    m_orderDead = 0;
    m_order.clear();
    m_visible.clear();
    m_allVisible = true;
    m_order.reserve(size_t(m_data.liveCount()));
    for (int s = 0; s < m_data.slotCount(); ++s)
        if (m_data.isLive(s))
            m_order.push_back(s);
}

void TRecordOrder::setIndexFields(const std::vector<int>& fields) {
    if (fields != m_indexFields)
        dropKeys();
    m_indexFields = fields;
}

int TRecordOrder::compareSlots(int a, int b) const {
    for (int f : m_indexFields) {
        const int c = compareCells(m_data, a, b, f);
        if (c != 0)
            return c;
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

int TRecordOrder::compareKey(int slot, const std::vector<TCell>& key) const {
    for (size_t i = 0; i < key.size(); ++i) {
        const int c = compareCell(m_data, slot, m_indexFields[i], key[i]);
        if (c != 0)
            return c;
    }
    return 0;
}

void TRecordOrder::sort() {
    settle();
    if (!hasIndex()) {
        dropKeys();
        return;
    }
    const int f = m_indexFields[0];
    const TStorageClass storage = m_data.column(f).storage;
    if (storage != TStorageClass::Text && storage != TStorageClass::Int) {
        dropKeys();
        std::sort(m_order.begin(), m_order.end(), [this](int a, int b) { return compareSlots(a, b) < 0; });
        return;
    }
    // Sorting by the 64-bit key of the leading field keeps the comparisons in one array. Seven
    // Latin-1 units fit a key when every text of the column is Latin-1, else three of 16 bits.
    // Equal keys of texts that the key holds whole are equal texts; only other ties look at the
    // records. Nulls go first, by slot. The keys are sorted together with the order in place.
    const TColumn& col = m_data.column(f);
    const bool latin1 = storage != TStorageClass::Text || col.texts.allLatin1();
    const bool single = m_indexFields.size() == 1;
    const auto firstKeyed = std::partition(m_order.begin(), m_order.end(),
                                           [this, f](int slot) { return m_data.isNull(slot, f); });
    const size_t nulls = size_t(firstKeyed - m_order.begin());
    std::sort(m_order.begin(), firstKeyed, [this](int a, int b) { return compareSlots(a, b) < 0; });
    m_keys.assign(m_order.size(), 0);
    for (size_t i = nulls; i < m_order.size(); ++i) {
        const size_t slot = size_t(m_order[i]);
        if (storage == TStorageClass::Int)
            m_keys[i] = packIntKey(col.ints[slot]);
        else
            packTextKey(col.texts.at(slot), latin1, m_keys[i]);
    }
    // Whether a key holds its text whole, read from the capped length in its lowest unit.
    const quint64 lengthMask = latin1 ? 0xFF : 0xFFFF;
    const quint64 wholeBelow = latin1 ? 8 : 4;
    const bool ints = storage == TStorageClass::Int;
    sortPairs(m_keys.data() + nulls, m_order.data() + nulls, m_order.size() - nulls,
              [&](quint64 ka, int a, quint64 kb, int b) {
                  if (ka != kb)
                      return ka < kb;
                  if (single && (ints || (ka & lengthMask) < wholeBelow))
                      return a < b;
                  return compareSlots(a, b) < 0;
              });
    m_keysLatin1 = latin1;
    m_keysValid = true;
}

void TRecordOrder::sortBySlot() {
    if (hasIndex()) {
        sort();
        return;
    }
    settle();
    dropKeys();
    std::sort(m_order.begin(), m_order.end());
}

void TRecordOrder::rebuildVisible() {
    settle();
    m_allVisible = !m_filter.restricts();
    m_visible.clear();
    if (m_allVisible) {
        m_visible.shrink_to_fit();
        return;
    }
    m_filter.select(m_order, m_visible);
}

// --- searching

int TRecordOrder::findInList(const std::vector<int>& list, int slot) const {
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

int TRecordOrder::insertPosition(const std::vector<int>& list, int slot) const {
    auto it = std::lower_bound(list.begin(), list.end(), slot,
                               [this](int a, int b) { return compareSlots(a, b) < 0; });
    return int(it - list.begin());
}

int TRecordOrder::find(int slot) {
    settle();
    return findInList(visibleList(), slot);
}

int TRecordOrder::locate(const std::vector<TCell>& key) {
    const std::vector<int>& list = visibleSlots();
    size_t lo = 0;
    size_t hi = list.size();
    bool exact = false;
    if (m_allVisible)
        narrowByKeys(key.front(), lo, hi, exact);
    if (exact && key.size() == 1)
        return lo < hi ? int(lo) : -1;
    const auto last = list.begin() + qsizetype(hi);
    const auto it = std::lower_bound(list.begin() + qsizetype(lo), last, 0,
                                     [this, &key](int slot, int) { return compareKey(slot, key) < 0; });
    return it != last && compareKey(*it, key) == 0 ? int(it - list.begin()) : -1;
}

int TRecordOrder::orderPosAt(int pos) {
    if (pos < 0 || pos >= count())
        return -1;
    settle();
    return m_allVisible ? pos : findInList(m_order, m_visible[size_t(pos)]);
}

int TRecordOrder::findSlotById(qint64 id) const {
    const int n = m_data.slotCount();
    int lo = 0;
    if (!m_data.idsAscending()) {
        if (m_idIndexStamp != m_data.layoutStamp() || m_idIndexSlots > n) {
            m_idIndex.clear();
            m_idIndex.reserve(size_t(n));
            for (int s = 0; s < n; ++s)
                m_idIndex.emplace_back(m_data.idOf(s), s);
            std::sort(m_idIndex.begin(), m_idIndex.end());
            m_idIndexSlots = n;
            m_idIndexStamp = m_data.layoutStamp();
        }
        const auto it = std::lower_bound(m_idIndex.begin(), m_idIndex.end(), std::make_pair(id, 0));
        if (it != m_idIndex.end() && it->first == id)
            return m_data.isLive(it->second) ? it->second : -1;
        lo = m_idIndexSlots;
    }
    // Appending hands out ascending ids, so the slots from lo on are sorted by id.
    int hi = n - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const qint64 v = m_data.idOf(mid);
        if (v == id)
            return m_data.isLive(mid) ? mid : -1;
        if (v < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

const std::vector<int>* TRecordOrder::naturalRows() {
    settle();
    if (hasIndex() || int(m_order.size()) != m_data.liveCount())
        return nullptr;
    for (int slot : m_order)
        if (slot < 0 || slot >= m_data.slotCount() || !m_data.isLive(slot))
            return nullptr;
    return &m_order;
}

// --- changes

TRecordOrder::Placement TRecordOrder::insert(int slot, int orderPos, int visiblePos) {
    settle();
    int opos;
    if (hasIndex())
        opos = insertPosition(m_order, slot);
    else if (orderPos < 0 || orderPos >= int(m_order.size()))
        opos = int(m_order.size());
    else
        opos = orderPos;
    m_order.insert(m_order.begin() + opos, slot);
    keysInsert(size_t(opos), slot);
    Placement placed;
    if (m_allVisible) {
        placed.pos = opos;
        placed.shown = true;
        return placed;
    }
    placed.pos =
        hasIndex() ? insertPosition(m_visible, slot) : std::clamp(visiblePos, 0, int(m_visible.size()));
    placed.shown = m_filter.passes(slot);
    if (placed.shown)
        m_visible.insert(m_visible.begin() + placed.pos, slot);
    return placed;
}

TRecordOrder::Spot TRecordOrder::spotOf(int slot, int hint) {
    settle();
    Spot spot;
    // Without index fields a changed record keeps its place in the order list: only the visible
    // list needs its position.
    if (m_allVisible || hasIndex())
        spot.orderPos =
            m_allVisible && hint >= 0 && hint < int(m_order.size()) && m_order[size_t(hint)] == slot
                ? hint
                : findInList(m_order, slot);
    if (m_allVisible)
        spot.visiblePos = spot.orderPos;
    else if (hint >= 0 && hint < int(m_visible.size()) && m_visible[size_t(hint)] == slot)
        spot.visiblePos = hint;
    else
        spot.visiblePos = findInList(m_visible, slot);
    return spot;
}

TRecordOrder::Placement TRecordOrder::update(int slot, const Spot& was) {
    settle();
    int npos = was.orderPos;
    if (hasIndex() && was.orderPos >= 0) {
        m_order.erase(m_order.begin() + was.orderPos);
        keysErase(size_t(was.orderPos));
        npos = insertPosition(m_order, slot);
        m_order.insert(m_order.begin() + npos, slot);
        keysInsert(size_t(npos), slot);
    }
    Placement placed;
    if (m_allVisible) {
        placed.pos = npos;
        placed.shown = npos >= 0;
        return placed;
    }
    const int vpos = was.visiblePos;
    if (vpos >= 0)
        m_visible.erase(m_visible.begin() + vpos);
    placed.shown = m_filter.passes(slot);
    if (!placed.shown) {
        placed.pos = std::max(vpos, 0);
        return placed;
    }
    placed.pos = hasIndex() ? insertPosition(m_visible, slot) : std::max(vpos, 0);
    m_visible.insert(m_visible.begin() + placed.pos, slot);
    return placed;
}

void TRecordOrder::removeAt(int pos) {
    std::vector<int>& list = visibleList();
    if (m_allVisible && m_keysValid && m_keys.size() != list.size())
        dropKeys();
    const size_t p = size_t(pos);
    if (m_gapLen == 0)
        m_gapPos = p;
    // Moving the gap to p shifts only the entries between its old and its new place.
    auto move = [&](auto& v) {
        if (p > m_gapPos)
            std::move(v.begin() + qsizetype(m_gapPos + m_gapLen), v.begin() + qsizetype(p + m_gapLen),
                      v.begin() + qsizetype(m_gapPos));
        else if (p < m_gapPos)
            std::move_backward(v.begin() + qsizetype(p), v.begin() + qsizetype(m_gapPos),
                               v.begin() + qsizetype(m_gapPos + m_gapLen));
    };
    move(list);
    if (m_allVisible && m_keysValid)
        move(m_keys);
    m_gapPos = p;
    ++m_gapLen;
    if (!m_allVisible)
        ++m_orderDead;
}

void TRecordOrder::settle() {
    if (m_gapLen > 0) {
        std::vector<int>& list = visibleList();
        const auto first = qsizetype(m_gapPos);
        const auto last = qsizetype(m_gapPos + m_gapLen);
        if (m_allVisible && m_keysValid) {
            if (m_keys.size() == list.size())
                m_keys.erase(m_keys.begin() + first, m_keys.begin() + last);
            else
                dropKeys();
        }
        list.erase(list.begin() + first, list.begin() + last);
        m_gapPos = 0;
        m_gapLen = 0;
    }
    if (m_orderDead > 0) {
        mapOrder([this](int slot) { return m_data.isLive(slot) ? slot : -1; });
        m_orderDead = 0;
    }
}

template <typename Map> void TRecordOrder::mapOrder(Map map) {
    const bool withKeys = m_keysValid && m_keys.size() == m_order.size();
    size_t w = 0;
    for (size_t r = 0; r < m_order.size(); ++r) {
        const int s = map(m_order[r]);
        if (s < 0)
            continue;
        m_order[w] = s;
        if (withKeys)
            m_keys[w] = m_keys[r];
        ++w;
    }
    m_order.resize(w);
    if (withKeys)
        m_keys.resize(w);
    else
        dropKeys();
}

void TRecordOrder::renumber(const std::vector<int>& map) {
    // The table no longer tells which of the old slots were dead: the map does.
    m_orderDead = 0;
    settle();
    mapOrder([&map](int slot) { return map[size_t(slot)]; });
    size_t w = 0;
    for (int slot : m_visible)
        if (map[size_t(slot)] >= 0)
            m_visible[w++] = map[size_t(slot)];
    m_visible.resize(w);
}

// --- keys

void TRecordOrder::dropKeys() {
    m_keysValid = false;
    m_keys.clear();
    m_keys.shrink_to_fit();
}

bool TRecordOrder::packKey(const TCell& value, quint64& out, bool* exact) const {
    bool whole = true;
    if (value.null) {
        out = 0;
    } else if (m_data.column(m_indexFields[0]).storage == TStorageClass::Int) {
        out = packIntKey(value.i);
    } else {
        whole = packTextKey(QStringView(value.t), m_keysLatin1, out);
        if (!whole && m_keysLatin1 && out == 0)
            return false;
    }
    // Null, the empty text and the smallest integer all have key 0.
    if (exact)
        *exact = whole && out != 0;
    return true;
}

bool TRecordOrder::keyOfSlot(int slot, quint64& out) const {
    const int f = m_indexFields[0];
    if (m_data.isNull(slot, f) || m_data.column(f).storage == TStorageClass::Int) {
        TCell cell;
        cell.null = m_data.isNull(slot, f);
        if (!cell.null)
            cell.i = m_data.intAt(slot, f);
        return packKey(cell, out);
    }
    // The text is packed where it is stored, as packKey packs a text.
    const bool whole = packTextKey(m_data.textAt(slot, f), m_keysLatin1, out);
    return whole || !m_keysLatin1 || out != 0;
}

void TRecordOrder::keysInsert(size_t pos, int slot) {
    if (!m_keysValid)
        return;
    quint64 key;
    if (!keyOfSlot(slot, key) || pos > m_keys.size()) {
        dropKeys();
        return;
    }
    m_keys.insert(m_keys.begin() + qsizetype(pos), key);
}

void TRecordOrder::keysErase(size_t pos) {
    if (!m_keysValid)
        return;
    if (pos >= m_keys.size()) {
        dropKeys();
        return;
    }
    m_keys.erase(m_keys.begin() + qsizetype(pos));
}

void TRecordOrder::narrowByKeys(const TCell& value, size_t& first, size_t& last, bool& exact) const {
    first = 0;
    last = m_order.size();
    exact = false;
    quint64 k;
    if (!m_keysValid || m_keys.size() != m_order.size() || !packKey(value, k, &exact))
        return;
    first = lowerBoundKeys(m_keys.data(), m_keys.size(), k);
    // Runs of equal keys are short: gallop to the run's end instead of a second full search.
    size_t step = 1;
    size_t lo = first;
    while (lo + step < m_keys.size() && m_keys[lo + step] == k) {
        lo += step;
        step *= 2;
    }
    const size_t hi = std::min(lo + step, m_keys.size());
    last = size_t(std::upper_bound(m_keys.begin() + qsizetype(lo), m_keys.begin() + qsizetype(hi), k) -
                  m_keys.begin());
    if (first == last)
        exact = true; // no key equals k: no record has the value
}
