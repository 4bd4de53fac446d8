// The record store of a dataset: one typed column per field, rows addressed by slot.
#pragma once

#include "dataset/field.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct TColumn {
    TFieldType type = ftUnknown;
    TStorageClass storage = TStorageClass::Int;
    std::vector<qint64> ints;
    std::vector<double> floats;
    std::vector<QString> texts;
    std::vector<QByteArray> blobs;
    std::vector<uint8_t> isNull; // 1 = null; one entry per slot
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

    int slotCount() const { return int(m_ids.size()); }
    int liveCount() const { return m_liveCount; }
    bool isLive(int slot) const { return m_live[slot] != 0; }
    qint64 idOf(int slot) const { return m_ids[slot]; }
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

    bool isNull(int slot, int f) const { return m_columns[f].isNull[slot] != 0; }
    void setNull(int slot, int f);
    qint64 intAt(int slot, int f) const { return m_columns[f].ints[slot]; }
    double floatAt(int slot, int f) const { return m_columns[f].floats[slot]; }
    const QString& textAt(int slot, int f) const { return m_columns[f].texts[slot]; }
    const QByteArray& bytesAt(int slot, int f) const { return m_columns[f].blobs[slot]; }
    void setInt(int slot, int f, qint64 v);
    void setFloat(int slot, int f, double v);
    void setText(int slot, int f, const QString& v);
    void setBytes(int slot, int f, const QByteArray& v);

private:
    TFieldDefs m_defs;
    std::vector<TColumn> m_columns;
    std::vector<qint64> m_ids;
    std::vector<uint8_t> m_live;
    int m_liveCount = 0;
    qint64 m_nextId = 1;
    qint64 m_maxId = 0; // largest id a slot took since reset()
    bool m_idsAscending = true;
    quint64 m_layoutStamp = 0;
};

// One value in the storage form of a column (see TStorageClass): of i, f, t and b only the member
// of the column's class counts.
struct TCell {
    bool null = true;
    qint64 i = 0;
    double f = 0.0;
    QString t;
    QByteArray b;
};

// Stores the cell's value (null when cell.null) into row `slot` of column f.
inline void setCell(TTableData& table, int slot, int f, const TCell& cell) {
    if (cell.null) {
        table.setNull(slot, f);
        return;
    }
    switch (table.column(f).storage) {
    case TStorageClass::Int:
        table.setInt(slot, f, cell.i);
        break;
    case TStorageClass::Float:
        table.setFloat(slot, f, cell.f);
        break;
    case TStorageClass::Text:
        table.setText(slot, f, cell.t);
        break;
    case TStorageClass::Bytes:
        table.setBytes(slot, f, cell.b);
        break;
    }
}

// Copies the value of src's row srcSlot into dst's row dstSlot, column f in both; the two tables
// have the same column types (they may be one table). Defined here so that the row copies of
// editing and posting inline it.
inline void copyCell(TTableData& dst, int dstSlot, const TTableData& src, int srcSlot, int f) {
    if (src.isNull(srcSlot, f)) {
        dst.setNull(dstSlot, f);
        return;
    }
    switch (src.column(f).storage) {
    case TStorageClass::Int:
        dst.setInt(dstSlot, f, src.intAt(srcSlot, f));
        break;
    case TStorageClass::Float:
        dst.setFloat(dstSlot, f, src.floatAt(srcSlot, f));
        break;
    case TStorageClass::Text:
        dst.setText(dstSlot, f, src.textAt(srcSlot, f));
        break;
    case TStorageClass::Bytes:
        dst.setBytes(dstSlot, f, src.bytesAt(srcSlot, f));
        break;
    }
}
