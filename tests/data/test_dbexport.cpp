/*
 * Checks the export writers: a binary spreadsheet compared byte for byte, delimited and tab text,
 * HTML and XML pages, and wrapped text lines. dbSaveToFile picks the writer from the file
 * extension and returns the number of records written, while the line writers fill a QStringList
 * from a selection, a count and an abort check. Where xmllint or soffice is installed, the written
 * files are handed to them to prove they parse and read back; otherwise those tests are skipped.
 * setWriteFaults injects a failing write to show a failed or aborted export keeps the previous
 * file.
 */
#include "common/atomicfile.h"
#include "data/dbexport.h"
#include "dataset/field.h"
#include "planfixture.h"
#include "support/filecontent.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Spaces only group the expected bytes for reading; they are removed before decoding.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Runs a reader on a file; the reader's exit code and its messages.
struct ReaderResult {
    int exitCode = -1;
    QByteArray output;
};

// Waits with no time limit and joins standard output and error, so a complaint on either stream
// shows up in the comparison.
ReaderResult runReader(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(-1);
    QByteArray output = p.readAllStandardOutput() + p.readAllStandardError();
    if (output.endsWith('\n'))
        output.chop(1); // the line end the reader adds after an XPath result
    return {p.exitCode(), output};
}

class ExportTest : public PlanTest {
protected:
    void SetUp() override {
        PlanTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
    }
    // Write faults are cleared after each test so an injected failure cannot reach the next one.
    void TearDown() override { setWriteFaults({}); }

    QString path(const QString& name) const { return tmp.filePath(name); }
    // A failed ASSERT returns only from this helper; the calling test goes on.
    void setText(const QString& nr, const QString& text) {
        ASSERT_TRUE(plan.Locate(QStringLiteral("Nr"), nr));
        plan.Edit();
        plan.FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(text);
        plan.Post();
    }

    QTemporaryDir tmp;
};

// One record of the kinds the binary sheet tells apart.
class SheetTest : public DataServiceTest {
protected:
    // The four fields are one text, one currency, one float and one integer, so each kind the
    // sheet writer handles appears once.
    void SetUp() override {
        DataServiceTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        ds.FieldDefs().Add(QStringLiteral("Nr"), ftString, 6);
        ds.FieldDefs().Add(QStringLiteral("Betrag"), ftCurrency);
        ds.FieldDefs().Add(QStringLiteral("Wert"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("Anzahl"), ftInteger);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("ä"));
        ds.FieldByName(QStringLiteral("Betrag"))->SetAsCurrency(TCurrency::fromDouble(12.75));
        ds.FieldByName(QStringLiteral("Wert"))->SetAsFloat(12.75);
        ds.FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(3);
        ds.Post();
    }

    TClientDataSet ds;
    QTemporaryDir tmp;
};

TEST_F(SheetTest, BinarySheetBytes) {
    const QString file = tmp.filePath(QStringLiteral("t.XLS"));
    // The upper-case extension still selects the binary sheet; count 5 exceeds the single record,
    // so 1 comes back.
    EXPECT_EQ(dbSaveToFile(&ds, file, QStringLiteral("Nr;Betrag->B;Wert->W;Anzahl->A"), 5), 1);
    const QByteArray expected = hex("09 08 08 00 00 00 10 00 00 00 00 00"       // start
                                    "04 02 0A 00 00 00 00 00 00 00 02 00 4E 72" // Nr
                                    "04 02 09 00 00 00 01 00 00 00 01 00 42"    // B
                                    "04 02 09 00 00 00 02 00 00 00 01 00 57"    // W
                                    "04 02 09 00 00 00 03 00 00 00 01 00 41"    // A
                                    "04 02 09 00 01 00 00 00 00 00 01 00 E4"    // ä in Windows-1252
                                    "03 02 0E 00 01 00 01 00 00 00 00 00 00 00 00 80 29 40" // currency 12.75
                                    "03 02 0E 00 01 00 02 00 00 00 00 00 00 00 00 80 29 40" // float 12.75
                                    "03 02 0E 00 01 00 03 00 00 00 00 00 00 00 00 00 08 40" // integer 3
                                    "0A 00 00 00");                                         // end
    // Both sides are spaced hex so a failure shows which byte differs.
    EXPECT_EQ(readAll(file).toHex(' '), expected.toHex(' '));
}

