// The binary table file: little-endian, row by row, with a CRC-32C over everything before it.
// Lengths, integers and record ids (as the step from the previous id) are variable-length
// numbers, so a short plan line takes about 40 bytes and saving is mostly writing.
#include "common/msgquote.h"
#include "dataset/crc32c.h"
#include "dataset/dberror.h"
#include "dataset/tablefileio_p.h"

#include <QtEndian>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Collects the file in one buffer that goes to the sink whenever it is full, so that the sink sees
// few large writes and the checksum runs over large spans.
class TBinaryOut {
public:
    // The buffer has room for one word past its end, so that encoders may store whole words.
    explicit TBinaryOut(TByteSink& sink) : m_sink(sink), m_buf(new char[tableFileChunk + 16]) {}

    void u8(quint8 v) { *room(1) = char(v), m_pos += 1; }
    void u32(quint32 v) { put(qToLittleEndian(v)); }
    void i64(qint64 v) { put(qToLittleEndian(v)); }
    void varint(quint64 v) { m_pos = putVarint(room(10), v) - m_buf.get(); }
    // Small magnitudes of either sign in few bytes.
    void zigzag(qint64 v) { varint((quint64(v) << 1) ^ quint64(v >> 63)); }
    void f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        put(qToLittleEndian(bits));
    }
    void bytes(const char* data, qsizetype size) {
        varint(quint64(size));
        if (size > tableFileChunk / 4) {
            flush();
            pass(data, size);
        } else {
            std::memcpy(room(size), data, size_t(size));
            m_pos += size;
        }
    }
    void text(TTextView s) {
        const qsizetype worst = s.size() * 3;
        if (worst > tableFileChunk / 4) {
            QByteArray utf8(worst, Qt::Uninitialized);
            utf8.truncate(encodeText(s, utf8.data()) - utf8.constData());
            bytes(utf8.constData(), utf8.size());
            return;
        }
        m_pos = textAt(room(3 + worst), s) - m_buf.get();
    }
    // Encodes s with its length at p, which has room for 3 + 3 * s.size() bytes, 3 + 2 * s.size()
    // for a Latin-1 one (less than 2^21); returns the end.
    static char* textAt(char* p, TTextView s) {
        // Encoded in place behind a one-byte length, which nearly every text needs; a longer text
        // moves up by the one or two bytes more that its length takes.
        char* end = encodeText(s, p + 1);
        const qsizetype length = end - p - 1;
        if (length < 0x80) {
            *p = char(length);
            return end;
        }
        const int extra = length < 0x4000 ? 1 : 2;
        std::memmove(p + 1 + extra, p + 1, size_t(length));
        return putVarint(p, quint64(length)) + length;
    }
    // Room for n more bytes (at most a quarter chunk), to be filled through a pointer and closed
    // with advanceTo(end of what was written).
    char* reserve(qsizetype n) { return room(n); }
    void advanceTo(const char* end) { m_pos = end - m_buf.get(); }
    // Sends the rest and the checksum, which covers everything before it.
    void finish() {
        flush();
        const quint32 crc = qToLittleEndian(m_crc);
        m_sink.put(reinterpret_cast<const char*>(&crc), 4);
    }
    // Bytes encoded elsewhere, passed on in place after what is buffered.
    void raw(const char* data, qsizetype size) {
        flush();
        pass(data, size);
    }
    // Sends what is buffered, without a checksum: for a part of the file encoded on its own.
    void sendAll() { flush(); }

private:
    template <typename T> void put(T v) {
        std::memcpy(room(sizeof v), &v, sizeof v);
        m_pos += sizeof v;
    }
    char* room(qsizetype n) {
        if (m_pos + n > tableFileChunk)
            flush();
        return m_buf.get() + m_pos;
    }
    void flush() {
        if (m_pos > 0)
            pass(m_buf.get(), m_pos);
        m_pos = 0;
    }
    void pass(const char* data, qsizetype size) {
        m_crc = crc32c(m_crc, data, size);
        m_sink.put(data, size);
    }

public:
    // Seven bits per byte, lowest first; the high bit says that more bytes follow. At most ten.
    static char* putVarint(char* p, quint64 v) {
        while (v >= 0x80) {
            *p++ = char(v | 0x80);
            v >>= 7;
        }
        *p++ = char(v);
        return p;
    }
    // As textAt, for a text of a column (see TTextColumn::readableBeyond); p may be written a word
    // past the room for the text. A short ASCII text goes as one word.
    static char* columnTextAt(char* p, TTextView s) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        const qsizetype n = s.size();
        if (s.isLatin1() && n >= 1 && n <= 8) {
            quint64 x;
            std::memcpy(&x, s.latin1().data(), 8);
            x &= n == 8 ? ~quint64(0) : (quint64(1) << (8 * n)) - 1;
            if (!(x & 0x8080808080808080ull)) {
                *p = char(n);
                std::memcpy(p + 1, &x, 8);
                return p + 1 + n;
            }
        }
