// Field types and the one table of what each type is: how a table column stores it, how a filter
// compares it, its kind letter, its default display width and the range of its integers. Every
// classification of a field type in the engine reads this table.
#pragma once

#include <QString>
#include <QtGlobal>
#include <limits>

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftTimeStamp,
    ftWideMemo,
};

// Which vector of a table column holds a type's values: Int holds the integer types, booleans (0/1)
// and currency/BCD (raw ten-thousandths); Float holds ftFloat and the date types (TDateTime days);
// Text the string and memo types; Bytes ftBlob.
enum class TStorageClass { Int, Float, Text, Bytes };

// What a comparison in a filter expression reads from a field of the type, and so which literals it
// accepts. None: the type takes part in no comparison.
enum class TValueClass { None, Text, Int, Currency, Float, Date, Bool, Blob };

// Flags of a type; any combination of these bits.
enum TFieldTypeFlag : unsigned {
    ftfSizedText = 1u << 0, // a text of at most Size characters (0 = 20)
    ftfBlob = 1u << 1,      // the field object is a TBlobField (binary and memo content)
    ftfCurrency = 1u << 2,  // an exact amount in ten-thousandths
    ftfDate = 1u << 3,      // a date, a time or both, as TDateTime
    ftfNumeric = 1u << 4,   // a number: shown right-aligned
};

struct TFieldTypeTraits {
    TFieldType type;
    const char* name; // the name in table files and messages: "ftString", "ftSmallint", ...
    TStorageClass storage;
    TValueClass valueClass;
    unsigned flags;   // TFieldTypeFlag bits
    char kind;        // 's' text, 'i' integer, 'b' boolean, 'f' float, 'c' currency/BCD, 'd' date/time,
                      // 'a' autoincrement, 'x' blob, 'm' memo; 0 for a type without a kind
    int displayWidth; // characters; 0 for the sized texts, whose width is their Size
    // The inclusive range an integer-class value must keep; the whole 64 bits for the types that do
    // not limit it.
    qint64 minValue = std::numeric_limits<qint64>::min();
    qint64 maxValue = std::numeric_limits<qint64>::max();
};

// The range of an int: the limits of ftInteger and ftAutoInc.
inline constexpr qint64 fieldIntMin = std::numeric_limits<int>::min();
inline constexpr qint64 fieldIntMax = std::numeric_limits<int>::max();

// One row per TFieldType, in the enum's order.
inline constexpr TFieldTypeTraits fieldTypeTable[] = {
    // clang-format off
    // type          name            storage               value class            flags                       kind width range (integers)
    {ftUnknown,    "ftUnknown",    TStorageClass::Int,   TValueClass::None,     0,                            0,  10},
    {ftString,     "ftString",     TStorageClass::Text,  TValueClass::Text,     ftfSizedText,               's',  0},
    {ftSmallint,   "ftSmallint",   TStorageClass::Int,   TValueClass::Int,      ftfNumeric,                 'i',  6, -32768, 32767},
    {ftInteger,    "ftInteger",    TStorageClass::Int,   TValueClass::Int,      ftfNumeric,                 'i', 10, fieldIntMin, fieldIntMax},
    {ftWord,       "ftWord",       TStorageClass::Int,   TValueClass::Int,      ftfNumeric,                 'i',  5, 0, 65535},
    {ftBoolean,    "ftBoolean",    TStorageClass::Int,   TValueClass::Bool,     0,                          'b',  5},
    {ftFloat,      "ftFloat",      TStorageClass::Float, TValueClass::Float,    ftfNumeric,                 'f', 10},
    {ftCurrency,   "ftCurrency",   TStorageClass::Int,   TValueClass::Currency, ftfNumeric | ftfCurrency,   'c', 10},
    {ftBCD,        "ftBCD",        TStorageClass::Int,   TValueClass::Currency, ftfNumeric | ftfCurrency,   'c', 10},
    {ftDate,       "ftDate",       TStorageClass::Float, TValueClass::Date,     ftfDate,                    'd', 10},
    {ftTime,       "ftTime",       TStorageClass::Float, TValueClass::Date,     ftfDate,                    'd', 10},
    {ftDateTime,   "ftDateTime",   TStorageClass::Float, TValueClass::Date,     ftfDate,                    'd', 18},
    {ftAutoInc,    "ftAutoInc",    TStorageClass::Int,   TValueClass::Int,      ftfNumeric,                 'a', 10, fieldIntMin, fieldIntMax},
    {ftBlob,       "ftBlob",       TStorageClass::Bytes, TValueClass::Blob,     ftfBlob,                    'x', 10},
    {ftMemo,       "ftMemo",       TStorageClass::Text,  TValueClass::Text,     ftfBlob,                    'm', 10},
    {ftFixedChar,  "ftFixedChar",  TStorageClass::Text,  TValueClass::Text,     ftfSizedText,               's',  0},
    {ftWideString, "ftWideString", TStorageClass::Text,  TValueClass::Text,     ftfSizedText,               's',  0},
    {ftLargeint,   "ftLargeint",   TStorageClass::Int,   TValueClass::Int,      ftfNumeric,                   0, 20},
    {ftTimeStamp,  "ftTimeStamp",  TStorageClass::Float, TValueClass::Date,     ftfDate,                    'd', 18},
    {ftWideMemo,   "ftWideMemo",   TStorageClass::Text,  TValueClass::Text,     ftfBlob,                    'm', 10},
    // clang-format on
};

