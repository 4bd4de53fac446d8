/*
 * Binds a data source to at most one dataset, registering it with that dataset on attach and
 * removing it on detach or destruction. Each change of dataset, and each re-enable, tells the
 * receivers to start over with dataSetReset followed by dataSetChanged.
 */
#include "dataset/datasource.h"
#include "dataset/dataset.h"

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::~TDataSource() {
    if (m_dataSet)
        m_dataSet->detachSource(this);
}

TDataSet* TDataSource::DataSet() const {
    return m_dataSet.data();
}

void TDataSource::SetDataSet(TDataSet* ds) {
    if (m_dataSet == ds)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = ds;
    if (ds)
        ds->attachSource(this);
    Q_EMIT dataSetReset();
    Q_EMIT dataSetChanged();
}

void TDataSource::SetEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    // What happened while disabled was not told: the views start over.
    if (on) {
        Q_EMIT dataSetReset();
        Q_EMIT dataSetChanged();
    }
}
