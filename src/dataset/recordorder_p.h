// The record order of a dataset: which live slots of its table are shown and in which order, with
// the structures that find a record without walking them all. Not part of the public interface.
#pragma once

#include "dataset/fieldvalue.h"
#include "dataset/tabledata.h"

#include <utility>
#include <vector>

// Decides which records a dataset shows. The order asks it when the shown records are rebuilt and
// when a posted record takes its place.
class TRecordFilter {
public:
    virtual ~TRecordFilter() = default;
    // False when every record passes; the order then keeps no list of the shown records apart.
    virtual bool restricts() const = 0;
    // Whether the record in slot is shown. May raise.
    virtual bool passes(int slot) = 0;
    // Appends the slots of list that pass to out, in order. The same as passes() on each; a filter
    // may do it in one walk.
    virtual void select(const std::vector<int>& list, std::vector<int>& out) {
        for (int slot : list)
            if (passes(slot))
                out.push_back(slot);
    }
};

// The order of the live records of one table and the shown ("visible") part of it.
//
// Terms: the order list holds slots in display order. With index fields the display order is by
// the index fields' values (null first, numbers by value, text by code unit, bytes bytewise) and
// then by slot, so no two records tie and a record is found by binary search. Without index
// fields it is the order of appending and inserting. The visible list is the part of the order
// list that passed the filter, in the same order; while every record passes (allVisible) it is
// not kept, and the order list serves as the visible list. A visible position counts the shown
// records from 0.
//
// Invariants, holding between calls:
// - The order list, without the gap and the dead entries below, holds every live slot of the
//   table exactly once, sorted as above when there are index fields.
// - Without allVisible, the visible list, without the gap, is a subsequence of the order list:
//   the records that passed the filter when the list was rebuilt or the record was last placed.
// - The delete gap: the list that serves as the visible list keeps the entries of deleted records
//   at [gapPos, gapPos + gapLen) of its vector, so deleting one record after another shifts only
//   the entries between two deletes. count() and slotAt() look past the gap; every other reader
//   first settles, which removes it. Without allVisible the deleted slots also stay in the order
//   list, orderDead of them, wherever they were; settling drops the slots the table reports dead.
// - The keys: while keysValid, keys[i] is the packed key (see packKey) of the leading index field
//   of order[i], for every entry of the order list including gap and dead ones, and the keys of
//   the settled list never decrease. Key order never contradicts display order, and equal keys
//   marked whole (short texts, integers) mean equal values. Keys exist only for a leading field
//   stored as integer or text; anything that cannot keep them in step drops them.
// - The id index: for tables whose ids are not ascending, (id, slot) of the slots [0,
//   idIndexSlots) sorted by id, valid while the table's layout stamp is idIndexStamp.
//
// The table is read through a const reference; the caller changes it and then tells the order
// (insert, update, removeAt, renumber). After an exception from the filter the order keeps its
// invariants, but the visible list may lack records that pass.
class TRecordOrder {
public:
    TRecordOrder(const TTableData& data, TRecordFilter& filter) : m_data(data), m_filter(filter) {}
    TRecordOrder(const TRecordOrder&) = delete;
    TRecordOrder& operator=(const TRecordOrder&) = delete;

    // --- the order
    // Every live slot in slot order, all visible; keys and gap dropped. The index fields stay.
    void reset();
    // Field indexes of the table, leading first; empty = no index. The order list follows them
    // only after sort() (or sortBySlot() for none), which must come before any other call.
    void setIndexFields(const std::vector<int>& fields);
    const std::vector<int>& indexFields() const { return m_indexFields; }
    bool hasIndex() const { return !m_indexFields.empty(); }
    // Sorts the order list by the index fields and builds the keys; without index fields the
    // order of appending and inserting stays. Call rebuildVisible() afterwards.
    void sort();
    // Without index fields: back to the order of appending (slot order), dropping the places of
    // inserted records. Call rebuildVisible() afterwards.
    void sortBySlot();
    // Asks the filter about every record of the order list (when it restricts at all).
    void rebuildVisible();

    // The records of the order list: the table's live ones unless the table changed behind the
    // order's back.
    int recordCount() const { return int(m_order.size()) - (m_allVisible ? int(m_gapLen) : m_orderDead); }

