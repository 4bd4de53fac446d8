// The XML data packet: a readable form of the table that round-trips every value exactly (dates
// to the millisecond).
#include "common/msgquote.h"
#include "dataset/dberror.h"
#include "dataset/tablefileio_p.h"

#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {

// Reserved names: attributeNames never hands them to a field, and readField refuses a field that
// claims one.
const QString attrRecId = QStringLiteral("RECID");
const QString attrBase64 = QStringLiteral("BASE64");
constexpr qint64 msPerDay = 86400000;

// Day zero of date values, computed once; dateText and parseDate count days and milliseconds from
// it.
qint64 epochJulianDay() {
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

// Attribute names must be XML names; a field name may hold anything. Each field gets a name of
// its own made from the field name, and the FIELD element keeps the pair.
QStringList attributeNames(const TFieldDefs& defs) {
    QStringList names;
    QSet<QString> used{attrRecId, attrBase64};
    for (int f = 0; f < defs.Count(); ++f) {
        QString base;
        for (const QChar c : defs[f].Name) {
            const ushort u = c.unicode();
            const bool asciiName = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                                   (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.';
            // Latin-1 letters U+00C0 to U+00FF, leaving out the multiplication and division signs;
            // anything else, such as a space or "€", becomes '_', so "Preis €" gives "Preis__".
            const bool latinLetter = u >= 0xC0 && u <= 0xFF && u != 0xD7 && u != 0xF7;
            base += (asciiName || latinLetter) ? c : QChar(u'_');
        }
        // An empty field name gives "_"; a leading digit, '-' or '.', or an "xml" start in any
        // case, gets a '_' prefix, so "1st" gives "_1st".
        if (base.isEmpty() || base[0].isDigit() || base[0] == u'-' || base[0] == u'.' ||
            base.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
            base.prepend(u'_');
        QString name = base;
        // Suffixes count up from 2 until free: fields "a b" and "a_b" give "a_b" and "a_b_2", and
        // a field named "RECID" gives "RECID_2" because the reserved names start out as used.
        for (int n = 2; used.contains(name); ++n)
            name = base + u'_' + QString::number(n);
        used.insert(name);
        names << name;
    }
    return names;
}

// XML 1.0 cannot carry most control characters, nor U+FFFE/U+FFFF or unpaired surrogates.
bool fitsXml(const QString& s) {
    // Walks UTF-16 units: tab, LF and CR are the only controls allowed; a high surrogate passes
    // only with a low one right after it, and the pair is skipped together; a low surrogate on its
    // own fails.
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x20) {
            if (c != '\t' && c != '\n' && c != '\r')
                return false;
        } else if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= n || p[i + 1] < 0xDC00 || p[i + 1] >= 0xE000)
                return false;
            ++i;
        } else if ((c >= 0xDC00 && c < 0xE000) || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
    }
    return true;
}

// A decoder can hand over unpaired surrogates (Qt's UTF-7 does); they could not be saved again in
// either form, so they become U+FFFD at once, as the binary form's UTF-8 would make them.
QString pairedOnly(QString s) {
    // s is a copy; replacing a unit in place keeps the length, so n stays valid. A proper pair is
    // stepped over whole; any other surrogate becomes U+FFFD.
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            s[i] = QChar::ReplacementCharacter;
    }
    return s;
}

