#include "data/dbfunc.h"

#include "common/messages.h"
#include "dataset/dataset.h"

const QString apostVerb = QStringLiteral("refreshx");
const QString newMode = QStringLiteral("app");
QString lastError;
QStringList errorList;

namespace {

// A failure that is in errorList already.
class NotedFailure : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

bool isEditing(const TDataSet* ds) {
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

bool isOneOf(const QString& verb, std::initializer_list<const char*> verbs) {
    for (const char* v : verbs) {
        if (verb == QLatin1String(v))
            return true;
    }
    return false;
}

// The verb table proper. Every row tests the verb by itself, so a verb may pass several rows
// ("cancel", "editadd", "editnew"); a failed precondition ends the walk with the result so far.
bool runVerb(TDataSet* ds, QString verb) {
    bool result = false;

    if (verb == QLatin1String("open")) {
        if (!ds->Active())
            ds->Open();
        result = ds->Active();
    }
    if (verb == QLatin1String("reopen")) {
        if (ds->Active())
            ds->Close();
        ds->Open();
        result = ds->Active();
    }
    if (verb == QLatin1String("reopenx")) {
        TBookmark mark;
        const bool wasActive = ds->Active();
        if (wasActive) {
            mark = ds->GetBookmark();
            ds->Close();
        }
        ds->Open();
        if (wasActive && !mark.isEmpty()) {
            // The record may have gone meanwhile; the dataset then simply stays on its first record.
            try {
                ds->GotoBookmark(mark);
            } catch (const std::exception&) {
            }
        }
        result = ds->Active();
    }

    if (!ds->Active())
        return result;

    if (verb == QLatin1String("cancel")) {
        ds->Cancel();
        result = true;
    }
    if (verb == QLatin1String("refresh")) {
        ds->Refresh();
        result = true;
    }
    if (verb == QLatin1String("refreshx")) {
        // ADO datasets only show other users' changes after a reopen.
        if (ds->ClassName().startsWith(QLatin1String("TADO"))) {
            result = dbFunc(ds, QStringLiteral("reopenx"), 0);
            // The inner call has noted its failure already; the caller's error mode still decides
            // what the user sees.
            if (!result && !lastError.isEmpty())
                throw NotedFailure(lastError);
        } else {
            ds->Refresh();
            result = true;
        }
    }
    if (verb == QLatin1String("first")) {
        if (ds->Bof())
            return result;
        ds->First();
        result = true;
    }
    if (verb == QLatin1String("prior")) {
        if (ds->Bof())
            return result;
        ds->Prior();
        result = !ds->Bof();
    }
    if (verb == QLatin1String("next")) {
        if (ds->Eof())
            return result;
        ds->Next();
        result = !ds->Eof();
    }
    if (verb == QLatin1String("last")) {
        if (ds->Eof())
            return result;
        ds->Last();
        result = true;
    }
    if (isOneOf(verb, {"edit", "update", "editadd", "editnew"})) {
        if (!ds->CanModify())
            return result;
        if (ds->Modified() || isEditing(ds))
            return true;
        if (ds->RecordCount() > 0) {
            ds->Edit();
            return true;
        }
        // An empty dataset: "editadd" and "editnew" go on to append.
    }
    if (isOneOf(verb, {"new", "editnew"}))
        verb = newMode;
    if (isOneOf(verb, {"ins", "insert"})) {
        if (!ds->CanModify())
            return result;
        ds->Insert();
        result = true;
    }
    if (isOneOf(verb, {"add", "app", "append", "new", "neu", "editadd"})) {
        if (!ds->CanModify())
            return result;
        ds->Append();
        result = true;
    }
    if (verb == QLatin1String("cancel")) {
        ds->Cancel();
        result = true;
    }
    if (verb == QLatin1String("post")) {
        if (ds->Modified() || isEditing(ds))
            ds->Post();
        result = !isEditing(ds);
    }
    if (verb == QLatin1String("postx")) {
        // An insert nobody typed into stays unposted, so an empty line does not reach the table.
        if (ds->Modified() || ds->State() == dsEdit) {
            ds->Post();
            result = true;
        } else {
            result = false;
        }
    }
    if (isOneOf(verb, {"del", "del1"})) {
        if (!ds->CanModify() || ds->RecordCount() < 1)
            return result;
        if (verb == QLatin1String("del") &&
            !askYes(textOf(QStringLiteral("dbMod.q_del_rec"), QStringLiteral("Datensatz löschen?"))))
            return false;
        ds->Delete();
        result = true;
    }
    return result;
}

} // namespace

bool dbFunc(TDataSet* dataSet, const QString& verb, int errorMode) {
    lastError.clear();
    if (!dataSet || verb.isEmpty())
        return false;
    QString v = verb.toLower();
    if (v == QLatin1String("apost"))
        v = apostVerb;

    QString failure;
    bool noted = false;
    try {
        return runVerb(dataSet, v);
    } catch (const NotedFailure& e) {
        failure = e.message();
        noted = true;
    } catch (const EDatabaseError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }

    lastError = failure;
    if (!noted)
        errorList.append(failure);
    switch (errorMode) {
    case -1:
        try {
            dataSet->Cancel();
        } catch (const std::exception&) {
        }
        break;
    case 1:
        errMsg(failure);
        break;
    case 2:
        throw EDatabaseError(failure);
    default:
        break;
    }
    return false;
}