TEST_F(SheetTest, MoreRecordsThanRowsIsRefused) {
    const QString file = tmp.filePath(QStringLiteral("big.xls"));
    writeAll(file, "previous sheet");
    for (int i = 1; i < 65536; ++i) { // one more than the 65535 record rows below the headings
        ds.Append();
        ds.FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(i);
        ds.Post();
    }
    // The refused export throws before the old file is replaced.
    EXPECT_THROW(dbXlsFile(&ds, file), EDatabaseError);
    EXPECT_EQ(readAll(file), QByteArray("previous sheet"));
    ds.Last();
    ds.Delete();
    // With the last record removed the table fits exactly and all 65535 are written.
    EXPECT_EQ(dbXlsFile(&ds, file), 65535);
}

TEST_F(SheetTest, LabelTurnsCrLfIntoLf) {
    QByteArray out;
    // xlsLabel writes to exportStream; it points at a local buffer only for this call and is reset
    // before the buffer goes out of scope.
    exportStream = &out;
    xlsLabel(1, 2, QStringLiteral("a\r\nb"));
    exportStream = nullptr;
    EXPECT_EQ(out.toHex(' '), hex("04 02 0B 00 02 00 01 00 00 00 03 00 61 0A 62").toHex(' '));
}

TEST_F(ExportTest, FormatFollowsExtension) {
    // A CR LF inside a value would break the line, so the line formats write it as "|".
    setText(QStringLiteral("100"), QStringLiteral("Lohn\r\nMann"));
    struct Case {
        const char* name;
        const char* delimiter;
        QByteArray firstLine;
        QByteArray lohnLine;
    };
    // csv gives ";" unless a delimiter is passed, and b.CSV shows case is ignored; txt and html
    // give tab text, htm and ht an HTML page, xml and xm an XML page, and a name without extension
    // uses the delimiter given.
    const QList<Case> cases = {
        {"a.csv", "", "Nr;Bezeichnung;Anzahl;Betrag", "100;Lohn|Mann;13;4500.00"},
        {"b.CSV", "\t", "Nr\tBezeichnung\tAnzahl\tBetrag", "100\tLohn|Mann\t13\t4500.00"},
        {"c.txt", "", "Nr\tBezeichnung\tAnzahl\tBetrag", "100\tLohn|Mann\t13\t4500.00"},
        {"d.html", "", "Nr\tBezeichnung\tAnzahl\tBetrag", "100\tLohn|Mann\t13\t4500.00"},
        {"e", "|", "Nr|Bezeichnung|Anzahl|Betrag", "100|Lohn|Mann|13|4500.00"},
        {"f.htm", "", "<html>", {}},
        {"g.ht", "", "<html>", {}},
        {"h.xml", "", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", {}},
        {"i.xm", "", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        EXPECT_EQ(dbSaveToFile(&plan, file, QString(), 0, QString::fromLatin1(c.delimiter)), 4);
        const QByteArray bytes = readAll(file);
        // Every format ends its last line with CR LF.
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Splitting on LF alone leaves a CR at the end of each line and an empty piece after the
        // last one.
        const QList<QByteArray> lines = bytes.split('\n');
        EXPECT_EQ(lines.first(), c.firstLine + '\r');
        if (!c.lohnLine.isEmpty()) {
            EXPECT_EQ(lines.size(), 6); // heading, four records, the empty rest after the last CR LF
            EXPECT_EQ(lines.at(2), c.lohnLine + '\r');
        }
    }
    // An empty path and a closed dataset both give 0, and the closed one creates no file.
    EXPECT_EQ(dbSaveToFile(&plan, QString()), 0);
    plan.Close();
    EXPECT_EQ(dbSaveToFile(&plan, path(QStringLiteral("closed.csv"))), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("closed.csv"))));
}

