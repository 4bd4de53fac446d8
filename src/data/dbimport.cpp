/*
 * Imports separated text lines into a dataset, loads such lines from a file, backs a dataset up
 * into a client dataset and restores it, lists a dataset's structure as text lines, and keeps
 * per-dataset flags that reopen a dataset after an insert is posted. Import and restore append
 * records through dbFunc and dbCopy, and record their failures in errorList. copyAll is the record
 * loop shared by backup and restore, and TFilterOff lets a backup see every row. The abort poll is
 * asked between two records, so a running copy or import stops cleanly at a record boundary.
 */
#include "data/dbimport.h"

#include "common/folders.h"
#include "common/formatting.h"
#include "common/messages.h"
#include "common/strutil.h"
#include "common/textfile.h"
#include "data/dbcopy.h"
#include "data/dbfunc.h"
#include "data/fieldkinds.h"
#include "dataset/clientdataset.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace {

// An empty poll never aborts.
bool isAborted(const TAbortPoll& aborted) {
    return aborted && aborted();
}

// A line as it came from a file or the clipboard, without a trailing carriage return.
QString chompLine(const QString& line) {
    return line.endsWith(QLatin1Char('\r')) ? line.left(line.size() - 1) : line;
}

// Keeps the dataset's controls disabled for a scope, whatever leaves it.
class TControlsOff {
public:
    explicit TControlsOff(TDataSet* dataSet) : m_dataSet(dataSet) { m_dataSet->DisableControls(); }
    ~TControlsOff() { m_dataSet->EnableControls(); }
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;

private:
    TDataSet* m_dataSet;
};

// Switches every record filter of the dataset off for a scope and back on afterwards.
class TFilterOff {
public:
    // The old flag and handler are kept before clearing. The Refresh runs only when a record
    // handler was set, so the rows are evaluated again without it.
    explicit TFilterOff(TDataSet* dataSet)
        : m_dataSet(dataSet), m_filtered(dataSet->Filtered()), m_onFilter(dataSet->OnFilterRecord) {
        if (m_filtered)
            m_dataSet->SetFiltered(false);
        if (m_onFilter) {
            m_dataSet->OnFilterRecord = nullptr;
            m_dataSet->Refresh();
        }
    }
    ~TFilterOff() {
        try {
            if (m_onFilter) {
                m_dataSet->OnFilterRecord = m_onFilter;
                // The handler goes back before Filtered. A refresh is needed only while Filtered
                // stays off; otherwise switching Filtered back on follows instead.
                if (!m_filtered)
                    m_dataSet->Refresh();
            }
            if (m_filtered)
                m_dataSet->SetFiltered(true);
        } catch (...) {
            // The filter was accepted before; a refresh that fails now leaves the rows unfiltered.
        }
    }
    TFilterOff(const TFilterOff&) = delete;
    TFilterOff& operator=(const TFilterOff&) = delete;

private:
    TDataSet* m_dataSet;
    bool m_filtered;
    std::function<bool(TDataSet*)> m_onFilter;
};

// Copies every record of source from the first into target, one dbCopy per record so that an
// abort is seen between two records. Returns the number of records posted; aborted tells whether
// the copy ended early.
int copyAll(TDataSet* source, TDataSet* target, const TAbortPoll& aborted, bool& wasAborted) {
    wasAborted = false;
    int count = 0;
    source->First();
    while (!source->Eof()) {
        // The poll is asked before each record, so a poll that is already true copies nothing and
        // the count stays 0.
        if (isAborted(aborted)) {
            wasAborted = true;
            break;
        }
        count += dbCopy(source, target, QString(), QString(), 1);
        source->Next();
    }
    return count;
}

} // namespace