    // --- the visible records
    bool allVisible() const { return m_allVisible; }
    int count() const { return int((m_allVisible ? m_order.size() : m_visible.size()) - m_gapLen); }
    // The slot at visible position pos, 0 <= pos < count().
    int slotAt(int pos) const {
        const size_t at = size_t(pos) < m_gapPos ? size_t(pos) : size_t(pos) + m_gapLen;
        return m_allVisible ? m_order[at] : m_visible[at];
    }
    // The visible slots in order.
    const std::vector<int>& visibleSlots() {
        settle();
        return m_allVisible ? m_order : m_visible;
    }
    // The visible position of slot; -1 when it is not shown (or no live slot).
    int find(int slot);
    // The first visible position whose leading index fields equal key, -1 when none does.
    // 1 <= key.size() <= indexFields().size(); key values in the columns' storage form.
    int locate(const std::vector<TCell>& key);
    // The position in the order list of the record at visible position pos, for insert(); -1 for
    // pos == count() (the end).
    int orderPosAt(int pos);

    // --- changes. The caller has changed the table already, except for update (see spotOf).
    struct Placement {
        // shown: the visible position the record took. Else the visible position of the record
        // that follows the place it left (update) or would have taken (insert); count() when none
        // follows.
        int pos = -1;
        bool shown = false;
    };
    // A newly appended slot of the table joins. Without index fields it goes to orderPos of the
    // order list (-1 = the end) and, when shown, to visiblePos of the visible list; the two must
    // name the same place (orderPosAt(visiblePos)). With index fields both are ignored.
    Placement insert(int slot, int orderPos, int visiblePos);
    // Where a record stands, for update(); taken before its index field values change.
    struct Spot {
        int orderPos = -1;   // in the order list; -1 where update() does not need it
        int visiblePos = -1; // -1 when the record is not shown
    };
    // hint: the visible position where the record likely is (the cursor), -1 for none.
    Spot spotOf(int slot, int hint);
    // The record's values changed since spotOf: it moves to its new place, or leaves the visible
    // list when it no longer passes; without index fields it keeps its place.
    Placement update(int slot, const Spot& was);
    // The record at visible position pos was deleted: its slot is already dead in the table.
    void removeAt(int pos);
    // The table was compacted: map gives old slot -> new slot, -1 for the dead ones.
    void renumber(const std::vector<int>& map);
    // Removes the delete gap and the dead entries of the order list.
    void settle();

    // --- slots and ids
    // The live slots in the order of appending and inserting, for saving; null when index fields
    // are set (their order is not the records' own).
    const std::vector<int>* naturalRows();
    // The live slot with record id id; -1 when there is none. Slots appended since the table's
    // layout last changed must carry rising ids above all others, as appendSlot() hands them out.
    int findSlotById(qint64 id) const;

private:
    int compareSlots(int a, int b) const; // by index field values, then slot: -1, 0, 1
    int compareKey(int slot, const std::vector<TCell>& key) const;
    int insertPosition(const std::vector<int>& list, int slot) const;
    int findInList(const std::vector<int>& list, int slot) const;
    std::vector<int>& visibleList() { return m_allVisible ? m_order : m_visible; }

    // The leading index field's key: the biased integer, or a text's first code units packed
    // big-endian (seven of 8 bits when keysLatin1, else three of 16 bits) and its length capped at
    // one more, so key order never contradicts display order. Null is 0. False when the mode
    // cannot hold the value. exact: equal keys mean equal values.
    bool packKey(const TCell& value, quint64& out, bool* exact = nullptr) const;
    bool keyOfSlot(int slot, quint64& out) const;
    void dropKeys();
    // Replaces each entry of the order by map(slot), dropping those mapped to -1; the keys follow
    // the entries they belong to.
    template <typename Map> void mapOrder(Map map);
    void keysInsert(size_t pos, int slot);
    void keysErase(size_t pos);
    // The part [first, last) of the order list that can hold the first record whose leading index
    // value equals value; the whole list when the keys cannot tell. exact: every record of the
    // part has that value (an empty part then means none has it).
    void narrowByKeys(const TCell& value, size_t& first, size_t& last, bool& exact) const;

    const TTableData& m_data;
    TRecordFilter& m_filter;
    std::vector<int> m_indexFields;

    std::vector<int> m_order;
    std::vector<int> m_visible;
    bool m_allVisible = true;

    size_t m_gapPos = 0;
    size_t m_gapLen = 0;
    int m_orderDead = 0;

    std::vector<quint64> m_keys;
    bool m_keysValid = false;
    bool m_keysLatin1 = false;

    mutable std::vector<std::pair<qint64, int>> m_idIndex;
    mutable int m_idIndexSlots = 0;
    mutable quint64 m_idIndexStamp = 0;
};
