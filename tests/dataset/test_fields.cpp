/*
 * Tests how TField converts, stores and checks values on a TClientDataSet. The areas are blob and
 * memo content through streams and files, date and boolean forms in filters, Refresh re-running an
 * OnFilterRecord callback, conversion and rejection per type, integer ranges on every write path,
 * boolean words, and display widths. The FieldsTest fixture puts German format settings in force
 * and builds a five-field dataset; add() appends and posts one record. Standalone tests build
 * their own datasets, through OneField where one field in insert state is enough. A rejected write
 * must throw EDatabaseError and leave the field null.
 */
#include "common/localefmt.h"
#include "dataset/clientdataset.h"
#include "planfixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Columns are Id 0, Datum 1, Bild 2, Notiz 3 and Aktiv 4; the tests address them by these indices.
class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.FieldDefs().Add(QStringLiteral("Id"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("Datum"), ftDate);
        ds.FieldDefs().Add(QStringLiteral("Bild"), ftBlob);
        ds.FieldDefs().Add(QStringLiteral("Notiz"), ftMemo);
        ds.FieldDefs().Add(QStringLiteral("Aktiv"), ftBoolean);
        ds.CreateDataSet();
    }
    // Leaves Bild and Notiz unset; an empty date string leaves Datum empty, as the checks after
    // record 4 show.
    void add(int id, const QString& date, bool active) {
        ds.Append();
        ds.Fields(0)->SetAsInteger(id);
        ds.Fields(1)->SetAsString(date);
        ds.Fields(4)->SetAsBoolean(active);
        ds.Post();
    }
    // Declared before ds, so this scope is built before the dataset and destroyed after it, and
    // the German settings cover the dataset's whole life.
    TFormatSettingsScope locale{germanFormatSettings()};
    TClientDataSet ds;
};

TEST_F(FieldsTest, BlobAndMemoContentGoesThroughStreamsAndFiles) {
    QTemporaryDir dir;
    // Ten bytes that include CR, LF, a zero byte and 0xff; any text conversion, or a cut at the
    // zero byte, would change them.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\xff", 10);
    add(1, QString(), true);
    ds.Edit();
    // The casts rely on columns 2 and 3 being blob fields; the assertion checks IsBlob before
    // either pointer is used for blob calls.
    auto* bild = static_cast<TBlobField*>(ds.Fields(2));
    auto* notiz = static_cast<TBlobField*>(ds.Fields(3));
    ASSERT_TRUE(bild->IsBlob() && notiz->IsBlob());
    QBuffer in;
    in.setData(bytes);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    bild->LoadFromStream(in);
    notiz->SetAsString(QStringLiteral("Grüße\nZeile 2"));
    ds.Post();
    EXPECT_EQ(bild->BlobSize(), 10);
    EXPECT_EQ(bild->AsBytes(), bytes);

    const QString file = dir.filePath(QStringLiteral("bild.png"));
    // The saved file must hold the raw bytes unchanged, as the comparison below shows.
    bild->SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    notiz->SaveToFile(dir.filePath(QStringLiteral("notiz.txt")));

    // The field pointers still refer to the same columns, but they now act on record 2, which is
    // filled from the files just written. This checks the file round trip apart from the stream
    // path.
    add(2, QString(), false);
    ds.Edit();
    bild->LoadFromFile(file);
    notiz->LoadFromFile(dir.filePath(QStringLiteral("notiz.txt")));
    ds.Post();
    EXPECT_EQ(bild->AsBytes(), bytes);
    EXPECT_EQ(str(notiz->AsString()), "Grüße\nZeile 2");

    // The failed load and save below must throw, and the content posted earlier must stay in
    // place.
    ds.Edit();
    EXPECT_THROW(bild->LoadFromFile(dir.filePath(QStringLiteral("fehlt.png"))), EDatabaseError);
    EXPECT_EQ(bild->AsBytes(), bytes) << "a failed load leaves the content";
    EXPECT_THROW(bild->SaveToFile(dir.filePath(QStringLiteral("kein/ordner/bild.png"))), EDatabaseError);

    // A write-protected file is refused as a table file is, and keeps its content.
    const QString locked = dir.filePath(QStringLiteral("alt.bin"));
    {
        QFile old(locked);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    // Every write permission is taken away, so the save must throw, and the old three bytes must
    // stay untouched.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
    EXPECT_THROW(bild->SaveToFile(locked), EDatabaseError);
    QFile lockedFile(locked);
    ASSERT_TRUE(lockedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(lockedFile.readAll(), QByteArray("alt"));
}

// Under the fixture's German settings '31.12.2023' reads as a date. Filter literals accept that
// form as well as ISO. Record 4 has a null date and drops out of every date comparison. An Aktiv
// literal of -1 means true.
TEST_F(FieldsTest, DateAndBooleanFiltersReadTheLocalesForms) {
    add(1, QStringLiteral("31.12.2023"), true);
    add(2, QStringLiteral("15.01.2024"), false);
    add(3, QStringLiteral("01.03.2024"), true);
    add(4, QString(), true);
    // The current record after add(4) is record 4, whose date was given as an empty string.
    EXPECT_EQ(str(ds.Fields(1)->AsString()), "");
    ds.First();
    EXPECT_EQ(str(ds.Fields(1)->AsString()), "31.12.2023");
    // Value() returns a date-time whose date part carries the day.
    EXPECT_EQ(ds.Fields(1)->Value().toDateTime().date(), QDate(2023, 12, 31));

    const struct {
        const char* filter;
        const char* ids;
    } cases[] = {
        {"[Datum] >= '15.01.2024'", "2,3"},
        {"[Datum] < '2024-01-15'", "1"},
        {"[Aktiv] = -1 and not [Datum] is null", "1,3"},
        {"[Aktiv] = false or [Datum] is null", "2,4"},
    };
    // Filtering is switched on once; each SetFilter replaces the expression, and column() lists
    // the Id of every visible record.
    ds.SetFiltered(true);
    for (const auto& c : cases) {
        ds.SetFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(column(ds, QStringLiteral("Id")), c.ids) << c.filter;
    }
}

TEST_F(FieldsTest, RefreshReappliesTheFilterAndKeepsTheCurrentRecord) {
    for (int id = 1; id <= 4; ++id)
        add(id, QString(), true);
    int limit = 10;
    // The callback reads limit by reference, so a change to limit shows only when the filter is
    // evaluated again.
    ds.OnFilterRecord = [&limit](TDataSet* d) { return d->Fields(0)->AsInteger() <= limit; };
    ds.SetFiltered(true);
    // Record 2 is made current. After limit becomes 3 it is still visible and stays current; after
    // limit becomes 1 it is filtered out, and the only remaining record, 1, becomes current.
    ds.SetRecNo(2);
    limit = 3;
    EXPECT_EQ(ds.RecordCount(), 4) << "the filter is applied again only on Refresh";
    ds.Refresh();
    EXPECT_EQ(column(ds, QStringLiteral("Id")), "1,2,3");
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 2);
    limit = 1;
    ds.Refresh();
    EXPECT_EQ(column(ds, QStringLiteral("Id")), "1");
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 1);
}

