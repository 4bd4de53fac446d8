// The field-type table and the cell operations of the table data by storage class.
#include "dataset/fieldtypes.h"
#include "dataset/tabledata.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The columns of one row describe the same type: a wrong entry in one column contradicts another.
TEST(FieldTypeTable, EveryRowAgreesWithItself) {
    // Names are collected in lower case, so two names that differ only in letter case count as
    // one, and the count check at the end catches them.
    QSet<QString> names;
    for (int i = 0; i < fieldTypeCount; ++i) {
        // Every value from 0 below fieldTypeCount is taken to be a valid field type.
        const auto type = TFieldType(i);
        const TFieldTypeTraits& t = fieldTypeTraits(type);
        const QString name = fieldTypeName(type);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.startsWith(QLatin1String("ft")));
        names.insert(name.toLower());

        // The expected storage follows from the value class. Text goes to Text storage, Float and
        // Date to Float, and Blob to Bytes; None, Int, Currency and Bool stay in Int storage.
        TStorageClass storage = TStorageClass::Int;
        switch (t.valueClass) {
        case TValueClass::Text:
            storage = TStorageClass::Text;
            break;
        case TValueClass::Float:
        case TValueClass::Date:
            storage = TStorageClass::Float;
            break;
        case TValueClass::Blob:
            storage = TStorageClass::Bytes;
            break;
        case TValueClass::None:
        case TValueClass::Int:
        case TValueClass::Currency:
        case TValueClass::Bool:
            break;
        }
        EXPECT_EQ(storageClassOf(type), storage);

        // The one-letter kind must agree with the value class in both directions: 'c' currency,
        // 'd' date, 'b' bool and 'f' float. 's' marks the text types and 'x' or 'm' the blob
        // types.
        EXPECT_EQ(isCurrencyType(type), t.valueClass == TValueClass::Currency);
        EXPECT_EQ(t.kind == 'c', t.valueClass == TValueClass::Currency);
        EXPECT_EQ(isDateType(type), t.valueClass == TValueClass::Date);
        EXPECT_EQ(t.kind == 'd', t.valueClass == TValueClass::Date);
        EXPECT_EQ(t.kind == 'b', t.valueClass == TValueClass::Bool);
        EXPECT_EQ(t.kind == 'f', t.valueClass == TValueClass::Float);
        EXPECT_EQ(isNumericType(type), t.valueClass == TValueClass::Int ||
                                           t.valueClass == TValueClass::Currency ||
                                           t.valueClass == TValueClass::Float);
        EXPECT_EQ(isTextType(type), t.kind == 's');
        EXPECT_EQ(isBlobType(type), t.kind == 'x' || t.kind == 'm');
        if (t.kind == 's' || t.kind == 'm') {
            EXPECT_EQ(t.valueClass, TValueClass::Text);
        }
        if (t.kind == 'i' || t.kind == 'a') {
            EXPECT_EQ(t.valueClass, TValueClass::Int);
        }
        // Only the sized texts take their width from the definition.
        EXPECT_EQ(t.displayWidth == 0, isTextType(type));
        // Together with the check above, every type other than the sized texts has a positive
        // display width.
        EXPECT_GE(t.displayWidth, 0);
        // A limited range belongs to an integer type.
        const bool limited = t.minValue != std::numeric_limits<qint64>::min() ||
                             t.maxValue != std::numeric_limits<qint64>::max();
        // Only integer types may narrow the full qint64 default range, and every range must
        // contain 0, with min <= 0 < max.
        if (limited) {
            EXPECT_EQ(t.valueClass, TValueClass::Int);
        }
        EXPECT_LE(t.minValue, 0);
        EXPECT_GT(t.maxValue, 0);
    }
    EXPECT_EQ(names.size(), fieldTypeCount) << "names are told apart without letter case";
    // Values outside the table, above it or negative, give the name ftUnknown and fall back to Int
    // storage.
    EXPECT_EQ(fieldTypeName(TFieldType(fieldTypeCount)), QStringLiteral("ftUnknown"));
    EXPECT_EQ(fieldTypeName(TFieldType(-1)), QStringLiteral("ftUnknown"));
    EXPECT_EQ(storageClassOf(TFieldType(fieldTypeCount + 5)), TStorageClass::Int);
}

