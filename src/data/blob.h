// Contents of blob fields as bytes and hexadecimal text.
#pragma once

#include <QString>

class TDataSet;

// The content of a blob field of the current record as upper-case hexadecimal text, two digits per
// byte; empty for a null or non-blob field. An unknown field name raises EDatabaseError.
QString blobHex(const TDataSet* dataSet, const QString& fieldName);

// Stores the bytes described by hexadecimal text (a leading "0x" is allowed) as the content of a
// blob field; the record must already be in edit or insert state. Nothing happens for a non-blob
// field or an empty text. An unknown field name raises EDatabaseError.
void hexToBlob(const QString& hex, TDataSet* dataSet, const QString& fieldName);
