/*
 * Moves blob field contents to and from hexadecimal text: blobHex formats the field's bytes with
 * hexText, and hexToBlob decodes the text with hexBytes and loads the bytes through a read-only
 * in-memory buffer.
 */
#include "data/blob.h"

#include "common/strutil.h"
#include "dataset/dataset.h"

#include <QBuffer>

QString blobHex(const TDataSet* dataSet, const QString& fieldName) {
    const TField* field = dataSet->FieldByName(fieldName);
    if (!field->IsBlob() || field->IsNull())
        return QString();
    return hexText(field->AsBytes());
}

void hexToBlob(const QString& hex, TDataSet* dataSet, const QString& fieldName) {
    // dynamic_cast gives null for a field that is not a TBlobField, and the call then does
    // nothing.
    auto* field = dynamic_cast<TBlobField*>(dataSet->FieldByName(fieldName));
    if (!field || hex.isEmpty())
        return;
    QByteArray bytes = hexBytes(hex);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    field->LoadFromStream(buffer);
}