// One column of each storage class; slot 0 filled, slot 1 null.
class Cells : public ::testing::Test {
protected:
    // Slot 1 is appended but never set, so it stays null in all four columns.
    void SetUp() override {
        defs.Add(QStringLiteral("N"), ftInteger);
        defs.Add(QStringLiteral("D"), ftDate);
        defs.Add(QStringLiteral("T"), ftString, 10);
        defs.Add(QStringLiteral("B"), ftBlob);
        source.reset(defs);
        source.appendSlot();
        source.appendSlot();
        source.setInt(0, 0, -7);
        // The date column uses Float storage, so its cell is written with setFloat.
        source.setFloat(0, 1, 45000.5);
        source.setText(0, 2, QStringLiteral("Grüße"));
        // Two bytes, including a zero byte, which row() shows as 00ff.
        source.setBytes(0, 3, QByteArray("\x00\xff", 2));
    }
    // The row as text: values separated by "|", null as "-".
    static std::string row(const TTableData& t, int slot) {
        QStringList out;
        for (int f = 0; f < t.columnCount(); ++f) {
            // The column index picks the accessor, because SetUp puts one storage class in each
            // column.
            if (t.isNull(slot, f))
                out << QStringLiteral("-");
            else if (f == 0)
                out << QString::number(t.intAt(slot, f));
            else if (f == 1)
                out << QString::number(t.floatAt(slot, f));
            else if (f == 2)
                out << t.textAt(slot, f).toString();
            else
                out << QString::fromLatin1(t.bytesAt(slot, f).toHex());
        }
        // For example, slot 0 of the source reads "-7|45000.5|Grüße|00ff".
        return out.join(QLatin1Char('|')).toStdString();
    }
    TFieldDefs defs;
    TTableData source;
};

// Each column is first copied across tables into target slot 1, then within target from slot 1 to
// slot 0. Afterwards, copying the null source slot clears slot 1, and the source must keep its own
// values.
TEST_F(Cells, CopyCellCarriesValuesAndNullsOfEveryStorageClass) {
    TTableData target;
    target.reset(defs);
    target.appendSlot();
    target.appendSlot();
    for (int f = 0; f < defs.Count(); ++f) {
        copyCell(target, 1, source, 0, f);
        copyCell(target, 0, target, 1, f);
    }
    EXPECT_EQ(row(target, 1), "-7|45000.5|Grüße|00ff");
    EXPECT_EQ(row(target, 0), row(target, 1)) << "a copy within one table";
    for (int f = 0; f < defs.Count(); ++f)
        copyCell(target, 1, source, 1, f);
    EXPECT_EQ(row(target, 1), "-|-|-|-") << "a null source makes the target null";
    EXPECT_EQ(row(source, 0), "-7|45000.5|Grüße|00ff") << "the source keeps its values";
}

// One TCell carries a value in every member. setCell takes only the member that matches the
// column's storage class, so the integer column gets 42, the date column 1.25, the text column neu
// and the bytes column 01. A default TCell nulls every column.
TEST_F(Cells, SetCellStoresTheMemberOfTheColumnsClass) {
    TCell cell;
    cell.null = false;
    cell.i = 42;
    cell.f = 1.25;
    cell.t = QStringLiteral("neu");
    cell.b = QByteArray("\x01", 1);
    for (int f = 0; f < defs.Count(); ++f)
        setCell(source, 1, f, cell);
    EXPECT_EQ(row(source, 1), "42|1.25|neu|01");
    for (int f = 0; f < defs.Count(); ++f)
        setCell(source, 0, f, TCell());
    EXPECT_EQ(row(source, 0), "-|-|-|-");
}

} // namespace
