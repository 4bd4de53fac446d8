// Bringing records in from delimited text, backing a table up and restoring it, and listing a
// table's field structure.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TClientDataSet;
class TDataSet;

// Polled once per line or record by the long loops below; true ends the loop early. The default
// never aborts.
using TAbortPoll = std::function<bool()>;

// Imports delimited text into the dataset and returns the number of records posted.
// The first line names the columns; its separator (sepOf: TAB, ";", "|", "<br>", ",") splits every
// line. A non-empty mapping (a list text with its own separator) renames the columns in order:
// its k-th item replaces the k-th name and columns beyond its items get no name. A name "a->b"
// stands for field b. Columns naming no field of the dataset are ignored; with no such column at
// all nothing happens (0). Each following non-empty line appends a record (dbFunc "new") and
// stores its values, as far as the line has them, with setFieldText. Without postEach the first
// record is left unposted and the result is 1. With postEach every record is posted; a record
// whose post fails is cancelled, and the line's text is appended to errorList after the failure
// message dbFunc put there. 0 for a null, closed or read-only dataset or no lines. An abort ends
// the import between two records; the records posted so far stay.
int dbImportLines(const QStringList& lines, TDataSet* dataSet, const QString& mapping = QString(),
                  bool postEach = true, const TAbortPoll& aborted = TAbortPoll());

// Imports a delimited text file (name resolved with getFileName) with dbImportLines, no mapping,
// each record posted. The encoding: a byte-order mark decides, else valid UTF-8, else
// Windows-1252. 0 for an empty name or a missing or unreadable file.
int dbLoadFromFile(TDataSet* dataSet, const QString& fileName, const TAbortPoll& aborted = TAbortPoll());

// Copies every record of the dataset with all fields into target (a temporary client dataset when
// target is null), whose field definitions are replaced by the dataset's first, and with a file
// name saves target there in the client dataset's own file form (atomically: a failure or an abort
// leaves an existing file whole). A filter on the dataset is switched off for the copy and
// restored afterwards, so a backup always holds the whole table. With report the information
// "Backup erstellt: <file>" follows. False for a closed dataset, after an abort, and on a failure,
// which shows the error box "Fehler Backup: <file>".
bool dbBackup(TDataSet* dataSet, TClientDataSet* target, const QString& fileName, bool report = false,
              const TAbortPoll& aborted = TAbortPoll());

// Adds the records of a backup file to the dataset (it is not emptied first) and returns the
// number added; -1 for a missing file. Records that fail are cancelled and noted in errorList by
// the copy; a file that cannot be read gives 0 and its message in errorList. An abort ends the
// restore between two records.
int dbRestore(const QString& fileName, TDataSet* dataSet, const TAbortPoll& aborted = TAbortPoll());

// Makes target's field definitions a copy of source's (names, types, sizes, precisions, required).
// Failures are ignored.
void copyFieldDefs(const TDataSet* source, TClientDataSet* target);

// Appends the field structure of the dataset to lines. form "doc": a document with the heading
// "Tabelle" and one column-aligned line per field (number, name, type, size, null); "crea": the
// column list of a table creation ("Nr varchar(6) not null,"); any other form: one line per field
// "n;name;type;size;not null".
void dbStructure(const TDataSet* dataSet, QStringList& lines, const QString& form = QString());

// The general type of a field type name (without its "ft" prefix): "integer", "autoinc", "float",
// "currency", "boolean", "time", "date", "datetime", "memo", "blob", "varchar", or the lower-case
// type name itself when none of these applies.
QString generalTypeName(const QString& typeName);

// Keeps a flag per dataset that tells whether the latest change was an insert, and re-reads a
// dataset from its source after a posted insert.
class TMyAdo {
public:
    // Entries "<dataset name>=<flag>": "1" after an insert began, "0" after an edit or a post.
    QStringList Data;

    // Attaches the instance to the dataset's AfterEdit, AfterInsert, AfterPost and AfterRefresh,
    // each only when that event has no handler yet. The instance must outlive the dataset's use.
    void Assign(TDataSet* dataSet);

    void AfterEdit(TDataSet* dataSet);
    void AfterInsert(TDataSet* dataSet);
    // After a post of an insert: the flag goes back to "0" and the dataset is re-read.
    void AfterPost(TDataSet* dataSet);
    // Re-opens an active dataset and returns to the record it was on (when that still exists).
    void AfterRefresh(TDataSet* dataSet);

private:
    QString flag(const TDataSet* dataSet) const;
    void setFlag(const TDataSet* dataSet, const QString& value);
};

// The one instance of the dataset services; no dataset of the program is attached to it.
TMyAdo& myAdo();
