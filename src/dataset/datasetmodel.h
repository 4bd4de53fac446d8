// A Qt table model over a data source, for QTableView.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QVector>

class TDataSet;
class TDataSource;
class TField;

// Columns are the visible fields of the dataset (header: DisplayName); rows are the records that
// pass the filter, in index order, plus the record being inserted at its place while the dataset is
// in insert state. DisplayRole gives DisplayText, EditRole the value. Edits go through the dataset:
// the row's record becomes current, the dataset enters edit state, the value (a text through the
// field's Text handlers) is assigned; posting is left to the caller or to moving to another row.
// The model follows the data source's signals; the current record and currentRow() follow each
// other. Dataset failures never leave the model: the call returns false and errorOccurred carries
// the message.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    ~TDataSetModel() override;

    void setDataSource(TDataSource* source);
    TDataSource* dataSource() const { return m_source.data(); }
    TDataSet* dataSet() const;
    TField* fieldAt(int column) const;       // nullptr when out of range
    int columnOf(const TField* field) const; // -1 when the field is no column

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The row of the dataset's current record; -1 when there is none.
    int currentRow() const;
    // Moves the dataset to the row's record (posting a pending edit first, as the dataset does on
    // every move). False when the row does not exist or the move failed.
    bool setCurrentRow(int row);
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    void currentRowChanged(int row);
    void errorOccurred(const QString& message);

private:
    void reload();
    void recordChanged(TField* field);
    void stateChanged();
    void followCursor();
    int datasetRow(int row, bool* pending) const; // model row -> dataset row
    int computeRows() const;
    void fail(const QString& message);

    QPointer<TDataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QVector<int> m_columns; // field indexes of the visible fields
    int m_rows = 0;
    int m_current = -1;
    QString m_lastError;
};
