/*
 * Adapts two kinds of row source to the ReportDataSource cursor: ReportDataSetSource walks a
 * TDataSet, and ReportUserSource offers a single row whose field values come from a handler.
 * Callers step with first(), next() and eof() and read value() by field name. Once the rows are
 * used up, a dataset source's value() gives an invalid QVariant.
 */
#include "report/report.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

ReportDataSource::ReportDataSource(QString fullName, QString userName)
    : m_fullName(std::move(fullName)), m_userName(std::move(userName)) {}

ReportDataSource::~ReportDataSource() = default;

ReportDataSetSource::ReportDataSetSource(QString fullName, QString userName, TDataSet* dataSet)
    : ReportDataSource(std::move(fullName), std::move(userName)), m_dataSet(dataSet) {}

void ReportDataSetSource::first() {
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->First();
}

void ReportDataSetSource::next() {
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->Next();
}

// A null or inactive dataset counts as exhausted. In that case first() and next() do nothing and
// value() returns an invalid QVariant.
bool ReportDataSetSource::eof() const {
    return !m_dataSet || !m_dataSet->Active() || m_dataSet->Eof();
}

QVariant ReportDataSetSource::value(const QString& name) const {
    if (eof())
        return QVariant();
    const TField* f = m_dataSet->FindField(name);
    if (!f || f->IsNull())
        return QVariant();
    return f->Value();
}

bool ReportDataSetSource::hasField(const QString& name) const {
    return m_dataSet && m_dataSet->FindField(name) != nullptr;
}

QStringList ReportDataSetSource::fieldNames() const {
    QStringList names;
    if (m_dataSet)
        m_dataSet->GetFieldNames(names);
    return names;
}

ReportUserSource::ReportUserSource(QString fullName, QString userName, QStringList fields,
                                   ValueHandler handler)
    : ReportDataSource(std::move(fullName), std::move(userName)), m_fields(std::move(fields)),
      m_handler(std::move(handler)) {}

// There is only ever one row: first() opens it and the next next() closes it, so a first()/next()
// loop sees one row.
void ReportUserSource::first() {
    m_eof = false;
}

void ReportUserSource::next() {
    m_eof = true;
}

bool ReportUserSource::eof() const {
    return m_eof;
}

// Names match case-insensitively, and the handler receives the field's spelling from m_fields. An
// unlisted name, or no handler, leaves the result invalid.
QVariant ReportUserSource::value(const QString& name) const {
    QVariant result;
    for (const QString& f : m_fields) {
        if (f.compare(name, Qt::CaseInsensitive) == 0) {
            if (m_handler)
                m_handler(f, result);
            break;
        }
    }
    return result;
}

bool ReportUserSource::hasField(const QString& name) const {
    return m_fields.contains(name, Qt::CaseInsensitive);
}
