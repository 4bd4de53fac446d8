/*
 * Holds the column store behind a dataset table: integer columns that widen on demand, text
 * columns that pack every text into one growable arena, and the slot and record-id bookkeeping of
 * TTableData. appendSlot grows every column by one null slot, and the set methods write into the
 * vector of the column's storage class. kill drops a slot's text and bytes at once but keeps the
 * slot; compact later slides live slots down, truncates, and returns the old-to-new map. Text
 * writes append to the arena and leave the replaced copy as garbage, which collectGarbage, run
 * after each write, reclaims by rewriting the arena. Arenas of 256 KiB and up are mmap'ed and
 * smaller ones malloc'ed, so allocating, freeing and resizing must be given the same capacity to
 * pick the same side.
 */
#include "dataset/tabledata.h"

#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace {

// Atomic and process-wide, so two tables never get the same stamp; the first call returns 1, and 0
// is left to a table never reset.
quint64 newLayoutStamp() {
    static std::atomic<quint64> last{0};
    return ++last;
}

// Seven bits per byte: 300 is at least 0x80, 300 >> 7 = 2 is not, so 300 takes 2 bytes.
int varintSize(quint64 v) {
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Low seven bits first, with the high bit set on every byte but the last: 300 = 0x12C gives 0xAC,
// 0x02. Returns the position behind the last byte written.
char* putVarint(char* p, quint64 v) {
    while (v >= 0x80) {
        *p++ = char(v | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    return p;
}

// Whether all units of s are below 256: eight at a time through two 64-bit words.
bool fitsLatin1(QStringView s) {
    const char16_t* p = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 a, b;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 4, 8);
        // Each 16-bit lane of a and b is one unit in native order, so the mask picks every unit's
        // high byte whatever the byte order.
        if ((a | b) & 0xFF00FF00FF00FF00ull)
            return false;
    }
    for (; i < n; ++i)
        if (p[i] > 0xFF)
            return false;
    return true;
}

// The number of Latin-1 characters of well-formed UTF-8 whose characters are all below U+0100;
// -1 for any other text.
qsizetype latin1SizeOfUtf8(const uchar* s, qsizetype n) {
    qsizetype i = 0;
    // Skips eight ASCII bytes at a time; a word holding a byte of 0x80 or more stops the loop, and
    // the byte loop below starts over at that word.
    for (; i + 8 <= n; i += 8) {
        quint64 x;
        std::memcpy(&x, s + i, 8);
        if (x & 0x8080808080808080ull)
            break;
    }
    qsizetype units = i;
    while (i < n) {
        const uchar b = s[i];
        if (b < 0x80) {
            ++i;
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            i += 2;
        } else {
            return -1;
        }
        ++units;
    }
    return units;
}

// Arenas from this size on are pages mapped for them alone: growing one moves its pages instead of
// copying them, untouched spare room costs nothing, and freeing returns it to the system at once.
constexpr size_t mappedArena = size_t(256) << 10;

char* allocArena(size_t capacity) {
    void* p;
    if (capacity >= mappedArena) {
        p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            p = nullptr;
    } else {
        p = std::malloc(capacity);
    }
    return static_cast<char*>(p);
}

void freeArena(char* arena, size_t capacity) {
    if (!arena)
        return;
    if (capacity >= mappedArena)
        ::munmap(arena, capacity);
    else
        std::free(arena);
}

// The arena with the first `used` bytes kept, or null (the old one intact) when there is no memory.
char* resizeArena(char* arena, size_t capacity, size_t used, size_t newCapacity) {
    // Both sizes are mapped, so the pages move. On failure the old mapping stays and null is
    // returned.
    if (arena && capacity >= mappedArena && newCapacity >= mappedArena) {
        void* p = ::mremap(arena, capacity, newCapacity, MREMAP_MAYMOVE);
        return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    // Both sizes are on the heap. realloc leaves the block intact on failure and acts as malloc on
    // a null arena.
    if (capacity < mappedArena && newCapacity < mappedArena)
        return static_cast<char*>(std::realloc(arena, newCapacity));
    // Crossing the threshold takes a new block and a copy. On failure the old arena is neither
    // copied nor freed.
    char* fresh = allocArena(newCapacity);
    if (fresh && arena) {
        std::memcpy(fresh, arena, std::min(used, newCapacity));
        freeArena(arena, capacity);
    }
    return fresh;
}

} // namespace

// --- TIntColumn

void TIntColumn::reserve(size_t count) {
    // Remembered so that widen() can reserve the same count at the new width.
    m_reserved = count;
    m_raw.reserve(count << m_shift);
}

// Steps the width up until v fits: shift 1 holds -32768..32767, shift 2 holds 32 bits, and shift 3
// holds everything. For example, 40000 in a 1-byte column skips shift 1 and lands on 4 bytes per
// value.
void TIntColumn::widen(qint64 v) {
    unsigned shift = m_shift;
    qint64 lo = m_min, hi = m_max;
    while (v < lo || v > hi) {
        ++shift;
        if (shift == 3) {
            lo = std::numeric_limits<qint64>::min();
            hi = std::numeric_limits<qint64>::max();
        } else {
            hi = (qint64(1) << ((8 << shift) - 1)) - 1;
            lo = -hi - 1;
        }
    }
    const size_t n = size();
    std::vector<unsigned char> raw;
    // Reserves for the larger of the current size and the last reserve() count, so an earlier
    // reserve still holds at the new width.
    raw.reserve(std::max(n, m_reserved) << shift);
    raw.resize(n << shift);
    TIntColumn wider;
    wider.m_shift = shift;
    wider.m_raw = std::move(raw);
    // Each value is read at the old width through this column and stored at the new width through
    // wider. store() never checks the range of wider, which keeps the defaults.
    for (size_t slot = 0; slot < n; ++slot)
        wider.store(slot, (*this)[slot]);
    m_raw = std::move(wider.m_raw);
    m_shift = shift;
    m_min = lo;
    m_max = hi;
}

// --- TTextColumn

TTextColumn::TTextColumn(const TTextColumn& other)
    : m_at32(other.m_at32), m_at64(other.m_at64), m_big(other.m_big), m_used(other.m_used),
      m_capacity(other.m_used + TTextColumn::readableBeyond), m_liveBytes(other.m_liveBytes),
      m_wideCount(other.m_wideCount) {
    // The copy gets exactly the bytes in use, garbage included, plus the readable tail. If
    // allocation fails it throws before any arena is owned.
    if (other.m_arena) {
        m_arena = allocArena(m_capacity);
        if (!m_arena)
            throw std::bad_alloc();
        std::memcpy(m_arena, other.m_arena, m_used);
    }
}

TTextColumn::TTextColumn(TTextColumn&& other) noexcept
    : m_at32(std::move(other.m_at32)), m_at64(std::move(other.m_at64)), m_big(other.m_big),
      m_arena(other.m_arena), m_used(other.m_used), m_capacity(other.m_capacity),
      m_liveBytes(other.m_liveBytes), m_wideCount(other.m_wideCount) {
    // Leaves the source as a default-constructed column, with m_used at 1 and no arena, so its
    // destructor frees nothing.
    other.m_at32.clear();
    other.m_at64.clear();
    other.m_big = false;
    other.m_arena = nullptr;
    other.m_used = 1;
    other.m_capacity = 0;
    other.m_liveBytes = 0;
    other.m_wideCount = 0;
}

TTextColumn& TTextColumn::operator=(const TTextColumn& other) {
    // Copies into a temporary first, so a throwing copy leaves this column unchanged.
    if (this != &other)
        *this = TTextColumn(other);
    return *this;
}

TTextColumn& TTextColumn::operator=(TTextColumn&& other) noexcept {
    // The move constructor is the one place that knows how to take an arena over and leave the
    // source empty; the destructor the one that frees it.
    if (this != &other) {
        this->~TTextColumn();
        new (this) TTextColumn(std::move(other));
    }
    return *this;
}

TTextColumn::~TTextColumn() {
    freeArena(m_arena, m_capacity);
}

// Continues a prefix whose first byte, p[-1], had its high bit set, and advances p past the last
// byte. For example, 0xAC 0x02 gives 0x2C | (2 << 7) = 300.
quint64 TTextColumn::readLongPrefix(const uchar*& p) {
    // The first byte was read already; p points behind it.
    quint64 v = p[-1] & 0x7F;
    for (int shift = 7;; shift += 7) {
        const uchar b = *p++;
        v |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
}

size_t TTextColumn::footprint(quint64 offset, bool& wide) const {
    const uchar* start = reinterpret_cast<const uchar*>(m_arena) + offset;
    const uchar* p = start;
    quint64 prefix = *p++;
    if (prefix >= 0x80)
        prefix = readLongPrefix(p);
    wide = (prefix & 1) != 0;
    // For example, prefix 300 has its low bit clear, so it is Latin-1 with 150 units: 2 prefix
    // bytes plus 150 gives 152. Padding before a UTF-16 text is not counted.
    return size_t(p - start) + size_t(prefix >> 1) * (wide ? 2 : 1);
}

void TTextColumn::append() {
    if (m_big)
        m_at64.push_back(0);
    else
        m_at32.push_back(0);
}

void TTextColumn::reserve(size_t count) {
    if (m_big)
        m_at64.reserve(count);
    else
        m_at32.reserve(count);
}

void TTextColumn::truncate(size_t count) {
    if (m_big)
        m_at64.resize(count);
    else
        m_at32.resize(count);
    collectGarbage();
}

// The bytes stay in the arena as garbage; only the live counts drop and the entry goes to 0. An
// empty slot is left alone.
void TTextColumn::release(size_t slot) {
    const quint64 offset = entry(slot);
    if (offset == 0)
        return;
    bool wide = false;
    m_liveBytes -= footprint(offset, wide);
    m_wideCount -= wide ? 1 : 0;
    setEntry(slot, 0);
}

void TTextColumn::grow(size_t need) {
    const size_t end = m_used + need + readableBeyond;
    if (end < m_used)
        throw std::bad_alloc();
    // Offsets to come stay below m_used + need. Once one could pass 32 bits, all entries switch to
    // 64-bit before any such offset is stored, whether or not the arena has to grow.
    if (!m_big && m_used + need - 1 > std::numeric_limits<quint32>::max()) {
        m_at64.assign(m_at32.begin(), m_at32.end());
        m_at32.clear();
        m_at32.shrink_to_fit();
        m_big = true;
    }
    if (end <= m_capacity)
        return;
    // Grows by at least half, and by at least 64 bytes: capacity 1000 needing 1010 becomes 1500.
    size_t capacity = std::max<size_t>({end, m_capacity + m_capacity / 2, 64});
    char* arena = resizeArena(m_arena, m_capacity, m_used, capacity);
    // If the larger block fails, retries with the exact size; the old arena is still valid, since
    // resizeArena leaves it intact on failure.
    if (!arena) {
        capacity = end;
        arena = resizeArena(m_arena, m_capacity, m_used, capacity);
        if (!arena)
            throw std::bad_alloc();
    }
    m_arena = arena;
    m_capacity = capacity;
}

char* TTextColumn::place(size_t slot, qsizetype units, bool wide) {
    const quint64 prefix = (quint64(units) << 1) | (wide ? 1 : 0);
    const size_t prefixSize = size_t(varintSize(prefix));
    // UTF-16 units must start at an even offset. With m_used = 10 and a 1-byte prefix, one pad
    // byte puts the prefix at 11 and the units at 12.
    const size_t pad = wide && ((m_used + prefixSize) & 1) ? 1 : 0;
    const size_t bytes = size_t(units) * (wide ? 2 : 1);
    grow(pad + prefixSize + bytes);
    const size_t offset = m_used + pad;
    char* p = putVarint(m_arena + offset, prefix);
    m_used = offset + prefixSize + bytes;
    // Runs after grow, so a throwing grow leaves the slot's old text in place. footprint can still
    // read the old text, since grow keeps the first m_used bytes.
    release(slot);
    setEntry(slot, offset);
    m_liveBytes += prefixSize + bytes;
    m_wideCount += wide ? 1 : 0;
    return p;
}

void TTextColumn::set(size_t slot, TTextView text) {
    const qsizetype units = text.size();
    if (units == 0) {
        release(slot);
    } else if (text.isLatin1()) {
        const char* src = text.latin1().data();
        // The text may live in the arena, which placing can move.
        const bool inside = m_arena && src >= m_arena && src < m_arena + m_used;
        // Kept as an offset because src itself would dangle once the arena moves.
        const size_t from = inside ? size_t(src - m_arena) : 0;
        char* p = place(slot, units, false);
        std::memcpy(p, inside ? m_arena + from : src, size_t(units));
    } else if (fitsLatin1(text.utf16())) {
        const char16_t* src = text.utf16().utf16();
        // Not a text of this arena, whose UTF-16 texts never fit Latin-1; placing cannot move it.
        char* p = place(slot, units, false);
        for (qsizetype i = 0; i < units; ++i)
            p[i] = char(src[i]);
    } else {
        const char* src = reinterpret_cast<const char*>(text.utf16().utf16());
        const bool inside = m_arena && src >= m_arena && src < m_arena + m_used;
        const size_t from = inside ? size_t(src - m_arena) : 0;
        char* p = place(slot, units, true);
        std::memcpy(p, inside ? m_arena + from : src, size_t(units) * 2);
    }
    // Runs only after the copy, because it may replace the arena that the source view points into.
    collectGarbage();
}

bool TTextColumn::setUtf8(size_t slot, const char* utf8, qsizetype size) {
    const uchar* s = reinterpret_cast<const uchar*>(utf8);
    const qsizetype units = latin1SizeOfUtf8(s, size);
    // Returns before anything is touched, so the slot keeps its text.
    if (units < 0)
        return false;
    if (units == 0) {
        release(slot);
        collectGarbage();
        return true;
    }
    char* p = place(slot, units, false);
    // Equal counts mean pure ASCII, which copies byte for byte.
    if (units == size) {
        std::memcpy(p, utf8, size_t(size));
    } else {
        for (qsizetype i = 0; i < size; ++i) {
            const uchar b = s[i];
            if (b < 0x80) {
                *p++ = char(b);
            } else {
                *p++ = char(((b & 0x03) << 6) | (s[i + 1] & 0x3F));
                ++i;
            }
        }
    }
    collectGarbage();
    return true;
}

void TTextColumn::collectGarbage() {
    // With no live text the arena is reused from byte 1 without copying.
    if (m_liveBytes == 0) {
        m_used = 1;
        return;
    }
    const size_t garbage = m_used - 1 - m_liveBytes;
    // Garbage counts every byte but byte 0 that no live text holds, pads included. It is reclaimed
    // only when it exceeds the live bytes and is at least 4096: 10000 live and 12000 garbage is
    // rewritten, but 3000 and 3500 is kept.
    if (garbage <= m_liveBytes || garbage < 4096)
        return;
    // Copies the texts in slot order into a fresh arena with a quarter of room to spare.
    const size_t capacity = 1 + m_liveBytes + m_wideCount + m_liveBytes / 4 + readableBeyond + 64;
    char* arena = allocArena(capacity);
    if (!arena)
        return; // the garbage stays; the texts are intact
    size_t used = 1;
    const size_t n = size();
    for (size_t slot = 0; slot < n; ++slot) {
        const quint64 offset = entry(slot);
        if (offset == 0)
            continue;
        bool wide = false;
        const size_t bytes = footprint(offset, wide);
        if (wide) {
            // Keeps the units at an even offset: the prefix ends where they begin.
            const size_t prefixSize = bytes - size_t(at(slot).size()) * 2;
            used += (used + prefixSize) & 1;
        }
        std::memcpy(arena + used, m_arena + offset, bytes);
        setEntry(slot, used);
        used += bytes;
    }
    freeArena(m_arena, m_capacity);
    m_arena = arena;
    m_used = used;
    m_capacity = capacity;
}

// Clearing before resizing gives every field a fresh column; the storage class follows the field
// type. Ids go back to implicit, and a new stamp marks the renumbering.
void TTableData::reset(const TFieldDefs& defs) {
    m_defs = defs;
    m_columns.clear();
    m_columns.resize(defs.Count());
    for (int f = 0; f < defs.Count(); ++f) {
        m_columns[f].type = defs[f].DataType;
        m_columns[f].storage = storageClassOf(defs[f].DataType);
    }
    m_idsImplicit = true;
    m_ids.clear();
    m_ids.shrink_to_fit();
    m_live.clear();
    m_liveCount = 0;
    m_nextId = 1;
    m_maxId = 0;
    m_idsAscending = true;
    m_layoutStamp = newLayoutStamp();
}

void TTableData::setNextId(qint64 id) {
    // For example, with m_maxId 7, setNextId(3) makes the next id 8.
    m_nextId = std::max(id, m_maxId + 1);
}

void TTableData::keepIds() {
    if (!m_idsImplicit)
        return;
    // Writes slot + 1 for every existing slot, then stores ids from here on. Reserving to the live
    // vector's capacity keeps later appends from reallocating early.
    m_ids.reserve(m_live.capacity());
    for (size_t slot = 0; slot < m_live.size(); ++slot)
        m_ids.push_back(qint64(slot) + 1);
    m_idsImplicit = false;
}

void TTableData::reserve(int count) {
    if (!m_idsImplicit)
        m_ids.reserve(count);
    m_live.reserve(count);
    for (TColumn& c : m_columns) {
        c.isNull.reserve(count);
        switch (c.storage) {
        case TStorageClass::Int:
            c.ints.reserve(count);
            break;
        case TStorageClass::Float:
            c.floats.reserve(count);
            break;
        case TStorageClass::Text:
            c.texts.reserve(count);
            break;
        case TStorageClass::Bytes:
            c.blobs.reserve(count);
            break;
        }
    }
}

int TTableData::appendSlot(qint64 id) {
    if (id < 0)
        id = m_nextId;
    if (id >= m_nextId)
        m_nextId = id + 1;
    m_maxId = std::max(m_maxId, id);
    // Compares with the last slot's id before the new slot is pushed.
    m_idsAscending = m_idsAscending && (m_live.empty() || id > idOf(slotCount() - 1));
    // Ids stay implicit only while id is the slot count plus one. With 3 slots, id 4 keeps them
    // implicit; id 10 first stores 1, 2, 3, then 10.
    if (m_idsImplicit && id != qint64(m_live.size()) + 1)
        keepIds();
    if (!m_idsImplicit)
        m_ids.push_back(id);
    m_live.push_back(true);
    ++m_liveCount;
    // Only the vector of the column's storage class grows; the others stay empty.
    for (TColumn& c : m_columns) {
        c.isNull.push_back(true);
        switch (c.storage) {
        case TStorageClass::Int:
            c.ints.append(0);
            break;
        case TStorageClass::Float:
            c.floats.push_back(0.0);
            break;
        case TStorageClass::Text:
            c.texts.append();
            break;
        case TStorageClass::Bytes:
            c.blobs.emplace_back();
            break;
        }
    }
    return slotCount() - 1;
}

void TTableData::kill(int slot) {
    // A second kill of the same slot changes nothing, so m_liveCount drops once. Integer and float
    // values and the null flags stay until compact.
    if (m_live[size_t(slot)]) {
        m_live[size_t(slot)] = false;
        --m_liveCount;
        // Release the heavy payload at once; the slot itself goes at the next compact().
        for (TColumn& c : m_columns) {
            if (c.storage == TStorageClass::Text)
                c.texts.clear(size_t(slot));
            else if (c.storage == TStorageClass::Bytes)
                c.blobs[slot] = QByteArray();
        }
    }
}

std::vector<int> TTableData::compact() {
    m_layoutStamp = newLayoutStamp();
    const int n = slotCount();
    // With no dead slot, w always equals r, so m_ids, which may be empty while ids are implicit,
    // is never indexed.
    if (m_liveCount != n)
        keepIds(); // the ids of the slots behind a removed one stop matching their slot numbers
    std::vector<int> map(n, -1);
    int w = 0;
    // For example, live, dead, live gives the map {0, -1, 1}, and slot 2 moves to 1.
    for (int r = 0; r < n; ++r) {
        if (!m_live[r])
            continue;
        map[r] = w;
        if (w != r) {
            m_ids[size_t(w)] = m_ids[size_t(r)];
            m_live[size_t(w)] = true;
            for (TColumn& c : m_columns) {
                c.isNull[w] = c.isNull[r];
                switch (c.storage) {
                case TStorageClass::Int:
                    c.ints.set(size_t(w), c.ints[size_t(r)]);
                    break;
                case TStorageClass::Float:
                    c.floats[w] = c.floats[r];
                    break;
                case TStorageClass::Text:
                    // Slot r keeps the same offset, but a later move overwrites it or the truncate
                    // below cuts it off, so no text ends up counted twice.
                    c.texts.moveSlot(size_t(w), size_t(r));
                    break;
                case TStorageClass::Bytes:
                    c.blobs[w] = std::move(c.blobs[r]);
                    break;
                }
            }
        }
        ++w;
    }
    if (!m_idsImplicit)
        m_ids.resize(size_t(w));
    m_live.resize(size_t(w));
    for (TColumn& c : m_columns) {
        c.isNull.resize(w);
        switch (c.storage) {
        case TStorageClass::Int:
            c.ints.truncate(size_t(w));
            break;
        case TStorageClass::Float:
            c.floats.resize(w);
            break;
        case TStorageClass::Text:
            c.texts.truncate(size_t(w));
            break;
        case TStorageClass::Bytes:
            c.blobs.resize(w);
            break;
        }
    }
    m_liveCount = w;
    return map;
}

void TTableData::setNull(int slot, int f) {
    TColumn& c = m_columns[f];
    // The old payload is dropped as well: text and bytes are released, and numbers become 0, which
    // never widens the integer column.
    c.isNull[size_t(slot)] = true;
    if (c.storage == TStorageClass::Text)
        c.texts.clear(size_t(slot));
    else if (c.storage == TStorageClass::Bytes)
        c.blobs[slot] = QByteArray();
    else if (c.storage == TStorageClass::Int)
        c.ints.set(size_t(slot), 0);
    else
        c.floats[slot] = 0.0;
}

void TTableData::setInt(int slot, int f, qint64 v) {
    // May widen the whole column: storing 1000 in a 1-byte column turns every value into 2 bytes.
    m_columns[f].ints.set(size_t(slot), v);
    m_columns[f].isNull[size_t(slot)] = false;
}

void TTableData::setFloat(int slot, int f, double v) {
    m_columns[f].floats[slot] = v;
    m_columns[f].isNull[size_t(slot)] = false;
}

void TTableData::setText(int slot, int f, TTextView v) {
    // May move the arena, so views from earlier textAt calls on this column stop being valid.
    m_columns[f].texts.set(size_t(slot), v);
    m_columns[f].isNull[size_t(slot)] = false;
}

void TTableData::setBytes(int slot, int f, const QByteArray& v) {
    m_columns[f].blobs[slot] = v;
    m_columns[f].isNull[size_t(slot)] = false;
}
