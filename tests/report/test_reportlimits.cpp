// Templates and expressions at the edges of their values: numbers that are no finite numbers or
// do not fit, sums that outgrow exact amounts, counts that are no numbers.
#include "reportfixture.h"

#include <gtest/gtest.h>

namespace {

// A page with a data band "D" showing `text` (already XML-escaped) in a text object, and a summary
// showing `summary`; the attributes replace the defaults of their element.
QByteArray templateWith(const QString& text, const QString& pageAttributes = QString(),
                        const QString& bandAttributes = QStringLiteral(" height=\"5\" rowcount=\"3\""),
                        const QString& textAttributes = QStringLiteral(" width=\"150\" height=\"5\""),
                        const QString& summary = QString()) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<report>\n"
                          "  <page%1>\n"
                          "    <band type=\"MasterData\" name=\"D\"%2>\n"
                          "      <text%3>=%4=</text>\n"
                          "    </band>\n"
                          "    <band type=\"ReportSummary\" height=\"5\"><text width=\"150\" "
                          "height=\"5\">%5</text></band>\n"
                          "  </page>\n"
                          "</report>\n")
        .arg(pageAttributes, bandAttributes, textAttributes, text, summary)
        .toUtf8();
}

TEST(ReportLimitsTest, NumbersThatAreNoFiniteNumbersOrDoNotFitAreRefused) {
    const struct {
        const char* name;
        QByteArray xml;
        const char* expected; // a part of lastError()
    } cases[] = {
        {"nan band height",
         templateWith(QStringLiteral("x"), {}, QStringLiteral(" height=\"nan\" rowcount=\"3\"")),
         "Zeile 4, Spalte 5: Attribut \"height\": Zahl erwartet statt \"nan\""},
        {"nan font size", templateWith(QStringLiteral("x"), QStringLiteral(" size=\"NaN\"")),
         "Attribut \"size\": Zahl erwartet statt \"NaN\""},
        {"infinite width",
         templateWith(QStringLiteral("x"), {}, QStringLiteral(" height=\"5\""),
                      QStringLiteral(" width=\"inf\" height=\"5\"")),
         "Attribut \"width\": Zahl erwartet statt \"inf\""},
        {"infinite margin", templateWith(QStringLiteral("x"), QStringLiteral(" left=\"-inf\"")),
         "Attribut \"left\": Zahl erwartet statt \"-inf\""},
        {"nan row count",
         templateWith(QStringLiteral("x"), {}, QStringLiteral(" height=\"5\" rowcount=\"nan\"")),
         "Attribut \"rowcount\": Zahl erwartet statt \"nan\""},
        {"huge row count",
         templateWith(QStringLiteral("x"), {}, QStringLiteral(" height=\"5\" rowcount=\"1e30\"")),
         "Zeile 4, Spalte 5: Attribut \"rowcount\": Zeilenzahl 1e30 ungültig"},
        {"row count beyond the limit",
         templateWith(QStringLiteral("x"), {}, QStringLiteral(" height=\"5\" rowcount=\"100001\"")),
         "Attribut \"rowcount\": Zeilenzahl 100001 ungültig"},
        {"negative row count",
         templateWith(QStringLiteral("x"), {}, QStringLiteral(" height=\"5\" rowcount=\"-1e30\"")),
         "Attribut \"rowcount\": Zeilenzahl -1e30 ungültig"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        EXPECT_FALSE(report.loadFromData(c.xml));
        EXPECT_TRUE(report.lastError().contains(QString::fromUtf8(c.expected))) << str(report.lastError());
    }
    // An unknown paper number, however large, takes A4.
    Report report;
    ASSERT_TRUE(report.loadFromData(templateWith(QStringLiteral("x"), QStringLiteral(" paper=\"1e300\""))))
        << str(report.lastError());
    ASSERT_TRUE(report.prepare()) << str(report.lastError());
    EXPECT_EQ(report.pages()[0].size, QSizeF(210, 297));
}

class ReportValueEdgeTest : public ::testing::Test {
protected:
    // The printed lines of a template, or "error: " + lastError().
    QStringList lines(const QByteArray& xml) {
        Report report;
        if (!report.loadFromData(xml) || !report.prepare())
            return {QStringLiteral("error: ") + report.lastError()};
        return allLines(report);
    }
    // The first printed line of a one-row band showing `text`.
    QString value(const QString& text) {
        return lines(templateWith(text.toHtmlEscaped(), {}, QStringLiteral(" height=\"5\""))).value(0);
    }

    TFormatSettingsScope locale{germanFormatSettings()};
};

TEST_F(ReportValueEdgeTest, AmountsBeyondExactRangeGoOnInDoubles) {
    // Each side is still an exact amount; their sum or difference no longer fits one.
    const struct {
        const char* text;
        const char* sameAs;
    } cases[] = {
        {"[899999999999999 + 899999999999999]", "[1799999999999998]"},
        {"[899999999999999 - -899999999999999]", "[1799999999999998]"},
        {"[-899999999999999 - 899999999999999]", "[-1799999999999998]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(QString::fromUtf8(c.text)), value(QString::fromUtf8(c.sameAs))) << c.text;
        EXPECT_FALSE(value(QString::fromUtf8(c.text)).startsWith(QStringLiteral("error"))) << c.text;
    }
    // A SUM over three rows outgrows the exact total after the second row.
    const QStringList printed = lines(templateWith(
        QStringLiteral("[Line#]"), {}, QStringLiteral(" height=\"5\" rowcount=\"3\""),
        QStringLiteral(" width=\"150\" height=\"5\""), QStringLiteral("[SUM(899999999999999, D)]")));
    ASSERT_EQ(printed.size(), 4) << str(printed.join(QLatin1Char('/')));
    EXPECT_EQ(printed[3], value(QStringLiteral("[2699999999999997]")).mid(1).chopped(1));
}

TEST_F(ReportValueEdgeTest, CopyWithCountOrStartThatIsNoNumber) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[Copy('abc', 1, 'nan')]", "=="},    {"[Copy('abc', 1, '-inf')]", "=="},
        {"[Copy('abc', 2, 'inf')]", "=bc="},  {"[Copy('abc', 'nan', 2)]", "=ab="},
        {"[Copy('abc', '-inf', 2)]", "=ab="}, {"[Copy('abc', 'inf', 2)]", "=="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// Parsing and evaluating recurse along the expression, so thousands of signs or brackets would
// overflow the stack; such texts are refused at their place (the object's text begins "=[", so the
// 101st sign or bracket stands at 103), and deep but sane ones still work.
TEST_F(ReportValueEdgeTest, DeepAndLongExpressionsAreRefusedWhereTheyGoTooFar) {
    const QString signs = QString(5000, QLatin1Char('-')) + QLatin1Char('1');
    const QString brackets =
        QString(5000, QLatin1Char('(')) + QLatin1Char('1') + QString(5000, QLatin1Char(')'));
    QString chain = QStringLiteral("1");
    for (int i = 0; i < 5000; ++i)
        chain += i % 2 ? QStringLiteral("+1") : QStringLiteral("*1");
    const struct {
        const char* name;
        QString text;
        const char* expected;
    } refused[] = {
        {"signs", QLatin1Char('[') + signs + QLatin1Char(']'), "Position 103: Ausdruck zu tief geschachtelt"},
        {"brackets", QLatin1Char('[') + brackets + QLatin1Char(']'),
         "Position 103: Ausdruck zu tief geschachtelt"},
        {"operators", QLatin1Char('[') + chain + QLatin1Char(']'), "Position 2004: Ausdruck zu lang"},
        {"inside the arguments of Copy", QStringLiteral("[Copy(") + signs + QStringLiteral(", 1, 1)]"),
         "Ausdruck zu tief geschachtelt"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const QString result = value(c.text);
        EXPECT_TRUE(result.startsWith(QStringLiteral("error: Zeile 5, Spalte 7:"))) << str(result.left(80));
        EXPECT_TRUE(result.contains(QString::fromUtf8(c.expected))) << str(result.left(200));
    }
    const struct {
        QString text;
        const char* sameAs;
    } accepted[] = {
        {QLatin1Char('[') + QString(40, QLatin1Char('-')) + QStringLiteral("2]"), "[2]"},
        {QLatin1Char('[') + QString(90, QLatin1Char('(')) + QLatin1Char('3') + QString(90, QLatin1Char(')')) +
             QLatin1Char(']'),
         "[3]"},
        {QLatin1Char('[') + chain.left(1999) + QLatin1Char(']'), "[500]"},
    };
    for (const auto& c : accepted)
        EXPECT_EQ(value(c.text), value(QString::fromUtf8(c.sameAs))) << str(c.text.left(40));
}

} // namespace
