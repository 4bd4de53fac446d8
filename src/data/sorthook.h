// The sort order of a client dataset chosen by the user. The dialog that asks for the order lives in
// the views library, above this one; it registers itself here at start-up, so this library never
// includes a views header.
#pragma once

#include <QString>
#include <functional>

class TClientDataSet;
class TDataSet;

// Asks the user for a sort order of levels fields (1 to 3) chosen among the field selection of the
// dataset. Returns true when the user confirmed; order then holds the chosen field names, joined
// by ";" for a client dataset.
using TSortAsk = std::function<bool(TDataSet* dataSet, const QString& selection, int levels, QString& order)>;

// Registers the routine that asks; an empty function removes it. Returns the previous one.
TSortAsk setSortAsk(TSortAsk ask);

// Asks for three sort levels and, on OK, sets the index field names to the dataset's master fields
// (when it has any), ";" when both parts are non-empty, and the chosen order; the dataset returns to
// the record it was on. True once the index was set; false when cancelled, when nothing is
// registered, for a null dataset, or when the dataset refused the order (failures are swallowed).
bool sortClient(TClientDataSet* dataSet, const QString& selection = QString());
