// The record store of a dataset: one typed column per field, rows addressed by slot.
#pragma once

#include "dataset/field.h"
#include "dataset/textview.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

// Which vector of a column holds a field type's values.
enum class TStorageClass { Int, Float, Text, Bytes };
// ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint, ftBoolean (0/1), ftCurrency and ftBCD (raw
// ten-thousandths) -> Int; ftFloat and the date types (TDateTime days) -> Float; string and memo
// types -> Text; ftBlob -> Bytes.
TStorageClass storageClassOf(TFieldType type);

// The texts of one column, one per slot. The characters of all texts share one arena: per text a
// length prefix (a variable-length number, units * 2, plus 1 for UTF-16) and its units, as Latin-1
// bytes when every character is below U+0100, else as UTF-16 at an even offset. A slot holds the
// arena offset of its text (32 bits while the arena is below 4 GB); offset 0 is the empty text.
// Writing a text appends it and leaves the one it replaces as garbage, reclaimed once the garbage
// outgrows the live texts. A view from at() stays valid until the column is written.
class TTextColumn {
public:
    TTextColumn() = default;
    TTextColumn(const TTextColumn& other);
    TTextColumn(TTextColumn&& other) noexcept;
    TTextColumn& operator=(const TTextColumn& other);
    TTextColumn& operator=(TTextColumn&& other) noexcept;
    ~TTextColumn();

    size_t size() const { return m_big ? m_at64.size() : m_at32.size(); }
    TTextView at(size_t slot) const {
        const quint64 offset = entry(slot);
        if (offset == 0)
            return TTextView();
        const uchar* p = reinterpret_cast<const uchar*>(m_arena) + offset;
        quint64 prefix = *p++;
        if (prefix >= 0x80)
            prefix = readLongPrefix(p);
        const qsizetype units = qsizetype(prefix >> 1);
        if (prefix & 1)
            return TTextView(QStringView(reinterpret_cast<const char16_t*>(p), units));
        return TTextView(QLatin1StringView(reinterpret_cast<const char*>(p), units));
    }
    // The arena keeps this many bytes readable behind its last text, so that a short text may be
    // read a whole word at a time; their values are unspecified.
    static constexpr size_t readableBeyond = 8;
    // Where the characters of the slot's text start, to fetch them ahead of reading.
    const void* address(size_t slot) const { return m_arena ? m_arena + entry(slot) : nullptr; }
    // True while no text holds a character above U+00FF.
    bool allLatin1() const { return m_wideCount == 0; }

    void append(); // one more slot, with the empty text
    void reserve(size_t count);
    // text may be a view into this column.
    void set(size_t slot, TTextView text);
    // Stores a UTF-8 text when every character of it is below U+0100 and it is well-formed;
    // false otherwise, leaving the slot as it was.
    bool setUtf8(size_t slot, const char* utf8, qsizetype size);
    void clear(size_t slot) { set(slot, TTextView()); }
    // For compaction: slot `to` takes the text of slot `from`, whose entry is left as it is. What
    // `to` held is dropped without being released, so it must be empty or held by another slot.
    void moveSlot(size_t to, size_t from) { setEntry(to, entry(from)); }
    // Keeps the first count slots; those dropped must be empty or held by a kept slot.
    void truncate(size_t count);

private:
    quint64 entry(size_t slot) const { return m_big ? m_at64[slot] : m_at32[slot]; }
    void setEntry(size_t slot, quint64 offset) {
        if (m_big)
            m_at64[slot] = offset;
        else
            m_at32[slot] = quint32(offset);
    }
    static quint64 readLongPrefix(const uchar*& p);
    // The bytes the text at offset takes, prefix included; wide tells whether it is UTF-16.
    size_t footprint(quint64 offset, bool& wide) const;
    void release(size_t slot);
    // Room for need more bytes behind m_used; may move the arena and widen the entries.
    void grow(size_t need);
    // Writes prefix and room for the units behind m_used; returns where the units go.
    char* place(size_t slot, qsizetype units, bool wide);
    void collectGarbage();

    std::vector<quint32> m_at32;
    std::vector<quint64> m_at64;
    bool m_big = false;
    char* m_arena = nullptr; // m_arena[0] belongs to the empty text and is never read
    size_t m_used = 1;
    size_t m_capacity = 0;
    size_t m_liveBytes = 0; // bytes of the texts slots hold, prefixes included
    size_t m_wideCount = 0; // slots holding a UTF-16 text
};

