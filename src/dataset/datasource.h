// The link between one dataset and the views that show it.
#pragma once

#include <QObject>
#include <QPointer>

class TDataSet;
class TField;

// A data source forwards the changes of its dataset as signals, each sent after the dataset has
// finished the change, so a receiver reads the new state.
//
// Rows are counted as a view shows them: the records that pass the filter, in index order, plus
// the record being inserted at its place (TDataSet::CurrentRow) while the dataset is in insert
// state. Each row signal describes one step from the rows before to the rows after it:
//   Append/Insert                 rowInserted(new record's row)
//   Cancel of an insert           rowRemoved(its row)
//   Post of an insert or an edit  rowChanged(row) when the record keeps its place,
//                                 rowMoved(from, to) when the index order puts it elsewhere,
//                                 rowRemoved(row) when it no longer passes the filter
//   Cancel of an edit             rowChanged(row)
//   Delete                        rowRemoved(row)
// Filter, index, master link, Open, Close, load, EmptyDataSet, Refresh, a new field layout,
// attaching a dataset and the outermost EnableControls send dataSetReset instead.
//
// While the dataset's controls are disabled, or the source is not Enabled, nothing is sent; the
// outermost EnableControls and enabling the source send dataSetReset.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* ds);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);

signals:
    // Everything may have changed (rows, columns, values): views re-read the whole dataset.
    void dataSetReset();
    // The data changed in some way; sent after dataSetReset and after the row signals of Post,
    // Cancel and Delete. For receivers that re-read a summary rather than rows.
    void dataSetChanged();
    // A record appeared at row; the rows from there on moved one down.
    void rowInserted(int row);
    // The record at row left the rows; the rows after it moved one up.
    void rowRemoved(int row);
    // The record at row `from` now stands at row `to` (counted after the move); the rows between
    // closed up. Its values may have changed as well.
    void rowMoved(int from, int to);
    // The values of the record at row changed.
    void rowChanged(int row);
    // A display property of the field changed (label, width, visibility, alignment, read-only).
    void fieldChanged(TField* field);
    // The current record moved (no content change).
    void dataSetScrolled();
    // A field of the current record was assigned (field is null when several changed).
    void recordChanged(TField* field);
    // State changed (browse, edit, insert, inactive).
    void stateChanged();

private:
    QPointer<TDataSet> m_dataSet;
    bool m_enabled = true;
};
