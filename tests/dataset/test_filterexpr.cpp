/*
 * Tests the filter expression compiler and the like matcher against a fake eight-column record.
 * options() supplies the case flag, a field resolver over kFields and a dd.MM.yyyy date reader;
 * evaluate() compiles a filter with them and matches it against one record. The kCases table
 * covers precedence, like patterns, empty and null values, text order, booleans, exact currency,
 * numbers and dates. The other tests check error codes and positions, escaped control characters
 * in messages, the caps on depth, terms and length, and filterLikeMatch and compiled like against
 * a brute-force reference.
 */
#include "dataset/filterexpr.h"
#include "dataset/filterlike.h"

#include <QDate>
#include <QTime>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// These indices must follow the order of kFields, because the resolver returns a kFields position
// as the column index that FakeRecord reads.
enum Col { Nr, Bezeichnung, Anzahl, Betrag, Aktiv, Datum, Wert, Nr2, ColCount };

// Betrag is a currency field whose records hold a scaled integer: kLine's 45000000 compares equal
// to 4500, so one unit is 1/10000.
const struct {
    const char* name;
    TFieldType type;
} kFields[] = {
    {"Nr", ftString},     {"Bezeichnung", ftString}, {"Anzahl", ftInteger}, {"Betrag", ftCurrency},
    {"Aktiv", ftBoolean}, {"Datum", ftDateTime},     {"Wert", ftFloat},     {"Nr2", ftString},
};

// One record; every value starts null.
class FakeRecord : public TFilterRecord {
public:
    // Every column starts null; each setter marks its column non-null, stores the value and
    // returns *this, so records can be built by chaining.
    FakeRecord() : m_null(ColCount, true), m_int(ColCount, 0), m_float(ColCount, 0), m_text(ColCount) {}
    FakeRecord& text(Col c, const QString& v) {
        return set(c, [&] { m_text[c] = v; });
    }
    FakeRecord& integer(Col c, qint64 v) {
        return set(c, [&] { m_int[c] = v; });
    }
    FakeRecord& real(Col c, double v) {
        return set(c, [&] { m_float[c] = v; });
    }

    // The filter reads values only through these overrides. The records below store Anzahl, Betrag
    // and Aktiv as integers and Datum and Wert as floats, so the filter must use the accessor that
    // matches each field type.
    bool isNull(int f) const override { return m_null[f]; }
    qint64 intValue(int f) const override { return m_int[f]; }
    double floatValue(int f) const override { return m_float[f]; }
    TTextView textValue(int f) const override { return QStringView(m_text[f]); }

private:
    FakeRecord& set(Col c, const std::function<void()>& assign) {
        m_null[c] = false;
        assign();
        return *this;
    }
    std::vector<bool> m_null;
    std::vector<qint64> m_int;
    std::vector<double> m_float;
    std::vector<QString> m_text;
};

// Counts days from the fixed base day in the code and adds the time as a fraction of a day; for
// example, 12:00 adds 720 / 1440 = 0.5.
double days(int y, int m, int d, int h = 0, int n = 0) {
    return double(QDate(y, m, d).toJulianDay() - QDate(1899, 12, 30).toJulianDay()) + (h * 60 + n) / 1440.0;
}

TFilterOptions options(bool caseInsensitive) {
    TFilterOptions o;
    o.caseInsensitive = caseInsensitive;
    // Field names match without regard to letter case; an unknown name returns false, and compile
    // reports it as UnknownField.
    o.resolveField = [](const QString& name, TFilterField& out) {
        for (int i = 0; i < ColCount; ++i) {
            if (name.compare(QLatin1String(kFields[i].name), Qt::CaseInsensitive) == 0) {
                out.index = i;
                out.type = kFields[i].type;
                return true;
            }
        }
        return false;
    };
    // A German short date, as the locale would read it.
    o.readDate = [](const QString& text, double& out) {
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid())
            return false;
        out = days(d.year(), d.month(), d.day());
        return true;
    };
    return o;
}

// Compiles afresh on every call; a bad text throws EFilterError out of compile.
bool evaluate(const QString& filter, const TFilterRecord& record, bool caseInsensitive = false) {
    return TFilterExpr::compile(filter, options(caseInsensitive))->matches(record);
}

