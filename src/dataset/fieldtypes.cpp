/*
 * Looks up a type's name in its traits table row.
 */
#include "dataset/fieldtypes.h"

QString fieldTypeName(TFieldType type) {
    return QString::fromLatin1(fieldTypeTraits(type).name);
}