// The integers of one column, one per slot, each in as few bytes (1, 2, 4 or 8) as the widest
// value held needs; a value that does not fit widens the whole column.
class TIntColumn {
public:
    size_t size() const { return m_raw.size() >> m_shift; }
    qint64 operator[](size_t slot) const {
        const unsigned char* p = m_raw.data() + (slot << m_shift);
        switch (m_shift) {
        case 0:
            return qint8(*p);
        case 1: {
            qint16 v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 2: {
            qint32 v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: {
            qint64 v;
            std::memcpy(&v, p, 8);
            return v;
        }
        }
    }
    void append(qint64 v) {
        widenFor(v);
        m_raw.resize(m_raw.size() + (size_t(1) << m_shift));
        store(size() - 1, v);
    }
    void set(size_t slot, qint64 v) {
        widenFor(v);
        store(slot, v);
    }
    void reserve(size_t count);
    void truncate(size_t count) { m_raw.resize(count << m_shift); }

private:
    void widenFor(qint64 v) {
        if (v < m_min || v > m_max)
            widen(v);
    }
    void widen(qint64 v);
    void store(size_t slot, qint64 v) {
        unsigned char* p = m_raw.data() + (slot << m_shift);
        switch (m_shift) {
        case 0:
            *p = (unsigned char)(qint8(v));
            break;
        case 1: {
            const qint16 n = qint16(v);
            std::memcpy(p, &n, 2);
            break;
        }
        case 2: {
            const qint32 n = qint32(v);
            std::memcpy(p, &n, 4);
            break;
        }
        default:
            std::memcpy(p, &v, 8);
            break;
        }
    }

    std::vector<unsigned char> m_raw;
    unsigned m_shift = 0; // log2 of the bytes per value
    qint64 m_min = -128, m_max = 127;
    size_t m_reserved = 0;
};

struct TColumn {
    TFieldType type = ftUnknown;
    TStorageClass storage = TStorageClass::Int;
    TIntColumn ints;
    std::vector<double> floats;
    TTextColumn texts;
    std::vector<QByteArray> blobs;
    std::vector<bool> isNull; // true = null; one entry per slot
};

// Slots are only ever appended; a deleted record keeps its slot with live[slot] == 0 until
// compact(). Each slot carries a record id that is unique within the table and is what bookmarks
// refer to; ids survive save and load.
class TTableData {
public:
    void reset(const TFieldDefs& defs); // drops all rows, one empty column per definition
    const TFieldDefs& defs() const { return m_defs; }
    int columnCount() const { return int(m_columns.size()); }
    TColumn& column(int f) { return m_columns[f]; }
    const TColumn& column(int f) const { return m_columns[f]; }

    int slotCount() const { return int(m_live.size()); }
    int liveCount() const { return m_liveCount; }
    bool isLive(int slot) const { return m_live[size_t(slot)]; }
    qint64 idOf(int slot) const { return m_idsImplicit ? qint64(slot) + 1 : m_ids[size_t(slot)]; }
    qint64 nextId() const { return m_nextId; }
    // True while every slot's id is larger than the one before (a table built by appending; one
    // loaded from a file that kept its records in an order of their own need not be).
    bool idsAscending() const { return m_idsAscending; }
    // Changes whenever slots are renumbered (reset, compact); unique among all tables, so that a
    // table moved into another's place has another stamp too. Appending keeps it.
    quint64 layoutStamp() const { return m_layoutStamp; }
    // Sets the id the next appendSlot() hands out. It never goes below one more than the largest
    // id any slot took since reset(), so an id of a record deleted since is not handed out again.
    void setNextId(qint64 id);

    // A new slot with every value null; id < 0 takes the next free id. Returns the slot.
    int appendSlot(qint64 id = -1);
    void kill(int slot); // marks the slot deleted
    // Removes dead slots, keeping the order of the live ones. Returns old slot -> new slot
    // (-1 for removed slots).
    std::vector<int> compact();
    void reserve(int count);

    bool isNull(int slot, int f) const { return m_columns[f].isNull[size_t(slot)]; }
    void setNull(int slot, int f);
    qint64 intAt(int slot, int f) const { return m_columns[f].ints[slot]; }
    double floatAt(int slot, int f) const { return m_columns[f].floats[slot]; }
    // Valid until the column is written.
    TTextView textAt(int slot, int f) const { return m_columns[f].texts.at(size_t(slot)); }
    const QByteArray& bytesAt(int slot, int f) const { return m_columns[f].blobs[slot]; }
    void setInt(int slot, int f, qint64 v);
    void setFloat(int slot, int f, double v);
    void setText(int slot, int f, TTextView v); // v may be a view into this table
    void setText(int slot, int f, const QString& v) { setText(slot, f, TTextView(QStringView(v))); }
    void setBytes(int slot, int f, const QByteArray& v);

private:
    TFieldDefs m_defs;
    std::vector<TColumn> m_columns;
    void keepIds(); // stores the ids one by one from now on

    // While every slot's id is its slot number plus one (appended from an empty table, or loaded
    // so), the ids are not stored.
    bool m_idsImplicit = true;
    std::vector<qint64> m_ids;
    std::vector<bool> m_live;
    int m_liveCount = 0;
    qint64 m_nextId = 1;
    qint64 m_maxId = 0; // largest id a slot took since reset()
    bool m_idsAscending = true;
    quint64 m_layoutStamp = 0;
};