// Datum lies at midday, so a date-only literal for that day compares as lower, and '=' holds only
// with the time given.
const FakeRecord kLine = FakeRecord()
                             .text(Nr, "100")
                             .text(Bezeichnung, "Lohn Mann")
                             .integer(Anzahl, 13)
                             .integer(Betrag, 45000000)
                             .integer(Aktiv, 1)
                             .real(Datum, days(2024, 3, 15, 12, 0))
                             .real(Wert, 2.5)
                             .text(Nr2, "100");
// Anzahl, Betrag, Datum, Wert and Nr2 stay null here, so comparisons with them test the null
// rules.
const FakeRecord kHeading = FakeRecord().text(Nr, "2").text(Bezeichnung, "Wohnen").integer(Aktiv, 0);
const FakeRecord kEmpty;
// The texts hold a quote, a backslash and an upper-case umlaut. Betrag 130000 is 13 in currency
// units, which equals Anzahl 13.
const FakeRecord kOdd = FakeRecord()
                            .text(Nr, "x'y")
                            .text(Bezeichnung, "50\\abc")
                            .integer(Anzahl, 13)
                            .integer(Betrag, 130000)
                            .text(Nr2, "ÄRGER");
// An empty text may come without storage (a null pointer in the view): the shortcuts must cope.
const FakeRecord kBlankNr = FakeRecord().text(Nr, QString()).text(Nr2, QString());
// Betrag 50 is 0.005 in currency units.
const FakeRecord kTiny = FakeRecord().integer(Betrag, 50).integer(Anzahl, 0);
// Near zero, -0.00005 must compare as below 0 and 1e-5 as above it, with neither rounded away.
const FakeRecord kZero = FakeRecord().integer(Betrag, 0);

// caseInsensitive defaults to false, so only rows that give a fourth value use case-insensitive
// matching.
struct Case {
    const char* filter;
    const FakeRecord* record;
    bool expected;
    bool caseInsensitive = false;
};

