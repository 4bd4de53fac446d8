// Expressions in text objects: values, formats, sums and the faults of a run.
#include "reportfixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// One data band without a source, printed once, whose text object shows "=" + text + "=" so that
// an empty result still prints.
QByteArray oneText(const QString& text, const QString& format = QString()) {
    // The datasource element makes "frep.dbVar" visible to the template. The band names no source,
    // so it prints once.
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<report><datasource name=\"frep.dbVar\"/><page>"
                          "<band type=\"MasterData\" name=\"MasterData1\" height=\"5\">"
                          "<text width=\"150\" height=\"5\" format=\"%1\">=%2=</text>"
                          "</band></page></report>")
        .arg(format.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

class ReportExprTest : public ::testing::Test {
protected:
    // The run helper reloads the template each time, so one report and one registration serve
    // every case.
    void SetUp() override { report.addDataSource(&vars); }

    // The printed text, or "error: " + lastError().
    QString run(const QString& text, const QString& format = QString()) {
        if (!report.loadFromData(oneText(text, format)))
            return QStringLiteral("load error: ") + report.lastError();
        if (!report.prepare())
            return QStringLiteral("error: ") + report.lastError();
        const QStringList lines = allLines(report);
        // If nothing printed, value(0) gives an empty string.
        return lines.value(0);
    }

    TFormatSettingsScope locale{germanFormatSettings()};
    // The callback leaves "Leer" untouched, so it prints as empty, and a number format does not
    // apply to it.
    ReportUserSource vars{QStringLiteral("frep.dbVar"),
                          QStringLiteral("dbVar"),
                          {QStringLiteral("Titel"), QStringLiteral("Zahl"), QStringLiteral("Leer")},
                          [](const QString& name, QVariant& value) {
                              if (name == QStringLiteral("Titel"))
                                  value = QStringLiteral("Kalvex");
                              else if (name == QStringLiteral("Zahl"))
                                  value = 1234.5;
                          }};
    Report report;
};

TEST_F(ReportExprTest, Values) {
    const struct {
        const char* text;
        const char* format;
        const char* expected;
    } cases[] = {
        {"[<dbVar.\"Titel\">]", "", "=Kalvex="},
        {"Titel: [<dbVar.\"titel\">]!", "", "=Titel: Kalvex!="},
        {"[<dbVar.\"Leer\">]", "", "=="},
        {"['a' + \"b\" + 'it''s']", "", "=abit's="},
        {"[<dbVar.\"Titel\"> + ' ' + Copy(<dbVar.\"Titel\">, 1, 2)]", "", "=Kalvex Ka="},
        {"[Copy('Hallo', 2, 3)]", "", "=all="},
        {"[Copy('Hallo', 0, 2)]", "", "=Ha="},
        {"[Copy('Hallo', 4, 99)]", "", "=lo="},
        {"[Copy('Hallo', 9, 2)]", "", "=="},
        {"[1 + 2 * 3] [(1 + 2) * 3] [-7 / 2]", "", "=7 9 -3,5="},
        {"[<dbVar.\"Zahl\">]", "%2.2n", "=1.234,50="},
        {"[-<dbVar.\"Zahl\"> * 1000]", "%2.2n", "=-1.234.500,00="},
        {"[<dbVar.\"Leer\">]", "%2.2n", "=="},
        {"[<dbVar.\"Titel\">]", "%2.2n", "=Kalvex="}, // the format applies to numbers only
        {"[<dbVar.\"Zahl\">]", "#,##0", "=1.235="},
        {"[Page#] von [TotalPages#], Zeile [Line#]", "", "=1 von 1, Zeile 1="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.text), QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST_F(ReportExprTest, FaultsOfARunFailThePreparation) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"['a' * 2]", "error: Zahl erwartet statt \"a\""},
        {"[1 / 0]", "error: Division durch Null"},
        {"[<dbNix.\"Titel\">]", "error: Datenquelle \"dbNix\" nicht gefunden"},
        {"[<dbVar.\"Nix\">]", "error: Feld \"Nix\" in \"dbVar\" nicht gefunden"},
    };
    // Each fault stops prepare() and leaves no pages. The message names the wrong source or field.
    for (const auto& c : cases) {
        EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
        EXPECT_TRUE(report.pages().empty()) << c.text;
    }
    // A source that the template does not list is not visible to it.
    Report other;
    // The source is registered, but the template lists only "frep.dbVar".
    ReportUserSource unlisted(QStringLiteral("frep.dbAndere"), QStringLiteral("dbAndere"),
                              {QStringLiteral("X")}, {});
    other.addDataSource(&unlisted);
    ASSERT_TRUE(other.loadFromData(oneText(QStringLiteral("[<dbAndere.\"X\">]"))));
    EXPECT_FALSE(other.prepare());
    EXPECT_TRUE(other.lastError().contains(QStringLiteral("dbAndere")));
}

