/*
 * Copies and changes records of TDataSet objects in bulk. A field value travels from a source
 * field through FieldValue (readValue, sameValue, writeValue) into a target field, so currency
 * stays exact and fields that already hold the value are not touched. Selection entries are taken
 * apart by splitEntry; dbCopy and copyRecord resolve the selection with fieldSel first.
 * dbSetValues and dbReplace walk one dataset with Walk, which keeps the walk from skipping or
 * repeating records when a change drops a record from the view. dbCopy, dbSetValues, dbReplace and
 * dbDelAll hold a ControlsOff for their run and catch per-record exceptions, so one failing record
 * does not end the run.
 */
#include "data/dbcopy.h"

#include "common/messages.h"
#include "common/strutil.h"
#include "data/dbfunc.h"
#include "data/fieldkinds.h"
#include "dataset/dataset.h"

#include <QList>
#include <QSet>
#include <limits>

namespace {

// Keeps the views of a dataset quiet for a bulk run, also when the run throws.
class ControlsOff {
public:
    // The constructor disables and the destructor enables, so the two calls stay paired on every
    // exit path, including an exception. A null dataset is accepted and ignored.
    explicit ControlsOff(TDataSet* ds) : m_ds(ds) {
        if (m_ds)
            m_ds->DisableControls();
    }
    ~ControlsOff() {
        if (m_ds)
            m_ds->EnableControls();
    }
    // Copying is deleted so that two guards can never enable the same controls twice.
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    TDataSet* m_ds;
};

// A field's value taken apart from its record. Currency keeps its exact count of ten-thousandths
// instead of going through double.
struct FieldValue {
    TFieldType type = ftUnknown;
    QVariant value; // invalid = null
    // Filled only for a non-null currency source, and read only when both sides are currency
    // types.
    TCurrency currency;
};

// A null field pointer gives type ftUnknown and an invalid value; writeValue turns that into Clear
// on the target.
FieldValue readValue(const TField* field) {
    FieldValue v;
    if (!field)
        return v;
    v.type = field->DataType();
    if (field->IsNull())
        return v;
    // A currency value is read both ways: the exact count here, and Value() below so that a
    // non-currency target still gets a value.
    if (isCurrencyType(v.type))
        v.currency = field->AsCurrency();
    v.value = field->Value();
    return v;
}

void writeValue(TField* target, const FieldValue& v) {
    if (!v.value.isValid())
        target->Clear();
    else if (isCurrencyType(v.type) && isCurrencyType(target->DataType()))
        target->SetAsCurrency(v.currency);
    else
        target->SetValue(v.value);
}

bool sameValue(const TField* target, const FieldValue& v) {
    // Null on either side is equal only when both sides are null. Otherwise currency pairs compare
    // exact counts and everything else compares QVariant values.
    if (target->IsNull() || !v.value.isValid())
        return target->IsNull() && !v.value.isValid();
    if (isCurrencyType(v.type) && isCurrencyType(target->DataType()))
        return target->AsCurrency() == v.currency;
    return target->Value() == v.value;
}

// These are the fields that copyOne and copyRecord skip: absent, read-only and autoincrement.
bool isWritable(const TField* field) {
    return field && !field->ReadOnly() && field->DataType() != ftAutoInc;
}

// A selection entry "source->target=fixed" taken apart. An empty fixed text means the source value,
// as "name=" does in copyRecord's lookup of fixed values.
struct Entry {
    QString source;
    QString target;
    QString fixed;
};

// Example: "Name->Title=Dr" gives source "Name", target "Title" and fixed "Dr", while "Name="
// gives source and target "Name" with an empty fixed text. The "=" is searched before the arrow,
// so an arrow after the "=" stays in the fixed text.
Entry splitEntry(const QString& line) {
    Entry e;
    QString name = line;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        name = line.left(eq);
        e.fixed = line.mid(eq + 1);
    }
    const int arrow = name.indexOf(QLatin1String("->"));
    e.source = arrow >= 0 ? name.left(arrow) : name;
    e.target = arrow >= 0 ? name.mid(arrow + 2) : name;
    return e;
}