inline constexpr int fieldTypeCount = int(sizeof(fieldTypeTable) / sizeof(fieldTypeTable[0]));

constexpr bool fieldTypeTableInOrder() {
    for (int i = 0; i < fieldTypeCount; ++i)
        if (int(fieldTypeTable[i].type) != i)
            return false;
    return true;
}
static_assert(fieldTypeTableInOrder(), "one row per field type, in the enum's order");
static_assert(fieldTypeTable[fieldTypeCount - 1].type == ftWideMemo, "a row for every field type");

// The row of a type; a value outside the enum gives the row of ftUnknown.
constexpr const TFieldTypeTraits& fieldTypeTraits(TFieldType type) {
    const int i = int(type);
    return fieldTypeTable[i >= 0 && i < fieldTypeCount ? i : 0];
}

constexpr TStorageClass storageClassOf(TFieldType type) {
    return fieldTypeTraits(type).storage;
}
constexpr bool hasFieldTypeFlag(TFieldType type, TFieldTypeFlag flag) {
    return (fieldTypeTraits(type).flags & flag) != 0;
}
// ftString, ftFixedChar, ftWideString: texts with a width limit.
constexpr bool isTextType(TFieldType type) {
    return hasFieldTypeFlag(type, ftfSizedText);
}
constexpr bool isCurrencyType(TFieldType type) {
    return hasFieldTypeFlag(type, ftfCurrency);
}
constexpr bool isDateType(TFieldType type) {
    return hasFieldTypeFlag(type, ftfDate);
}
constexpr bool isNumericType(TFieldType type) {
    return hasFieldTypeFlag(type, ftfNumeric);
}
// ftBlob, ftMemo, ftWideMemo: their field objects are TBlobField.
constexpr bool isBlobType(TFieldType type) {
    return hasFieldTypeFlag(type, ftfBlob);
}
// The most characters a sized text holds, given its definition's Size: Size, or 20 when Size is 0.
constexpr int sizedTextWidth(int size) {
    return size > 0 ? size : 20;
}
// The width in characters of a field without a DisplayWidth of its own; size is the definition's
// Size, which counts for the sized texts only (sizedTextWidth).
constexpr int defaultDisplayWidth(TFieldType type, int size) {
    const int width = fieldTypeTraits(type).displayWidth;
    return width > 0 ? width : sizedTextWidth(size);
}
// Whether v lies in the range of the type's integers (always true for a type without a limit).
constexpr bool inIntRange(TFieldType type, qint64 v) {
    return v >= fieldTypeTraits(type).minValue && v <= fieldTypeTraits(type).maxValue;
}

// The type's name in table files and messages ("ftString", "ftSmallint", ...); "ftUnknown" for a
// value outside the enum.
QString fieldTypeName(TFieldType type);
