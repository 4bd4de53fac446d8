/*
 * Tests the field helpers that classify, read, write and convert dataset fields. KindsTest builds
 * a dataset with one field of each kind, and the PlanTest cases use the four plan fields.
 * fieldKind and isFieldKind classify a field, given by name or by position in digits. fieldSel,
 * fieldSelText and fieldNames turn selection texts into lists of names. getFieldVar, getFieldStr,
 * fieldText, setFieldText, blobHex and hexToBlob move values between fields and text under the
 * current locale settings. Writes need a record in insert or edit state first, which is why most
 * tests begin with Append.
 */
#include "data/blob.h"
#include "data/fieldkinds.h"
#include "planfixture.h"

#include <QDateTime>

namespace {

// One field of every kind, in this order.
class KindsTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        auto& defs = ds.FieldDefs();
        defs.Add("Txt", ftString, 20);
        defs.Add("Int", ftInteger);
        defs.Add("Flag", ftBoolean);
        // Precision 3 on Flt is what later makes fieldText show "2.500" rather than "2.5".
        defs.Add("Flt", ftFloat).Precision = 3;
        defs.Add("Cur", ftCurrency);
        defs.Add("Dat", ftDateTime);
        defs.Add("Auto", ftAutoInc);
        defs.Add("Bin", ftBlob);
        defs.Add("Memo", ftMemo);
        defs.Add("Big", ftLargeint);
        defs.Add("Small", ftSmallint);
        defs.Add("Bcd", ftBCD);
        // The empty dataset is created open, so each test only has to call Append before writing
        // values.
        ds.CreateDataSet();
    }

    // Converts the Latin-1 C strings of the case tables into field names.
    TField* field(const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }

    TClientDataSet ds;
};

// Mode 0 gives "n" for every number kind, mode 1 tells integers, floats and currency apart as i, f
// and c, and mode 2 also gives autoinc its own "a". The large-int field gives an empty kind in
// every mode, as do an unknown name and the position "99". The digit strings "0" and "6" are read
// as positions, which is why they match Txt and Auto.
TEST_F(KindsTest, FieldKindInEachMode) {
    struct Case {
        const char* field;
        const char* mode0;
        const char* mode1;
        const char* mode2;
    };
    const Case cases[] = {
        {"Txt", "s", "s", "s"},  {"Int", "n", "i", "i"}, {"Small", "n", "i", "i"}, {"Flag", "b", "b", "b"},
        {"Flt", "n", "f", "f"},  {"Cur", "n", "c", "c"}, {"Bcd", "n", "c", "c"},   {"Dat", "d", "d", "d"},
        {"Auto", "n", "i", "a"}, {"Bin", "x", "x", "x"}, {"Memo", "m", "m", "m"},  {"Big", "", "", ""},
        {"missing", "", "", ""}, {"0", "s", "s", "s"},   {"6", "n", "i", "a"},     {"99", "", "", ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.field);
        EXPECT_EQ(fieldKind(&ds, name, 0), QString::fromLatin1(c.mode0)) << c.field;
        EXPECT_EQ(fieldKind(&ds, name, 1), QString::fromLatin1(c.mode1)) << c.field;
        EXPECT_EQ(fieldKind(&ds, name, 2), QString::fromLatin1(c.mode2)) << c.field;
    }
    // A null dataset gives a null string instead of throwing.
    EXPECT_EQ(fieldKind(nullptr, "Txt", 0), QString());
}

