/*
 * Saves and loads table files and their in-memory bytes by handing them to the binary or XML
 * writer and reader. Writers get a byte sink: TArraySink appends to a QByteArray, and TFileSink
 * writes into a TAtomicFile that saveTableFile commits only after the whole table is written.
 * loadTableContent decides the form by content: the binary magic first, then XML by name or a
 * leading '<', else the file is foreign. loadTableFile maps the file when it can and otherwise
 * reads it whole.
 */
#include "dataset/tablefile.h"

#include "common/atomicfile.h"
#include "common/msgquote.h"
#include "dataset/dberror.h"
#include "dataset/tablefileio_p.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>

// Eight bytes including the final zero; loadTableContent compares a prefix of it, so a file
// shorter than eight bytes that matches that prefix counts as truncated binary.
const char tableFileMagic[8] = {'K', 'X', 'T', 'A', 'B', 'L', 'E', '\0'};

namespace {

// Only the suffix counts, in any letter case: "T.XML" selects XML, "Txml" does not.
bool hasXmlName(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
}

class TArraySink : public TByteSink {
public:
    explicit TArraySink(QByteArray& out) : m_out(out) {}
    void put(const char* data, qsizetype size) override { m_out.append(data, size); }

private:
    QByteArray& m_out;
};

// Turns a failed write into EDatabaseError with the file's own error text; the exception leaves
// saveTableFile before commit() is reached.
class TFileSink : public TByteSink {
public:
    explicit TFileSink(TAtomicFile& file) : m_file(file) {}
    void put(const char* data, qsizetype size) override {
        if (!m_file.write(data, size))
            throw EDatabaseError(m_file.errorString());
    }

private:
    TAtomicFile& m_file;
};

// True when the first bytes, after a byte-order mark and blanks, open markup.
bool looksLikeXml(const QByteArray& bytes) {
    // Skips a UTF-8 byte-order mark first; empty or all-blank input gives false.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

} // namespace

QString tableFileShownName(const QString& fileName) {
    // An empty name stands for bytes in memory and is shown as a fixed placeholder word; any other
    // name goes through msgEscape.
    return fileName.isEmpty() ? QStringLiteral("(Speicher)") : msgEscape(fileName);
}

QString tableText(const char* utf8, qsizetype size) {
    if (size >= 3 && std::memcmp(utf8, "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(utf8, size));
    }
    return QString::fromUtf8(utf8, size);
}

QString tableFileDamaged(const QString& fileName, const QString& cause) {
    return QStringLiteral("Die Datei \"%1\" ist beschädigt (%2).").arg(tableFileShownName(fileName), cause);
}

QString tableFileForeign(const QString& fileName) {
    return QStringLiteral("Die Datei \"%1\" ist keine Kalvex-Tabellendatei.")
        .arg(tableFileShownName(fileName));
}

namespace {

// A table without fields has nothing to read its rows by; the readers refuse such a file, so it is
// never written.
void checkHasFields(const TTableData& data, const QString& fileName) {
    if (data.columnCount() > 0)
        return;
    if (fileName.isEmpty())
        throw EDatabaseError(
            QStringLiteral("Die Tabelle kann nicht gespeichert werden: sie hat keine Felder."));
    throw EDatabaseError(
        QStringLiteral("Die Datei \"%1\" kann nicht gespeichert werden: die Tabelle hat keine Felder.")
            .arg(tableFileShownName(fileName)));
}

} // namespace

QByteArray tableFileBytes(const TTableData& data, bool xml, const std::vector<int>* rows) {
    // The empty name gives the message without a file name; the caller picks the form through xml,
    // not through a name.
    checkHasFields(data, QString());
    QByteArray out;
    TArraySink sink(out);
    if (xml)
        writeTableXml(data, sink, rows);
    else
        writeTableBinary(data, sink, rows);
    return out;
}

void saveTableFile(const QString& fileName, const TTableData& data, const std::vector<int>* rows) {
    // Checked before TAtomicFile exists, so a table without fields leaves any existing file
    // untouched.
    checkHasFields(data, fileName);
    TAtomicFile file(fileName);
    if (!file.open())
        throw EDatabaseError(file.errorString());
    TFileSink sink(file);
    if (hasXmlName(fileName))
        writeTableXml(data, sink, rows);
    else
        writeTableBinary(data, sink, rows);
    // Only a completed write reaches commit; an exception from the writer or the sink skips it.
    if (!file.commit())
        throw EDatabaseError(file.errorString());
}

void loadTableBytes(const QByteArray& bytes, TTableData& out, bool xmlName, const QString& fileName) {
    // bytes is an ordinary buffer here, not a mapping, so the binary reader must not give its
    // pages back.
    loadTableContent(bytes, out, xmlName, fileName, false);
}

void loadTableContent(const QByteArray& bytes, TTableData& out, bool xmlName, const QString& fileName,
                      bool mapped) {
    // Must come first: with zero bytes head is 0, and memcmp over zero bytes reports equality, so
    // empty input would pass as binary.
    if (bytes.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Datei \"%1\" ist leer und keine Kalvex-Tabellendatei.")
                                 .arg(tableFileShownName(fileName)));
    const qsizetype head = qMin<qsizetype>(bytes.size(), sizeof tableFileMagic);
    if (std::memcmp(bytes.constData(), tableFileMagic, size_t(head)) == 0) {
        // Example: a 5-byte file equal to the magic's first 5 bytes is reported damaged as
        // incomplete; 5 other bytes go on to the XML test or the foreign message.
        if (bytes.size() < qsizetype(sizeof tableFileMagic))
            throw EDatabaseError(tableFileDamaged(fileName, QStringLiteral("unvollständig")));
        readTableBinary(bytes.constData(), bytes.size(), out, fileName, mapped);
        return;
    }
    // A ".xml" name sends even non-markup content to the XML reader, which then reports its own
    // error instead of the foreign message.
    if (xmlName || looksLikeXml(bytes)) {
        readTableXml(bytes, out, fileName);
        return;
    }
    throw EDatabaseError(tableFileForeign(fileName));
}

void loadTableFile(const QString& fileName, TTableData& out) {
    removeStaleTemporaries(fileName);
    const QFileInfo info(fileName);
    if (!info.exists())
        throw EDatabaseError(
            QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(tableFileShownName(fileName)));
    QFile file(fileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        // Cause order: a folder first, then missing read permission, else Qt's error text from the
        // failed open.
        const QString cause = info.isDir()         ? QStringLiteral("ist ein Ordner")
                              : !info.isReadable() ? QStringLiteral("Zugriff verweigert")
                                                   : file.errorString();
        throw EDatabaseError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2.")
                                 .arg(tableFileShownName(fileName), cause));
    }
    // Mapping spares the copy of a large file into a buffer of its own.
    const qint64 size = file.size();
    // An empty file is never mapped and a failed map gives null; both fall through to readAll.
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (mapped) {
        // fromRawData does not copy, so bytes is valid only until unmap; hence unmap on both the
        // normal and the exception path.
        const QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
        try {
            loadTableContent(bytes, out, hasXmlName(fileName), fileName, true);
        } catch (...) {
            file.unmap(mapped);
            throw;
        }
        file.unmap(mapped);
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll hands back what it got even when reading fails, so the device error is checked
    // separately.
    if (file.error() != QFileDevice::NoError)
        throw EDatabaseError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2.")
                                 .arg(tableFileShownName(fileName), file.errorString()));
    loadTableBytes(bytes, out, hasXmlName(fileName), fileName);
}