// Take '[Nr] = '2' or [Nr] = '100' and [Anzahl] = 0' on kLine: the and groups first, giving false
// or (true and false), which is false. A backslash is an ordinary character, so '50\%' matches
// '50\abc'. '= null' tests for null, while every other comparison with a null operand is false;
// that makes 'not like' false on kHeading but 'not (like)' true. Currency literals are compared
// exactly, so 4500.00001 is not 4500.
const Case kCases[] = {
    // "and" binds tighter than "or", "not" tighter than both.
    {"[Nr] = '2' or [Nr] = '100' and [Anzahl] = 0", &kHeading, true},
    {"[Nr] = '2' or [Nr] = '100' and [Anzahl] = 0", &kLine, false},
    {"([Nr] = '2' or [Nr] = '100') and [Anzahl] = 13", &kLine, true},
    {"([Nr] = '2' or [Nr] = '100') and [Anzahl] = 13", &kHeading, false},
    {"not [Nr] = '2' and [Anzahl] = 13", &kHeading, false},
    {"not [Nr] = '2' and [Anzahl] = 13", &kLine, true},
    {"not not [Nr] = '100'", &kLine, true},
    {"NOT ([Nr] = '100') Or [Nr] = '100' AND [Anzahl] = 13", &kLine, true},
    {"[Nr] = '2' or\r\n[Nr] = '100' ", &kLine, true},
    {"Nr='100'", &kLine, true},
    {"'100' = Nr", &kLine, true},
    {"100 < [Betrag]", &kLine, true},
    {"", &kEmpty, true},
    {"true", &kEmpty, true},
    // like: % any run, _ one character, no escape character, whole value
    {"[Nr] like '1%'", &kLine, true},
    {"[Nr] like '1%'", &kHeading, false},
    {"[Bezeichnung] like '%Mann'", &kLine, true},
    {"[Bezeichnung] like '%Man'", &kLine, false},
    {"[Bezeichnung] like 'Lohn_Mann'", &kLine, true},
    {"[Bezeichnung] like 'Lohn__Mann'", &kLine, false},
    {"[Bezeichnung] like '%oh%an%'", &kLine, true},
    {"[Bezeichnung] like 'Lohn'", &kLine, false},
    {"[Bezeichnung] like 'Lohn Mann'", &kLine, true},
    {"[Bezeichnung] like 'lohn%'", &kLine, false},
    {"[Bezeichnung] like 'lohn%'", &kLine, true, true},
    {"[Bezeichnung] like 'L_HN %'", &kLine, true, true},
    {"[Bezeichnung] like '50\\%'", &kOdd, true},
    {"[Bezeichnung] like '50\\_bc'", &kOdd, true},
    {"[Bezeichnung] like '50%\\%'", &kLine, false},
    {"[Nr] like '%'", &kHeading, true},
    {"[Nr] like '%'", &kEmpty, false},
    {"[Nr] not like '1%'", &kHeading, true},
    {"[Nr] not like '1%'", &kLine, false},
    {"[Nr] not like '1%'", &kEmpty, false},
    {"[Nr2] like '%ärg%'", &kOdd, false},
    {"[Nr2] like '%ärg%'", &kOdd, true, true},
    {"[Bezeichnung] like [Nr]", &kLine, false},
    {"[Nr] like [Nr2]", &kLine, true},
    {"[Nr] not like [Nr2]", &kOdd, true},
    {"[Nr] not like [Nr2]", &kLine, false},
    {"[Nr] not like [Nr2]", &kHeading, false}, // a null pattern: no comparison holds
    {"[Nr] like [Nr2]", &kHeading, false},
    {"[Nr2] not like [Nr]", &kHeading, false},
    {"not [Nr] like [Nr2]", &kHeading, true},
    // empty texts
    {"[Nr] like ''", &kBlankNr, true},
    {"[Nr] like 'a%'", &kBlankNr, false},
    {"[Nr] like '%a'", &kBlankNr, false},
    {"[Nr] like '%'", &kBlankNr, true},
    {"[Nr] like '%%'", &kBlankNr, true},
    {"[Nr] like ''", &kLine, false},
    {"[Nr] not like ''", &kBlankNr, false},
    {"[Nr] = ''", &kBlankNr, true},
    {"[Nr] <> 'a'", &kBlankNr, true},
    {"[Nr] = [Nr2]", &kBlankNr, true},
    {"[Nr] like [Nr2]", &kBlankNr, true},
    {"[Nr] like ''", &kBlankNr, true, true},
    // null: every comparison with a null value is false; "= null" tests for null
    {"[Anzahl] is null", &kHeading, true},
    {"[Anzahl] is null", &kLine, false},
    {"[Anzahl] IS NOT NULL", &kLine, true},
    {"[Anzahl] = null", &kHeading, true},
    {"[Anzahl] <> null", &kHeading, false},
    {"[Anzahl] <> null", &kLine, true},
    {"[Anzahl] <> 5", &kHeading, false},
    {"[Anzahl] < 5", &kHeading, false},
    {"[Betrag] >= [Anzahl]", &kHeading, false},
    {"[Nr] = [Nr2]", &kHeading, false},
    // text order and letter case
    {"[Bezeichnung] = 'lohn mann'", &kLine, false},
    {"[Bezeichnung] = 'lohn mann'", &kLine, true, true},
    {"[Bezeichnung] <> 'lohn mann'", &kLine, true},
    {"[Bezeichnung] > 'lohn'", &kLine, false},
    {"[Bezeichnung] > 'lohn'", &kLine, true, true},
    {"[Nr] < '9'", &kLine, true},
    {"[Nr] >= '2'", &kLine, false},
    {"[Nr2] = 'ärger'", &kOdd, true, true},
    {"[Nr] = [Nr2]", &kLine, true},
    {"[Nr] = 100", &kLine, true},
    // booleans: true/false and -1/0
    {"[Aktiv] = true", &kLine, true},
    {"[Aktiv] = -1", &kLine, true},
    {"[Aktiv]", &kLine, true},
    {"[Aktiv]", &kHeading, false},
    {"[Aktiv] = 0", &kLine, false},
    {"[Aktiv] = false", &kHeading, true},
    {"[Aktiv] <> -1", &kHeading, true},
    {"[Aktiv] = 'TRUE'", &kLine, true},
    {"[Aktiv] is null", &kEmpty, true},
    // exact currency, integers, floats
    {"[Betrag] > 100", &kLine, true},
    {"[Betrag] = 4500", &kLine, true},
    {"[Betrag] = 4500.0000", &kLine, true},
    {"[Betrag] = 4500.00001", &kLine, false},
    {"[Betrag] <> 4500.00001", &kLine, true},
    {"[Betrag] > 4499.99999", &kLine, true},
    {"[Betrag] < 4500.00001", &kLine, true},
    {"[Betrag] >= 4500.00001", &kLine, false},
    {"[Betrag] = 0.005", &kTiny, true},
    {"[Betrag] = 0.0051", &kTiny, false},
    {"[Betrag] > -0.00005", &kZero, true},
    {"[Betrag] < -0.00005", &kZero, false},
    {"[Betrag] <= -0.00005", &kZero, false},
    {"[Betrag] > -4500", &kLine, true},
    {"[Betrag] >= -4500.5", &kLine, true},
    {"[Betrag] = '4500.00'", &kLine, true},
    {"[Betrag] > 99999999999999999999999", &kLine, false},
    {"[Betrag] < 99999999999999999999999", &kLine, true},
    {"[Betrag] > -99999999999999999999999.5", &kLine, true},
    {"[Anzahl] > 12.5", &kLine, true},
    {"[Anzahl] <= 12.5", &kLine, false},
    {"[Anzahl] = 13.0", &kLine, true},
    {"[Anzahl] > -13", &kLine, true},
    {"[Anzahl] = +13", &kLine, true},
    {"[Wert] = 2.5", &kLine, true},
    {"[Wert] < 3", &kLine, true},
    {"[Wert] > .5", &kLine, true},
    {"[Betrag] = 4.5e3", &kLine, true},
    {"[Betrag] = 45E2", &kLine, true},
    {"[Betrag] = '45e+2'", &kLine, true},
    {"[Anzahl] = 1.3e1", &kLine, true},
    {"[Betrag] > 1e-5", &kZero, false},
    {"[Betrag] >= -1e-5", &kZero, true},
    {"[Betrag] < 1e999999", &kLine, true},
    {"[Wert] = 25e-1", &kLine, true},
    {"[Betrag] > [Anzahl]", &kLine, true},
    {"[Betrag] = [Anzahl]", &kOdd, true},
    {"[Wert] < [Anzahl]", &kLine, true},
    // dates: the locale's form first, then ISO
    {"[Datum] > '2024-03-15'", &kLine, true},
    {"[Datum] = '2024-03-15 12:00'", &kLine, true},
    {"[Datum] < '2024-03-15T12:00:01'", &kLine, true},
    {"[Datum] >= '15.03.2024'", &kLine, true},
    {"[Datum] < '15.03.2024'", &kLine, false},
    {"[Datum] < '16.03.2024'", &kLine, true},
    // quotes doubled inside text
    {"[Nr] = 'x''y'", &kOdd, true},
    {"[Nr] = 'x''''y'", &kOdd, false},
    {"[Nr] like '%''%'", &kOdd, true},
};

