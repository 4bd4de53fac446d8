// Inner state of TDataSet, shared by the engine's units (cursor and editing, record order, fields).
// Not part of the public interface.
#pragma once

#include "dataset/dataset.h"
#include "dataset/fieldvalue.h"
#include "dataset/filterexpr.h"
#include "dataset/tabledata.h"

#include <QList>
#include <memory>
#include <vector>

class TDataSource;

// Reads one stored record for the filter evaluator straight from the columns.
class TSlotFilterRecord : public TFilterRecord {
public:
    TSlotFilterRecord(const TTableData& data, int slot) : m_data(data), m_slot(slot) {}
    void setSlot(int slot) { m_slot = slot; }
    bool isNull(int field) const override { return m_data.isNull(m_slot, field); }
    qint64 intValue(int field) const override { return m_data.intAt(m_slot, field); }
    double floatValue(int field) const override { return m_data.floatAt(m_slot, field); }
    TTextView textValue(int field) const override { return m_data.textAt(m_slot, field); }

private:
    const TTableData& m_data;
    int m_slot;
};

struct TDataSet::Impl {
    TDataSet* q = nullptr;
    TTableData data;
    // The record being edited or inserted lives in slot 0 of this one-row table until Post.
    TTableData buf;

    // Every live slot in display order: index order when an index is set, else the order of
    // appending and inserting. Sorted by (index key, slot) so a record is found by binary search.
    std::vector<int> order;
    // The slots passing filter and master restriction, in display order; when allVisible is set it
    // is not maintained and `order` is the visible list.
    std::vector<int> visible;
    bool allVisible = true;

    int cur = -1; // position in the visible list; -1 when it is empty
    bool bof = true;
    bool eof = true;
    int editSlot = -1;       // dsEdit: the slot whose copy sits in buf
    int insertPos = -1;      // dsInsert: visible position where the new record appears
    int insertOrderPos = -1; // dsInsert without index: position in `order`; -1 = at the end
    int curBeforeInsert = -1;
    int paintSlot = -1; // >= 0: fields read this stored slot (grid painting, per-record filter)

    std::vector<int> indexFields; // field indexes of IndexFieldNames
    std::unique_ptr<TFilterExpr> filter;
    bool filterPending = false; // text set before the fields were known: compile at Open

    QList<TDataSource*> sources;
    bool contentChanged = false; // since Open/load: decides the save on close
    bool loadFailed = false;
    bool inNewRecord = false;

    // Master-detail restriction: detail field indexes and the master's current values.
    bool masterActive = false;
    std::vector<int> masterDetailFields;
    QList<QMetaObject::Connection> masterConnections;
    bool masterEmpty = false; // the master has no current record: nothing passes
    std::vector<TCell> masterValues;

    bool filterCaseInsensitive = false; // what the compiled filter was built with
    std::vector<qint64> autoIncNext;    // per field; 0 = not yet computed

    // Deleting many records one after another must not shift the whole list each time: the
    // visible list (`order` when allVisible, else `visible`) keeps the entries of deleted records
    // as a gap at [gapPos, gapPos + gapLen) of the vector, which the next delete moves only as far
    // as the cursor moved. Under a restriction the deleted slots also stay in `order` (counted by
    // orderDead). settle() removes both; whatever reads the vectors directly settles first, while
    // count() and slotAt() see past the gap.
    size_t gapPos = 0;
    size_t gapLen = 0;
    int orderDead = 0;
    void eraseVisible(int pos); // the entry at visible position pos, with its key when allVisible
    void settle();

    // --- visible list
    int count() const { return int((allVisible ? order.size() : visible.size()) - gapLen); }
    int slotAt(int pos) const {
        const size_t at = size_t(pos) < gapPos ? size_t(pos) : size_t(pos) + gapLen;
        return allVisible ? order[at] : visible[at];
    }
    std::vector<int>& visibleList() {
        settle();
        return allVisible ? order : visible;
    }
    int currentSlot() const { return cur >= 0 && cur < count() ? slotAt(cur) : -1; }
    // The live slots in the order without an index (the order of appending and inserting), for
    // saving; null when an index is set (its order is not the records' own).
    const std::vector<int>* naturalRows();

    // Where fields read: the painted slot, the edit buffer or the current record. False when
    // there is no record to read, or the field is no column of the table (a retired field).
    bool readPos(const TTableData*& table, int& slot, int field) const;
    // Field objects whose definitions a load or CreateDataSet replaced. They are kept until the
    // dataset goes, with index -1, so a pointer someone kept reads null and cannot write.
    QList<TField*> retiredFields;
    void retireFields(QList<TField*>& fields);
    // Checks that the current record may be written through `field`; raises otherwise.
    void checkWritable(const TField* field) const;
    void afterWrite(TField* field);
    void checkBrowseMode();    // posts a modified pending record, cancels an unmodified one
    void placeCursor(int pos); // clamps into the visible list
    void resetBuffer();

    // --- order (datasetorder.cpp)
    int compareSlots(int a, int b) const;                          // by index key, then slot
    int compareKey(int slot, const std::vector<TCell>& key) const; // the first key.size() index fields
    bool hasIndex() const { return !indexFields.empty(); }
    void sortOrder();
    bool passes(int slot); // filter, OnFilterRecord and master
    bool restricted() const;
    void rebuildVisible();
    void restartAtFirst(); // rebuilds the visible list and puts the cursor on its first record (Bof)
    int findInList(const std::vector<int>& list, int slot) const; // -1 when absent
    int insertPosition(const std::vector<int>& list, int slot) const;
    int findSlotById(qint64 id) const; // -1 when absent or dead
    // For ids out of slot order: (id, slot) of the slots [0, idIndexSlots) sorted by id, valid for
    // the layout stamp idIndexStamp. Slots appended since take fresh rising ids, searched apart.
    mutable std::vector<std::pair<qint64, int>> idIndex;
    mutable int idIndexSlots = 0;
    mutable quint64 idIndexStamp = 0;
    void maybeCompact();

    // The leading index field's 64-bit keys, aligned with `order` while keysValid: the biased
    // integer, or a text's first code units packed big-endian (seven of 8 bits when keysLatin1,
    // else three of 16 bits) and its length capped at one more, so key order never contradicts
    // record order and equal keys of short texts are equal texts. Null is 0. Searches use them to
    // keep out of the records; Post and Delete keep them in step.
    std::vector<quint64> keys;
    bool keysValid = false;
    bool keysLatin1 = false;
    void dropKeys();
    // False when the mode cannot hold the value. exact: equal keys mean equal values.
    bool packKey(const TCell& value, quint64& out, bool* exact = nullptr) const;
    bool keyOfSlot(int slot, quint64& out) const;
    void keysInsert(size_t pos, int slot);
    void keysErase(size_t pos);
    // The part [first, last) of `order` that can hold the first record whose leading index value
    // equals value; the whole list when the keys cannot tell. exact: every record of the part
    // has that value, so the first of them is the one (and an empty part means none has it).
    void narrowByKeys(const TCell& value, size_t& first, size_t& last, bool& exact) const;

    // Locate's last key field list, so that repeated searches skip splitting and name look-ups.
    QString locateNames;
    QList<TField*> locateFields;

    // --- notifications (dataset.cpp)
    void notifyChanged();
    void notifyScrolled();
    void notifyRecord(TField* field);
    void notifyState();
    bool quiet() const;
};
