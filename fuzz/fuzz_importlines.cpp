// Imports arbitrary bytes as delimited text into a table with fields of several kinds: as lines
// (split at line breaks, the first the header), once without a mapping and once with the header
// itself as the mapping, and through a file loaded with dbLoadFromFile. Each import must leave the
// table browsing, with exactly the returned number of records added, never more than the lines
// after the header. Any exception that escapes and every sanitizer report is a fault.
#include "data/dbfunc.h"
#include "data/dbimport.h"
#include "dataset/clientdataset.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<TClientDataSet> makeTable() {
    auto table = std::make_unique<TClientDataSet>();
    TFieldDefs& defs = table->FieldDefs();
    defs.Add(QStringLiteral("Nr"), ftString, 6, true);
    defs.Add(QStringLiteral("Bezeichnung"), ftString, 40);
    defs.Add(QStringLiteral("Notiz"), ftMemo);
    defs.Add(QStringLiteral("Anzahl"), ftInteger);
    defs.Add(QStringLiteral("Betrag"), ftCurrency);
    defs.Add(QStringLiteral("Datum"), ftDateTime);
    defs.Add(QStringLiteral("Aktiv"), ftBoolean);
    table->CreateDataSet();
    return table;
}

// Runs one import and checks what it left behind; dataLines is the number of lines after the header.
template <typename Import> void checkImport(int dataLines, Import import) {
    const std::unique_ptr<TClientDataSet> table = makeTable();
    errorList.clear();
    const int posted = import(table.get());
    if (posted < 0 || posted > dataLines)
        std::abort();
    if (table->State() != dsBrowse || table->RecordCount() != posted)
        std::abort();
    errorList.clear();
}

QString tempFile() {
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir.filePath(QStringLiteral("import.txt"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString fileName = tempFile();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = QString::fromUtf8(bytes).split(lineBreak);
    const int dataLines = int(lines.size()) - 1;

    checkImport(dataLines, [&](TDataSet* t) { return dbImportLines(lines, t); });
    checkImport(dataLines, [&](TDataSet* t) { return dbImportLines(lines, t, lines.first()); });

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    // The file's decoding may differ from UTF-8 (a byte-order mark, Windows-1252), and so may its
    // line count; a line break never comes from bytes that are not one, so the byte count bounds it.
    checkImport(int(size), [&](TDataSet* t) { return dbLoadFromFile(t, fileName); });
    return 0;
}