// in is written with SetValue; asString and value are what AsString and Value() must return after
// Post.
struct ValueCase {
    TFieldType type;
    QVariant in;
    const char* asString;
    QVariant value;
};

TEST(FieldValues, FieldTypesConvertValuesAndRejectBadOnes) {
    // English settings here, so '2/29/2024' is a date's text and '1.5' a decimal.
    TFormatSettingsScope locale(englishFormatSettings());
    // For example, 2.6 into an integer field rounds to 3, and 'Ja' is a true word even under
    // English settings. The integer 3 into currency reads back as the double 3.0. ISO text into a
    // date field reads back as a midnight QDateTime shown as 2/29/2024.
    const std::vector<ValueCase> cases = {
        {ftSmallint, QStringLiteral("-12"), "-12", QVariant(-12)},
        {ftWord, 65535, "65535", QVariant(65535)},
        {ftInteger, 2.6, "3", QVariant(3)},
        {ftLargeint, QStringLiteral("9000000000"), "9000000000", QVariant(qlonglong(9000000000))},
        {ftBoolean, QStringLiteral("Ja"), "True", QVariant(true)},
        {ftBoolean, 0, "False", QVariant(false)},
        {ftFloat, QStringLiteral("1.5"), "1.5", QVariant(1.5)},
        {ftCurrency, 3, "3", QVariant(3.0)},
        {ftDate, QStringLiteral("2024-02-29"), "2/29/2024",
         QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)))},
        {ftMemo, QStringLiteral("Zeile 1\nZeile 2"), "Zeile 1\nZeile 2",
         QVariant(QStringLiteral("Zeile 1\nZeile 2"))},
        {ftBlob, QByteArray("\x01\x02", 2), "\x01\x02", QVariant(QByteArray("\x01\x02", 2))},
    };
    for (const ValueCase& c : cases) {
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("F"), c.type);
        ds.CreateDataSet();
        ds.Append();
        TField* f = ds.Fields(0);
        f->SetValue(c.in);
        ds.Post();
        EXPECT_EQ(str(f->AsString()), c.asString) << fieldTypeName(c.type).toStdString();
        EXPECT_EQ(f->Value(), c.value) << fieldTypeName(c.type).toStdString();
        // Among these types, only memo and blob fields count as blobs.
        EXPECT_EQ(f->IsBlob(), c.type == ftMemo || c.type == ftBlob);
    }
    // Each entry breaks one rule: 40000 is above 32767, -1 is below 0, '12x' has a trailing
    // letter, and 2/30 is no day.
    const std::vector<std::pair<TFieldType, QVariant>> bad = {
        {ftSmallint, 40000},
        {ftWord, -1},
        {ftInteger, QStringLiteral("12x")},
        {ftBoolean, QStringLiteral("vielleicht")},
        {ftFloat, QStringLiteral("eins")},
        {ftDate, QStringLiteral("2/30/2024")},
    };
    for (const auto& [type, value] : bad) {
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("F"), type);
        ds.CreateDataSet();
        ds.Append();
        EXPECT_THROW(ds.Fields(0)->SetValue(value), EDatabaseError) << fieldTypeName(type).toStdString();
        // A refused write leaves the appended field null rather than half set.
        EXPECT_TRUE(ds.Fields(0)->IsNull());
    }
}

