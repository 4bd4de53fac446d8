// The export filters chosen by extension, what a failed export leaves behind, and the text, HTML
// and RTF writers' content.
#include "test_export_pages.h"

#include "common/atomicfile.h"
#include "report/exporthtml.h"
#include "report/exportimage.h"
#include "report/exportpdf.h"
#include "report/exportrtf.h"
#include "report/exporttext.h"
#include "report/exportxls.h"
#include "support/filecontent.h"

#include <QRegularExpression>
#include <typeinfo>

namespace {

// Maps an export object to a short name that the factory test compares. Null, which the test
// expects for every unaccepted extension, becomes "none".
const char* filterName(const ReportExport* e) {
    if (!e)
        return "none";
    // The image export is tried first because one class serves three formats, told apart by
    // format(). A format outside the switch falls through to the remaining casts and ends as
    // "unknown".
    if (auto* image = dynamic_cast<const ReportImageExport*>(e)) {
        switch (image->format()) {
        case ReportImageExport::Jpeg:
            return "jpeg";
        case ReportImageExport::Bmp:
            return "bmp";
        case ReportImageExport::Gif:
            return "gif";
        }
    }
    if (dynamic_cast<const ReportPdfExport*>(e))
        return "pdf";
    if (dynamic_cast<const ReportRtfExport*>(e))
        return "rtf";
    if (dynamic_cast<const ReportXlsExport*>(e))
        return "xls";
    if (dynamic_cast<const ReportHtmlExport*>(e))
        return "html";
    if (dynamic_cast<const ReportTextExport*>(e))
        return "text";
    return "unknown";
}

// One entry per accepted spelling of an extension; the failure test runs each of them.
const QStringList allExtensions = {".pdf", ".rtf",  ".xls", ".htm", ".html",
                                   ".jpg", ".jpeg", ".gif", ".bmp", ".txt"};

} // namespace

// Only the exact lower-case extension with its dot picks a filter. ".PDF", "pdf" without the dot,
// ".png", ".xlsx" and the empty string all give none. ".htm" and ".html" share the HTML filter,
// and ".jpg" and ".jpeg" share the JPEG one.
TEST(ExportFactory, ChoosesTheFilterByLowerCaseExtension) {
    const struct {
        const char* ext;
        const char* filter;
    } cases[] = {{".pdf", "pdf"},  {".rtf", "rtf"},   {".xls", "xls"},  {".htm", "html"},  {".html", "html"},
                 {".jpg", "jpeg"}, {".jpeg", "jpeg"}, {".gif", "gif"},  {".bmp", "bmp"},   {".txt", "text"},
                 {".PDF", "none"}, {"pdf", "none"},   {".png", "none"}, {".xlsx", "none"}, {"", "none"}};
    for (const auto& c : cases)
        EXPECT_STREQ(filterName(exportForExtension(QString::fromLatin1(c.ext)).get()), c.filter) << c.ext;
}

TEST_F(ExportFixture, FailedExportLeavesTheOldFileWhole) {
    // Built once and reused for every extension and every step below.
    const auto pages = journalPages();
    for (const QString& ext : allExtensions) {
        SCOPED_TRACE(ext.toStdString());
        const QString file = path(QStringLiteral("plan") + ext);
        const QByteArray old = "old content of " + ext.toLatin1();
        writeAll(file, old);
        auto filter = exportForExtension(ext);
        ASSERT_TRUE(filter);

        QString error;
        // An empty page list is refused with its own fixed message.
        EXPECT_FALSE(filter->exportPages({}, file, &error));
        EXPECT_EQ(error, QStringLiteral("Keine Seiten zum Exportieren."));

        error.clear();
        // Under the injected write fault the export must fail with a save error and leave the old
        // bytes in place. The faults are cleared before the checks so they cannot reach the
        // exports that follow.
        setWriteFaults({0, false, true});
        EXPECT_FALSE(filter->exportPages(pages, file, &error));
        setWriteFaults({});
        EXPECT_TRUE(error.contains(QStringLiteral("kann nicht gespeichert werden"))) << error.toStdString();
        EXPECT_EQ(readAll(file), old);

        error.clear();
        // A target in a directory that does not exist fails as well; only a nonempty error is
        // required, since its wording is not fixed here.
        EXPECT_FALSE(filter->exportPages(pages, path(QStringLiteral("missing/plan") + ext), &error));
        EXPECT_FALSE(error.isEmpty());

        // The same filter then writes the file, so the failures above were the faults' doing.
        EXPECT_TRUE(filter->exportPages(pages, file, &error)) << error.toStdString();
        EXPECT_NE(readAll(file), old);
    }
}