#endif
        return textAt(p, s);
    }
    static char* encodeText(TTextView s, char* out) {
        if (s.isLatin1())
            return encodeLatin1(reinterpret_cast<const uchar*>(s.latin1().data()), s.size(), out);
        return encodeUtf8(s.utf16().utf16(), s.size(), out);
    }
    // Latin-1 to UTF-8: ASCII eight bytes a step, every other character in two bytes.
    static char* encodeLatin1(const uchar* s, qsizetype n, char* out) {
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 x;
            std::memcpy(&x, s + i, 8);
            if (x & 0x8080808080808080ull)
                break;
            std::memcpy(out, &x, 8);
            out += 8;
        }
        for (; i < n; ++i) {
            const uchar c = s[i];
            if (c < 0x80) {
                *out++ = char(c);
            } else {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    // QString::toUtf8 would allocate once per value; this writes into the buffer. An unpaired
    // surrogate becomes U+FFFD. Runs of ASCII, nearly all of a plan's text, go eight units a step.
    static char* encodeUtf8(const char16_t* s, qsizetype n, char* out) {
        qsizetype i = 0;
#if defined(__SSE2__)
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
            out += 8;
        }
#endif
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // Four units through one 64-bit word: the short texts and the ends of long ones.
        for (; i + 4 <= n; i += 4) {
            quint64 x;
            std::memcpy(&x, s + i, 8);
            if (x & 0xFF80FF80FF80FF80ull)
                break;
            const quint64 y = x | (x >> 8);
            const quint32 packed = quint32(y & 0xFFFF) | quint32((y >> 16) & 0xFFFF0000u);
            std::memcpy(out, &packed, 4);
            out += 4;
        }
#endif
        for (; i < n; ++i) {
            const char32_t c = s[i];
            if (c < 0x80) {
                *out++ = char(c);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c < 0xE000) {
                if (c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
                    const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                    ++i;
                    *out++ = char(0xF0 | (u >> 18));
                    *out++ = char(0x80 | ((u >> 12) & 0x3F));
                    *out++ = char(0x80 | ((u >> 6) & 0x3F));
                    *out++ = char(0x80 | (u & 0x3F));
                } else {
                    *out++ = char(0xEF);
                    *out++ = char(0xBF);
                    *out++ = char(0xBD);
                }
            } else {
                *out++ = char(0xE0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

private:
    TByteSink& m_sink;
    std::unique_ptr<char[]> m_buf;
    qsizetype m_pos = 0;
    quint32 m_crc = 0;
};

// Reads the body of a file; every count and length is checked against the bytes left before
// anything is allocated for it.
class TBinaryIn {
public:
    TBinaryIn(const char* p, const char* end, const QString& fileName)
        : m_p(p), m_end(end), m_name(fileName) {}

    qsizetype left() const { return m_end - m_p; }
    const char* position() const { return m_p; }
    bool atEnd() const { return m_p == m_end; }
    [[noreturn]] void damaged(const QString& cause) const {
        throw EDatabaseError(tableFileDamaged(m_name, cause));
    }

    const char* take(qsizetype n) {
        if (n > left())
            damaged(QStringLiteral("unerwartetes Dateiende"));
        const char* at = m_p;
        m_p += n;
        return at;
    }
    quint8 u8() { return quint8(*take(1)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    quint64 u64() { return qFromLittleEndian<quint64>(take(8)); }
    qint64 i64() { return qint64(u64()); }
    quint64 varint() {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = u8();
            if (shift == 63 && b > 1)
                damaged(QStringLiteral("Zahl zu groß"));
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        damaged(QStringLiteral("Zahl zu lang"));
    }
    qint64 zigzag() {
        const quint64 v = varint();
        return qint64(v >> 1) ^ -qint64(v & 1);
    }
    double f64() {
        const quint64 bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // A length-prefixed byte span.
    const char* span(qsizetype& size) {
        const quint64 length = varint();
        if (length > quint64(left()))
            damaged(QStringLiteral("unerwartetes Dateiende"));
        size = qsizetype(length);
        return take(size);
    }

private:
    const char* m_p;
    const char* m_end;
    QString m_name;
};

// Gives back the whole pages of a read-only file mapping in [from, to); they are read from the
// file again should they be touched later.
void releasePages(const char* from, const char* to) {
    static const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr start = (quintptr(from) + page - 1) & ~(page - 1);
    const quintptr end = quintptr(to) & ~(page - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), size_t(end - start), MADV_DONTNEED);
}

bool validType(quint8 t) {
    return t > quint8(ftUnknown) && t <= quint8(ftWideMemo);
}

} // namespace

namespace {

char* putZigzag(char* p, qint64 v) {
    return TBinaryOut::putVarint(p, (quint64(v) << 1) ^ quint64(v >> 63));
}

quint64 floatBits(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    return bits;
}

// A row too large for the buffer's spare room (a long text or a large blob), value by value.
void writeRowByValue(TBinaryOut& out, const TTableData& data, int slot, qint64 previousId,
                     const std::vector<const TColumn*>& columns, std::vector<quint8>& bitmap) {
    out.zigzag(data.idOf(slot) - previousId);
    std::fill(bitmap.begin(), bitmap.end(), 0);
    for (size_t f = 0; f < columns.size(); ++f)
        bitmap[f / 8] |= quint8(int(columns[f]->isNull[size_t(slot)] != 0) << (f % 8));
    for (quint8 b : bitmap)
        out.u8(b);
    for (const TColumn* c : columns) {
        if (c->isNull[size_t(slot)])
            continue;
        switch (c->storage) {
        case TStorageClass::Int:
            out.zigzag(c->ints[size_t(slot)]);
            break;
        case TStorageClass::Float:
            out.f64(c->floats[size_t(slot)]);
            break;
        case TStorageClass::Text:
            out.text(c->texts.at(size_t(slot)));
            break;
        case TStorageClass::Bytes:
            out.bytes(c->blobs[size_t(slot)].constData(), c->blobs[size_t(slot)].size());
            break;
        }
    }
}

} // namespace

namespace {

// What the row encoder needs to know of the columns, worked out once per save.
struct TRowLayout {
    int fieldCount = 0;
    int bitmapBytes = 0;
    std::vector<const TColumn*> columns;
    std::vector<const std::vector<bool>*> nulls;
    std::vector<int> sized; // texts and blobs: their room depends on the value
    qsizetype fixedRoom = 0;

    explicit TRowLayout(const TTableData& data)
        : fieldCount(data.columnCount()), bitmapBytes((data.columnCount() + 7) / 8),
          columns(size_t(data.columnCount())), nulls(size_t(data.columnCount())) {
        fixedRoom = 10 + bitmapBytes;
        for (int f = 0; f < fieldCount; ++f) {
            const TColumn* c = &data.column(f);
            columns[size_t(f)] = c;
            nulls[size_t(f)] = &c->isNull;
            if (c->storage == TStorageClass::Text || c->storage == TStorageClass::Bytes)
                sized.push_back(f);
            else
                fixedRoom += 10;
        }
    }
};

// Encodes the rows rows[begin, end); previousId is the id of the row before begin (0 for none).
void encodeRows(TBinaryOut& out, const TTableData& data, const TRowLayout& layout,
                const std::vector<int>& rows, size_t begin, size_t end, qint64 previousId) {
    const int fieldCount = layout.fieldCount;
    const int bitmapBytes = layout.bitmapBytes;
    const std::vector<const TColumn*>& columns = layout.columns;
    const std::vector<const std::vector<bool>*>& nulls = layout.nulls;
    std::vector<quint8> bitmap(static_cast<size_t>(bitmapBytes));
    // The characters of a text live apart from the column; fetching those of a row a little ahead
    // keeps the encoder from waiting on memory.
    constexpr size_t ahead = 8;
    constexpr qsizetype rowRoom = tableFileChunk / 4;
    for (size_t r = begin; r < end; ++r) {
        const size_t slot = size_t(rows[r]);
        if (r + ahead < end)
            for (int f : layout.sized)
                if (columns[size_t(f)]->storage == TStorageClass::Text)
                    __builtin_prefetch(columns[size_t(f)]->texts.address(size_t(rows[r + ahead])));
        // The most bytes the row can take; a row that fits is written through one pointer.
        qsizetype worst = layout.fixedRoom;
        for (int f : layout.sized) {
            const TColumn* c = columns[size_t(f)];
            if (c->storage == TStorageClass::Text) {
                const TTextView t = c->texts.at(slot);
                worst += 3 + (t.isLatin1() ? 2 : 3) * t.size();
            } else {
                worst += 10 + c->blobs[slot].size();
            }
        }
        if (worst > rowRoom) {
            writeRowByValue(out, data, int(slot), previousId, columns, bitmap);
            previousId = data.idOf(int(slot));
            continue;
        }
        char* p = out.reserve(worst);
        p = putZigzag(p, data.idOf(int(slot)) - previousId);
        previousId = data.idOf(int(slot));
        if (bitmapBytes == 1) {
            unsigned b = 0;
            for (int f = 0; f < fieldCount; ++f)
                b |= unsigned((*nulls[size_t(f)])[slot] != 0) << f;
            *p++ = char(b);
            bitmap[0] = quint8(b);
        } else {
            std::fill(bitmap.begin(), bitmap.end(), 0);
            for (int f = 0; f < fieldCount; ++f)
                bitmap[size_t(f / 8)] |= quint8(int((*nulls[size_t(f)])[slot] != 0) << (f % 8));
            if (!bitmap.empty())
                std::memcpy(p, bitmap.data(), bitmap.size());
            p += bitmap.size();
        }
        for (int f = 0; f < fieldCount; ++f) {
            if ((bitmap[size_t(f / 8)] >> (f % 8)) & 1)
                continue;
            const TColumn& c = *columns[size_t(f)];
            switch (c.storage) {
            case TStorageClass::Int:
                p = putZigzag(p, c.ints[slot]);
                break;
            case TStorageClass::Float: {
                const quint64 bits = qToLittleEndian(floatBits(c.floats[slot]));
                std::memcpy(p, &bits, 8);
                p += 8;
                break;
            }
            case TStorageClass::Text:
                p = TBinaryOut::columnTextAt(p, c.texts.at(slot));
                break;
            case TStorageClass::Bytes: {
                const QByteArray& b = c.blobs[slot];
                p = TBinaryOut::putVarint(p, quint64(b.size()));
                if (!b.isEmpty())
                    std::memcpy(p, b.constData(), size_t(b.size()));
                p += b.size();
                break;
            }
            }
        }
        out.advanceTo(p);
    }
}

} // namespace

void writeTableBinary(const TTableData& data, TByteSink& sink, const std::vector<int>* rows) {
    TBinaryOut out(sink);
    const TFieldDefs& defs = data.defs();
    const int fieldCount = data.columnCount();
    for (char c : tableFileMagic)
        out.u8(quint8(c));
    out.u32(tableFileVersion);
    out.u32(quint32(fieldCount));
    for (int f = 0; f < fieldCount; ++f) {
        const TFieldDef& def = defs[f];
        out.text(QStringView(def.Name));
        out.u8(quint8(def.DataType));
        out.u32(quint32(qMax(0, def.Size)));
        out.u32(quint32(qMax(0, def.Precision)));
        out.u8(def.Required ? 1 : 0);
    }
    out.i64(rows ? qint64(rows->size()) : data.liveCount());
    out.i64(data.nextId());

    const TRowLayout layout(data);
    // The rows in the order asked for, or the live slots in slot order.
    std::vector<int> live;
    if (!rows) {
        live.reserve(size_t(data.liveCount()));
        for (int slot = 0; slot < data.slotCount(); ++slot)
            if (data.isLive(slot))
                live.push_back(slot);
        rows = &live;
    }
    encodeRows(out, data, layout, *rows, 0, rows->size(), 0);
    out.finish();
}

void readTableBinary(const char* bytes, qsizetype size, TTableData& out, const QString& fileName,
                     bool mapped) {
    constexpr qsizetype magicSize = sizeof tableFileMagic;
    TBinaryIn head(bytes + magicSize, bytes + size, fileName);
    const quint32 version = head.u32();
    if (version != tableFileVersion)
        throw EDatabaseError(
            QStringLiteral(
                "Die Datei \"%1\" hat das Tabellenformat %2, das dieses Programm nicht lesen kann.")
                .arg(tableFileShownName(fileName))
                .arg(version));
    if (size < magicSize + 4 + 4)
        head.damaged(QStringLiteral("unvollständig"));
    const qsizetype body = size - 4;
    quint32 crc = 0;
    for (qsizetype at = 0; at < body; at += tableFileChunk) {
        const qsizetype n = qMin(tableFileChunk, body - at);
        crc = crc32c(crc, bytes + at, n);
        if (mapped)
            releasePages(bytes + at, bytes + at + n);
    }
    if (crc != qFromLittleEndian<quint32>(bytes + body))
        head.damaged(QStringLiteral("Prüfsumme falsch"));

    TBinaryIn in(bytes + magicSize + 4, bytes + body, fileName);
    const quint32 fieldCount = in.u32();
    // A definition takes at least 11 bytes.
    if (fieldCount > quint32(in.left() / 11) || fieldCount > 65535)
        in.damaged(QStringLiteral("Feldanzahl %1 ungültig").arg(fieldCount));
    if (fieldCount == 0)
        in.damaged(QStringLiteral("keine Felder"));
    TFieldDefs defs;
    for (quint32 f = 0; f < fieldCount; ++f) {
        qsizetype length;
        const char* name = in.span(length);
        const QString fieldName = tableText(name, length);
        const quint8 type = in.u8();
        const quint32 fieldSize = in.u32();
        const quint32 precision = in.u32();
        const quint8 required = in.u8();
        if (fieldName.isEmpty() || defs.IndexOf(fieldName) >= 0)
            in.damaged(QStringLiteral("Feldname \"%1\" leer oder doppelt").arg(msgEscape(fieldName)));
        if (!validType(type))
            in.damaged(QStringLiteral("Feldtyp %1 unbekannt").arg(type));
        if (fieldSize > 0x7FFFFFFF || precision > 0x7FFFFFFF || required > 1)
            in.damaged(QStringLiteral("Felddefinition \"%1\" ungültig").arg(msgEscape(fieldName)));
        TFieldDef& def = defs.Add(fieldName, TFieldType(type), int(fieldSize), required != 0);
        def.Precision = int(precision);
    }
    const qint64 rowCount = in.i64();
    const qint64 nextId = in.i64();
    const int bitmapBytes = int((fieldCount + 7) / 8);
    const qint64 minRow = 1 + bitmapBytes;
    if (rowCount < 0 || rowCount > in.left() / minRow || rowCount > std::numeric_limits<int>::max() - 1)
        in.damaged(QStringLiteral("Zeilenanzahl %1 ungültig").arg(rowCount));
    if (nextId < 1 || nextId > tableFileMaxId)
        in.damaged(QStringLiteral("nächste Datensatznummer %1 ungültig").arg(nextId));

    TTableData table;
    table.reset(defs);
    table.reserve(int(rowCount));
    std::vector<TColumn*> columns(fieldCount);
    for (quint32 f = 0; f < fieldCount; ++f)
        columns[f] = &table.column(int(f));
    qint64 previousId = 0;
    bool ascending = true;
    const char* released = bytes;
    for (qint64 r = 0; r < rowCount; ++r) {
        if (mapped && in.position() - released >= tableFileChunk) {
            releasePages(released, in.position());
            released = in.position();
        }
        const qint64 step = in.zigzag();
        if (step <= -tableFileMaxId || step >= tableFileMaxId)
            in.damaged(QStringLiteral("Datensatznummer ungültig"));
        const qint64 id = previousId + step;
        if (id < 1 || id >= nextId)
            in.damaged(QStringLiteral("Datensatznummer %1 ungültig").arg(id));
        ascending = ascending && id > previousId;
        previousId = id;
        const size_t slot = size_t(table.appendSlot(id));
        const char* bitmap = in.take(bitmapBytes);
        for (quint32 f = 0; f < fieldCount; ++f) {
            if (quint8(bitmap[f / 8]) & (1u << (f % 8)))
                continue;
            TColumn& c = *columns[f];
            c.isNull[slot] = false;
            switch (c.storage) {
            case TStorageClass::Int: {
                const qint64 v = in.zigzag();
                c.ints.set(slot, c.type == ftBoolean ? qint64(v != 0) : v);
                break;
            }
            case TStorageClass::Float:
                c.floats[slot] = in.f64();
                break;
            case TStorageClass::Text: {
                qsizetype length;
                const char* s = in.span(length);
                if (!c.texts.setUtf8(slot, s, length))
                    c.texts.set(slot, QStringView(tableText(s, length)));
                break;
            }
            case TStorageClass::Bytes: {
                qsizetype length;
                const char* s = in.span(length);
                c.blobs[slot] = QByteArray(s, length);
                break;
            }
            }
        }
    }
    if (!in.atEnd())
        in.damaged(QStringLiteral("überzählige Daten am Ende"));
    if (!ascending) {
        std::vector<qint64> ids(size_t(table.slotCount()));
        for (int s = 0; s < table.slotCount(); ++s)
            ids[size_t(s)] = table.idOf(s);
        std::sort(ids.begin(), ids.end());
        if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
            in.damaged(QStringLiteral("Datensatznummer doppelt"));
    }
    // The table may have handed out ids of records deleted since; those must not come back.
    table.setNextId(nextId);
    out = std::move(table);
}