// The value of the entry "name=value" in the list (name compared without letter case), empty when
// there is none.
QString fixedValueOf(const QStringList& list, const QString& name) {
    // The first entry whose text before "=" equals the name wins; entries without "=" never match.
    for (const QString& line : list) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

void locateKey(TDataSet* source, TDataSet* target, QString keyFields) {
    // Commas become semicolons so that both separators are accepted. The split then gives the key
    // names, of which only the first two are used.
    keyFields.replace(QLatin1Char(','), QLatin1Char(';'));
    if (keyFields.isEmpty())
        return;
    try {
        const QStringList keys = keyFields.split(QLatin1Char(';'));
        bool found;
        // With two keys, Locate gets the combined name "a;b" and both source values in that order;
        // with one key it gets the single value.
        if (keys.size() >= 2) {
            const QVariantList values{source->FieldByName(keys.at(0))->Value(),
                                      source->FieldByName(keys.at(1))->Value()};
            found = target->Locate(keys.at(0) + QLatin1Char(';') + keys.at(1), values);
        } else {
            found = target->Locate(keys.at(0), source->FieldByName(keys.at(0))->Value());
        }
        // Edit happens only on a found record. copyOne appends when the state is not dsEdit, so a
        // miss or a caught exception leads to a new record.
        if (found)
            target->Edit();
    } catch (const std::exception&) {
        // A key that cannot be looked up means a new record.
    }
}

// One record of dbCopy; true when it was posted.
bool copyOne(TDataSet* source, TDataSet* target, const QStringList& selected, const QString& keyFields,
             bool leavePending) {
    locateKey(source, target, keyFields);
    if (target->State() != dsEdit)
        target->Append();
    for (const QString& line : selected) {
        const Entry e = splitEntry(line);
        TField* dst = target->FindField(e.target);
        if (!isWritable(dst))
            continue;
        try {
            // A fixed text is written every time without comparing. A source value is written only
            // when it differs, so fields that already match leave Modified untouched.
            if (!e.fixed.isEmpty()) {
                dst->SetAsString(e.fixed);
            } else {
                const FieldValue v = readValue(source->FieldByName(e.source));
                if (!sameValue(dst, v))
                    writeValue(dst, v);
            }
        } catch (const std::exception&) {
            // One field that does not take its value does not spoil the others.
        }
    }
    // When nothing changed, the appended or edited record is dropped and counts as not posted, for
    // example a record whose values all equal the new record's defaults.
    if (!target->Modified()) {
        target->Cancel();
        return false;
    }
    // This is the count -1 case of dbCopy: the record stays pending in the target and is not
    // counted.
    if (leavePending)
        return false;
    if (dbFunc(target, QStringLiteral("post"), 0))
        return true;
    // When dbFunc "post" returns false, the record is cancelled through dbFunc as well, and the
    // caller does not count it.
    dbFunc(target, QStringLiteral("cancel"), 0);
    return false;
}

// Moves on after a record was handled and tells whether a record is left to visit. A record that
// left the filter has put its successor under the cursor already; when it was the last one, or
// after the return to the first record, the cursor may stand on a record handled before, and a
// record is never handled twice. Eof only counts after a move: Last leaves Eof set although the
// cursor stands on a record.
class Walk {
public:
    explicit Walk(TDataSet* ds) : m_ds(ds) {}

    // Call before handling the current record.
    void begin() {
        // The record count taken before the change is what stepOn compares against to see whether
        // the handled record dropped out. The bookmark id marks the record as handled.
        m_countBefore = m_ds->RecordCount();
        m_seen.insert(m_ds->GetBookmark().id);
    }

    bool stepOn() {
        if (m_ds->IsEmpty())
            return false;
        // With fewer records than before, the handled record dropped out and no Next is made. When
        // the class name contains "TTdb", the walk restarts at First and the seen set passes over
        // handled records.
        if (m_ds->RecordCount() < m_countBefore) {
            if (m_ds->ClassName().contains(QLatin1String("TTdb")))
                m_ds->First();
        } else {
            m_ds->Next();
        }
        // Example: records A, B, C. A is handled and stays, then B is handled and drops out. After
        // First the cursor is on A, which is seen, so Next brings it to C.
        while (!m_ds->Eof() && m_seen.contains(m_ds->GetBookmark().id))
            m_ds->Next();
        return !m_ds->Eof();
    }

private:
    TDataSet* m_ds;
    int m_countBefore = 0;
    // Bookmark ids of every record that begin was called for.
    QSet<qint64> m_seen;
};

} // namespace

