// Internals shared by the binary and the XML table file forms.
#pragma once

#include "dataset/tabledata.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Receives the bytes of a file in order. put() raises EDatabaseError when the bytes cannot be
// stored; the sink is then unusable.
class TByteSink {
public:
    virtual ~TByteSink() = default;
    virtual void put(const char* data, qsizetype size) = 0;
};

// Calls to put() carry at most this many bytes, except for single values larger than it.
constexpr qsizetype tableFileChunk = qsizetype(1) << 20;

// rows: the live slots to write, in this order; null = every live slot in slot order.
void writeTableBinary(const TTableData& data, TByteSink& sink, const std::vector<int>* rows = nullptr);
void writeTableXml(const TTableData& data, TByteSink& sink, const std::vector<int>* rows = nullptr);

// Both raise EDatabaseError naming fileName and leave out unchanged on failure. With mapped set,
// bytes is a read-only mapping of the file whose pages may be given back once read, so that a
// large file does not stay resident next to the table built from it.
void readTableBinary(const char* bytes, qsizetype size, TTableData& out, const QString& fileName,
                     bool mapped = false);
void readTableXml(const QByteArray& bytes, TTableData& out, const QString& fileName);

extern const char tableFileMagic[8]; // "KXTABLE\0"
constexpr quint32 tableFileVersion = 1;

// The name as messages show it.
QString tableFileShownName(const QString& fileName);
// loadTableBytes, telling the binary reader whether bytes is a file mapping.
void loadTableContent(const QByteArray& bytes, TTableData& out, bool xmlName, const QString& fileName,
                      bool mapped);

// UTF-8 to text, keeping a leading U+FEFF (QString::fromUtf8 drops it as a byte-order mark).
QString tableText(const char* utf8, qsizetype size);
inline QString tableText(const QByteArray& utf8) {
    return tableText(utf8.constData(), utf8.size());
}

// Messages. cause is a short German phrase without a final full stop.
QString tableFileDamaged(const QString& fileName, const QString& cause);
QString tableFileForeign(const QString& fileName);

// Upper bound for record ids, far below overflow of the id counter.
constexpr qint64 tableFileMaxId = qint64(1) << 62;