TEST(FilterExpr, EvaluatesCases) {
    for (const Case& c : kCases) {
        // The trace names the filter and the case flag, so a failing row can be found in the
        // table.
        SCOPED_TRACE(QStringLiteral("%1 (ci %2)")
                         .arg(QString::fromUtf8(c.filter))
                         .arg(c.caseInsensitive)
                         .toStdString());
        EXPECT_EQ(evaluate(QString::fromUtf8(c.filter), *c.record, c.caseInsensitive), c.expected);
    }
}

// Positions count from 1. In '[Nr] = ', 7 characters long, the missing operand is reported at 8,
// one past the end. A value error points at the value's first character; in '[Betrag] = 'abc''
// that is the quote at 12. Field-name errors point at the opening bracket at 1.
TEST(FilterExpr, RejectsTextsNamingThePositionAndWhatFailed) {
    using E = TFilterErrorCode;
    const struct {
        const char* filter;
        int position;
        TFilterErrorCode code;
    } cases[] = {
        {"[Nr] = ", 8, E::Syntax},
        {"[Nr] = 'abc", 8, E::UnterminatedText},
        {"[Nr = 'a'", 1, E::UnterminatedFieldName},
        {"[] = 'a'", 1, E::EmptyFieldName},
        {"[Unbekannt] = 1", 1, E::UnknownField},
        {"[Betrag] = 'abc'", 12, E::ValueMismatch},
        {"[Betrag] = 1,5", 13, E::UnexpectedCharacter},
        {"[Betrag] = true", 12, E::ValueMismatch},
        {"([Nr] = '1'", 12, E::Parentheses},
        {"[Nr] = '1')", 11, E::Parentheses},
        {"[Nr] like 5%", 12, E::UnexpectedCharacter},
        {"[Betrag] like '1%'", 1, E::TypeMismatch},
        {"[Nr] < null", 8, E::ValueMismatch},
        {"[Datum] = '31.02.2024'", 11, E::ValueMismatch},
        {"[Aktiv] = 'vielleicht'", 11, E::ValueMismatch},
        {"[Nr] = '1' and", 15, E::Syntax},
        {"[Nr] = '1' xor [Nr] = '2'", 12, E::Syntax},
        {"and [Nr] = '1'", 1, E::Syntax},
        {"[Betrag]", 1, E::Syntax},
        {"1 = 1", 3, E::FieldExpected},
        {"null is null", 1, E::FieldExpected},
        {"[Nr] = [Betrag]", 6, E::TypeMismatch},
        {"[Nr] is '1'", 9, E::Syntax},
        {"[Nr] = '1' @", 12, E::UnexpectedCharacter},
        {"[Nr] = -", 8, E::UnexpectedCharacter},
        {"[Betrag] = +.", 12, E::BadNumber},
        {"[Betrag] = 1e", 13, E::Syntax},
        {"[Betrag] = '1e5x'", 12, E::ValueMismatch},
    };
    // compile must throw for every case; if it returns, the case is reported as accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        try {
            TFilterExpr::compile(QString::fromUtf8(c.filter), options(false));
            ADD_FAILURE() << "accepted";
        } catch (const EFilterError& e) {
            EXPECT_EQ(e.position(), c.position);
            EXPECT_EQ(int(e.code()), int(c.code));
            // The message starts with a fixed text that repeats the position the exception
            // reports.
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Filterausdruck ungültig an Position %1: ").arg(c.position)))
                << e.message().toStdString();
        }
    }
}