TEST_F(ExportFixture, TextHasTheLinesInOrderWithRightAlignedAmountsAndNoEmptyLines) {
    ReportTextExport text;
    ASSERT_TRUE(text.exportPages(journalPages(), path("plan.txt"), nullptr));
    const QString content = QString::fromUtf8(readAll(path("plan.txt")));
    ASSERT_TRUE(content.endsWith(u'\n'));
    // The final newline is required and then dropped, so the split yields no empty last element.
    // Any empty string left in the list is therefore a blank line of the output.
    const QStringList lines = content.chopped(1).split(u'\n');

    // The first word of every expected line: seven for page 1 (title, header, four rows, footer)
    // and five for page 2. The footer's date and page number share one line.
    const QStringList starts = {"Kalvex",      "Nr.",    "1",   "11", "12", "Total",
                                "13.12.2026,", "Kalvex", "Nr.", "4",  "41", "13.12.2026,"};
    ASSERT_EQ(lines.size(), starts.size()) << content.toStdString();
    for (int i = 0; i < lines.size(); ++i) {
        // section(' ', 0, 0) takes the text up to the first blank, e.g. "13.12.2026," from the
        // footer line.
        EXPECT_TRUE(lines[i].section(u' ', 0, 0) == starts[i]) << i << ": " << lines[i].toStdString();
        // Comparing with the trimmed line rejects both a left margin and trailing blanks.
        EXPECT_EQ(lines[i], lines[i].trimmed()) << "margin or trailing blanks: " << lines[i].toStdString();
    }
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("Einnahmen")));
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral("Seite: 1")));
    // The text writer keeps the page-2 heading's &, < and " as they are, unlike the HTML and RTF
    // writers.
    EXPECT_TRUE(lines[9].contains(QStringLiteral("R&D <Büro> \"neu\"")));

    // Right-aligned amounts end in the same column; the two amount columns are apart.
    auto endOf = [](const QString& line, const QString& amount) {
        // Returns the column just past the amount, or -1 when it is absent, so a missing amount
        // can never equal the header's column.
        const int at = int(line.indexOf(amount));
        return at < 0 ? -1 : at + int(amount.size());
    };
    // The right-aligned header words "Monat" and "Jahr" give the columns where every amount below
    // must end.
    const int month = endOf(lines[1], QStringLiteral("Monat"));
    const int year = endOf(lines[1], QStringLiteral("Jahr"));
    ASSERT_GT(month, 0);
    // More than ten columns apart, so the two amount columns are not run together.
    EXPECT_GT(year, month + 10);
    const struct {
        int line;
        const char *month, *year;
    } amounts[] = {{3, "4.875,00", "58.500,00"},
                   {4, "41,67", "500,00"},
                   {5, "4.916,67", "59.000,00"},
                   {10, "-43,33", "-520,00"}};
    for (const auto& a : amounts) {
        EXPECT_EQ(endOf(lines[a.line], a.month), month) << lines[a.line].toStdString();
        EXPECT_EQ(endOf(lines[a.line], a.year), year) << lines[a.line].toStdString();
    }
}

TEST_F(ExportFixture, HtmlStartsWithTheFourLinesAndEscapesTexts) {
    ReportHtmlExport html;
    html.title = QStringLiteral("Journal");
    ASSERT_TRUE(html.exportPages(journalPages(), path("plan.html"), nullptr));
    const QByteArray bytes = readAll(path("plan.html"));

    // The prolog must match byte for byte, with CRLF line ends. The generator names the
    // application followed by kReportMakerAddress.
    const QByteArray start = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
                             "<html><head>\r\n"
                             "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                             "<meta name=\"Generator\" content=\"Kalvex (" +
                             kReportMakerAddress.toUtf8() + ")\">\r\n";
    EXPECT_TRUE(bytes.startsWith(start)) << bytes.left(400).toStdString();
    EXPECT_TRUE(bytes.contains("<title>Journal</title>"));

    const QString text = QString::fromUtf8(bytes);
    // The page-2 heading appears only in escaped form (&, <, > and the double quote as entities),
    // and the raw forms are checked to be absent.
    EXPECT_TRUE(text.contains(QStringLiteral(">R&amp;D &lt;Büro&gt; &quot;neu&quot;</div>")));
    EXPECT_FALSE(text.contains(QStringLiteral("R&D")));
    EXPECT_FALSE(text.contains(QStringLiteral("<Büro>")));
    // Empty cells (the heading's amounts) give no element.
    EXPECT_FALSE(text.contains(QStringLiteral("white-space:pre;\"></div>")));
    // A page break between the two pages, none after the last.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("<div class=\"p b\""))), 1);
    // Each page's div has class "p" and only the first also has "b", so the document holds exactly
    // two pages and one break.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("<div class=\"p( b)?\""))), 2);
    // The amount keeps its alignment and position (158 + 15 mm from the page's left edge).
    const QRegularExpression amount(QStringLiteral(
        "<div class=\"i\" style=\"left:([0-9.]+)px;[^\"]*text-align:right;[^\"]*\">58.500,00</div>"));
    // The captured left offset is the cell's left edge, the 15 mm margin plus 158 mm, converted
    // through kMmPerPixel. Right alignment is kept in text-align rather than by moving the box.
    const auto m = amount.match(text);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(m.captured(1).toDouble(), 173 / kMmPerPixel, 0.01);
}

