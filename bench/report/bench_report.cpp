// Measures the plan report against bare Qt on the same output in the same run:
//
//   bench_report [lines] [runs]      (defaults 10000 and 5)
//
// The plan holds that many lines in ten groups (a heading and its lines each). Every figure is the
// median of the runs.
// Line 1: "pdf export 10k: ours <ms> ms, floor <ms> ms, ratio <r>". Ours: the report data run
// (plan copied into the report table, each line's amounts computed), the Journal laid out into
// pages, the pages written as PDF by the export filter. Floor: a QPdfWriter of the same resolution
// drawing only the texts of those pages, at the same positions with the same fonts, into a file.
// Line 2: "text export 10k: ours <ms> ms, floor <ms> ms, ratio <r>". Ours: the text filter writing
// the pages of the Journal, laid out before the clock (the first line already times the whole road
// from plan to file; this one shows what the filter itself adds); floor: the lines of our text file
// written with QFile.
// Counts (pages, bytes) go to standard error, so a result that lost its content shows.
//
// Meant to run with QT_QPA_PLATFORM=offscreen (set when the variable is unset).
#include "app/dbm.h"
#include "app/frep.h"
#include "dataset/clientdataset.h"
#include "dataset/field.h"
#include "report/export.h"
#include "report/report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextOption>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

static void initReportResources() {
    Q_INIT_RESOURCE(report);
}

namespace {

void fillPlan(TClientDataSet* plan, int lines) {
    plan->Open();
    plan->DisableControls();
    const int perGroup = std::max(1, lines / 10);
    for (int i = 0; i < lines; ++i) {
        const int group = std::min(9, i / perGroup);
        const int inGroup = i - group * perGroup;
        plan->Append();
        plan->FieldByName("Nr")->SetAsString(
            inGroup == 0 ? QString::number(group)
                         : QStringLiteral("%1%2").arg(group).arg(inGroup, 5, 10, QLatin1Char('0')));
        plan->FieldByName("Bezeichnung")
            ->SetAsString(QStringLiteral("Planzeile %1 der Gruppe %2").arg(inGroup).arg(group));
        plan->FieldByName("Anzahl")->SetAsInteger(1 + i % 13);
        plan->FieldByName("Betrag")->SetAsCurrency(
            TCurrency::fromRaw((i % 2 ? -1 : 1) * (12345 + 977LL * i)));
        plan->Post();
    }
    plan->EnableControls();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// The floor of the PDF: the pages' texts, nothing else, drawn as the paint routine places them.
void writeTextsAsPdf(const std::vector<ReportPage>& pages, const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QPdfWriter writer(&file);
    writer.setResolution(1200);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setPageSize(
        QPageSize(pages.front().size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    QPainter painter(&writer);
    const double unit = writer.resolution() / 25.4 * kMmPerPixel;
    painter.scale(unit, unit);
    const double k = 1.0 / kMmPerPixel;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        for (const ReportItem& item : pages[i].items) {
            if (item.kind != ReportItem::Text || item.text.isEmpty())
                continue;
            painter.setFont(toQFont(item.font));
            painter.setPen(item.color.isValid() ? item.color : QColor(Qt::black));
            QTextOption option(Qt::Alignment(item.align));
            option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
            const QRectF r(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k,
                           item.rect.height() * k);
            painter.drawText(r, item.text, option);
        }
    }
}

void printLine(const char* operation, double ours, double floor) {
    std::printf("%s: ours %.1f ms, floor %.1f ms, ratio %.2f\n", operation, ours, floor,
                floor > 0 ? ours / floor : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    initReportResources();
    QFile templateFile(QStringLiteral(":/report/JOURNAL_FR3"));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "built-in template missing\n");
        return 1;
    }
    const QByteArray journal = templateFile.readAll();

    Tdbm module;
    dbm = &module;
    fillPlan(module.aKalvex, lines);
    Tfrep data; // without a preview window its run fills the report table only
    Report report;
    if (!report.loadFromData(journal)) {
        std::fprintf(stderr, "template: %s\n", qPrintable(report.lastError()));
        return 1;
    }
    report.addDataSource(data.dbReport.get());
    report.addDataSource(data.dbVar.get());

    // One run of ours into `fileName` with the filter of `ext`.
    auto ours = [&](const QString& ext, const QString& fileName) {
        data.Pr(QString());
        if (!report.prepare()) {
            std::fprintf(stderr, "prepare: %s\n", qPrintable(report.lastError()));
            std::exit(1);
        }
        QString error;
        if (!exportForExtension(ext)->exportPages(report.pages(), fileName, &error)) {
            std::fprintf(stderr, "export: %s\n", qPrintable(error));
            std::exit(1);
        }
    };

    const QString pdf = tmp.filePath("ours.pdf");
    const QString pdfFloor = tmp.filePath("floor.pdf");
    const QString txt = tmp.filePath("ours.txt");
    const QString txtFloor = tmp.filePath("floor.txt");
    ours(".pdf", pdf); // warms fonts and caches for both sides
    const std::vector<ReportPage> pages = report.pages();
    writeTextsAsPdf(pages, pdfFloor);

    std::vector<double> oursPdf, floorPdf, oursTxt, floorTxt;
    for (int i = 0; i < runs; ++i) {
        oursPdf.push_back(timed([&] { ours(".pdf", pdf); }));
        floorPdf.push_back(timed([&] { writeTextsAsPdf(pages, pdfFloor); }));
    }
    printLine("pdf export 10k", median(oursPdf), median(floorPdf));

    ours(".txt", txt);
    QFile text(txt);
    if (!text.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "text export missing\n");
        return 1;
    }
    QList<QByteArray> textLines = text.readAll().split('\n');
    text.close();
    if (!textLines.isEmpty() && textLines.last().isEmpty())
        textLines.removeLast(); // the end of the last line, not a line of its own
    for (int i = 0; i < runs; ++i) {
        oursTxt.push_back(timed([&] {
            QString error;
            if (!exportForExtension(".txt")->exportPages(pages, txt, &error)) {
                std::fprintf(stderr, "export: %s\n", qPrintable(error));
                std::exit(1);
            }
        }));
        floorTxt.push_back(timed([&] {
            QFile out(txtFloor);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return;
            for (const QByteArray& line : textLines) {
                out.write(line);
                out.write("\n", 1);
            }
        }));
    }
    printLine("text export 10k", median(oursTxt), median(floorTxt));

    // Where our time goes: the report data run and the layout, once each.
    const double dataRun = timed([&] { data.Pr(QString()); });
    const double layout = timed([&] { report.prepare(); });
    std::fprintf(stderr, "data run %.1f ms, layout %.1f ms\n", dataRun, layout);
    std::fprintf(stderr, "lines %d, pages %zu, pdf %lld / %lld bytes, text %lld / %lld bytes\n", lines,
                 pages.size(), QFile(pdf).size(), QFile(pdfFloor).size(), QFile(txt).size(),
                 QFile(txtFloor).size());
    dbm = nullptr;
    return 0;
}
