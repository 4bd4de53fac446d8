/*
 * Keeps a client dataset's rows in memory and ties them to a table file. Open loads the file when
 * no live rows exist, Close writes it back when the content changed or the file is missing, and
 * LoadFromFile and SaveToFile do the same on demand. The flags contentChanged and loadFailed are
 * shared by these methods and decide whether Close writes; a failed load of the table's own file
 * blocks writing until a successful load, a save, CreateDataSet or a new file name. Field objects
 * survive a reload only when sameShape matches. applyMaster takes the master source's current
 * values for the master fields and runs again on each change or scroll of the master.
 */
#include "dataset/clientdataset.h"
#include "common/msgquote.h"
#include "dataset/dataset_p.h"
#include "dataset/datasource.h"
#include "dataset/tablefile.h"

#include <QFileInfo>
#include <QtDebug>

namespace {

// Sizes and other attributes are not compared, so field objects survive a size change and simply
// take the new definitions.
bool sameShape(const TFieldDefs& a, const TFieldDefs& b) {
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a[i].Name.compare(b[i].Name, Qt::CaseInsensitive) != 0 || a[i].DataType != b[i].DataType)
            return false;
    return true;
}

} // namespace

TClientDataSet::TClientDataSet(QObject* parent) : TDataSet(parent) {}

TClientDataSet::~TClientDataSet() {
    try {
        // Close can throw while writing the file; a destructor must not let that escape, so the
        // message is only logged.
        Close();
    } catch (const EDatabaseError& e) {
        qWarning("%s", qPrintable(e.message()));
    }
}

void TClientDataSet::SetFileName(const QString& name) {
    // A new name clears loadFailed, so Close may write to the new file even after the old one
    // failed to load.
    if (name != m_fileName)
        d->loadFailed = false;
    m_fileName = name;
}

void TClientDataSet::CreateDataSet() {
    TDataSet::Close();
    if (d->fieldDefs.Count() == 0)
        throw EDatabaseError(
            QStringLiteral("Datenmenge '%1' hat keine Felddefinitionen").arg(msgEscape(Name())));
    // Field objects are reused only when names, types and count still match; each then takes its
    // new definition, so sizes follow.
    if (!sameShape(d->fieldDefs, d->data.defs()) || d->fields.size() != d->fieldDefs.Count()) {
        d->retireFields(d->fields);
    } else {
        for (int i = 0; i < d->fields.size(); ++i)
            d->fields[i]->m_def = d->fieldDefs[i];
    }
    d->data.reset(d->fieldDefs);
    d->resetRows();
    d->loadFailed = false;
    TDataSet::Open();
    // Cleared after opening, so Close writes the new empty table only when no file exists yet.
    d->contentChanged = false;
    applyMaster();
}

void TClientDataSet::EmptyDataSet() {
    if (!Active())
        throw EDatabaseError(QStringLiteral("Datenmenge ist nicht geöffnet"));
    Cancel();
    // Killing keeps the next free id, so bookmarks of the dropped records cannot match new ones.
    for (int s = 0; s < d->data.slotCount(); ++s)
        d->data.kill(s);
    d->data.compact();
    d->resetRows();
    // Marked as changed so that Close writes the emptied table to the file.
    d->contentChanged = true;
    d->placeCursor(0);
    d->bof = d->eof = true;
    d->notifyChanged();
}

void TClientDataSet::Open() {
    if (Active())
        return;
    // Rows already held in memory take precedence over the file; loading replaces the plain open.
    if (!m_fileName.isEmpty() && d->data.liveCount() == 0 && QFileInfo::exists(m_fileName)) {
        LoadFromFile(m_fileName);
        return;
    }
    TDataSet::Open();
    d->contentChanged = false;
    applyMaster();
}

void TClientDataSet::Close() {
    if (!Active())
        return;
    // A pending edit is cancelled before writing, so its changes never reach the file.
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    // Never writes after the own file failed to load, so an unreadable file is not overwritten by
    // an empty table.
    if (!m_fileName.isEmpty() && !d->loadFailed && (d->contentChanged || !QFileInfo::exists(m_fileName))) {
        saveTableFile(m_fileName, d->data, d->order.naturalRows());
        d->contentChanged = false;
    }
    TDataSet::Close();
}

void TClientDataSet::MarkChanged() {
    d->contentChanged = true;
}

