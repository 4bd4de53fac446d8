// The painted exports: the PDF keeps text as text with its title and fonts, pictures show the
// pages in their proportions.
#include "test_export_pages.h"

#include "report/exportimage.h"
#include "report/exportpdf.h"
#include "support/filecontent.h"

#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The output of a poppler tool on `file`; empty when the tool is not installed.
QString poppler(const QString& tool, const QStringList& args) {
    // Only a missing tool gives an empty string, which the PDF test takes as its reason to skip. A
    // tool that runs but fails gives a nonempty marker instead, so the checks then fail rather
    // than being skipped.
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return QString();
    QProcess p;
    p.start(exe, args);
    // Waits with no time limit; a crash or a nonzero exit code counts as failure.
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(tool);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Dark pixels (text, lines) inside `mm` of the page, found on `image` of `page` size.
int darkPixels(const QImage& image, const QSizeF& page, const QRectF& mm) {
    // Pixels per millimetre on each axis, the image size over the page size. With 794 pixels over
    // a 210 mm width that is about 3.78, so 15 to 40 mm spans columns 56 to 150.
    const double sx = image.width() / page.width();
    const double sy = image.height() / page.height();
    int n = 0;
    // int() truncates both bounds and the upper one is excluded. A gray value below 100 counts as
    // dark.
    for (int y = int(mm.top() * sy); y < int(mm.bottom() * sy); ++y) {
        for (int x = int(mm.left() * sx); x < int(mm.right() * sx); ++x)
            n += qGray(image.pixel(x, y)) < 100;
    }
    return n;
}

} // namespace

TEST_F(ExportFixture, PdfHasTheTitleEmbeddedFontsAndSearchableText) {
    ReportPdfExport pdf;
    pdf.title = QStringLiteral("Journal Ä");
    const QString file = path("plan.pdf");
    ASSERT_TRUE(pdf.exportPages(journalPages(), file, nullptr));
    const QByteArray raw = readAll(file);
    ASSERT_TRUE(raw.startsWith("%PDF-"));
    // "/FontFile2" in the raw file shows an embedded TrueType font program.
    EXPECT_TRUE(raw.contains("/FontFile2")) << "fonts not embedded";
    // The subject is the application title unless set otherwise.
    EXPECT_TRUE(raw.contains("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Kalvex</rdf:li>"));

    const QString info = poppler(QStringLiteral("pdfinfo"), {file});
    // Without pdfinfo the remaining checks are skipped; the checks on the raw bytes above have
    // already run.
    if (info.isEmpty())
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed; text and metadata not read back";
    // The title must keep its non-ASCII "Ä". The creator is the application with
    // kReportMakerAddress in parentheses, escaped for use inside the regular expression.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Journal Ä\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Creator: +Kalvex \\(%1\\)\n").arg(QRegularExpression::escape(kReportMakerAddress)))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +2\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();

    const QString text =
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    const QStringList inOrder = {"Kalvex",    "Lohn Mann", "4.875,00", "58.500,00",          "Total",
                                 "59.000,00", "Seite: 1",  "\f",       "R&D <Büro> \"neu\"", "Gebühren",
                                 "-520,00",   "Seite: 2"};
    qsizetype from = 0;
    for (const QString& s : inOrder) {
        const qsizetype at = text.indexOf(s, from);
        EXPECT_GE(at, 0) << s.toStdString() << " missing or out of order in:\n" << text.toStdString();
        // Each string is searched from the previous hit. A missing string (index -1) leaves the
        // position unchanged, so checking continues with the next one.
        from = std::max(from, at);
    }
}