int dbImportLines(const QStringList& lines, TDataSet* dataSet, const QString& mapping, bool postEach,
                  const TAbortPoll& aborted) {
    if (!dataSet || !dataSet->Active() || !dataSet->CanModify() || lines.isEmpty())
        return 0;

    // The first line is the header. Its separator, as found by sepOf, also splits every data line.
    const QString header = chompLine(lines.first());
    const QString sep = sepOf(header);
    QStringList columns = header.split(sep);
    // A mapping replaces the header names by position. Columns beyond the mapping's items get
    // empty names and are ignored, and extra items are dropped.
    if (!mapping.isEmpty()) {
        const QStringList items = mapping.split(sepOf(mapping));
        for (int k = 0; k < columns.size(); ++k)
            columns[k] = k < items.size() ? items[k] : QString();
    }
    QList<bool> counts;
    bool anyCounts = false;
    for (QString& name : columns) {
        // Only the part after "->" names the target field, so "Kunde->Name" becomes "Name".
        const int arrow = name.indexOf(QLatin1String("->"));
        if (arrow >= 0)
            name = name.mid(arrow + 2);
        name = name.trimmed();
        const bool known = !name.isEmpty() && dataSet->FindField(name) != nullptr;
        counts.append(known);
        anyCounts = anyCounts || known;
    }
    // No known column means nothing is appended and 0 is returned before the controls are touched.
    if (!anyCounts)
        return 0;

    TControlsOff controlsOff(dataSet);
    int posted = 0;
    // Data lines start at the second line. Blank lines are skipped before the abort poll is asked.
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = chompLine(lines[i]);
        if (line.trimmed().isEmpty())
            continue;
        if (isAborted(aborted))
            break;
        // "new" appends through newMode. A line whose append fails is skipped without an entry in
        // errorList.
        if (!dbFunc(dataSet, QStringLiteral("new"), 0))
            continue;
        const QStringList values = line.split(sep);
        // Values beyond the columns are ignored, and a short line leaves the remaining fields as
        // the append set them.
        for (int k = 0; k < columns.size() && k < values.size(); ++k) {
            if (counts[k])
                setFieldText(dataSet, columns[k], values[k]);
        }
        // Without postEach only the first data line is filled in, it is left unposted, and 1 is
        // returned.
        if (!postEach)
            return 1;
        bool ok = false;
        try {
            ok = dbFunc(dataSet, QStringLiteral("post"), 0);
        } catch (...) {
            ok = false;
        }
        if (ok) {
            ++posted;
        } else {
            try {
                dataSet->Cancel();
            } catch (...) {
            }
            errorList.append(line);
        }
    }
    return posted;
}

int dbLoadFromFile(TDataSet* dataSet, const QString& fileName, const TAbortPoll& aborted) {
    if (fileName.isEmpty())
        return 0;
    const QString path = getFileName(fileName);
    if (!QFileInfo(path).isFile())
        return 0;
    QString text;
    if (!readTextFile(path, text))
        return 0;
    // "\r\n" is tried first, so a CRLF pair counts as one break. The empty last piece after a
    // final break is skipped as a blank line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return dbImportLines(text.split(lineBreak), dataSet, QString(), true, aborted);
}

// Replaces the target's definitions with name, type, size, required and precision of each source
// definition. A failure midway is swallowed, keeping the definitions copied so far.
void copyFieldDefs(const TDataSet* source, TClientDataSet* target) {
    if (!source || !target)
        return;
    try {
        TFieldDefs& defs = target->FieldDefs();
        defs.Clear();
        for (const TFieldDef& def : source->FieldDefs().Items()) {
            TFieldDef& copy = defs.Add(def.Name, def.DataType, def.Size, def.Required);
            copy.Precision = def.Precision;
        }
    } catch (...) {
    }
}