void TClientDataSet::LoadFromFile(const QString& fileName) {
    const QString file = fileName.isEmpty() ? m_fileName : fileName;
    if (file.isEmpty())
        throw EDatabaseError(QStringLiteral("Kein Dateiname angegeben"));
    // Loading the table's own file replaces the rows with the file's: writing them there first
    // would turn the load into nothing, or overwrite a file that could not be read yet.
    if (file == m_fileName) {
        if (State() == dsEdit || State() == dsInsert)
            Cancel();
        TDataSet::Close();
    } else {
        // Loading another file closes normally, so the own file is written first when it has
        // changes.
        Close();
    }
    // Reading into a separate table leaves the current rows untouched when the file cannot be
    // read.
    TTableData loaded;
    try {
        loadTableFile(file, loaded);
    } catch (const EDatabaseError&) {
        if (file == m_fileName)
            d->loadFailed = true;
        throw;
    }
    const TFieldDefs defs = loaded.defs();
    if (!sameShape(defs, d->data.defs()) || d->fields.size() != defs.Count() ||
        (!d->fields.isEmpty() && !sameShape(defs, d->fieldDefs))) {
        d->retireFields(d->fields);
    } else {
        for (int i = 0; i < d->fields.size(); ++i)
            d->fields[i]->m_def = defs[i];
    }
    d->fieldDefs = defs;
    d->data = std::move(loaded);
    d->resetRows();
    if (file == m_fileName)
        d->loadFailed = false;
    // The fields may have changed: a filter or index that no longer fits is dropped, so the loaded
    // table opens; the filter text stays for the caller to see.
    if (!d->filterText.trimmed().isEmpty())
        d->filterPending = true;
    // At most three tries: a filter failure drops the filter, any other database failure drops the
    // index field names, and a failure on attempt 2 is rethrown. A bad filter plus a bad index
    // therefore opens on the third try.
    for (int attempt = 0;; ++attempt) {
        try {
            TDataSet::Open();
            break;
        } catch (const EFilterError&) {
            if (attempt > 1)
                throw;
            d->filter.reset();
            d->filterPending = false;
            d->filtered = false;
        } catch (const EDatabaseError&) {
            if (attempt > 1)
                throw;
            d->indexFieldNames.clear();
        }
    }
    d->contentChanged = false;
    applyMaster();
}

void TClientDataSet::SaveToFile(const QString& fileName) {
    const QString file = fileName.isEmpty() ? m_fileName : fileName;
    if (file.isEmpty())
        throw EDatabaseError(QStringLiteral("Kein Dateiname angegeben"));
    if (Active())
        d->checkBrowseMode();
    // A table that was never created has no columns; taking them from fieldDefs lets the file
    // carry the structure.
    if (d->data.columnCount() == 0)
        d->data.reset(d->fieldDefs);
    // The file keeps the records in their own order, so records inserted between others stay there.
    saveTableFile(file, d->data, d->order.naturalRows());
    // Only a save to the own file settles it; a copy saved elsewhere leaves contentChanged set, so
    // Close still writes the own file.
    if (file == m_fileName) {
        d->contentChanged = false;
        d->loadFailed = false;
    }
}

void TClientDataSet::SetMasterFields(const QString& names) {
    m_masterFields = names;
    applyMaster();
}

void TClientDataSet::SetMasterSource(TDataSource* source) {
    // Setting the same source again returns early, so its connections are not doubled.
    if (source == m_masterSource)
        return;
    for (const QMetaObject::Connection& c : d->masterConnections)
        QObject::disconnect(c);
    d->masterConnections.clear();
    m_masterSource = source;
    if (source) {
        d->masterConnections.append(
            connect(source, &TDataSource::dataSetChanged, this, &TClientDataSet::applyMaster));
        d->masterConnections.append(
            connect(source, &TDataSource::dataSetScrolled, this, &TClientDataSet::applyMaster));
        // A destroyed master clears the pointer before applyMaster runs, so the dead source is
        // never read.
        d->masterConnections.append(connect(source, &QObject::destroyed, this, [this]() {
            m_masterSource = nullptr;
            d->masterConnections.clear();
            applyMaster();
        }));
    }
    applyMaster();
}

void TClientDataSet::applyMaster() {
    TDataSet* master = m_masterSource ? m_masterSource->DataSet() : nullptr;
    const QStringList names = m_masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const bool wasActive = d->masterActive;
    d->masterActive = Active() && master && !names.isEmpty();
    if (!d->masterActive) {
        // Leaving detail mode restarts at the first row and notifies listeners of the change.
        if (wasActive && Active()) {
            d->restartAtFirst();
            d->notifyChanged();
        }
        return;
    }
    d->masterDetailFields.clear();
    d->masterValues.assign(size_t(names.size()), TCell());
    d->masterEmpty = !master->Active() || master->RecordCount() == 0;
    const std::vector<int>& index = d->order.indexFields();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i].trimmed();
        // The i-th master field is matched against the i-th index field when the index has that
        // many fields, else against the detail field of the same name. Example: index fields 3 and
        // 5 with master fields "Kunde;Jahr" pair field 3 with Kunde and field 5 with Jahr.
        TField* detail = i < int(index.size()) ? d->fields[index[size_t(i)]] : FieldByName(name);
        d->masterDetailFields.push_back(detail->Index());
        // A closed or empty master, or a value the detail field cannot hold, sets masterEmpty, and
        // the remaining fields skip the conversion.
        if (!d->masterEmpty &&
            !variantToCell(detail, master->FieldByName(name)->Value(), d->masterValues[size_t(i)], nullptr))
            d->masterEmpty = true;
    }
    d->checkBrowseMode();
    d->restartAtFirst();
    d->notifyChanged();
}
