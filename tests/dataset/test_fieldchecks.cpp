/*
 * Checks two rules of TClientDataSet fields. Integer fields must accept exactly the range of their
 * type through each setter, refuse the next value outward, and keep what they accepted through a
 * save and reload. Error messages must escape any control characters in the names and values they
 * quote. Each test builds its own in-memory dataset from field definitions, appends and posts
 * records, and reads them back through the field accessors.
 */
#include "dataset/clientdataset.h"
#include "planfixture.h"

#include <QTemporaryDir>
#include <functional>
#include <limits>

namespace {

// Integer fields take every value of their type, through every setter, and refuse one beyond;
// what was taken comes back after a save and load.
TEST(FieldRange, IntegerFieldsTakeTheirWholeRangeAndNoMore) {
    // The int bounds are held as qint64, so highest + 1 and lowest - 1 below cannot overflow; for
    // ftInteger, highest + 1 is 2147483648.
    constexpr qint64 intMax = std::numeric_limits<int>::max();
    constexpr qint64 intMin = std::numeric_limits<int>::min();
    const struct {
        TFieldType type;
        qint64 lowest;
        qint64 highest;
    } kinds[] = {
        {ftSmallint, -32768, 32767},
        {ftWord, 0, 65535},
        {ftInteger, intMin, intMax},
        {ftAutoInc, intMin, intMax},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each kind gets a fresh dataset, and the trace puts the type's name into any failure.
    for (const auto& k : kinds) {
        SCOPED_TRACE(fieldTypeName(k.type).toStdString());
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("Wert"), k.type);
        ds.CreateDataSet();
        TField* f = ds.Fields(0);
        // Each bound goes through every setter, and each write gets its own appended record, so
        // one bound adds four rows when it fits an int and three otherwise; the expected list at
        // the end mirrors this count.
        for (const qint64 v : {k.lowest, k.highest}) {
            ds.Append();
            f->SetAsLargeInt(v);
            ds.Post();
            EXPECT_EQ(f->AsLargeInt(), v);
            ds.Append();
            f->SetValue(QVariant(qlonglong(v)));
            ds.Post();
            EXPECT_EQ(f->AsLargeInt(), v);
            ds.Append();
            f->SetAsString(QString::number(v));
            ds.Post();
            EXPECT_EQ(f->AsString(), QString::number(v));
            // SetAsInteger takes an int, so it is tried only for a bound inside int's range.
            if (v >= intMin && v <= intMax) {
                ds.Append();
                f->SetAsInteger(int(v));
                ds.Post();
                EXPECT_EQ(f->AsInteger(), int(v));
            }
        }
        // The refused writes share one appended record, which Cancel then discards, so none of
        // them reaches the saved file.
        ds.Append();
        EXPECT_THROW(f->SetAsLargeInt(k.highest + 1), EDatabaseError);
        EXPECT_THROW(f->SetAsLargeInt(k.lowest - 1), EDatabaseError);
        EXPECT_THROW(f->SetAsString(QString::number(k.highest + 1)), EDatabaseError);
        // Only the upper side is tried through the float path; double(k.highest) + 1 is exact at
        // these magnitudes.
        EXPECT_THROW(f->SetAsFloat(double(k.highest) + 1), EDatabaseError);
        ds.Cancel();

        // Every kind writes the same file name, replacing the file of the kind before it.
        const QString file = dir.filePath(QStringLiteral("werte.kx"));
        ds.SaveToFile(file);
        TClientDataSet loaded;
        loaded.LoadFromFile(file);
        QStringList values;
        for (loaded.First(); !loaded.Eof(); loaded.Next())
            values << loaded.Fields(0)->AsString();
        // Expected rows follow the posting order; for ftSmallint that is -32768 four times, then
        // 32767 four times.
        QStringList expected;
        for (const qint64 v : {k.lowest, k.highest})
            for (int n = 0; n < (v >= intMin && v <= intMax ? 4 : 3); ++n)
                expected << QString::number(v);
        EXPECT_EQ(values, expected);
    }
}

// Returns the message of the EDatabaseError the action throws, or a marker text when nothing is
// thrown, so a missing exception shows up as a readable mismatch; other exception types pass
// through.
QString raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("(nothing raised)");
}

// Names and values quoted in a message show their control characters escaped, never raw.
TEST(FieldMessages, QuotedNamesAndValuesShowControlCharactersEscaped) {
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("Wert"), ftInteger);
    // The required field's own name holds a control character; this field is never set, so Post
    // reports it.
    ds.FieldDefs().Add(QStringLiteral("Pflicht\x01"), ftString, 10, true);
    ds.CreateDataSet();
    ds.Append();
    // All four messages are taken in order while the record stays in append state; the refused
    // SetAsString stores nothing, and Post fails on the unset required field.
    const struct {
        QString message;
        QString expected;
    } cases[] = {
        {raised([&] { ds.FieldByName(QStringLiteral("Na\x05me")); }),
         QStringLiteral("Feld 'Na\\x05me' nicht gefunden")},
        {raised([&] { ds.Fields(0)->SetAsString(QStringLiteral("12\x07")); }),
         QStringLiteral("'12\\x07' ist kein gültiger Wert für Feld 'Wert'")},
        {raised([&] { ds.Post(); }), QStringLiteral("Feld 'Pflicht\\x01' muss einen Wert haben")},
        {raised([&] { ds.SetIndexFieldNames(QStringLiteral("Wert;X\x1b")); }),
         QStringLiteral("Feld 'X\\x1B' nicht gefunden")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, c.expected);
    // Discards the appended record that Post refused.
    ds.Cancel();
}

} // namespace
