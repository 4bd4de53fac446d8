// Reading templates: faults are reported with their place, and a failed load keeps the template
// that was loaded before.
#include "reportfixture.h"

#include "report/reporttemplate_p.h"

#include <gtest/gtest.h>

namespace {

// A template whose data band shows `text` (already XML-escaped) on line 6.
QByteArray templateWith(const QString& text, const QString& bandType = QStringLiteral("MasterData"),
                        const QString& objectAttributes = QString()) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<report name=\"Probe\">\n"
                          "  <datasource name=\"frep.dbVar\"/>\n"
                          "  <page>\n"
                          "    <band type=\"%1\" name=\"MasterData1\" height=\"5\">\n"
                          "      <text left=\"0\" width=\"50\" height=\"5\"%2>%3</text>\n"
                          "    </band>\n"
                          "  </page>\n"
                          "</report>\n")
        .arg(bandType, objectAttributes, text)
        .toUtf8();
}

// One fault case: name labels a failure through SCOPED_TRACE, xml is handed to loadFromData, and
// expected only needs to be contained in the error text.
struct LoadCase {
    const char* name;
    QByteArray xml;
    const char* expected; // a part of lastError()
};

// Each case loads the Journal first, so the failing load has a template it must keep. The check
// afterwards prepares that kept template against a report table, which proves its layout still
// works and not just its name.
TEST(ReportTemplateTest, FaultsNameLineColumnAndKeepThePreviousTemplate) {
    const LoadCase cases[] = {
        {"not xml", "Kalvex", "Zeile 1, Spalte 1: keine XML-Vorlage"},
        {"unclosed element", templateWith(QStringLiteral("x")).replace("</band>", ""), "Zeile 8, Spalte"},
        {"unknown band type", templateWith(QStringLiteral("x"), QStringLiteral("Kopfzeile")),
         "Zeile 5, Spalte 5: unbekannter Bandtyp \"Kopfzeile\""},
        {"unknown element", templateWith(QStringLiteral("x")).replace("<text ", "<bild "),
         "Zeile 6, Spalte 7: unbekanntes Element \"bild\""},
        {"expression ends early", templateWith(QStringLiteral("=[1 + ]=")),
         "Zeile 6, Spalte 7: Ausdruck ungültig an Position 7: Ausdruck endet zu früh"},
        {"unknown name", templateWith(QStringLiteral("[Seite]")), "Position 2: unbekannter Name \"Seite\""},
        {"unclosed bracket", templateWith(QStringLiteral("Summe: [1 + 2")), "Position 8: \"[\" ohne \"]\""},
        {"unclosed text", templateWith(QStringLiteral("['abc]")), "Position 2: Text ohne schließendes"},
        {"unclosed field", templateWith(QStringLiteral("[&lt;dbVar.\"Titel\"]")),
         "Position 2: Datenfeld ohne"},
        {"sum of no data band", templateWith(QStringLiteral("[SUM(1, Daten1)]")),
         "Zeile 6, Spalte 7: Ausdruck ungültig an Position 2: SUM: kein Datenband \"Daten1\""},
        {"bad colour",
         templateWith(QStringLiteral("x"), QStringLiteral("MasterData"),
                      QStringLiteral(" color=\"grünlich\"")),
         "Zeile 6, Spalte 7: Attribut \"color\": keine Farbe"},
        {"bad number",
         templateWith(QStringLiteral("x"), QStringLiteral("MasterData"), QStringLiteral(" top=\"1,5\"")),
         "Attribut \"top\": Zahl erwartet"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh report per case, so nothing of one case's failed load carries into the next.
        Report report;
        ASSERT_TRUE(report.loadFromFile(journalPath()));
        EXPECT_FALSE(report.loadFromData(c.xml));
        EXPECT_TRUE(report.lastError().contains(QString::fromUtf8(c.expected))) << str(report.lastError());
        // The Journal is still the template: its name, its file and its layout.
        EXPECT_EQ(report.name(), QStringLiteral("Kalvex"));
        EXPECT_EQ(report.fileName(), journalPath());
        TClientDataSet table;
        defineReportTable(table);
        ReportDataSetSource source(QStringLiteral("frep.dbReport"), QStringLiteral("dbReport"), &table);
        report.addDataSource(&source);
        ASSERT_TRUE(report.prepare()) << str(report.lastError());
        // value(1) yields an empty text when the page has fewer than two lines, so a lost layout
        // fails the comparison instead of reading past the list.
        EXPECT_EQ(textLines(report.pages()[0]).value(1), QStringLiteral("Nr.|Bezeichnung|Monat|Jahr"));
    }
}

TEST(ReportTemplateTest, LoadFromDataReplacesTemplateNameAndFile) {
    Report report;
    ASSERT_TRUE(report.loadFromFile(journalPath()));
    ASSERT_TRUE(report.loadFromData(templateWith(QStringLiteral("Hallo"))));
    EXPECT_EQ(report.name(), QStringLiteral("Probe"));
    EXPECT_TRUE(report.fileName().isEmpty());
    ASSERT_TRUE(report.prepare()) << str(report.lastError());
    EXPECT_EQ(textLines(report.pages()[0]), QStringList(QStringLiteral("Hallo")));

    // A failed file load, like a failed data load, keeps the template that came from data.
    EXPECT_FALSE(report.loadFromFile(sourcePath(QStringLiteral("resources/report/fehlt.fr3"))));
    EXPECT_EQ(report.name(), QStringLiteral("Probe"));
    EXPECT_FALSE(report.lastError().isEmpty());
}

TEST(ReportTemplateTest, ColoursOfTheTemplateFormat) {
    const struct {
        const char* text;
        QColor expected;
    } cases[] = {
        {"$FF000016", QColor(0xE3, 0xE3, 0xE3)},                                 // 3D light
        {"$FF000008", QColor(0, 0, 0)},                                          // window text
        {"clWindowText", QColor(0, 0, 0)},       {"$0000FF", QColor(255, 0, 0)}, // blue, green, red bytes
        {"$FF0000", QColor(0, 0, 255)},          {"#336699", QColor(0x33, 0x66, 0x99)}, {"none", QColor()},
    };
    for (const auto& c : cases) {
        // Seeded with a colour no case expects, so a parse that returns true without writing
        // fails. "none" must reset it to the invalid colour.
        QColor color(1, 2, 3);
        EXPECT_TRUE(parseReportColor(QString::fromLatin1(c.text), color)) << c.text;
        EXPECT_EQ(color, c.expected) << c.text;
    }
    QColor color;
    EXPECT_FALSE(parseReportColor(QStringLiteral("$FF0000FF"), color)); // no such system colour
    EXPECT_FALSE(parseReportColor(QStringLiteral("$1FFFFFF"), color));
}

} // namespace
