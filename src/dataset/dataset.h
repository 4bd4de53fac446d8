// The in-memory dataset: a table of typed records with a cursor, edit states, events, filter,
// index order and file storage.
#pragma once

#include "dataset/dberror.h"
#include "dataset/field.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class TDataSource;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };

// Identifies one record independent of its position, filter and index. A default-constructed
// bookmark is empty. Bookmarks stay valid across Close/Open and save/load of the same table;
// GotoBookmark of a record that no longer exists raises EDatabaseError.
struct TBookmark {
    qint64 id = -1;
    bool isEmpty() const { return id < 0; }
    bool operator==(const TBookmark& o) const { return id == o.id; }
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet*)>;

    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // Run-time class name; callers test it for "TADO", "TTdb", "TClientDataSet".
    virtual QString ClassName() const { return QStringLiteral("TDataSet"); }
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }

    // --- activation
    bool Active() const;
    void SetActive(bool on) { on ? Open() : Close(); }
    virtual void Open();  // creates fields from FieldDefs when there are none; cursor on the first record
    virtual void Close(); // cancels a pending edit; keeps rows and fields (see TClientDataSet for files)
    TDataSetState State() const;
    // A field was assigned since Edit/Append/Insert; values set by OnNewRecord do not count.
    bool Modified() const;
    bool ReadOnly = false;
    bool CanModify() const;

    // --- navigation over the records that pass the filter, in index order
    void First();
    void Prior();
    void Next();
    void Last();
    // Bof: after Open/First, or a move before the first record; Eof: after Last, or a move past the
    // last record (the cursor stays on it). Both on an empty dataset, neither while inserting.
    // Every move, Locate and GotoBookmark first posts a modified pending record (a failing post
    // raises and keeps the state) or cancels an unmodified one.
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;  // records passing the filter; 0 when inactive
    int RecNo() const;        // 1-based position of the current record; 0 when there is none
    void SetRecNo(int recNo); // clamps to 1..RecordCount
    void MoveBy(int distance);

    // --- editing
    void Edit();   // raises on an empty or read-only dataset; no-op in edit/insert state
    void Append(); // new record at the end (insert state)
    void Insert(); // new record before the current one (insert state)
    // BeforePost may raise: the post is refused and the state kept. A null Required field raises.
    // The record takes its place in the index order; when it no longer passes the filter it leaves
    // the visible rows and the following record becomes current.
    void Post();
    void Cancel();
    void Delete();  // deletes the current record; a pending insert is cancelled instead
    void Refresh(); // re-applies filter and index, keeps the current record when it still passes

    // --- bookmarks
    TBookmark GetBookmark() const; // empty when there is no current record
    void GotoBookmark(const TBookmark& b);
    bool BookmarkValid(const TBookmark& b) const;

    // --- controls (data sources)
    void DisableControls(); // nested; notifications to data sources are held back
    void EnableControls();  // at depth 0 the data sources get one full change notification
    bool ControlsDisabled() const;

    // --- fields
    TFieldDefs& FieldDefs();
    const TFieldDefs& FieldDefs() const;
    int FieldCount() const;
    TField* Fields(int index) const;                // raises when out of range
    TField* FindField(const QString& name) const;   // nullptr when absent; letter case ignored
    TField* FieldByName(const QString& name) const; // raises "Feld '<name>' nicht gefunden"
    QVariant FieldValues(const QString& name) const;
    void SetFieldValues(const QString& name, const QVariant& v);
    void GetFieldNames(QStringList& list) const;

    // Locate: one field name, or several joined by ";" with a QVariantList of values. Exact,
    // case-sensitive; moves to the first match in index order and returns true, else stays.
    bool Locate(const QString& keyFields, const QVariant& keyValues);

    // --- filter (grammar: see filterexpr.h). SetFilter raises on a text that does not parse and
    // keeps the previous filter.
    QString Filter() const;
    void SetFilter(const QString& text);
    bool Filtered() const;
    void SetFiltered(bool on);
    int FilterOptions = 0; // TFilterOption flags
    // Optional per-record filter in addition to Filter; return false to hide the current record.
    std::function<bool(TDataSet*)> OnFilterRecord;

    // --- index order: field names joined by ";"; empty = insertion order. Text compares as plain
    // string order (so "10" < "9"); null sorts first.
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString& names);

    // --- events
    TDataSetNotifyEvent BeforePost; // may raise to refuse the post
    TDataSetNotifyEvent OnNewRecord;
    TDataSetNotifyEvent AfterEdit;
    TDataSetNotifyEvent AfterInsert;
    TDataSetNotifyEvent AfterPost;
    TDataSetNotifyEvent AfterCancel;
    TDataSetNotifyEvent BeforeDelete;
    TDataSetNotifyEvent AfterDelete;
    TDataSetNotifyEvent AfterRefresh;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent AfterClose;
    TDataSetNotifyEvent AfterScroll;

    // --- row access for views, without moving the cursor or firing events. row is 0-based among
    // the records passing the filter, in index order; the row of the record being edited shows the
    // edited values.
    QVariant ValueAt(int row, int fieldIndex) const;
    QString DisplayTextAt(int row, int fieldIndex) const; // runs OnGetText as for the current record
    // RecNo() - 1; -1 when there is none. While inserting: the row where the new record appears
    // (RecordCount() when appending), which is not counted by RecordCount until posted.
    int CurrentRow() const;
    // The bookmark of a row as above; empty when out of range.
    TBookmark BookmarkAt(int row) const;

    // Data sources attach themselves; used by TDataSource only.
    void attachSource(TDataSource* s);
    void detachSource(TDataSource* s);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void beginInsert(bool atEnd);

    friend class TField;
    friend class TBlobField;
    friend class TClientDataSet;
};
