// Loads arbitrary bytes as a table file, in both forms. A refusal (EDatabaseError) is fine when its
// message shows no control character raw; any other escape and every sanitizer report is a fault. A table
// that loads must also survive the way back: its binary form reloads to the same bytes, and its XML form
// loads again. Binary inputs are also tried with their checksum made right, or mutations would hardly ever
// get past it to the structure checks.
#include "dataset/crc32c.h"
#include "dataset/dberror.h"
#include "dataset/tablefile.h"

#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkWayBack(const TTableData& table) {
    const QByteArray binary = tableFileBytes(table, false);
    TTableData again;
    loadTableBytes(binary, again, false);
    if (tableFileBytes(again, false) != binary)
        std::abort();
    TTableData fromXml;
    loadTableBytes(tableFileBytes(table, true), fromXml, true);
    if (fromXml.liveCount() != table.liveCount() || !(fromXml.defs() == table.defs()) ||
        fromXml.nextId() != table.nextId())
        std::abort();
}

void tryLoad(const QByteArray& bytes, bool xmlName) {
    TTableData table;
    try {
        loadTableBytes(bytes, table, xmlName, QStringLiteral("fuzz"));
    } catch (const EDatabaseError& e) {
        for (const QChar c : e.message())
            if (c.category() == QChar::Other_Control)
                std::abort();
        return;
    }
    try {
        checkWayBack(table);
    } catch (const EDatabaseError&) {
        std::abort(); // what loaded once must load again after saving
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    tryLoad(bytes, false);
    tryLoad(bytes, true);
    if (size >= 16 && bytes.startsWith(QByteArray("KXTABLE", 8))) {
        QByteArray resealed(bytes.constData(), bytes.size());
        const qsizetype body = resealed.size() - 4;
        qToLittleEndian(crc32c(0, resealed.constData(), body), resealed.data() + body);
        tryLoad(resealed, false);
    }
    return 0;
}
