// Loads arbitrary bytes as a report template and, when they load, prepares the report over a small
// plan table ("frep.dbReport") and a user source ("frep.dbVar"), so expressions, sums, groups and
// the page layout run too. A refused template or a failed preparation is fine when its message is
// not empty; anything that escapes, and every sanitizer report, is a fault.
#include "report/report.h"

#include "dataset/clientdataset.h"
#include "dataset/dberror.h"

#include <QGuiApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Row {
    const char* nr;
    const char* text;
    int anzahl;
    qint64 betragRaw; // ten-thousandths
};

// Group headings (one-character numbers, no amounts), lines, a null-valued line and extremes.
const Row kRows[] = {
    {"1", "Einnahmen", 0, 0},
    {"11", "Lohn Mann", 12, 25000000},
    {"12", "Kindergeld ä\xF0\x9D\x84\x9E", 12, 2500000},
    {"2", "Ausgaben", 0, 0},
    {"21", "Miete [<x>] 100%", 12, -8500000},
    {"22", "", 1, 922337203685477},
    {"23", "Versicherung", -2147483647, 1},
};

void fillTable(TClientDataSet& ds) {
    ds.FieldDefs().Add(QStringLiteral("Nr"), ftString, 6);
    ds.FieldDefs().Add(QStringLiteral("Bezeichnung"), ftString, 255);
    ds.FieldDefs().Add(QStringLiteral("Anzahl"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("Betrag"), ftCurrency);
    ds.FieldDefs().Add(QStringLiteral("Mon"), ftCurrency);
    ds.FieldDefs().Add(QStringLiteral("Jahr"), ftCurrency);
    ds.SetIndexFieldNames(QStringLiteral("Nr"));
    ds.CreateDataSet();
    for (const Row& r : kRows) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Nr"))->SetAsString(QString::fromUtf8(r.nr));
        ds.FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(QString::fromUtf8(r.text));
        if (r.anzahl != 0) {
            ds.FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(r.anzahl);
            ds.FieldByName(QStringLiteral("Betrag"))->SetAsCurrency(TCurrency::fromRaw(r.betragRaw));
            ds.FieldByName(QStringLiteral("Jahr"))->SetAsCurrency(TCurrency::fromRaw(r.betragRaw / 7));
            ds.FieldByName(QStringLiteral("Mon"))->SetAsCurrency(TCurrency::fromRaw(r.betragRaw / 84));
        }
        ds.Post();
    }
}

TClientDataSet* table = nullptr;
ReportDataSetSource* rows = nullptr;
ReportUserSource* vars = nullptr;

} // namespace

// Fontconfig (under Qt's font database) keeps what it allocated until the process ends; that is
// not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text layout needs fonts, so a Gui application without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    table = new TClientDataSet;
    fillTable(*table);
    rows = new ReportDataSetSource(QStringLiteral("frep.dbReport"), QStringLiteral("dbReport"), table);
    vars = new ReportUserSource(QStringLiteral("frep.dbVar"), QStringLiteral("dbVar"),
                                {QStringLiteral("Titel"), QStringLiteral("Jahr"), QStringLiteral("Leer")},
                                [](const QString& name, QVariant& value) {
                                    if (name == QLatin1String("Titel"))
                                        value = QStringLiteral("Plan 2026");
                                    else if (name == QLatin1String("Jahr"))
                                        value = 2026;
                                });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Report report;
    report.addDataSource(rows);
    report.addDataSource(vars);
    if (!report.loadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        if (report.lastError().isEmpty() || report.isLoaded())
            std::abort();
        return 0;
    }
    if (!report.prepare()) {
        if (report.lastError().isEmpty() || !report.pages().empty())
            std::abort();
        return 0;
    }
    if (report.pages().empty() || !report.lastError().isEmpty())
        std::abort();
    return 0;
}
