#include "dataset/datasetmodel.h"
#include "dataset/dataset.h"
#include "dataset/datasource.h"

namespace {

bool isNumeric(TFieldType t) {
    return isNumericType(t);
}

} // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

TDataSetModel::~TDataSetModel() {
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
}

void TDataSetModel::setDataSource(TDataSource* source) {
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &TDataSource::dataSetChanged, this, &TDataSetModel::reload);
        m_connections << connect(source, &TDataSource::dataSetScrolled, this, &TDataSetModel::followCursor);
        m_connections << connect(source, &TDataSource::recordChanged, this, &TDataSetModel::recordChanged);
        m_connections << connect(source, &TDataSource::stateChanged, this, &TDataSetModel::stateChanged);
        m_connections << connect(source, &QObject::destroyed, this, &TDataSetModel::reload);
    }
    reload();
}

TDataSet* TDataSetModel::dataSet() const {
    return m_source ? m_source->DataSet() : nullptr;
}

TField* TDataSetModel::fieldAt(int column) const {
    TDataSet* ds = dataSet();
    if (!ds || column < 0 || column >= m_columns.size() || m_columns[column] >= ds->FieldCount())
        return nullptr;
    return ds->Fields(m_columns[column]);
}

int TDataSetModel::columnOf(const TField* field) const {
    return field ? int(m_columns.indexOf(field->Index())) : -1;
}

int TDataSetModel::computeRows() const {
    TDataSet* ds = dataSet();
    if (!ds || !ds->Active())
        return 0;
    return ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0);
}

int TDataSetModel::datasetRow(int row, bool* pending) const {
    TDataSet* ds = dataSet();
    *pending = false;
    if (ds && ds->State() == dsInsert) {
        const int insertRow = ds->CurrentRow();
        if (row == insertRow) {
            *pending = true;
            return -1;
        }
        if (row > insertRow)
            return row - 1;
    }
    return row;
}

void TDataSetModel::reload() {
    beginResetModel();
    m_columns.clear();
    if (TDataSet* ds = dataSet())
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible)
                m_columns.append(i);
    m_rows = computeRows();
    endResetModel();
    followCursor();
}

void TDataSetModel::recordChanged(TField* field) {
    if (computeRows() != m_rows) {
        reload();
        return;
    }
    const int row = currentRow();
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    const int col = columnOf(field);
    if (col >= 0)
        Q_EMIT dataChanged(index(row, col), index(row, col));
    else
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void TDataSetModel::stateChanged() {
    // Entering or leaving insert state adds or drops the new record's row.
    if (computeRows() != m_rows) {
        reload();
        return;
    }
    recordChanged(nullptr);
    followCursor();
}

void TDataSetModel::followCursor() {
    const int row = currentRow();
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    TField* field = index.isValid() && index.row() < m_rows ? fieldAt(index.column()) : nullptr;
    if (!field)
        return QVariant();
    TDataSet* ds = field->DataSet();
    bool pending = false;
    const int row = datasetRow(index.row(), &pending);
    switch (role) {
    case Qt::DisplayRole:
        return pending ? field->DisplayText() : ds->DisplayTextAt(row, field->Index());
    case Qt::EditRole:
        return pending ? field->Value() : ds->ValueAt(row, field->Index());
    case Qt::TextAlignmentRole:
        return isNumeric(field->DataType()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        TField* field = fieldAt(section);
        return field ? QVariant(field->DisplayName()) : QVariant();
    }
    return section >= 0 && section < m_rows ? QVariant(section + 1) : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    TField* field = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!field->ReadOnly && field->DataType() != ftBlob && field->DataSet()->CanModify())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TField* field = index.isValid() && index.row() < m_rows ? fieldAt(index.column()) : nullptr;
    if (!field || role != Qt::EditRole)
        return false;
    TDataSet* ds = field->DataSet();
    try {
        if (!setCurrentRow(index.row()))
            return false;
        if (ds->State() == dsBrowse)
            ds->Edit();
        if (value.typeId() == QMetaType::QString)
            field->SetText(value.toString());
        else
            field->SetValue(value);
    } catch (const EDatabaseError& e) {
        fail(e.message());
        return false;
    }
    return true;
}

int TDataSetModel::currentRow() const {
    TDataSet* ds = dataSet();
    return ds ? ds->CurrentRow() : -1;
}

bool TDataSetModel::setCurrentRow(int row) {
    TDataSet* ds = dataSet();
    if (!ds || row < 0 || row >= m_rows)
        return false;
    if (row == currentRow())
        return true;
    bool pending = false;
    const int target = datasetRow(row, &pending);
    // A bookmark finds the record again after the pending record was posted and took its place.
    const TBookmark mark = ds->BookmarkAt(target);
    try {
        ds->GotoBookmark(mark);
    } catch (const EDatabaseError& e) {
        fail(e.message());
        followCursor();
        return false;
    }
    followCursor();
    return true;
}

void TDataSetModel::fail(const QString& message) {
    m_lastError = message;
    Q_EMIT errorOccurred(message);
}
