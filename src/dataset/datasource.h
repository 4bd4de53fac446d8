// The link between one dataset and the views that show it.
#pragma once

#include <QObject>
#include <QPointer>

class TDataSet;
class TField;

// A data source forwards the changes of its dataset as signals. While the dataset's controls are
// disabled nothing is sent; EnableControls at depth 0 sends dataSetChanged once.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* ds);
    bool Enabled = true;

signals:
    // Rows, fields, filter, index or activation changed: views re-read everything.
    void dataSetChanged();
    // The current record moved (no content change).
    void dataSetScrolled();
    // A field of the current record was assigned (field is null when several changed).
    void recordChanged(TField* field);
    // State changed (browse, edit, insert, inactive).
    void stateChanged();

private:
    QPointer<TDataSet> m_dataSet;
};
