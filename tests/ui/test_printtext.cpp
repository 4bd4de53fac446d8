// Plain-text printing, checked on the text of the PDF the current printer writes.
#include "common/datetime.h"
#include "common/error.h"
#include "common/localefmt.h"
#include "support/scripteddialogs.h"
#include "ui/printer.h"
#include "ui/printtext.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// SetUp points the shared printer at a PDF in a temporary folder, on A4 portrait with 10 mm
// margins. TearDown removes the file name and restores native output, so the printer does not keep
// writing into a folder that no longer exists.
class PrintTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath("druck.pdf");
        QPrinter& printer = currentPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    }
    void TearDown() override {
        currentPrinter().setOutputFileName(QString());
        currentPrinter().setOutputFormat(QPrinter::NativeFormat);
    }

    // The printed pages, each as its non-empty lines with the blanks around them removed.
    QList<QStringList> printedPages() {
        QProcess pdftotext;
        // Needs the pdftotext tool on the path; "-layout" keeps each printed line on a line of its
        // own, and "-" sends the text to standard output.
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(pdftotext.waitForFinished(-1));
        EXPECT_EQ(pdftotext.exitCode(), 0);
        QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so the last one is dropped to keep split()
        // from adding an empty page.
        if (text.endsWith('\f'))
            text.chop(1);
        QList<QStringList> pages;
        for (const QString& page : text.split('\f')) {
            QStringList lines;
            for (const QString& line : page.split('\n'))
                if (!line.trimmed().isEmpty())
                    lines << line.trimmed();
            pages << lines;
        }
        return pages;
    }

    // Gives "Zeile from" up to "Zeile to", both ends included.
    static QStringList numbered(int from, int to) {
        QStringList lines;
        for (int i = from; i <= to; ++i)
            lines << QString("Zeile %1").arg(i);
        return lines;
    }

    QTemporaryDir dir;
    QString pdf;
    TScriptedDialogs dialogs;
    TDialogsGuard dialogsGuard{&dialogs};
    // German format settings fix how dateToStr writes the #d date that the test compares.
    TFormatSettingsScope locale{germanFormatSettings()};
};

TEST_F(PrintTextTest, WithARuleEveryPageHoldsSeventyLinesUnderANumberedHeading) {
    dialogs.answerMessage(mrOk);
    // With a last argument of 10, each page starts with the heading, #p replaced by the page
    // number, and a line of ten '-'.
    printText(numbered(1, 150), "Seite #p", "c", 2, 10);

    const QList<QStringList> pages = printedPages();
    ASSERT_EQ(pages.size(), 3);
    const int ends[] = {70, 140, 150};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const QStringList expected = QStringList{QString("Seite %1").arg(p + 1), QString(10, '-')} +
                                     numbered(p == 0 ? 1 : ends[p - 1] + 1, ends[p]);
        EXPECT_EQ(pages[p], expected);
    }
    EXPECT_EQ(dialogs.last().text, "Druck beendet");
    EXPECT_EQ(dialogs.last().type, TMsgType::Information);
}

TEST_F(PrintTextTest, WithoutARuleTheHeadingComesOnceAndFullPagesBreakByThemselves) {
    dialogs.answerMessage(mrOk);
    const QString today = dateToStr(todayDate());
    // With 0 as the last argument, the heading, #d replaced by today's date, appears only above
    // the first page, and the lines run on across pages.
    printText(numbered(1, 200), "Memo #d", "a", 8, 0);

    const QList<QStringList> pages = printedPages();
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(pages[0].value(0), "Memo " + today);
    QStringList body;
    for (const QStringList& page : pages)
        body += page;
    // Removing the heading leaves the 200 lines in order across all pages.
    body.removeFirst();
    EXPECT_EQ(body, numbered(1, 200));
}

TEST_F(PrintTextTest, AnEmptyListPrintsNoHeadingButStillReportsTheEnd) {
    dialogs.answerMessage(mrOk);
    // An empty list prints neither the heading nor the rule line.
    printText({}, "Seite #p", "Verdana", 8, 10);
    for (const QStringList& page : printedPages())
        EXPECT_TRUE(page.isEmpty()) << page.join("\n").toStdString();
    EXPECT_EQ(dialogs.last().text, "Druck beendet");
}

TEST_F(PrintTextTest, APrinterThatCannotBeOpenedRaisesAndReportsNothing) {
    // The output folder does not exist, so the printer cannot be opened.
    currentPrinter().setOutputFileName(dir.filePath("fehlt/druck.pdf"));
    EXPECT_THROW(printText(numbered(1, 3), "Seite #p"), ECommonError);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// A single letter in either case names a standard font; longer names pass unchanged and an empty
// name stays empty.
TEST(PrintFontTest, FontLettersNameThePrinterFont) {
    const std::pair<const char*, const char*> cases[] = {
        {"A", "Arial"},
        {"a", "Arial"},
        {"C", "Courier new"},
        {"c", "Courier new"},
        {"t", "Times Roman"},
        {"Verdana", "Verdana"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printFontName(c.first), QString(c.second)) << c.first;
}

} // namespace