bool postSafe(TDataSet* dataSet, bool cancelOnFailure, bool raiseOnFailure) {
    // Modified alone also counts, so a modified dataset gets a Post even outside dsEdit and
    // dsInsert.
    if (!dataSet || !(dataSet->Modified() || dataSet->State() == dsEdit || dataSet->State() == dsInsert))
        return false;
    try {
        dataSet->Post();
        return true;
    } catch (const std::exception&) {
        if (cancelOnFailure)
            dataSet->Cancel();
        // throw; rethrows the original exception after the optional Cancel, so the caller sees the
        // failed post's own error.
        if (raiseOnFailure)
            throw;
    }
    return false;
}

int dbCopy(TDataSet* source, TDataSet* target, const QString& selection, const QString& keyFields,
           int count) {
    // Only lastError is cleared here; per-record messages are appended to errorList, which keeps
    // earlier entries.
    lastError.clear();
    if (!source || !target || !source->Active() || !target->Active())
        return 0;
    const TBookmark start = source->GetBookmark();
    QStringList selected;
    fieldSel(source, selected, selection);
    ControlsOff sourceQuiet(source);
    ControlsOff targetQuiet(target);

    // A pending edit or insert on the target is posted first, or cancelled if that fails, so
    // locateKey and Append start with no pending record.
    postSafe(target, true, false);

    // Example: count 3 with the cursor on record 5 of 6 handles record 5, moves to 6, handles it,
    // and then Next reaches Eof and ends the loop.
    int todo = count;
    if (count < 0) {
        todo = 1;
    } else if (count == 0) {
        source->First();
        todo = source->RecordCount();
    }

    int posted = 0;
    for (int i = 0; i < todo && !source->IsEmpty(); ++i) {
        try {
            if (copyOne(source, target, selected, keyFields, count < 0))
                ++posted;
        } catch (const std::exception& e) {
            // An EDatabaseError contributes its message() and any other exception its what() text,
            // read as UTF-8. Cancel runs in its own try so that an exception from it does not end
            // the run.
            const auto* dbe = dynamic_cast<const EDatabaseError*>(&e);
            errorList.append(dbe ? dbe->message() : QString::fromUtf8(e.what()));
            try {
                target->Cancel();
            } catch (const std::exception&) {
            }
        }
        // Next is called only when more than one record is planned, so count -1 and single-record
        // runs leave the source where it is.
        if (todo > 1) {
            source->Next();
            if (source->Eof())
                break;
        }
    }

    // An empty start bookmark skips the return, and a failing GotoBookmark is ignored.
    if (!start.isEmpty()) {
        try {
            source->GotoBookmark(start);
        } catch (const std::exception&) {
        }
    }
    return posted;
}

int copyRecord(TDataSet* source, TDataSet* target, const QString& selection) {
    if (!source || !target || !source->Active() || !target->Active())
        return 0;
    QStringList selected;
    fieldSel(source, selected, selection);
    // values gets one entry per selected line, indexed like selected, so values.at(i) below
    // matches the i-th entry. An absent source field gives a null value.
    QList<FieldValue> values;
    for (const QString& line : selected)
        values.append(readValue(source->FindField(splitEntry(line).source)));

    target->Append();
    int filled = 0;
    for (int i = 0; i < selected.size(); ++i) {
        const Entry e = splitEntry(selected.at(i));
        TField* dst = target->FindField(e.target);
        if (!isWritable(dst))
            continue;
        try {
            // The fixed value is looked up by the target field's name among all entries. An empty
            // result falls back to the source value read above.
            const QString fixed = fixedValueOf(selected, e.target);
            if (!fixed.isEmpty())
                dst->SetAsString(fixed);
            else
                writeValue(dst, values.at(i));
            // Every field written without an exception is counted, whether the value was fixed,
            // copied or cleared.
            ++filled;
        } catch (const std::exception&) {
        }
    }
    return filled;
}

int dbDupli(TDataSet* dataSet, const QString& selection) {
    // Source and target are the same dataset. This works because copyRecord reads all values
    // before its Append.
    return copyRecord(dataSet, dataSet, selection);
}

