/*
 * Keeps one registered sort-order routine in a function-local static and uses it to re-index a
 * client dataset. setSortAsk swaps the routine and hands back the old one; sortClient asks for
 * three levels and turns the answer into index field names.
 */
#include "data/sorthook.h"

#include "dataset/clientdataset.h"

#include <exception>
#include <utility>

namespace {

TSortAsk& sortAsk() {
    static TSortAsk ask;
    return ask;
}

} // namespace

TSortAsk setSortAsk(TSortAsk ask) {
    TSortAsk previous = std::move(sortAsk());
    sortAsk() = std::move(ask);
    return previous;
}

bool sortClient(TClientDataSet* dataSet, const QString& selection) {
    if (!dataSet || !sortAsk())
        return false;
    try {
        QString order;
        if (!sortAsk()(dataSet, selection, 3, order))
            return false;
        // applyMaster treats the leading index fields as the detail fields matched to the master,
        // so the master fields go first. Example: master "Kunde" and order "Datum;Nr" give
        // "Kunde;Datum;Nr".
        QString names = dataSet->MasterFields();
        if (!names.isEmpty() && !order.isEmpty())
            names += QLatin1Char(';');
        names += order;
        const TBookmark mark = dataSet->GetBookmark();
        dataSet->SetIndexFieldNames(names);
        try {
            if (!mark.isEmpty())
                dataSet->GotoBookmark(mark);
        } catch (const std::exception&) {
            // The order is set; a record that cannot be found again leaves the cursor where it is.
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