// A name, value or character quoted in the message never carries a control character raw.
TEST(FilterExpr, ControlCharactersInMessagesAreEscaped) {
    // A control character is written as \x followed by two upper-case hex digits, NUL included.
    // The emoji outside the basic plane is quoted whole as one character, and it is still reported
    // at 12, the position right after '[Nr] = '1' '.
    const struct {
        QString filter;
        QString message;
    } cases[] = {
        {QStringLiteral("[Nr] = '1' \x05"), QStringLiteral("Position 12: unerwartetes Zeichen '\\x05'")},
        {QStringLiteral("[Nr] = '1' ") + QChar(0),
         QStringLiteral("Position 12: unerwartetes Zeichen '\\x00'")},
        {QStringLiteral("[Na\nme] = 1"), QStringLiteral("Position 1: unbekanntes Feld 'Na\\x0Ame'")},
        {QStringLiteral("[Betrag] = 'a\x1b[2J'"),
         QStringLiteral("Position 12: Wert 'a\\x1B[2J' passt nicht zum Feld 'Betrag'")},
        {QStringLiteral("[Nr] = '1' 😀"), QStringLiteral("Position 12: unerwartetes Zeichen '😀'")},
    };
    for (const auto& c : cases) {
        try {
            TFilterExpr::compile(c.filter, options(false));
            ADD_FAILURE() << c.message.toStdString() << ": accepted";
        } catch (const EFilterError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Filterausdruck ungültig an ") + c.message);
        }
    }
}

