// Record transfer and bulk changes: copy, duplicate, set and replace values, delete all.
#pragma once

#include <QString>

class TDataSet;

// Copies records of source into target field by field and returns the number of target records
// posted. selection is a field selection (see fieldSel) resolved on the source; an entry
// "a->b" writes source field a into target field b, "a=text" writes the fixed text into a.
// Target fields that are absent, read-only or autoincrement are never written, and a field that
// already holds the source's value is left alone, so a record whose values all equal the
// target's new-record defaults is not added. keyFields (one or two names, "," or ";") locate an
// existing target record to edit instead of appending. count -1 copies the current record and
// leaves it unposted in the target; 0 copies every record; n copies n records from the current
// one. New records are posted with dbFunc "post"; a record that fails is cancelled, its message
// appended to errorList, and the copy goes on. The source ends on the record it started on.
int dbCopy(TDataSet* source, TDataSet* target, const QString& selection = QString(),
           const QString& keyFields = QString(), int count = 0);

// Posts a pending edit or insert; true when it was posted. With nothing pending false. A failing
// post is cancelled when cancelOnFailure, raised again when raiseOnFailure, else gives false.
bool postSafe(TDataSet* dataSet, bool cancelOnFailure = true, bool raiseOnFailure = false);

// Appends a copy of the current record to the same dataset and leaves it in insert state for the
// user; returns the number of fields filled. See copyRecord.
int dbDupli(TDataSet* dataSet, const QString& selection = QString());
// Appends one record to target holding the selected values of source's current record (read
// before the append, so source may be target). Absent, read-only and autoincrement target fields
// are skipped; "a->b" and "a=text" entries as in dbCopy. The new record stays unposted. Returns the
// number of fields filled; 0 when either dataset is not active.
int copyRecord(TDataSet* source, TDataSet* target, const QString& selection = QString());

// Writes fixed values into records. assignments are "field=value" items separated by ";" or "~";
// items naming no field of the dataset are dropped. Values are stored with setFieldText; the value
// is everything after the first "=". count 0 means every record from the first, n means n records
// from the current one. With postEach every record is posted (a failing one cancelled) and the
// number posted is returned; without it the routine stops after the first record, leaves it in
// edit state and returns 1. A record that leaves the filter through the change does not make the
// walk skip the next one. 0 for a null, closed or read-only dataset.
int dbSetValues(TDataSet* dataSet, const QString& assignments, int count = 0, bool postEach = true);

// In the field's display text, replaces the first occurrence of oldText by newText in every record
// whose text equals oldText (or, with partMatch, contains it; letter case counts) and posts it.
// count <= 0 means every record from the first, a negative count also with the filter switched off
// for the run; n > 0 means n records from the current one. Returns the number of records changed;
// the dataset ends on the record it started on.
int dbReplace(TDataSet* dataSet, const QString& fieldName, const QString& oldText, int count, bool partMatch,
              const QString& newText);

// Deletes every record passing the filter and returns how many went; a record that cannot be
// deleted is stepped over. With report, shows "<count> gelöscht" as an information message.
// 0 and no message for a null, closed or read-only dataset.
int dbDelAll(TDataSet* dataSet, bool report = false);