int dbSetValues(TDataSet* dataSet, const QString& assignments, int count, bool postEach) {
    if (!dataSet || !dataSet->CanModify())
        return 0;
    int todo = count;
    // count <= 0 starts at the first record and covers RecordCount records, so an empty dataset
    // returns 0.
    if (count <= 0) {
        dataSet->First();
        todo = dataSet->RecordCount();
    }
    if (todo <= 0)
        return 0;

    struct Assignment {
        QString field;
        QString value;
    };
    QList<Assignment> list;
    // The separator is ";" when it occurs in the text, else "~" when it occurs, else ";". Example:
    // "A=1~B=x;y" splits at ";" into "A=1~B=x" (field A, value "1~B=x") and "y".
    const QString sep = sepOf(assignments, QStringLiteral(";~"));
    for (const QString& item : assignments.split(sep)) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString name = eq >= 0 ? item.left(eq) : item;
        // An item without "=" keeps its whole text as the name and gets an empty value. Names that
        // FindField cannot resolve are dropped.
        if (!name.isEmpty() && dataSet->FindField(name))
            list.append({name, eq >= 0 ? item.mid(eq + 1) : QString()});
    }
    if (list.isEmpty())
        return 0;

    ControlsOff quiet(dataSet);
    Walk walk(dataSet);
    int done = 0;
    for (int i = 0; i < todo && !dataSet->IsEmpty(); ++i) {
        walk.begin();
        // Edit and the assignments share one try. An exception skips the remaining assignments for
        // this record, and the Post below is still attempted.
        try {
            dataSet->Edit();
            for (const Assignment& a : list)
                setFieldText(dataSet, a.field, a.value);
        } catch (const std::exception&) {
        }
        if (!postEach)
            return 1;
        try {
            dataSet->Post();
            ++done;
        } catch (const std::exception&) {
            // A failed post is cancelled so the next record's Edit starts without a pending
            // change.
            dataSet->Cancel();
        }
        if (!walk.stepOn())
            break;
    }
    return done;
}

int dbReplace(TDataSet* dataSet, const QString& fieldName, const QString& oldText, int count, bool partMatch,
              const QString& newText) {
    if (oldText == newText || !dataSet || !dataSet->CanModify())
        return 0;
    // The start bookmark and the filter state are restored after the run, also when the run ended
    // through an exception.
    const TBookmark start = dataSet->GetBookmark();
    const bool wasFiltered = dataSet->Filtered();
    ControlsOff quiet(dataSet);
    int changed = 0;
    try {
        if (count < 0)
            dataSet->SetFiltered(false);
        if (count <= 0)
            dataSet->First();
        // With count <= 0 the limit is effectively unbounded, and the walk ends through stepOn.
        const int limit = count > 0 ? count : std::numeric_limits<int>::max();
        TField* field = dataSet->FieldByName(fieldName);
        Walk walk(dataSet);
        for (int visited = 0; visited < limit && !dataSet->IsEmpty(); ++visited) {
            walk.begin();
            const QString text = field->DisplayText();
            // at is the first occurrence, with letter case counting. A whole-text match also has
            // at 0, so both cases go through the same replace. Example: "abcabc" with "bc"
            // replaced by "X" and partMatch gives "aXabc".
            const int at = text.indexOf(oldText);
            if (text == oldText || (partMatch && at >= 0)) {
                try {
                    dataSet->Edit();
                    QString result = text;
                    if (at >= 0)
                        result.replace(at, oldText.length(), newText);
                    // The result goes back through SetText as display text. Each match is posted
                    // on its own and cancelled on failure, so the walk goes on.
                    field->SetText(result);
                    dataSet->Post();
                    ++changed;
                } catch (const std::exception&) {
                    dataSet->Cancel();
                }
            }
            if (!walk.stepOn())
                break;
        }
    } catch (const std::exception&) {
    }
    try {
        if (dataSet->Filtered() != wasFiltered)
            dataSet->SetFiltered(wasFiltered);
        if (!start.isEmpty())
            dataSet->GotoBookmark(start);
    } catch (const std::exception&) {
    }
    return changed;
}

int dbDelAll(TDataSet* dataSet, bool report) {
    if (!dataSet || !dataSet->CanModify())
        return 0;
    int deleted = 0;
    {
        ControlsOff quiet(dataSet);
        dataSet->First();
        while (!dataSet->Eof()) {
            // The count taken before Delete decides the step. When it drops, no Next is called, so
            // the record now under the cursor is not passed over; only a Delete without an
            // exception is counted.
            const int before = dataSet->RecordCount();
            try {
                dataSet->Delete();
                ++deleted;
            } catch (const std::exception&) {
            }
            // Stepping over what did not go keeps the walk from spinning on one record.
            if (dataSet->RecordCount() >= before)
                dataSet->Next();
        }
    }
    if (report)
        showMsg(QString::number(deleted) + QLatin1Char(' ') +
                    textOf(QStringLiteral("i_delete"), QStringLiteral("gelöscht")),
                QStringLiteral("i"));
    return deleted;
}