namespace {

// The RTF is one group whose inner groups nest properly (escaped braces aside).
bool balancedGroups(const QByteArray& rtf) {
    // Trimmed so that a line break after the closing brace does not count as text after the outer
    // group.
    const QByteArray doc = rtf.trimmed();
    int depth = 0;
    for (int i = 0; i < doc.size(); ++i) {
        if (doc[i] == '\\') {
            ++i;
        } else if (doc[i] == '{') {
            ++depth;
        } else if (doc[i] == '}') {
            // A depth below zero is a stray closing brace. Reaching zero before the last byte
            // would mean a second top-level group.
            if (--depth < 0 || (depth == 0 && i != doc.size() - 1))
                return false;
        }
    }
    return depth == 0;
}

// The table cells of the document, each the text from the end of the previous cell to "\cell".
QList<QByteArray> cells(const QByteArray& rtf) {
    QList<QByteArray> out;
    qsizetype from = 0;
    for (qsizetype at = rtf.indexOf("\\cell"); at >= 0; at = rtf.indexOf("\\cell", at + 1)) {
        // "\cellx" entries define cell borders, not cells, and are skipped. After a "\cell" the
        // next cell starts past its five characters, so each cell carries the formatting words
        // written before its text.
        if (rtf.mid(at, 6) == "\\cellx")
            continue;
        out.push_back(rtf.mid(from, at - from));
        from = at + 5;
    }
    return out;
}

} // namespace

TEST_F(ExportFixture, RtfIsWellFormedWithRightAlignedAmountsAndPageBreaks) {
    ReportRtfExport rtf;
    ASSERT_TRUE(rtf.exportPages(journalPages(), path("plan.rtf"), nullptr));
    const QByteArray doc = readAll(path("plan.rtf"));
    ASSERT_TRUE(doc.startsWith("{\\rtf1"));
    EXPECT_TRUE(balancedGroups(doc));
    EXPECT_TRUE(doc.contains("{\\*\\generator Kalvex (" + kReportMakerAddress.toLatin1() + ");}"));
    for (char c : doc)
        ASSERT_TRUE(uchar(c) < 0x80) << "8-bit byte in the RTF";

    const QList<QByteArray> all = cells(doc);
    // A control word ends with a blank before the text, so a cell ending in ' ' plus the text
    // holds exactly that text. "<no cell>" makes the following contains checks fail with a
    // readable message.
    auto cellWith = [&all](const QByteArray& text) -> QByteArray {
        for (const QByteArray& c : all) {
            if (c.endsWith(' ' + text))
                return c;
        }
        return "<no cell>";
    };
    const struct {
        const char* text;
        const char* align;
    } aligned[] = {{"4.875,00", "\\qr"},  {"58.500,00", "\\qr"}, {"-520,00", "\\qr"},       {"Monat", "\\qr"},
                   {"Lohn Mann", "\\ql"}, {"Seite: 2", "\\qr"},  {"Geb\\u252?hren", "\\ql"}};
    for (const auto& a : aligned) {
        const QByteArray cell = cellWith(a.text);
        EXPECT_TRUE(cell.contains(a.align)) << a.text << ": " << cell.toStdString();
    }
    // The total line is bold italic, a data line is not; the header's smaller font is kept.
    EXPECT_TRUE(cellWith("4.916,67").contains("\\b\\i"));
    EXPECT_FALSE(cellWith("4.875,00").contains("\\b"));
    // "Monat" is 12 px and "Jahr" 13 px on the pages, and the RTF keeps them apart as \fs18 and
    // \fs20.
    EXPECT_TRUE(cellWith("Monat").contains("\\fs18"));
    EXPECT_TRUE(cellWith("Jahr").contains("\\fs20"));
    EXPECT_TRUE(doc.contains("R&D <B\\u252?ro> \"neu\""));
    // Only the second page starts with a break.
    EXPECT_EQ(doc.count("\\pagebb"), 1);

    // The right edge of the amount cells is the column's right edge (185 mm from the left margin).
    const qsizetype row = doc.lastIndexOf("\\trowd", doc.indexOf("58.500,00"));
    const QByteArray defs = doc.mid(row, doc.indexOf('\n', row) - row);
    // The last cell edge is 185 mm in twips: 185 × 1440 / 25.4 ≈ 10488.19, rounded to 10488.
    EXPECT_TRUE(defs.endsWith("\\cellx" + QByteArray::number(qRound(185 * 1440 / 25.4))))
        << defs.toStdString();
}

TEST(ExportRtfText, EscapesWhatRtfReserves) {
    const struct {
        QString text;
        QByteArray rtf;
    } cases[] = {{QStringLiteral("a{b}c\\d"), "a\\{b\\}c\\\\d"},
                 {QStringLiteral("Größe €"), "Gr\\u246?\\u223?e \\u8364?"},
                 {QStringLiteral("x\ny\tz"), "x\\line y\\tab z"},
                 {QString::fromUtf8("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?"}};
    for (const auto& c : cases)
        EXPECT_EQ(rtfText(c.text), c.rtf) << c.text.toStdString();
}
