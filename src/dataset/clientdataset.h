// The client dataset: a dataset that keeps its field definitions with its rows and stores itself
// in a file.
#pragma once

#include "dataset/dataset.h"

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* parent = nullptr);
    // Closes the dataset, so a changed table with a file name is written (a failure is only logged).
    ~TClientDataSet() override;
    QString ClassName() const override { return QStringLiteral("TClientDataSet"); }

    // Creates the fields from FieldDefs, drops every row and opens the dataset.
    void CreateDataSet();
    // Deletes every row (no events per record); the dataset stays open.
    void EmptyDataSet();

    // With a file name set: Open loads the file when it exists and the dataset has no rows yet;
    // Close writes the file when the content changed since it was opened or loaded, or when the
    // file does not exist yet; a dataset whose load failed is never written back.
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name);
    void Open() override;
    void Close() override;
    // Counts the open dataset's content as changed, so that Close writes the file: for rows loaded
    // from another file that are to replace the file's own. Open and a load count afresh.
    void MarkChanged();

    // Replaces field definitions and rows with the file's (closing first; when the file is the
    // dataset's own FileName the close does not write it); the dataset is active afterwards. An empty name
    // means FileName. Raises on a missing, damaged or foreign file and leaves the file untouched. A name
    // ending in ".xml" is read as an XML data packet.
    void LoadFromFile(const QString& fileName = QString());
    // Writes field definitions and all rows (unfiltered) atomically. An empty name means FileName.
    // A name ending in ".xml" writes an XML data packet, any other the binary form. Raises on
    // failure; the previous file is then whole. Without an index the rows keep their order (records
    // put in by Insert stay where they were inserted); with one they go in the order of creation.
    void SaveToFile(const QString& fileName = QString());

    // Master-detail: with a master source and field names ("A;B"), only records whose index fields
    // equal the master's current values are visible.
    QString MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString& names);
    TDataSource* MasterSource() const { return m_masterSource; }
    void SetMasterSource(TDataSource* source);

private:
    void applyMaster();

    QString m_fileName;
    QString m_masterFields;
    TDataSource* m_masterSource = nullptr;
};