// Without a target a temporary client dataset is used and freed on return, so only the file keeps
// that copy. An aborted copy returns false without saving or a message. An empty fileName writes
// no file but still returns true.
bool dbBackup(TDataSet* dataSet, TClientDataSet* target, const QString& fileName, bool report,
              const TAbortPoll& aborted) {
    if (!dataSet || !dataSet->Active())
        return false;
    std::unique_ptr<TClientDataSet> temporary;
    try {
        if (!target) {
            temporary = std::make_unique<TClientDataSet>();
            target = temporary.get();
        }
        target->Close();
        copyFieldDefs(dataSet, target);
        target->CreateDataSet();
        bool wasAborted = false;
        {
            TFilterOff filterOff(dataSet);
            // The bookmark is taken after the filters are off, so the dataset returns to that
            // record once they are restored.
            const TBookmark mark = dataSet->GetBookmark();
            copyAll(dataSet, target, aborted, wasAborted);
            if (!mark.isEmpty() && dataSet->BookmarkValid(mark))
                dataSet->GotoBookmark(mark);
        }
        if (wasAborted)
            return false;
        if (!fileName.isEmpty())
            target->SaveToFile(fileName);
        if (report)
            showMsg(QStringLiteral("Backup erstellt: ") + fileName, QStringLiteral("i"));
        return true;
    } catch (...) {
        // Any exception on the way, including from SaveToFile, ends in this error box and false.
        errMsg(QStringLiteral("Fehler Backup: ") + fileName);
        return false;
    }
}

// Returns -1 when the file is missing, 0 for an inactive dataset or an unreadable backup (its
// message goes to errorList), and otherwise the records copied. After an abort that is the count
// copied so far.
int dbRestore(const QString& fileName, TDataSet* dataSet, const TAbortPoll& aborted) {
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return -1;
    if (!dataSet || !dataSet->Active())
        return 0;
    TClientDataSet backup;
    try {
        backup.LoadFromFile(fileName);
    } catch (const std::runtime_error& e) {
        errorList.append(QString::fromUtf8(e.what()));
        return 0;
    }
    bool wasAborted = false;
    return copyAll(&backup, dataSet, aborted, wasAborted);
}

QString generalTypeName(const QString& typeName) {
    const QString lower = typeName.toLower();
    // Checked in this order; a later match wins, so "datetime" ends as "datetime" and
    // "widestring" as "varchar".
    static const std::pair<const char*, const char*> rules[] = {
        {"int", "integer"},       {"auto", "autoinc"}, {"float", "float"}, {"curr", "currency"},
        {"bcd", "currency"},      {"bool", "boolean"}, {"time", "time"},   {"date", "date"},
        {"datetime", "datetime"}, {"memo", "memo"},    {"blob", "blob"},   {"string", "varchar"},
    };
    // A name that matches no rule comes back in lower case, e.g. "guid".
    QString result = lower;
    for (const auto& rule : rules) {
        if (lower.contains(QLatin1String(rule.first)))
            result = QLatin1String(rule.second);
    }
    return result;
}

// Appends to lines. "doc" gives a padded table with heading rows, "crea" gives column definitions
// for a create statement, and any other form gives semicolon-separated rows.
void dbStructure(const TDataSet* dataSet, QStringList& lines, const QString& form) {
    if (!dataSet)
        return;
    const bool doc = form == QLatin1String("doc");
    const bool crea = form == QLatin1String("crea");
    if (doc) {
        lines << QStringLiteral("Tabelle") << QString();
        lines << padRight(QStringLiteral("Nr"), 6) + padRight(QStringLiteral("Name"), 20) +
                     padRight(QStringLiteral("Typ"), 20) + padRight(QStringLiteral("Size"), 20) +
                     QStringLiteral("Null");
        lines << QString(70, QLatin1Char('-'));
    }
    // An open dataset lists its fields (whose Required may differ from the definition), a closed
    // one its field definitions.
    QList<TFieldDef> defs;
    if (dataSet->FieldCount() > 0) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            const TField* field = dataSet->Fields(i);
            TFieldDef def;
            def.Name = field->FieldName();
            def.DataType = field->DataType();
            def.Size = field->Size();
            def.Precision = field->Precision();
            def.Required = field->Required;
            defs.append(def);
        }
    } else {
        defs = dataSet->FieldDefs().Items();
    }

    for (int i = 0; i < defs.size(); ++i) {
        const TFieldDef& def = defs[i];
        const QString n = QString::number(i + 1);
        QString typeName = fieldTypeName(def.DataType);
        if (typeName.startsWith(QLatin1String("ft")))
            typeName = typeName.mid(2);
        // Floats report their precision and text types the width from sizedTextWidth. A size of 0
        // leaves the size text empty; the "doc" table then shows the general type's first letter,
        // e.g. "i" for "integer".
        int size = def.DataType == ftFloat ? def.Precision : def.Size;
        if (isTextType(def.DataType))
            size = sizedTextWidth(def.Size);
        const QString sizeText = size > 0 ? QString::number(size) : QString();
        const QString general = generalTypeName(typeName);
        if (doc) {
            lines << padRight(n, 6) + padRight(def.Name, 20) + padRight(typeName, 20) +
                         padRight(sizeText.isEmpty() ? general.left(1) : sizeText, 20) +
                         boolStr(!def.Required, QStringLiteral("yes,no"));
        } else if (crea) {
            QString line = def.Name + QLatin1Char(' ') + general;
            if (!sizeText.isEmpty())
                line += QLatin1Char('(') + sizeText + QLatin1Char(')');
            if (def.Required)
                line += QStringLiteral(" not null");
            // A comma follows every definition but the last, so the lines can be joined inside a
            // create statement.
            if (i < defs.size() - 1)
                line += QLatin1Char(',');
            lines << line;
        } else {
            lines << QStringList{n, def.Name, typeName, sizeText,
                                 def.Required ? QStringLiteral("not null") : QString()}
                         .join(QLatin1Char(';'));
        }
    }
}