TEST_F(ExportFixture, PicturesShowEachPageInItsProportions) {
    const auto pages = journalPages();
    const struct {
        const char* ext;
        const char* format;
    } cases[] = {{".jpg", "jpeg"}, {".bmp", "bmp"}, {".gif", "gif"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString file = path(QStringLiteral("plan") + QLatin1String(c.ext));
        auto filter = exportForExtension(QLatin1String(c.ext));
        ASSERT_TRUE(filter);
        ASSERT_TRUE(filter->exportPages(pages, file, nullptr));

        const QStringList files = {file, path(QStringLiteral("plan_2") + QLatin1String(c.ext))};
        // Two pages give exactly two files; a third numbered name must not exist.
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("plan_3") + QLatin1String(c.ext))));
        for (int i = 0; i < files.size(); ++i) {
            QImageReader reader(files[i]);
            EXPECT_EQ(reader.format(), QByteArray(c.format));
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << files[i].toStdString();
            // 96 dpi: 210 x 297 mm are 794 x 1123 pixels.
            EXPECT_NEAR(image.width(), 210 / 25.4 * 96, 1);
            EXPECT_NEAR(image.height(), 297 / 25.4 * 96, 1);
            // The sample rectangles below are in millimetres of this page, converted to pixels by
            // darkPixels.
            const QSizeF size = pages[i].size;
            // Pixel (5, 5) lies in the top margin, ahead of every item.
            EXPECT_EQ(qGray(image.pixel(5, 5)), 255) << "background not white";
            // The title is painted at the top left, nothing in the right margin.
            EXPECT_GT(darkPixels(image, size, QRectF(15, 15, 25, 6)), 20);
            // 202 to 210 mm lies right of the layout's 200 mm edge, the 15 mm margin plus the 185
            // mm width.
            EXPECT_EQ(darkPixels(image, size, QRectF(202, 40, 8, 200)), 0);
        }
    }
}

// Index 0 keeps the name. Index k inserts "_" and k + 1 before the last dot of the file name, so
// 11 gives "_12". Dots in directory names are ignored, and a name without an extension simply gets
// the suffix.
TEST(ExportImageNames, FurtherPagesGetANumberBeforeTheExtension) {
    const struct {
        const char* name;
        int index;
        const char* file;
    } cases[] = {{"/tmp/plan.jpg", 0, "/tmp/plan.jpg"},
                 {"/tmp/plan.jpg", 1, "/tmp/plan_2.jpg"},
                 {"/tmp/a.b/plan.x.gif", 11, "/tmp/a.b/plan.x_12.gif"},
                 {"/tmp/a.b/plan", 2, "/tmp/a.b/plan_3"},
                 {"plan.bmp", 1, "plan_2.bmp"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReportImageExport::pageFileName(QString::fromUtf8(c.name), c.index),
                  QString::fromUtf8(c.file))
            << c.name;
    }
}

TEST(ExportGif, FewColoursStayExactManyAreReducedClosely) {
    // The 40 pixel colours plus the white fill fit a 256-entry GIF palette and must come back
    // exactly. The 4096 colours of the second image do not fit, so their reduction is only held to
    // bounds.
    QImage few(40, 30, QImage::Format_RGB32);
    few.fill(Qt::white);
    for (int x = 0; x < 40; ++x)
        few.setPixel(x, x % 30, qRgb(x * 6, 200 - x * 5, 17)); // 41 colours
    QImage many(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            many.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2)); // 4096 colours
    }
    const struct {
        const char* name;
        QImage image;
        int worst, mean; // largest and average channel difference allowed
    } cases[] = {{"few", few, 0, 0}, {"many", many, 64, 12}};
    for (const auto& c : cases) {
        QString error;
        const QImage back =
            QImage::fromData(encodeGif(c.image, &error), "GIF").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), c.image.size()) << c.name << " " << error.toStdString();
        int worst = 0;
        qint64 sum = 0;
        for (int y = 0; y < back.height(); ++y) {
            for (int x = 0; x < back.width(); ++x) {
                const QRgb a = c.image.pixel(x, y);
                const QRgb b = back.pixel(x, y);
                const int d[] = {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))};
                worst = std::max({worst, d[0], d[1], d[2]});
                sum += d[0] + d[1] + d[2];
            }
        }
        EXPECT_LE(worst, c.worst) << c.name;
        // Integer average over all three channels of every pixel. A total of 147456 on 64 × 64
        // pixels gives 147456 / 12288 = 12, still allowed.
        EXPECT_LE(sum / (3 * back.width() * back.height()), c.mean) << c.name;
    }
}