// A fresh one-field dataset in insert state.
struct OneField {
    // size passes straight to the definition and is 0 for types without a length.
    explicit OneField(TFieldType type, int size = 0) {
        ds.FieldDefs().Add(QStringLiteral("F"), type, size);
        ds.CreateDataSet();
        ds.Append();
    }
    TField* field() { return ds.Fields(0); }
    TClientDataSet ds;
};

// Each case is written through every path, each time on a fresh one-field record in insert state,
// so one path's failure cannot affect another.
TEST(FieldValues, IntegerTypesKeepTheirRangeOnEveryWritePath) {
    const qint64 intMax = std::numeric_limits<int>::max();
    const qint64 intMin = std::numeric_limits<int>::min();
    const struct {
        TFieldType type;
        qint64 value;
        bool fits;
    } cases[] = {
        {ftSmallint, -32768, true},
        {ftSmallint, 32767, true},
        {ftSmallint, -32769, false},
        {ftSmallint, 32768, false},
        {ftWord, 0, true},
        {ftWord, 65535, true},
        {ftWord, -1, false},
        {ftWord, 65536, false},
        {ftInteger, intMax, true},
        {ftInteger, intMin, true},
        {ftInteger, intMax + 1, false},
        {ftInteger, intMin - 1, false},
        {ftAutoInc, intMax, true},
        {ftAutoInc, intMax + 1, false},
        {ftLargeint, intMax + 1, true},
        {ftLargeint, std::numeric_limits<qint64>::min(), true},
    };
    for (const auto& c : cases) {
        const std::string name = fieldTypeName(c.type).toStdString() + " " + std::to_string(c.value);
        // Decides whether SetAsInteger can carry the value at all.
        const bool isInt = c.value >= intMin && c.value <= intMax;
        const std::vector<std::pair<const char*, std::function<void(TField*)>>> paths = {
            {"SetValue", [&c](TField* f) { f->SetValue(QVariant(qlonglong(c.value))); }},
            {"SetAsLargeInt", [&c](TField* f) { f->SetAsLargeInt(c.value); }},
            {"SetAsString", [&c](TField* f) { f->SetAsString(QString::number(c.value)); }},
            {"SetAsInteger", [&c, isInt](TField* f) { f->SetAsInteger(isInt ? int(c.value) : 0); }},
        };
        for (const auto& [how, write] : paths) {
            if (!isInt && std::string(how) == "SetAsInteger")
                continue;
            OneField one(c.type);
            if (c.fits) {
                EXPECT_NO_THROW(write(one.field())) << name << " " << how;
                // A fitting value must read back unchanged; for example, ftLargeint must hold the
                // qint64 minimum exactly.
                EXPECT_EQ(one.field()->AsLargeInt(), c.value) << name << " " << how;
            } else {
                EXPECT_THROW(write(one.field()), EDatabaseError) << name << " " << how;
                // A refused value must leave the field null, through every path.
                EXPECT_TRUE(one.field()->IsNull()) << name << " " << how;
            }
        }
    }
}