// Data holds "name=value" entries. The "=" in the prefix keeps a dataset "a" from matching "ab=1".
// The first match wins, and none gives an empty flag.
QString TMyAdo::flag(const TDataSet* dataSet) const {
    const QString prefix = dataSet->Name() + QLatin1Char('=');
    for (const QString& entry : Data) {
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    }
    return QString();
}

// Replaces the first entry for the dataset, or appends one when there is none.
void TMyAdo::setFlag(const TDataSet* dataSet, const QString& value) {
    const QString prefix = dataSet->Name() + QLatin1Char('=');
    for (QString& entry : Data) {
        if (entry.startsWith(prefix)) {
            entry = prefix + value;
            return;
        }
    }
    Data.append(prefix + value);
}

// Only events without a handler are hooked, so a dataset's own handlers stay and this object is
// not called for those events. The lambdas hold this, which myAdo keeps alive for the program's
// run.
void TMyAdo::Assign(TDataSet* dataSet) {
    if (!dataSet)
        return;
    if (!dataSet->AfterEdit)
        dataSet->AfterEdit = [this](TDataSet* d) { AfterEdit(d); };
    if (!dataSet->AfterInsert)
        dataSet->AfterInsert = [this](TDataSet* d) { AfterInsert(d); };
    if (!dataSet->AfterPost)
        dataSet->AfterPost = [this](TDataSet* d) { AfterPost(d); };
    if (!dataSet->AfterRefresh)
        dataSet->AfterRefresh = [this](TDataSet* d) { AfterRefresh(d); };
}

void TMyAdo::AfterEdit(TDataSet* dataSet) {
    setFlag(dataSet, QStringLiteral("0"));
}

void TMyAdo::AfterInsert(TDataSet* dataSet) {
    setFlag(dataSet, QStringLiteral("1"));
}

// Insert sets "1" and edit sets "0", so only a posted insert reopens the dataset. The flag is
// reset before the reopen.
void TMyAdo::AfterPost(TDataSet* dataSet) {
    if (flag(dataSet).toInt() >= 1) {
        setFlag(dataSet, QStringLiteral("0"));
        AfterRefresh(dataSet);
    }
}

// Reopens and goes back to the current record. As an AfterRefresh handler this turns every refresh
// into a reopen.
void TMyAdo::AfterRefresh(TDataSet* dataSet) {
    if (!dataSet || !dataSet->Active())
        return;
    const TBookmark mark = dataSet->GetBookmark();
    dataSet->Close();
    dataSet->Open();
    try {
        if (!mark.isEmpty())
            dataSet->GotoBookmark(mark);
    } catch (...) {
        // The record is gone from the source: the dataset stays on its first record.
    }
}

// The single instance is created on the first call.
TMyAdo& myAdo() {
    static TMyAdo instance;
    return instance;
}