TEST_F(ReportExprTest, MissingDataBandSourceFailsAndNoTemplateFails) {
    Report empty;
    // With no template loaded, prepare() fails and sets an error.
    EXPECT_FALSE(empty.prepare());
    EXPECT_FALSE(empty.lastError().isEmpty());

    Report journal;
    ASSERT_TRUE(journal.loadFromFile(journalPath()));
    QSignalSpy spy(&journal, &Report::prepared);
    EXPECT_FALSE(journal.prepare());
    EXPECT_EQ(journal.lastError(), QStringLiteral("Datenquelle \"frep.dbReport\" nicht gefunden"));
    // A failed preparation does not emit prepared.
    EXPECT_EQ(spy.count(), 0);
}

// Sums of amounts are exact: ten times 0,10 is 1 and not 0,9999999999999999.
TEST_F(ReportExprTest, SumsOfAmountsAreExactAndGroupSumsRestart) {
    TClientDataSet table;
    defineReportTable(table);
    // The last argument is in hundredths: 10 is 0,10 and 7 is 0,07. Nr runs "10" to "19", then
    // "20" to "22".
    for (int i = 0; i < 10; ++i)
        addReportLine(table, QStringLiteral("1%1").arg(i), QStringLiteral("a"), 1, 10); // Jahr 0,10
    for (int i = 0; i < 3; ++i)
        addReportLine(table, QStringLiteral("2%1").arg(i), QStringLiteral("b"), 1, 7); // Jahr 0,07
    ReportDataSetSource source(QStringLiteral("frep.dbReport"), QStringLiteral("dbReport"), &table);
    report.addDataSource(&source);
    const QByteArray xml =
        "<?xml version=\"1.0\"?>\n"
        "<report><datasource name=\"frep.dbReport\"/><page>"
        "<band type=\"GroupHeader\" name=\"G\" height=\"0\" "
        "condition=\"Copy(&lt;dbReport.&quot;Nr&quot;&gt;,1,1)\"/>"
        "<band type=\"MasterData\" name=\"MasterData1\" height=\"5\" datasource=\"frep.dbReport\">"
        "<text width=\"150\" height=\"5\">[SUM(&lt;dbReport.\"Jahr\"&gt;,MasterData1,2) - Line# / 10]</text>"
        "</band>"
        "<band type=\"GroupFooter\" name=\"F\" height=\"5\">"
        "<text width=\"150\" height=\"5\">Gruppe [SUM(&lt;dbReport.\"Jahr\"&gt;,MasterData1) - 1]|"
        "Lauf [SUM(&lt;dbReport.\"Jahr\"&gt;,MasterData1,2) - 1] bis [&lt;dbReport.\"Nr\"&gt;]</text>"
        "</band></page></report>";
    ASSERT_TRUE(report.loadFromData(xml)) << str(report.lastError());
    ASSERT_TRUE(report.prepare()) << str(report.lastError());
    const QStringList lines = allLines(report);
    // The expected 15 lines are ten rows, one footer, three rows and one footer.
    ASSERT_EQ(lines.size(), 15);
    // The running sum over the first group's rows is row number / 10, exactly.
    EXPECT_EQ(lines.mid(0, 10), QStringList(10, QStringLiteral("0")));
    // A footer's fields are those of its group's last row.
    EXPECT_EQ(lines[10], QStringLiteral("Gruppe 0|Lauf 0 bis 19"));
    // The second group's sum starts again; the running one goes on.
    EXPECT_EQ(lines[14], QStringLiteral("Gruppe -0,79|Lauf 0,21 bis 22"));
}

} // namespace