QString exactFloatText(double v) {
    // NaN, the infinities and negative zero get fixed spellings that parseFloat recognises; every
    // finite value is written as the shortest text that reads back to the same double, e.g. 0.1 as
    // "0.1".
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (v == 0 && std::signbit(v))
        return QStringLiteral("-0");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool parseFloat(const QString& s, double& v) {
    if (s == QLatin1String("NaN")) {
        v = std::nan("");
        return true;
    }
    if (s == QLatin1String("INF") || s == QLatin1String("-INF")) {
        v = s[0] == u'-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    bool ok = false;
    v = s.toDouble(&ok);
    // Restores the sign of a zero such as "-0" or "-0.0", so negative zero round-trips.
    if (v == 0 && s.startsWith(u'-'))
        v = -0.0;
    // Infinity or NaN reached through any other spelling is refused by isfinite, so only "NaN",
    // "INF" and "-INF" produce them.
    return ok && std::isfinite(v);
}

QString currencyText(qint64 raw) {
    // Values are fixed-point ten-thousandths, and the magnitude is negated in unsigned arithmetic
    // so the most negative qint64 works too. Examples: 15000 gives "1.5", -12345 gives "-1.2345",
    // and -50 gives "-0.005", the sign coming from raw since the whole part is 0.
    const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    QString s = QString::number(magnitude / 10000);
    if (raw < 0)
        s.prepend(u'-');
    quint64 frac = magnitude % 10000;
    if (frac != 0) {
        int digits = 4;
        // Trailing zeros of the fraction are dropped and digits counts what remains;
        // rightJustified restores leading zeros, as in 100, where frac 1 and digits 2 give ".01".
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        s += u'.' + QString::number(frac).rightJustified(digits, u'0');
    }
    return s;
}

bool parseCurrency(const QString& s, qint64& raw) {
    qsizetype i = 0;
    const bool negative = s.startsWith(u'-');
    if (negative || s.startsWith(u'+'))
        ++i;
    quint64 units = 0;
    int intDigits = 0;
    for (; i < s.size() && s[i].isDigit(); ++i, ++intDigits) {
        // Checked before multiplying: 10^18 times 10 plus 9 still fits in quint64, and anything
        // larger could not pass the final limit anyway.
        if (units > 1'000'000'000'000'000ull)
            return false;
        units = units * 10 + quint64(s[i].unicode() - '0');
    }
    quint64 frac = 0;
    int fracDigits = 0;
    if (i < s.size() && s[i] == u'.') {
        // At most four fraction digits are taken; a fifth stops the loop, and the check below then
        // refuses the text rather than rounding it.
        for (++i; i < s.size() && s[i].isDigit() && fracDigits < 4; ++i, ++fracDigits)
            frac = frac * 10 + quint64(s[i].unicode() - '0');
    }
    // A sign alone or a text starting with '.' has no whole digits and is refused; "1." passes as
    // 1.
    if (i != s.size() || intDigits == 0)
        return false;
    for (int d = fracDigits; d < 4; ++d)
        frac *= 10;
    // A negative value may reach 2^63, so the most negative qint64 round-trips. Example: "1.5"
    // gives units 1 and frac padded to 5000, so magnitude 15000.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (units > (limit - frac) / 10000)
        return false;
    const quint64 magnitude = units * 10000 + frac;
    raw = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

// Milliseconds are counted straight from 1899-12-30 00:00, negative values going back in time,
// so that every value maps to exactly one text and back.
QString dateText(double days) {
    // The ISO text covers only years 1 to 9999; outside that range, or for NaN and the infinities,
    // the plain day count is written, and parseDate reads it back through parseFloat.
    static const double lowest = double(QDate(1, 1, 1).toJulianDay() - epochJulianDay()) * msPerDay;
    static const double highest = double(QDate(9999, 12, 31).toJulianDay() + 1 - epochJulianDay()) * msPerDay;
    const double msRounded = std::round(days * double(msPerDay));
    if (!std::isfinite(days) || msRounded < lowest || msRounded >= highest)
        return exactFloatText(days);
    const qint64 ms = qint64(msRounded);
    // Floor division puts a negative ms on the day before: -1 ms gives day -1 and rest 86399999,
    // so "1899-12-29T23:59:59.999". Example: 1.5 days gives 129600000 ms, day 1, rest 43200000, so
    // "1899-12-31T12:00:00".
    const qint64 day = ms >= 0 ? ms / msPerDay : -((-ms + msPerDay - 1) / msPerDay);
    const qint64 rest = ms - day * msPerDay;
    const QDate date = QDate::fromJulianDay(epochJulianDay() + day);
    QString s = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(), date.day(),
                                  int(rest / 3600000), int(rest / 60000 % 60), int(rest / 1000 % 60));
    // Milliseconds are written only when nonzero, always as three digits.
    if (rest % 1000 != 0)
        s += QString::asprintf(".%03d", int(rest % 1000));
    return s;
}

bool parseDigits(const QString& s, qsizetype at, int count, int& v) {
    // Exactly count ASCII digits starting at at, with no sign; false when the text is too short.
    if (at + count > s.size())
        return false;
    v = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[at + i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    return true;
}

// yyyy-mm-dd, optionally followed by Thh:nn:ss and .z, .zz or .zzz; else a plain day count.
bool parseDate(const QString& s, double& days) {
    int y, m, d;
    // The size test comes first so the indexing stays in range; text without the date shape, such
    // as "NaN" or "-2.5", is read as a day count.
    if (s.size() < 10 || s[4] != u'-' || !parseDigits(s, 0, 4, y) || !parseDigits(s, 5, 2, m) ||
        !parseDigits(s, 8, 2, d) || s[7] != u'-')
        return parseFloat(s, days);
    const QDate date(y, m, d);
    // Text of date shape that names no real day, such as month 13, is refused rather than read as
    // a number.
    if (!date.isValid())
        return false;
    int h = 0, n = 0, sec = 0, ms = 0;
    if (s.size() > 10) {
        // After the date only 'T' and hh:nn:ss may follow, hours up to 23, minutes and seconds up
        // to 59; anything else is refused.
        if (s.size() < 19 || s[10] != u'T' || s[13] != u':' || s[16] != u':' || !parseDigits(s, 11, 2, h) ||
            !parseDigits(s, 14, 2, n) || !parseDigits(s, 17, 2, sec) || h > 23 || n > 59 || sec > 59)
            return false;
        if (s.size() > 19) {
            const int digits = int(s.size() - 20);
            if (s[19] != u'.' || digits < 1 || digits > 3 || !parseDigits(s, 20, digits, ms))
                return false;
            // One or two fraction digits are scaled to milliseconds: ".5" gives 500, ".05" gives
            // 50.
            for (int k = digits; k < 3; ++k)
                ms *= 10;
        }
    }
    // The sum is built in whole milliseconds and divided only once, at the end.
    const qint64 total = (date.toJulianDay() - epochJulianDay()) * msPerDay + qint64(h) * 3600000 +
                         qint64(n) * 60000 + qint64(sec) * 1000 + ms;
    days = double(total) / double(msPerDay);
    return true;
}

QString valueText(const TTableData& data, int slot, int f) {
    const TColumn& c = data.column(f);
    // Int storage holds booleans, currency and plain integers; Float storage holds ftFloat and
    // every other float type, which is written as a date.
    switch (c.storage) {
    case TStorageClass::Int: {
        const qint64 v = c.ints[size_t(slot)];
        if (c.type == ftBoolean)
            return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (isCurrencyType(c.type))
            return currencyText(v);
        return QString::number(v);
    }
    case TStorageClass::Float:
        return c.type == ftFloat ? exactFloatText(c.floats[size_t(slot)]) : dateText(c.floats[size_t(slot)]);
    case TStorageClass::Text:
        return c.texts.at(size_t(slot)).toString();
    case TStorageClass::Bytes:
        // Blobs are always base64, so they never need a BASE64 entry.
        return QString::fromLatin1(c.blobs[size_t(slot)].toBase64());
    }
    return QString();
}

bool storeValue(TTableData& table, int slot, int f, const QString& text, bool base64) {
    TColumn& c = table.column(f);
    // BASE64 may list only text fields; a listed field of any other storage makes the value
    // invalid, which the reader reports as damage.
    if (base64 && c.storage != TStorageClass::Text)
        return false;
    switch (c.storage) {
    case TStorageClass::Int: {
        qint64 v = 0;
        bool ok = true;
        if (c.type == ftBoolean) {
            // TRUE and FALSE are accepted in any letter case; any other text is refused.
            ok = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                 text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
            v = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        } else if (isCurrencyType(c.type)) {
            ok = parseCurrency(text, v);
        } else {
            v = text.toLongLong(&ok);
        }
        if (!ok)
            return false;
        table.setInt(slot, f, v);
        return true;
    }
    case TStorageClass::Float: {
        double v = 0;
        if (!(c.type == ftFloat ? parseFloat(text, v) : parseDate(text, v)))
            return false;
        table.setFloat(slot, f, v);
        return true;
    }
    case TStorageClass::Text:
        if (!base64) {
            // Unpaired surrogates become U+FFFD here, just as writeTableXml does before encoding.
            table.setText(slot, f, pairedOnly(text));
            return true;
        }
        [[fallthrough]];
    case TStorageClass::Bytes: {
        // Strict decoding refuses any character outside the base64 alphabet. Encoded text is UTF-8
        // and goes through tableText so a leading U+FEFF survives.
        auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        if (c.storage == TStorageClass::Text)
            table.setText(slot, f, tableText(*decoded));
        else
            table.setBytes(slot, f, *decoded);
        return true;
    }
    }
    return false;
}

// Lets QXmlStreamWriter write through a sink. Qt code must not see an exception, so a failing
// sink is remembered here and raised again once the writer is done.
class TSinkDevice : public QIODevice {
public:
    // Opened write-only at once so QXmlStreamWriter accepts it; finish must run after the writer
    // is done, or the buffered tail and any sink failure are lost.
    explicit TSinkDevice(TByteSink& sink) : m_sink(sink) { open(QIODevice::WriteOnly); }
    void finish() {
        send();
        if (m_failed)
            throw EDatabaseError(m_error);
    }

protected:
    // Output is collected and handed to the sink once tableFileChunk bytes have piled up; after a
    // failure -1 makes the writer stop, and later writes are refused.
    qint64 writeData(const char* data, qint64 size) override {
        if (m_failed)
            return -1;
        m_buffer.append(data, size);
        if (m_buffer.size() >= tableFileChunk)
            send();
        return m_failed ? -1 : size;
    }
    qint64 readData(char*, qint64) override { return -1; }

private:
    void send() {
        if (m_failed || m_buffer.isEmpty())
            return;
        try {
            m_sink.put(m_buffer.constData(), m_buffer.size());
        } catch (const EDatabaseError& e) {
            m_failed = true;
            m_error = e.message();
        }
        // The buffer is cleared after a failure too, so its bytes are never sent again.
        m_buffer.clear();
    }

    TByteSink& m_sink;
    QByteArray m_buffer;
    bool m_failed = false;
    QString m_error;
};

TFieldType typeFromName(const QString& name) {
    // Linear scan over every type between ftUnknown and ftWideMemo; a name matching none gives
    // ftUnknown, which readField refuses.
    for (int t = int(ftUnknown) + 1; t <= int(ftWideMemo); ++t)
        if (fieldTypeName(TFieldType(t)) == name)
            return TFieldType(t);
    return ftUnknown;
}

// The reader's own texts are English; the user gets the kind of fault in German.
QString xmlErrorCause(QXmlStreamReader::Error error) {
    switch (error) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("das Dokument endet vorzeitig");
    case QXmlStreamReader::NotWellFormedError:
        return QStringLiteral("kein wohlgeformtes XML");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("unerwartetes Element");
    case QXmlStreamReader::NoError:
    case QXmlStreamReader::CustomError:
        break;
    }
    return QStringLiteral("ungültiges XML");
}

bool parseCount(const QString& s, int& v) {
    // Non-negative int only; empty text, "-1" or a value beyond int is refused.
    bool ok = false;
    v = s.toInt(&ok);
    return ok && v >= 0;
}

} // namespace

void writeTableXml(const TTableData& data, TByteSink& sink, const std::vector<int>* rows) {
    TSinkDevice device(sink);
    QXmlStreamWriter w(&device);
    // Indents one space per level; all values are attributes, so the whitespace between elements
    // carries no data.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    // The reader accepts only this exact version text, and a NextId from 1 to tableFileMaxId.
    w.writeAttribute(QStringLiteral("Version"), QString::number(tableFileVersion));
    w.writeAttribute(QStringLiteral("NextId"), QString::number(data.nextId()));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    const TFieldDefs& defs = data.defs();
    const QStringList names = attributeNames(defs);
    for (int f = 0; f < defs.Count(); ++f) {
        w.writeEmptyElement(QStringLiteral("FIELD"));
        // A name XML cannot carry goes as base64 of its UTF-8 under name64; attrname keeps its
        // pairing with the row attributes.
        if (fitsXml(defs[f].Name))
            w.writeAttribute(QStringLiteral("name"), defs[f].Name);
        else
            w.writeAttribute(QStringLiteral("name64"), QString::fromLatin1(defs[f].Name.toUtf8().toBase64()));
        w.writeAttribute(QStringLiteral("attrname"), names[f]);
        w.writeAttribute(QStringLiteral("fieldtype"), fieldTypeName(defs[f].DataType));
        w.writeAttribute(QStringLiteral("width"), QString::number(defs[f].Size));
        w.writeAttribute(QStringLiteral("precision"), QString::number(defs[f].Precision));
        w.writeAttribute(QStringLiteral("required"),
                         defs[f].Required ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ROWDATA"));
    QStringList encoded;
    const int rowCount = rows ? int(rows->size()) : data.slotCount();
    for (int r = 0; r < rowCount; ++r) {
        const int slot = rows ? (*rows)[size_t(r)] : r;
        // A slot in rows that is not live is skipped without a message.
        if (!data.isLive(slot))
            continue;
        w.writeEmptyElement(QStringLiteral("ROW"));
        w.writeAttribute(attrRecId, QString::number(data.idOf(slot)));
        encoded.clear();
        for (int f = 0; f < defs.Count(); ++f) {
            // A null value gets no attribute; on reading, a field missing from a ROW stays as
            // appendSlot made it.
            if (data.isNull(slot, f))
                continue;
            QString text = valueText(data, slot, f);
            // Text that XML cannot carry goes as base64 of its UTF-8, after unpaired surrogates
            // become U+FFFD, and its attribute name is listed in BASE64; the names hold no spaces,
            // so a space-joined list keeps them apart.
            if (data.column(f).storage == TStorageClass::Text && !fitsXml(text)) {
                text = QString::fromLatin1(pairedOnly(text).toUtf8().toBase64());
                encoded << names[f];
            }
            w.writeAttribute(names[f], text);
        }
        if (!encoded.isEmpty())
            w.writeAttribute(attrBase64, encoded.join(u' '));
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // Runs before the hasError check, so a sink failure is reported with its own message.
    device.finish();
    // Qt's writer drops what XML cannot carry; every such value was encoded above, so this only
    // guards against writing a file that would not load again.
    if (w.hasError())
        throw EDatabaseError(
            QStringLiteral("Die Tabelle kann nicht als XML gespeichert werden: ungültige Zeichen."));
}

void readTableXml(const QByteArray& bytes, TTableData& out, const QString& fileName) {
    QXmlStreamReader r(bytes);
    // damaged and xmlError always throw; the table is built locally and moved into out only at the
    // end, so out is untouched on any failure.
    auto damaged = [&](const QString& cause) { throw EDatabaseError(tableFileDamaged(fileName, cause)); };
    auto xmlError = [&]() {
        damaged(QStringLiteral("XML-Fehler in Zeile %1, Spalte %2: %3")
                    .arg(r.lineNumber())
                    .arg(r.columnNumber())
                    .arg(xmlErrorCause(r.error())));
    };

    // Skips the prolog up to the root element; a document type declaration before it makes the
    // file damaged.
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
        if (r.tokenType() == QXmlStreamReader::DTD)
            damaged(QStringLiteral("Dokumenttyp-Deklarationen sind nicht erlaubt"));
    }
    if (r.tokenType() != QXmlStreamReader::StartElement) {
        // No root element: input cut off is incomplete, anything else is foreign.
        if (r.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            damaged(QStringLiteral("unvollständig"));
        throw EDatabaseError(tableFileForeign(fileName));
    }
    if (r.name() != QLatin1String("DATAPACKET"))
        throw EDatabaseError(tableFileForeign(fileName));
    const QString version = r.attributes().value(QLatin1String("Version")).toString();
    // The version must match the text exactly, so "01" is refused too; a missing version is shown
    // as a placeholder in the message.
    if (version != QString::number(tableFileVersion))
        throw EDatabaseError(
            QStringLiteral(
                "Die Datei \"%1\" hat das Tabellenformat %2, das dieses Programm nicht lesen kann.")
                .arg(tableFileShownName(fileName),
                     version.isEmpty() ? QStringLiteral("(ohne Angabe)") : msgEscape(version)));
    // Without NextId the counter starts at 1; the value may equal tableFileMaxId, while a RECID
    // must stay below it.
    qint64 nextId = 1;
    if (r.attributes().hasAttribute(QLatin1String("NextId"))) {
        bool ok = false;
        nextId = r.attributes().value(QLatin1String("NextId")).toLongLong(&ok);
        if (!ok || nextId < 1 || nextId > tableFileMaxId)
            damaged(QStringLiteral("NextId ungültig"));
    }

    TFieldDefs defs;
    QHash<QString, int> fieldOfAttr;
    TTableData table;
    bool haveFields = false;
    bool haveRows = false;
    auto readField = [&]() {
        const QXmlStreamAttributes a = r.attributes();
        // name64, when present, overrides name; attrname defaults to the field name.
        QString name = pairedOnly(a.value(QLatin1String("name")).toString());
        if (a.hasAttribute(QLatin1String("name64"))) {
            auto decoded = QByteArray::fromBase64Encoding(a.value(QLatin1String("name64")).toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                damaged(QStringLiteral("Feldname ungültig"));
            name = tableText(*decoded);
        }
        const QString attr =
            a.hasAttribute(QLatin1String("attrname")) ? a.value(QLatin1String("attrname")).toString() : name;
        const TFieldType type = typeFromName(a.value(QLatin1String("fieldtype")).toString());
        int width = 0, precision = 0;
        const QString required = a.value(QLatin1String("required")).toString();
        // Refused: empty or repeated field names, empty or repeated attribute names, and the two
        // reserved names.
        if (name.isEmpty() || defs.IndexOf(name) >= 0 || attr.isEmpty() || fieldOfAttr.contains(attr) ||
            attr == attrRecId || attr == attrBase64)
            damaged(QStringLiteral("Feldname \"%1\" leer oder doppelt").arg(msgEscape(name)));
        if (type == ftUnknown)
            damaged(QStringLiteral("Feldtyp \"%1\" unbekannt")
                        .arg(msgEscape(a.value(QLatin1String("fieldtype")))));
        // width and precision may be missing (0) but not negative or non-numeric; required may be
        // missing (not required) or TRUE/FALSE in any letter case.
        if ((a.hasAttribute(QLatin1String("width")) &&
             !parseCount(a.value(QLatin1String("width")).toString(), width)) ||
            (a.hasAttribute(QLatin1String("precision")) &&
             !parseCount(a.value(QLatin1String("precision")).toString(), precision)) ||
            (!required.isEmpty() && required.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0 &&
             required.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0))
            damaged(QStringLiteral("Felddefinition \"%1\" ungültig").arg(msgEscape(name)));
        TFieldDef& def =
            defs.Add(name, type, width, required.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
        def.Precision = precision;
        // Maps the row attribute to the field's index in defs, which readRow looks up per
        // attribute.
        fieldOfAttr.insert(attr, defs.Count() - 1);
    };
    QSet<QString> encoded;
    auto readRow = [&](qint64 rowNumber) {
        const QXmlStreamAttributes a = r.attributes();
        // A row without RECID passes -1 to appendSlot; such rows are refused once table.nextId()
        // has reached tableFileMaxId.
        qint64 id = -1;
        if (a.hasAttribute(attrRecId)) {
            bool ok = false;
            id = a.value(attrRecId).toLongLong(&ok);
            if (!ok || id < 1 || id >= tableFileMaxId)
                damaged(QStringLiteral("RECID in Zeile %1 ungültig").arg(rowNumber));
        } else if (table.nextId() >= tableFileMaxId) {
            damaged(QStringLiteral("zu viele Zeilen"));
        }
        encoded.clear();
        if (a.hasAttribute(attrBase64)) {
            // Empty entries from repeated spaces are dropped; a listed name that matches no
            // attribute of the row has no effect.
            const auto list = a.value(attrBase64).split(u' ', Qt::SkipEmptyParts);
            for (const auto& name : list)
                encoded.insert(name.toString());
        }
        const int slot = table.appendSlot(id);
        // Every attribute other than RECID and BASE64 must name a field; an unknown one makes the
        // file damaged.
        for (const QXmlStreamAttribute& attr : a) {
            const QString name = attr.name().toString();
            if (name == attrRecId || name == attrBase64)
                continue;
            const auto it = fieldOfAttr.constFind(name);
            if (it == fieldOfAttr.constEnd())
                damaged(QStringLiteral("unbekanntes Feld \"%1\" in Zeile %2")
                            .arg(msgEscape(name))
                            .arg(rowNumber));
            if (!storeValue(table, slot, it.value(), attr.value().toString(), encoded.contains(name)))
                damaged(QStringLiteral("ungültiger Wert im Feld \"%1\" in Zeile %2")
                            .arg(msgEscape(defs[it.value()].Name))
                            .arg(rowNumber));
        }
    };

    while (r.readNextStartElement()) {
        // METADATA is accepted once and only before ROWDATA, ROWDATA once and only after it; a
        // repeat or the wrong order is damaged, and other elements are skipped whole.
        if (r.name() == QLatin1String("METADATA") && !haveFields && !haveRows) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("FIELDS")) {
                    while (r.readNextStartElement()) {
                        if (r.name() == QLatin1String("FIELD"))
                            readField();
                        // readField leaves the reader on the FIELD start; without this skip the
                        // FIELD end tag would end the FIELDS loop after the first field.
                        r.skipCurrentElement();
                    }
                } else {
                    r.skipCurrentElement();
                }
            }
            haveFields = true;
            // The columns exist before any row is read; a METADATA without FIELDS leaves defs
            // empty, which is caught below.
            table.reset(defs);
        } else if (r.name() == QLatin1String("ROWDATA") && haveFields && !haveRows) {
            qint64 rowNumber = 0;
            while (r.readNextStartElement()) {
                // Row numbers in messages count ROW elements from 1.
                if (r.name() == QLatin1String("ROW"))
                    readRow(++rowNumber);
                r.skipCurrentElement();
            }
            haveRows = true;
        } else if (r.name() == QLatin1String("ROWDATA") || r.name() == QLatin1String("METADATA")) {
            damaged(QStringLiteral("%1 an falscher Stelle").arg(msgEscape(r.name())));
        } else {
            r.skipCurrentElement();
        }
    }
    // Reads on past the root, so trailing content, and parse errors that stopped the loops above,
    // are reported with line and column.
    while (!r.hasError() && !r.atEnd())
        r.readNext();
    if (r.hasError())
        xmlError();
    if (!haveFields)
        damaged(QStringLiteral("Felddefinitionen fehlen"));
    if (defs.Count() == 0)
        damaged(QStringLiteral("keine Felder"));

    // Every slot's id, from RECID or assigned by appendSlot, is checked for repeats after sorting.
    std::vector<qint64> ids(size_t(table.slotCount()));
    for (int s = 0; s < table.slotCount(); ++s)
        ids[size_t(s)] = table.idOf(s);
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        damaged(QStringLiteral("RECID doppelt"));
    // The table may have handed out ids of records deleted since; those must not come back.
    table.setNextId(nextId);
    out = std::move(table);
}