// The cases pin down both readings named in the comments: a text found inside the lower-cased type
// name, and codes given with a comma, which must form a whole run of the field's comma-separated
// items in that order. Big matches "int" through its type name but not the code "i".
TEST_F(KindsTest, IsFieldKind) {
    struct Case {
        const char* field;
        const char* kinds;
        bool expected;
    };
    const Case cases[] = {
        {"Int", "int", true},   // inside "ftinteger"
        {"Small", "INT", true}, // inside "ftsmallint", lower-cased first
        {"Cur", "int", false},  // no comma: the type name is the whole test
        {"Cur", "i", true},      {"Bcd", "i", true},   {"Auto", "i", true}, {"Flt", "i", false},
        {"Int", "c", false},     {"Txt", "t", true},   {"Memo", "t", true}, {"Memo", "s", false},
        {"Flag", "b", true},     {"Cur", "i,n", true}, // a whole item sequence of "c,i,n,f"
        {"Cur", "n,i", false},                         // not in that order
        {"Txt", "string", true}, {"Dat", "d", true},   {"Bin", "x", true},  {"missing", "s", false},
        {"Big", "int", true},    {"Big", "i", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isFieldKind(&ds, QString::fromLatin1(c.field), QString::fromLatin1(c.kinds)), c.expected)
            << c.field << " " << c.kinds;
}

// fieldSel replaces the list, expands an empty or "*" selection to all fields, and drops repeats
// without regard to letter case, while a "-name" exclusion needs the exact case. It keeps "->" and
// "=" entries as written and splits on the strongest separator present, ignoring empty items. In
// "Betrag|Nr=5|*" the "*" adds only the fields not yet listed, so "Nr=5" does not stop "Nr" from
// being added.
TEST_F(PlanTest, FieldSelForms) {
    struct Case {
        const char* selection;
        QStringList expected;
    };
    const QStringList all{"Nr", "Bezeichnung", "Anzahl", "Betrag"};
    const Case cases[] = {
        {"", all},
        {"*", all},
        {"Betrag;Nr;Betrag", {"Betrag", "Nr"}},
        {"*,-Nr", {"Bezeichnung", "Anzahl", "Betrag"}},
        {"-Anzahl;*", {"Nr", "Bezeichnung", "Betrag"}},
        {"Nr;-nr", {"Nr"}},                 // the exclusion matches letter case
        {"Nr,betrag,NR", {"Nr", "betrag"}}, // repeats compare without letter case
        {"Nr->Nummer;Betrag", {"Nr->Nummer", "Betrag"}},
        {"Betrag|Nr=5|*", {"Betrag", "Nr=5", "Nr", "Bezeichnung", "Anzahl"}},
        {"Anzahl<br>Nr", {"Anzahl", "Nr"}},
        {"Nr\tBetrag,Anzahl", {"Nr", "Betrag,Anzahl"}}, // TAB outranks ","
        {"Nr;;Betrag;", {"Nr", "Betrag"}},
    };
    for (const Case& c : cases) {
        // The list starts with a stale entry to show that fieldSel replaces its content instead of
        // appending to it.
        QStringList list{"stale"};
        fieldSel(&plan, list, QString::fromUtf8(c.selection));
        EXPECT_EQ(list, c.expected) << c.selection;
    }
}

TEST_F(PlanTest, FieldSelTextAndNames) {
    // fieldSelText joins the chosen names with commas and keeps a trailing comma; fieldNameText
    // joins all names with ';'. Both selection texts are empty once the dataset is closed or null.
    EXPECT_EQ(fieldSelText(&plan, "Nr;Betrag"), QStringLiteral("Nr,Betrag,"));
    EXPECT_EQ(fieldNameText(&plan), QStringLiteral("Nr;Bezeichnung;Anzahl;Betrag"));
    QStringList names{"stale"};
    fieldNames(&plan, names);
    EXPECT_EQ(names, QStringList({"Nr", "Bezeichnung", "Anzahl", "Betrag"}));
    plan.Close();
    EXPECT_EQ(fieldSelText(&plan, "Nr;Betrag"), QString());
    EXPECT_EQ(fieldSelText(nullptr, "*"), QString());
}

// On a freshly appended record, getFieldVar gives null numbers, currency and dates as 0 (text
// "0"), the flag as a Bool false, and an empty string for text or an unknown name. getFieldStr
// gives an empty string for the null integer.
TEST_F(KindsTest, GetFieldVarAndStrOfNullAndAbsentFields) {
    ds.Append();
    const QVariant zero = getFieldVar(&ds, "Int");
    EXPECT_EQ(zero.toInt(), 0);
    EXPECT_EQ(zero.toString(), QStringLiteral("0"));
    EXPECT_EQ(getFieldVar(&ds, "Cur").toString(), QStringLiteral("0"));
    EXPECT_EQ(getFieldVar(&ds, "Dat").toString(), QStringLiteral("0"));
    EXPECT_EQ(getFieldVar(&ds, "Flag").typeId(), QMetaType::Bool);
    EXPECT_FALSE(getFieldVar(&ds, "Flag").toBool());
    EXPECT_EQ(getFieldVar(&ds, "Txt"), QVariant(QString()));
    EXPECT_EQ(getFieldVar(&ds, "missing"), QVariant(QString()));
    EXPECT_EQ(getFieldStr(&ds, "Int"), QString());
    EXPECT_EQ(getFieldStr(&ds, "missing"), QString());

    field("Int")->SetAsInteger(7);
    field("Txt")->SetAsString("abc");
    EXPECT_EQ(getFieldVar(&ds, "Int").toInt(), 7);
    EXPECT_EQ(getFieldVar(&ds, "Txt").toString(), QStringLiteral("abc"));
    EXPECT_EQ(getFieldStr(&ds, "Int"), QStringLiteral("7"));
}

// Currency and BCD show two decimals, with -0.005 rounding away from zero to -0.01. The float
// shows its Precision of 3 decimals. The separator follows whichever settings the scope object
// puts in force for that loop pass.
TEST_F(KindsTest, FieldTextFollowsTheLocaleDecimalSeparator) {
    ds.Append();
    field("Cur")->SetAsCurrency(TCurrency::fromDouble(12.5));
    field("Bcd")->SetAsCurrency(TCurrency::fromDouble(-0.005));
    field("Flt")->SetAsFloat(2.5);
    for (const auto& [settings, cur, bcd, flt] :
         {std::tuple{englishFormatSettings(), "12.50", "-0.01", "2.500"},
          std::tuple{germanFormatSettings(), "12,50", "-0,01", "2,500"}}) {
        TFormatSettingsScope scope(settings);
        EXPECT_EQ(fieldText(&ds, "Cur"), QString::fromLatin1(cur));
        EXPECT_EQ(fieldText(&ds, "Bcd"), QString::fromLatin1(bcd));
        EXPECT_EQ(fieldText(&ds, "Flt"), QString::fromLatin1(flt));
    }
}

// fieldText gives an empty string for a null blob, a null currency and an unknown field. A blob
// with bytes shows as "0x" plus upper-case hex, and an emptied blob as an empty string. An
// OnGetText handler wins over the value and is called with display set to true.
TEST_F(KindsTest, FieldTextOfBlobsHandlersAndNulls) {
    ds.Append();
    EXPECT_EQ(fieldText(&ds, "Bin"), QString());
    EXPECT_EQ(fieldText(&ds, "Cur"), QString());
    EXPECT_EQ(fieldText(&ds, "missing"), QString());
    field("Bin")->SetAsBytes(QByteArray("\x01\xAB", 2));
    EXPECT_EQ(fieldText(&ds, "Bin"), QStringLiteral("0x01AB"));
    field("Bin")->SetAsBytes(QByteArray());
    EXPECT_EQ(fieldText(&ds, "Bin"), QString());
    field("Txt")->SetAsString("roh");
    field("Txt")->OnGetText = [](TField* f, QString& text, bool display) {
        text = (display ? QStringLiteral("anzeige:") : QStringLiteral("text:")) + f->AsString();
    };
    EXPECT_EQ(fieldText(&ds, "Txt"), QStringLiteral("anzeige:roh"));
}

// setFieldText accepts an apostrophe for thousands and a comma for decimals, rounds "2,5" to 3 for
// an integer field, nulls a field on empty text or an unreadable date, and takes "Ja" as true. It
// strips surrounding quotes but keeps a lone quote. In memos "|", TAB or "<br>" becomes CR LF
// while ";" and "," stay. A blob text with "0x" is decoded as hex; without it the characters are
// stored as bytes.
TEST_F(KindsTest, SetFieldTextConversions) {
    ds.Append();
    field("Dat")->SetAsDateTime(45000);
    field("Int")->SetAsInteger(5);
    struct Case {
        const char* field;
        const char* value;
        // An invalid QVariant marks the cases where the field must be null afterwards.
        QVariant expected; // invalid = null afterwards
    };
    const Case cases[] = {
        {"Cur", "1'234,50", 1234.5},
        {"Flt", "2,25", 2.25},
        {"Int", "42", 42},
        {"Int", "2,5", 3}, // rounded half away from zero
        {"Int", "", QVariant()},
        {"Flag", "Ja", true},
        {"Flag", "0", false},
        {"Dat", "kein Datum", QVariant()},
        {"Txt", "\"in Anführung\"", QStringLiteral("in Anführung")},
        {"Txt", "\"", QStringLiteral("\"")},
        {"Memo", "eins|zwei", QStringLiteral("eins\r\nzwei")},
        {"Memo", "eins\tzwei;drei", QStringLiteral("eins\r\nzwei;drei")},
        {"Memo", "a<br>b,c", QStringLiteral("a\r\nb,c")},
        {"Memo", "a;b|c", QStringLiteral("a;b\r\nc")},
        {"Memo", "a,b", QStringLiteral("a,b")},
        {"Bin", "0x01AB", QByteArray("\x01\xAB", 2)},
        {"Bin", "01AB", QByteArray("01AB")},
    };
    for (const Case& c : cases) {
        setFieldText(&ds, QString::fromLatin1(c.field), QString::fromUtf8(c.value));
        const TField* f = field(c.field);
        if (!c.expected.isValid()) {
            EXPECT_TRUE(f->IsNull()) << c.field << " " << c.value;
        } else if (f->DataType() == ftBlob) {
            EXPECT_EQ(f->AsBytes(), c.expected.toByteArray()) << c.value;
        } else {
            EXPECT_EQ(f->Value(), c.expected)
                << c.field << " " << c.value << " got " << f->AsString().toStdString();
        }
    }
    // Every write above went into the one appended record, which is still in insert state, so
    // setFieldText never posts on its own.
    EXPECT_EQ(ds.State(), dsInsert);
}

// Under the German settings an ISO-style text still becomes a date and time, so parsing does not
// depend only on the locale's own date format.
TEST_F(KindsTest, SetFieldTextReadsDatesTheLocaleRejects) {
    TFormatSettingsScope german(germanFormatSettings());
    ds.Append();
    setFieldText(&ds, "Dat", "2014-05-03 10:30");
    EXPECT_EQ(field("Dat")->Value().toDateTime(), QDateTime(QDate(2014, 5, 3), QTime(10, 30)));
}

// On a filled dataset setFieldText puts the current record into edit. A text wider than Nr does
// not throw out of setFieldText, and Cancel keeps the text posted before. On an empty dataset
// nothing happens: the state stays browse and no record is added.
TEST_F(PlanTest, SetFieldTextBringsTheRecordIntoEditAndLeavesEmptyDatasetsAlone) {
    plan.Next();
    setFieldText(&plan, "Bezeichnung", "neu");
    EXPECT_EQ(plan.State(), dsEdit);
    plan.Post();
    EXPECT_EQ(rowsOf(plan).at(1), QStringLiteral("100|neu|13|4500"));

    EXPECT_NO_THROW(setFieldText(&plan, "Nr", "1234567")); // wider than the field
    plan.Cancel();
    EXPECT_EQ(rowsOf(plan).at(1), QStringLiteral("100|neu|13|4500"));

    plan.EmptyDataSet();
    setFieldText(&plan, "Nr", "9");
    EXPECT_EQ(plan.State(), dsBrowse);
    EXPECT_EQ(plan.RecordCount(), 0);
}

// The surrounding quotes are removed before OnSetText sees the text, but the "|" is not turned
// into a line break for this string field; what the handler writes is what the field keeps.
TEST_F(PlanTest, SetFieldTextHandsTheRawTextToOnSetText) {
    QStringList seen;
    plan.FieldByName("Bezeichnung")->OnSetText = [&](TField* f, const QString& text) {
        seen << text;
        f->SetAsString(text.toUpper());
    };
    plan.Edit();
    setFieldText(&plan, "Bezeichnung", "\"a|b\"");
    EXPECT_EQ(seen, QStringList{"a|b"});
    EXPECT_EQ(plan.FieldByName("Bezeichnung")->AsString(), QStringLiteral("A|B"));
}

// hexToBlob accepts hex with or without a "0x" or "0X" prefix and in either letter case, while
// blobHex returns upper case without a prefix. An empty text leaves the blob unchanged. On a
// non-blob field hexToBlob does nothing and blobHex returns an empty string, and an unknown field
// makes blobHex throw EDatabaseError.
TEST_F(KindsTest, BlobHexRoundTrip) {
    ds.Append();
    EXPECT_EQ(blobHex(&ds, "Bin"), QString());
    for (const char* hex : {"01AB", "0x01AB", "0X01ab"}) {
        field("Bin")->Clear();
        hexToBlob(QString::fromLatin1(hex), &ds, "Bin");
        EXPECT_EQ(field("Bin")->AsBytes(), QByteArray("\x01\xAB", 2)) << hex;
        EXPECT_EQ(blobHex(&ds, "Bin"), QStringLiteral("01AB")) << hex;
    }
    hexToBlob(QString(), &ds, "Bin");
    EXPECT_EQ(blobHex(&ds, "Bin"), QStringLiteral("01AB"));
    field("Txt")->SetAsString("x");
    hexToBlob("41", &ds, "Txt");
    EXPECT_EQ(field("Txt")->AsString(), QStringLiteral("x"));
    EXPECT_EQ(blobHex(&ds, "Txt"), QString());
    EXPECT_THROW(blobHex(&ds, "missing"), EDatabaseError);
}

} // namespace
