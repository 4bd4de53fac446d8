// A Qt table model over a data source, for QTableView.
#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QString>
#include <QVector>

class TDataSet;
class TDataSource;
class TField;

// Columns are the visible fields of the dataset in field order, or the fields named by an
// explicit column list (header: DisplayName; TextAlignmentRole from the field's Alignment); rows
// are the records that pass the filter, in index order, plus the record being inserted at its
// place while the dataset is in insert state. DisplayRole gives DisplayText, EditRole the value.
// Edits go through the dataset: the row's record becomes current, the dataset enters edit state,
// the value (a text through the field's Text handlers) is assigned; posting is left to the caller
// or to moving to another row.
//
// The model follows the data source row by row: a record that appears, leaves, moves or changes
// becomes rowsInserted, rowsRemoved, rowsMoved (with dataChanged) or dataChanged, and a field's
// display property headerDataChanged, dataChanged of its column, or a column inserted or removed;
// only the source's dataSetReset resets the model. So a view keeps its current cell, selection and
// scroll position through post, cancel, insert and delete. The current record and currentRow()
// follow each other.
//
// No exception leaves the model. A dataset failure in setData or setCurrentRow makes the call
// return false and is reported at once; a failure while reading (data, headerData, flags, a text
// handler included) gives an empty answer and is reported once per message until the next reset,
// after control has returned to the event loop, so no message box opens while a view paints. Every
// report goes the one way: lastError and errorOccurred.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    ~TDataSetModel() override;

    // Binds the model to `source` and resets it; binding the source it is bound to changes nothing.
    void setDataSource(TDataSource* source);
    TDataSource* dataSource() const { return m_source.data(); }
    TDataSet* dataSet() const;
    TField* fieldAt(int column) const;       // nullptr when out of range or the name is unknown
    int columnOf(const TField* field) const; // the first column of the field; -1 when none

    // An explicit column list: one column per name, in this order, whatever the fields' Visible;
    // a name may repeat. A name the dataset lacks (or every name while there is no dataset) gives
    // a column without a field: the name as header, empty cells, not editable. Names are matched
    // without letter case and resolved again at every reset, so the list outlives Close/Open and
    // a new field layout. An empty list returns to the visible fields. Resets the model.
    void setColumns(const QStringList& fieldNames);
    const QStringList& columns() const { return m_names; } // the explicit list; empty by default
    // The field name a column shows: the explicit name, else the field's name; empty out of range.
    QString columnName(int column) const;
    // The 1-based record number of a row among the records passing the filter; 0 for the record
    // being inserted and out of range.
    int recordNumber(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The answers of data() for several roles at once, the record looked up once: the call a
    // view's delegate makes for every cell it paints.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The row of the dataset's current record; -1 when there is none.
    int currentRow() const;
    // Moves the dataset to the row's record (posting a pending edit first, as the dataset does on
    // every move). False when the row does not exist or the move failed. Meant to be called from a
    // view's own change of its current row: the rows change step by step meanwhile, never by a
    // reset (a reset that the dataset asks for on the way is done after the call, from the event
    // loop), and currentRowChanged is sent once, when the move is over.
    bool setCurrentRow(int row);
    QString lastError() const { return m_lastError; }

    // Ties a view's current row to the dataset's current record (null unties): a new current row
    // of the selection model moves the dataset (setCurrentRow), and when the dataset's record moves
    // or a reset lost the view's place, the current index goes to the record's row (its column
    // kept, the selection left alone). A move the dataset refuses puts the current index back on
    // the dataset's row once the view's own change is over.
    void setSelectionModel(QItemSelectionModel* selection);

Q_SIGNALS:
    void currentRowChanged(int row);
    void errorOccurred(const QString& message);

private:
    // A row change between its begin and end: the model still counts the rows before it while the
    // dataset already holds the rows after it.
    struct Step {
        enum Kind { None, Insert, Remove, Move } kind = None;
        int from = -1;
        int to = -1;
    };

    void reload();
    void requestReset();
    void queueReset(); // reload from the event loop
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowMoved(int from, int to);
    void rowChanged(int row);
    void fieldChanged(TField* field);
    void recordChanged(TField* field);
    void stateChanged();
    void followCursor();
    void selectionMoved(const QModelIndex& current);
    void showCurrent(); // the selection model's current index to the dataset's row
    bool startStep(int expectedRows);
    void finishStep();
    QVector<int> columnFields() const;            // field indexes of the columns; -1 for an unknown name
    int liveRow(int row) const;                   // model row -> row of the source's counting; -1 gone
    int datasetRow(int row, bool* pending) const; // model row -> dataset row; -1 none
    int computeRows() const;
    void fail(const QString& message);
    void failReading() const; // inside a catch block

    QPointer<TDataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QPointer<QItemSelectionModel> m_selection;
    QMetaObject::Connection m_selectionConnection;
    bool m_showing = false; // the model itself moves the selection model's current index
    QStringList m_names;    // the explicit column list; empty: the visible fields
    QVector<int> m_columns; // field index per column; -1 for a name the dataset lacks
    int m_rows = 0;
    int m_current = -1;
    Step m_step;
    bool m_resetPending = false;
    bool m_resetting = false;
    bool m_resetQueued = false;
    int m_rowChange = 0; // depth of setCurrentRow calls
    QString m_lastError;
    mutable QStringList m_readFailures; // reported since the last reset
};