TEST(FilterExpr, CapsNestingDepth) {
    // Exactly cap parentheses or cap 'not's still compile and match kLine; one level more fails.
    const int cap = TFilterExpr::maxDepth();
    const QString atCap = QString(cap, u'(') + "[Nr] = '100'" + QString(cap, u')');
    EXPECT_TRUE(evaluate(atCap, kLine));
    EXPECT_TRUE(evaluate(QString("not ").repeated(cap) + "[Nr] = '100'", kLine));

    const QString deeper = QString(cap + 1, u'(') + "[Nr] = '100'" + QString(cap + 1, u')');
    try {
        TFilterExpr::compile(deeper, options(false));
        ADD_FAILURE() << "accepted";
    } catch (const EFilterError& e) {
        // The error points at the first parenthesis beyond the cap.
        EXPECT_EQ(e.position(), cap + 1);
    }
    // Far beyond the cap, in both nesting forms: an error, not a stack overflow.
    EXPECT_THROW(TFilterExpr::compile(QString(100000, u'('), options(false)), EFilterError);
    EXPECT_THROW(TFilterExpr::compile(QString("not ").repeated(100000) + "[Aktiv]", options(false)),
                 EFilterError);
    // Interleaved parentheses and 'not' are refused too, so both forms count toward one depth.
    EXPECT_THROW(
        TFilterExpr::compile(QString("(not ").repeated(200) + "[Aktiv]" + QString(200, u')'), options(false)),
        EFilterError);
}

// The terms are 'Nr' compared with every number below maxTerms. The or chain holds through the
// term '100', and the and chain fails because Nr cannot equal every number. A long chain of one
// operator must pass even though it has many terms.
TEST(FilterExpr, LongFlatChainsAreNotNesting) {
    QStringList terms;
    for (int i = 0; i < TFilterExpr::maxTerms(); ++i)
        terms << QStringLiteral("[Nr] = '%1'").arg(i);
    EXPECT_TRUE(evaluate(terms.join(" or "), kLine));
    EXPECT_FALSE(evaluate(terms.join(" and "), kLine));
}

// The work of one record is bounded: by the number of conditions and by the text's length.
TEST(FilterExpr, CapsTermsAndLength) {
    // In the or chain each "[Anzahl] = 1 or " is 16 characters, so the term past the cap,
    // '[Aktiv]', starts at cap*16+1. The and chain has 17 characters per term plus the leading
    // parenthesis, hence cap*17+2. Each 25-character group holds two terms, so after cap/2 groups
    // '[Anzahl] is null' at (cap/2)*25+1 is the first term too many.
    const int cap = TFilterExpr::maxTerms();
    const struct {
        const char* name;
        QString filter;
        int position;
    } tooMany[] = {
        {"or chain", QString("[Anzahl] = 1 or ").repeated(cap) + "[Aktiv]", cap * 16 + 1},
        {"and chain in parentheses", "(" + QString("[Anzahl] = 1 and ").repeated(cap) + "[Nr] like '1%')",
         cap * 17 + 2},
        {"spread over groups", QString("([Aktiv] or [Aktiv]) and ").repeated(cap / 2) + "[Anzahl] is null",
         (cap / 2) * 25 + 1},
    };
    for (const auto& c : tooMany) {
        try {
            TFilterExpr::compile(c.filter, options(false));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EFilterError& e) {
            EXPECT_EQ(int(e.code()), int(TFilterErrorCode::TooManyTerms)) << c.name;
            EXPECT_EQ(e.position(), c.position) << c.name;
            EXPECT_EQ(e.message(),
                      QStringLiteral("Filterausdruck ungültig an Position %1: zu viele Bedingungen "
                                     "(höchstens %2)")
                          .arg(c.position)
                          .arg(cap))
                << c.name;
        }
    }
    // cap-1 or-terms plus '[Aktiv]' make exactly cap terms, which are accepted; the filter holds
    // through Aktiv.
    EXPECT_TRUE(evaluate(QString("[Anzahl] = 1 or ").repeated(cap - 1) + "[Aktiv]", kLine));

    const int length = TFilterExpr::maxLength();
    // "[Nr] like '1" and the closing quote take 13 characters, so length-13 percent signs make
    // exactly maxLength. The pattern still matches '100', because a run of percent signs matches
    // any rest.
    const QString atLength = "[Nr] like '1" + QString(length - 13, u'%') + "'";
    ASSERT_EQ(atLength.size(), length);
    EXPECT_TRUE(evaluate(atLength, kLine));
    // A chain of 655,360 terms, nine million characters: refused at once by its length.
    for (const QString& filter : {atLength + " ", QString("[Nr] = '1' or ").repeated(655360) + "[Aktiv]"}) {
        try {
            TFilterExpr::compile(filter, options(false));
            ADD_FAILURE() << filter.size() << " characters accepted";
        } catch (const EFilterError& e) {
            EXPECT_EQ(int(e.code()), int(TFilterErrorCode::TooLong));
            EXPECT_EQ(e.position(), length + 1);
            EXPECT_EQ(e.message(),
                      QStringLiteral("Filterausdruck ungültig an Position %1: zu lang (höchstens %2 "
                                     "Zeichen)")
                          .arg(length + 1)
                          .arg(length));
        }
    }
}