TEST_F(ExportTest, CsvLinesHeadingsCountsAndPosition) {
    QStringList lines;
    plan.Next(); // 100
    // The renamed heading Summe comes first, currency is written with two decimals, and count 2
    // takes 100 and 104 from the current record.
    EXPECT_EQ(dbCsvLines(&plan, lines, QStringLiteral("Betrag->Summe;Nr"), QStringLiteral(";"), 2), 2);
    EXPECT_EQ(lines, QStringList({"Summe;Nr", "4500.00;100", "500.00;104"}));
    // The cursor returns to where it started.
    EXPECT_EQ(plan.FieldByName(QStringLiteral("Nr"))->AsString(), QStringLiteral("100"));

    lines = QStringList{QStringLiteral("old")};
    // False leaves out the heading line; the list is replaced, not appended to, and count 0 covers
    // all four records from the first.
    EXPECT_EQ(dbCsvLines(&plan, lines, QStringLiteral("Nr"), QStringLiteral("\t"), 0, false), 4);
    EXPECT_EQ(lines, QStringList({"1", "100", "104", "2"}));
}

TEST_F(ExportTest, WritersRunQuietAndEndAfterTheLastRecord) {
    using Writer = std::function<int(QStringList&, const TAbortCheck&)>;
    struct Case {
        const char* name;
        Writer write;
        const char* endNr; // the current record afterwards
    };
    // html, xml and text stop on the record after the last one written; csv returns to the record
    // it started on.
    const QList<Case> cases = {
        {"html", [&](QStringList& l, const TAbortCheck& a) { return dbHtmlTable(&plan, l, "Nr", 2, a); },
         "2"},
        {"xml", [&](QStringList& l, const TAbortCheck& a) { return dbXmlTable(&plan, l, "Nr", 2, a); }, "2"},
        {"text", [&](QStringList& l, const TAbortCheck& a) { return dbTextLines(&plan, l, "Nr", 2, 90, a); },
         "2"},
        {"csv",
         [&](QStringList& l, const TAbortCheck& a) { return dbCsvLines(&plan, l, "Nr", ";", 2, true, a); },
         "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plan.Locate(QStringLiteral("Nr"), QStringLiteral("100")));
        bool quiet = true;
        QStringList lines;
        // The abort check notes at each call whether controls were disabled and asks to abort once
        // they were not, so 2 records with quiet still true means every call came with controls
        // off.
        EXPECT_EQ(c.write(lines, [&] { return !(quiet = quiet && plan.ControlsDisabled()); }), 2);
        EXPECT_TRUE(quiet);
        // Controls are enabled again afterwards.
        EXPECT_FALSE(plan.ControlsDisabled());
        EXPECT_EQ(plan.FieldByName(QStringLiteral("Nr"))->AsString(), QString::fromLatin1(c.endNr));
    }
}

TEST_F(ExportTest, TextLinesWrapAndIndent) {
    // 76 characters fill the value column of a 90-wide page after the 14-column label, so the 24 y
    // characters wrap onto a second line.
    const QString longText = QString(76, QLatin1Char('x')) + QString(24, QLatin1Char('y'));
    setText(QStringLiteral("100"), longText);
    setText(QStringLiteral("104"), QStringLiteral("eins\r\nzwei"));
    plan.First();
    plan.Next(); // 100
    QStringList lines{QStringLiteral("kept")};
    // Lines are appended after "kept"; records are framed by 90 dashes, labels padded to 14
    // columns, and continuation lines, including the part after a CR LF, indented by 14 blanks.
    EXPECT_EQ(dbTextLines(&plan, lines, QStringLiteral("Nr;Bezeichnung;Betrag->Summe"), 2, 90), 2);
    const QString dashes(90, QLatin1Char('-'));
    const QString blanks(14, QLatin1Char(' '));
    EXPECT_EQ(lines,
              QStringList({"kept", dashes, "Nr:           100", "Bezeichnung:  " + longText.left(76),
                           blanks + longText.mid(76), "Betrag:       4500.00", dashes, "Nr:           104",
                           "Bezeichnung:  eins", blanks + "zwei", "Betrag:       500.00", dashes}));

    // One record: no separators; an empty value gives no line; a long name gets no blanks.
    plan.First();
    lines.clear();
    // The heading "1" has no amount, so no Betrag line is written.
    EXPECT_EQ(dbTextLines(&plan, lines, QStringLiteral("Nr;Betrag"), 1, 90), 1);
    EXPECT_EQ(lines, QStringList({"Nr:           1"}));
}

TEST_F(ExportTest, HtmlCellsAreEscaped) {
    struct Case {
        QString value;
        QString cell;
    };
    // Blanks become &nbsp;, CR LF becomes <br>, umlauts and ß get named entities and € a numeric
    // reference; a value of only blanks gives a single &nbsp;.
    const QList<Case> cases = {
        {QStringLiteral("R&D"), QStringLiteral("R&amp;D")},
        {QStringLiteral("<5 \"x\">"), QStringLiteral("&lt;5&nbsp;&quot;x&quot;&gt;")},
        {QStringLiteral("ä ß"), QStringLiteral("&auml;&nbsp;&szlig;")},
        {QStringLiteral("10 €\r\nfrei"), QStringLiteral("10&nbsp;&#8364;<br>frei")},
        {QStringLiteral("  "), QStringLiteral("&nbsp;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        setText(QStringLiteral("100"), c.value);
        QStringList lines;
        plan.First();
        EXPECT_EQ(dbHtmlTable(&plan, lines, QStringLiteral("Bezeichnung->A&B;Betrag"), 0), 4);
        // One opening line, a four-line heading row, four four-line record rows and the closing
        // line, so indexes 10 and 11 hold the cells of the second record, 100.
        ASSERT_EQ(lines.size(), 1 + 4 + 4 * 4 + 1);
        // The heading is escaped too, and the class suffix tells a text column from a numeric one.
        EXPECT_EQ(lines.at(2), QStringLiteral("  <th class=\"th_s\">A&amp;B</th>"));
        EXPECT_EQ(lines.at(3), QStringLiteral("  <th class=\"th_n\">Betrag</th>"));
        EXPECT_EQ(lines.at(10), QStringLiteral("  <td class=\"td_s\">") + c.cell + QStringLiteral("</td>"));
        EXPECT_EQ(lines.at(11), QStringLiteral("  <td class=\"td_n\">4500.00</td>"));
        EXPECT_EQ(lines.last(), QStringLiteral("</table>"));
    }
}

TEST_F(ExportTest, HtmlPageParsesAndNamesTheTable) {
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    setText(QStringLiteral("100"), QStringLiteral("R&D <5> \"x\" ä €"));
    struct Case {
        QString name;
        QString file;
        QString title;
    };
    // aKalvex gives the title Kalvex, while the name plan gives way to the file's base name; the
    // .h file shows that extension also yields an HTML page.
    for (const Case& c :
         {Case{QStringLiteral("aKalvex"), QStringLiteral("p.htm"), QStringLiteral("Kalvex")},
          Case{QStringLiteral("plan"), QStringLiteral("Meine Liste.h"), QStringLiteral("Meine Liste")}}) {
        plan.SetName(c.name);
        const QString file = path(c.file);
        EXPECT_EQ(dbSaveToFile(&plan, file), 4);
        const QString text = QString::fromUtf8(readAll(file));
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n<h1>") + c.title + QStringLiteral("</h1>\r\n")))
            << text.toStdString();
        // xmllint must parse the page as HTML with no message at all.
        const ReaderResult r =
            runReader(xmllint, {QStringLiteral("--html"), QStringLiteral("--noout"), file});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output, QByteArray()); // no parser complaint
        // Row 3 is record 100 after the heading row and record 1, and cell 2 its Bezeichnung;
        // non-breaking spaces are turned back into blanks before comparing.
        const ReaderResult cell = runReader(xmllint, {QStringLiteral("--html"), QStringLiteral("--xpath"),
                                                      QStringLiteral("string(//tr[3]/td[2])"), file});
        EXPECT_EQ(QString::fromUtf8(cell.output).replace(QChar(0xa0), QLatin1Char(' ')),
                  QStringLiteral("R&D <5> \"x\" ä €"));
    }
}

TEST_F(ExportTest, XmlIsWellFormedLatin1AndReadsBack) {
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    TClientDataSet ds;
    // A blank in a field name and a leading digit must both change before they can be element
    // names, as Mein_Feld and _1x show.
    ds.FieldDefs().Add(QStringLiteral("Mein Feld"), ftString, 40);
    ds.FieldDefs().Add(QStringLiteral("1x"), ftInteger);
    ds.CreateDataSet();
    const QStringList values = {QStringLiteral("R&D"), QStringLiteral("<5>"), QStringLiteral("Bär 10 €"),
                                QStringLiteral("a\"b'c")};
    for (const QString& v : values) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Mein Feld"))->SetAsString(v);
        ds.FieldByName(QStringLiteral("1x"))->SetAsInteger(7);
        ds.Post();
    }
    const QString file = path(QStringLiteral("t.xml"));
    EXPECT_EQ(dbSaveToFile(&ds, file), values.size());
    const QByteArray bytes = readAll(file);
    EXPECT_TRUE(bytes.contains("B\xE4r 10 &#8364;")); // one byte for ä, a reference for €
    EXPECT_TRUE(bytes.contains("  <_1x class=\"td_n\">7</_1x>\r\n"));
    // --noout only checks that the file is well formed.
    const ReaderResult r = runReader(xmllint, {QStringLiteral("--noout"), file});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    for (int i = 0; i < values.size(); ++i) {
        // Value i sits in row i+2, so the first row holds none of the values.
        const ReaderResult v =
            runReader(xmllint, {QStringLiteral("--xpath"),
                                QStringLiteral("string(//tr[%1]/Mein_Feld)").arg(i + 2), file});
        EXPECT_EQ(QString::fromUtf8(v.output), values[i]);
    }
}

TEST_F(ExportTest, BinarySheetOpensInASpreadsheetReader) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    setText(QStringLiteral("104"), QStringLiteral("Sonstige Einnahmen ä"));
    ASSERT_TRUE(plan.Locate(QStringLiteral("Nr"), QStringLiteral("100")));
    plan.Edit();
    plan.FieldByName(QStringLiteral("Betrag"))->SetAsCurrency(TCurrency::fromDouble(12.75));
    plan.Post();
    const QString file = path(QStringLiteral("plan.xls"));
    EXPECT_EQ(dbSaveToFile(&plan, file), 4);
    // A profile directory inside the temporary folder keeps soffice away from any existing user
    // profile.
    const ReaderResult r =
        runReader(soffice, {QStringLiteral("-env:UserInstallation=file://") + path(QStringLiteral("profile")),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                            QStringLiteral("--outdir"), path(QStringLiteral("out")), file});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // Null numbers are written as 0; text in Windows-1252 comes back as the same characters.
    EXPECT_EQ(QString::fromUtf8(readAll(path(QStringLiteral("out/plan.csv"))))
                  .split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts),
              QStringList({"Nr,Bezeichnung,Anzahl,Betrag", "1,Einnahmen,0,0", "100,Lohn Mann,13,12.75",
                           "104,Sonstige Einnahmen ä,1,500", "2,Wohnen,0,0"}));
}

TEST_F(ExportTest, FailedOrAbortedExportLeavesTheOldFile) {
    // Each format is checked the same way: a failing write, an abort, then a normal export.
    for (const char* name : {"old.xls", "old.csv", "old.xml", "old.htm"}) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        writeAll(file, "previous content");

        // The first write fails, the export throws, and the old content survives.
        setWriteFaults({1, false, false});
        EXPECT_THROW(dbSaveToFile(&plan, file), EDatabaseError);
        setWriteFaults({});
        EXPECT_EQ(readAll(file), QByteArray("previous content"));

        int asked = 0;
        // The abort check returns true on its third call; the export then gives 0 and leaves the
        // file alone.
        EXPECT_EQ(dbSaveToFile(&plan, file, QString(), 0, QString(), [&] { return ++asked == 3; }), 0);
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(readAll(file), QByteArray("previous content"));

        // Only an export that completes replaces the file.
        EXPECT_EQ(dbSaveToFile(&plan, file), 4);
        EXPECT_NE(readAll(file), QByteArray("previous content"));
    }
}

} // namespace
