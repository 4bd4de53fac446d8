// The command verbs through which windows and the dataset services drive a dataset.
#pragma once

#include <QString>
#include <QStringList>

class TDataSet;

// The verb that "apost" stands for ("refreshx").
extern const QString apostVerb;
// The verb that "new" and "editnew" stand for ("app").
extern const QString newMode;
// The message of the failure caught by the latest dbFunc call; empty when that call caught none.
extern QString lastError;
// Failure messages collected by the dataset services (dbFunc, dbCopy, the import). The services
// only ever append; the windows that show the list clear it before the work they report on.
extern QStringList errorList;

// Runs one command verb on the dataset and returns whether it took effect.
//
// The verb is compared in lower case: "open", "reopen", "reopenx" (reopen and return to the same
// record), "cancel", "refresh", "refreshx" (reopen for "TADO..." datasets, else refresh), "apost",
// "first", "prior", "next", "last", "edit"/"update", "editadd"/"editnew" (edit, or append on an
// empty dataset), "new"/"editnew" (as newMode), "ins"/"insert", "add"/"app"/"append"/"new"/"neu",
// "post" (true when nothing is pending afterwards), "postx" (true only when something was posted,
// an unchanged insert is not), "del" (asks "Datensatz löschen?" first), "del1" (no question).
// A null dataset, an empty or unknown verb, an inactive dataset (for all but the open verbs) and a
// failed precondition give false without a message.
//
// A failure raised by the dataset gives false, becomes lastError and is appended to errorList;
// then errorMode decides: -1 cancels the pending edit or insert, 0 does nothing more, 1 shows the
// message in an error box, 2 raises a new EDatabaseError with the same message. A failed reopen
// behind "refreshx" is noted once and reported by the mode of the outer call.
bool dbFunc(TDataSet* dataSet, const QString& verb, int errorMode = 0);