// Small reference: plain recursion, fine for the short texts below.
bool likeReference(QStringView t, QStringView p) {
    // An empty pattern matches only an empty text. A percent sign first tries matching nothing,
    // then consumes one text character and keeps the percent sign. An underscore matches any one
    // UTF-16 unit. The work grows exponentially, which is fine only for these short words.
    if (p.isEmpty())
        return t.isEmpty();
    if (p[0] == u'%')
        return likeReference(t, p.mid(1)) || (!t.isEmpty() && likeReference(t.mid(1), p));
    if (t.isEmpty())
        return false;
    return (p[0] == u'_' || p[0] == t[0]) && likeReference(t.mid(1), p.mid(1));
}

// Appends every word over alphabet with lengths 0 to maxLength, shortest first. For "ab" and 5
// that is 1+2+4+8+16+32 = 63 words; for "ab%_" and 4 it is 341 patterns.
void allWords(const QString& alphabet, int maxLength, QStringList& out) {
    QStringList level{QString()};
    out << QString();
    for (int len = 1; len <= maxLength; ++len) {
        QStringList next;
        for (const QString& w : level)
            for (QChar c : alphabet)
                next << w + c;
        out << next;
        level = next;
    }
}

TEST(FilterLike, AgreesWithReferenceOnAllShortInputs) {
    QStringList texts, patterns;
    allWords(QStringLiteral("ab"), 5, texts);
    allWords(QStringLiteral("ab%_"), 4, patterns);
    // The compiled filter takes shortcuts for prefix, suffix and contains shapes; they must agree too.
    for (const QString& p : patterns) {
        // Each pattern is compiled once and tried on every text. The ASSERTs stop at the first
        // disagreement and name the text and pattern.
        const auto filter = TFilterExpr::compile("[Bezeichnung] like '" + p + "'", options(false));
        for (const QString& t : texts) {
            const bool expected = likeReference(t, p);
            ASSERT_EQ(filterLikeMatch(t, p, false), expected)
                << t.toStdString() << " like " << p.toStdString();
            // The temporary record sets only Bezeichnung, so the compiled filter reads the text
            // through FakeRecord's view.
            ASSERT_EQ(filter->matches(FakeRecord().text(Bezeichnung, t)), expected)
                << t.toStdString() << " like " << p.toStdString();
        }
    }
}

TEST(FilterLike, OneCharacterIsOneCodePoint) {
    // In UTF-16 the middle character is a surrogate pair, yet one underscore matches it and two do
    // not.
    const QString clef = QString::fromUtf8("a\xF0\x9D\x84\x9E"
                                           "b"); // a, U+1D11E, b
    EXPECT_TRUE(filterLikeMatch(clef, u"a_b", false));
    EXPECT_FALSE(filterLikeMatch(clef, u"a__b", false));
    // With the case flag set, upper-case letters including an umlaut match their lower-case forms.
    EXPECT_TRUE(filterLikeMatch(QStringLiteral("STRASSE Ü"), u"strasse ü", true));
}

// Forty '%a' runs followed by '%b' against 20000 a's has a huge number of ways to split the text.
// The test requires filterLikeMatch to finish and report no match, and to report a match once a b
// is appended.
TEST(FilterLike, PathologicalPatternFinishes) {
    const QString text(20000, u'a');
    const QString pattern = QString("%a").repeated(40) + "%b";
    EXPECT_FALSE(filterLikeMatch(text, pattern, false));
    EXPECT_TRUE(filterLikeMatch(text + "b", pattern, false));
    FakeRecord r;
    r.text(Bezeichnung, text);
    // The compiled path with case-insensitive matching must finish on the same input as well.
    EXPECT_FALSE(evaluate("[Bezeichnung] like '" + pattern + "'", r, true));
}

} // namespace