// The cases show the accepted words. Case is ignored ('WAHR', 'N'), surrounding spaces are trimmed
// (' oui '), and nonzero integers such as '2' and '-1' read as true. '1.5' and a text holding two
// words are refused.
TEST(FieldValues, BooleanFieldsReadTheProgramsBooleanWords) {
    const struct {
        const char* text;
        int value; // -1: refused
    } cases[] = {
        {"true", 1},  {"Ja", 1},   {"yes", 1},         {"WAHR", 1},     {"j", 1},    {"y", 1},
        {"1", 1},     {"-1", 1},   {" oui ", 1},       {"x", 1},        {"an", 1},   {"2", 1},
        {"false", 0}, {"nein", 0}, {"no", 0},          {"falsch", 0},   {"N", 0},    {"0", 0},
        {"aus", 0},   {"off", 0},  {"vielleicht", -1}, {"ja,nein", -1}, {"1.5", -1},
    };
    for (const auto& c : cases) {
        OneField one(ftBoolean);
        TField* f = one.field();
        // A value of -1 marks a text that must be refused.
        if (c.value < 0) {
            EXPECT_THROW(f->SetAsString(QString::fromLatin1(c.text)), EDatabaseError) << c.text;
            EXPECT_TRUE(f->IsNull()) << c.text;
            continue;
        }
        f->SetAsString(QString::fromLatin1(c.text));
        EXPECT_EQ(f->Value(), QVariant(c.value == 1)) << c.text;
        // AsString gives True or False, whatever word was written.
        EXPECT_EQ(str(f->AsString()), c.value ? "True" : "False") << c.text;
    }

    // A text field converts on reading. AsBoolean parses the stored text with the same words and
    // throws for an unknown one. Writing a boolean into the text field stores the word True.
    OneField text(ftString, 10);
    text.field()->SetAsString(QStringLiteral("Nein"));
    EXPECT_FALSE(text.field()->AsBoolean());
    text.field()->SetAsString(QStringLiteral("vielleicht"));
    EXPECT_THROW(text.field()->AsBoolean(), EDatabaseError);
    text.field()->SetValue(QVariant(true));
    EXPECT_EQ(str(text.field()->AsString()), "True") << "a boolean written into text";
}

// Quoted literals in a boolean filter are read with the same word list, and a plain 1 counts as
// true; an unknown word is refused by SetFilter itself, not when records are evaluated.
TEST_F(FieldsTest, BooleanFilterLiteralsAreTheSameWords) {
    add(1, QString(), true);
    add(2, QString(), false);
    ds.SetFiltered(true);
    for (const char* yes : {"[Aktiv] = 'true'", "[Aktiv] = 'Ja'", "[Aktiv] <> 'aus'", "[Aktiv] = 1"}) {
        ds.SetFilter(QString::fromLatin1(yes));
        EXPECT_EQ(column(ds, QStringLiteral("Id")), "1") << yes;
    }
    ds.SetFilter(QStringLiteral("[Aktiv] = 'nein'"));
    EXPECT_EQ(column(ds, QStringLiteral("Id")), "2");
    EXPECT_THROW(ds.SetFilter(QStringLiteral("[Aktiv] = 'vielleicht'")), EDatabaseError);
}

// Without a set width, the width comes from the type. Sized texts take their size and get 20 when
// the size is 0, while ftInteger ignores size 30 and ftMemo ignores size 300. SetDisplayWidth(7)
// then overrides the width for every type.
TEST(FieldValues, DisplayWidthFollowsTheTypeAndTheTextSize) {
    const struct {
        TFieldType type;
        int size;
        int width;
    } cases[] = {
        {ftString, 0, 20},    {ftString, 6, 6},  {ftFixedChar, 3, 3}, {ftWideString, 0, 20},
        {ftSmallint, 0, 6},   {ftWord, 0, 5},    {ftInteger, 30, 10}, {ftAutoInc, 0, 10},
        {ftLargeint, 0, 20},  {ftBoolean, 0, 5}, {ftFloat, 0, 10},    {ftCurrency, 0, 10},
        {ftBCD, 0, 10},       {ftDate, 0, 10},   {ftTime, 0, 10},     {ftDateTime, 0, 18},
        {ftTimeStamp, 0, 18}, {ftMemo, 300, 10}, {ftWideMemo, 0, 10}, {ftBlob, 0, 10},
    };
    for (const auto& c : cases) {
        OneField one(c.type, c.size);
        EXPECT_EQ(one.field()->EffectiveDisplayWidth(), c.width) << fieldTypeName(c.type).toStdString();
        one.field()->SetDisplayWidth(7);
        EXPECT_EQ(one.field()->EffectiveDisplayWidth(), 7) << fieldTypeName(c.type).toStdString();
    }
}

} // namespace
