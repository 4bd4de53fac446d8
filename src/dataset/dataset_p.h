// Inner state of TDataSet, shared by the engine's units (cursor and editing, record order, fields).
// Not part of the public interface.
#pragma once

#include "dataset/dataset.h"
#include "dataset/fieldvalue.h"
#include "dataset/filterexpr.h"
#include "dataset/recordorder_p.h"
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

// The dataset's state besides its public members. It is also the filter the record order asks.
struct TDataSet::Impl : TRecordFilter {
    explicit Impl(TDataSet* owner) : q(owner) {}

    TDataSet* q = nullptr;
    TTableData data;
    // The record being edited or inserted lives in slot 0 of this one-row table until Post.
    TTableData buf;
    // The live records of data in display order, the visible ones and the ways to find them.
    TRecordOrder order{data, *this};

    TFieldDefs fieldDefs;
    QList<TField*> fields;
    TDataSetState state = dsInactive;
    bool modified = false; // a field was assigned since Edit/Append/Insert
    int disableCount = 0;  // DisableControls depth

    int cur = -1; // position in the visible list; -1 when it is empty
    bool bof = true;
    bool eof = true;
    int editSlot = -1;       // dsEdit: the slot whose copy sits in buf
    int insertPos = -1;      // dsInsert: visible position where the new record appears
    int insertOrderPos = -1; // dsInsert without index: position in the order list; -1 = at the end
    int curBeforeInsert = -1;
    int paintSlot = -1; // >= 0: fields read this stored slot (grid painting, per-record filter)

    QString indexFieldNames;
    QString filterText;
    bool filtered = false;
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

    bool active() const { return state != dsInactive; }
    int count() const { return order.count(); }
    int currentSlot() const { return cur >= 0 && cur < order.count() ? order.slotAt(cur) : -1; }

    // Where fields read: the painted slot, the edit buffer or the current record. False when
    // there is no record to read, or the field is no column of the table (a retired field).
    bool readPos(const TTableData*& table, int& slot, int field) const;
    // Field objects whose definitions a load or CreateDataSet replaced. They are kept until the
    // dataset goes, with index -1, so a pointer someone kept reads null and cannot write.
    QList<TField*> retiredFields;
    void retireFields(QList<TField*>& list);
    // Checks that the current record may be written through `field`; raises otherwise.
    void checkWritable(const TField* field) const;
    void afterWrite(TField* field);
    void checkBrowseMode();    // posts a modified pending record, cancels an unmodified one
    void placeCursor(int pos); // clamps into the visible list
    void resetBuffer();
    qint64 nextAutoInc(int field);

    // --- order (datasetorder.cpp)
    bool passes(int slot) override; // filter, OnFilterRecord and master
    bool restricts() const override;
    void select(const std::vector<int>& list, std::vector<int>& out) override;
    // Resolves IndexFieldNames against the fields (or, before Open, the definitions) into the
    // order's index fields; raises on an unknown name.
    void resolveIndex();
    // Compiles the filter text against the fields (or, before Open, the field definitions). Raises
    // EFilterError and leaves the current filter when the text does not parse.
    void compileFilter(const QString& text);
    void rebuildVisible(); // recompiles a filter whose case option changed, then asks it anew
    void restartAtFirst(); // rebuilds the visible list and puts the cursor on its first record (Bof)
    void resetRows();      // after the table was replaced: order, cursor and caches start anew
    void maybeCompact();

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
