/*
 * Turns the records of an open dataset into export text or bytes. The line writers (delimited,
 * plain text, HTML, XML) append lines, dbXlsFile builds binary spreadsheet records, and
 * dbSaveToFile picks a writer by extension and writes the result to disk in one atomic step. The
 * writers resolve the selection with columnsOf, keep the views quiet with ControlsOff and step
 * through the records with walkRecords, which polls the abort check before each record. The cell
 * writers share the global exportStream, which StreamScope points at dbXlsFile's buffer only while
 * that run lasts. Each text format escapes values in its own way: replaceBreaks for delimited
 * lines, htmlCell for HTML, and escapeMarkup plus referencesAbove for XML.
 */
#include "data/dbexport.h"

#include "common/atomicfile.h"
#include "common/datetime.h"
#include "common/folders.h"
#include "common/strutil.h"
#include "data/fieldkinds.h"
#include "dataset/dataset.h"
#include "dataset/dberror.h"
#include "dataset/field.h"

#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>

// Used by dbCsvLines through replaceBreaks, so a value "a\r\nb" is written as "a|b" and the record
// stays on one line.
const QString lineBreakMark = QStringLiteral("|");
// Only StreamScope changes it in this file, and it restores the previous pointer, so the stream is
// null again after dbXlsFile unless the caller had set it.
QByteArray* exportStream = nullptr;

namespace {

const QString crlf = QStringLiteral("\r\n");
// Width of the name column in dbTextLines; with the default width 90, each text line holds 90 - 14
// = 76 characters of the value.
constexpr int labelIndent = 14;
// Row indexes are written as 16-bit values, so row 0 holds the headings and records fill rows 1 to
// 65535.
constexpr int xlsMaxRow = 65535;

// Keeps the views of a dataset quiet for a run, also when the run throws.
class ControlsOff {
public:
    explicit ControlsOff(TDataSet* ds) : m_ds(ds) { m_ds->DisableControls(); }
    ~ControlsOff() { m_ds->EnableControls(); }
    // Copying is deleted so that each DisableControls is matched by exactly one EnableControls.
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    TDataSet* m_ds;
};

// field is the name read from the dataset and heading the label written for it; without "->" both
// are the same text.
struct Column {
    QString field;
    QString heading;
};

// The selection resolved, each entry split at "->" into the field and its heading.
QList<Column> columnsOf(const TDataSet* ds, const QString& selection) {
    QStringList entries;
    fieldSel(ds, entries, selection);
    QList<Column> columns;
    for (const QString& entry : entries) {
        // Only the first arrow splits the entry: "Preis->Price" gives field "Preis" and heading
        // "Price", while "a->b->c" gives field "a" and heading "b->c".
        const int arrow = entry.indexOf(QLatin1String("->"));
        if (arrow < 0)
            columns.append({entry, entry});
        else
            columns.append({entry.left(arrow), entry.mid(arrow + 2)});
    }
    return columns;
}

bool usable(const TDataSet* ds) {
    return ds && ds->Active();
}

// Runs body on count records (0 or less: every record from the first, else from the current one)
// and steps on after each; returns how many were done. The abort check is asked before each record.
template <typename Body> int walkRecords(TDataSet* ds, int count, const TAbortCheck& aborted, Body body) {
    // A positive count continues from the current record without rewinding, so the caller
    // positions the dataset first.
    if (count <= 0)
        ds->First();
    int done = 0;
    while (!ds->Eof() && (count <= 0 || done < count)) {
        // The check comes before the body, so an abort leaves the current record unwritten and the
        // cursor on it.
        if (aborted && aborted())
            break;
        body();
        ++done;
        ds->Next();
    }
    return done;
}

// Every line break of a value (CR LF, then a lone LF or CR) replaced by mark.
QString replaceBreaks(QString text, const QString& mark) {
    // CR LF goes first so the pair becomes one mark: "a\r\nb" gives "a|b", not "a||b".
    text.replace(crlf, mark);
    text.replace(QLatin1Char('\n'), mark);
    text.replace(QLatin1Char('\r'), mark);
    return text;
}

// "&", "<", ">" and '"' as entities: text that is safe in element content and attribute values.
QString escapeMarkup(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A single pass over the input, so an input "&lt;" comes out as "&amp;lt;" and is shown as
        // typed.
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Every character above `highest` as a numeric character reference; control characters that
// markup cannot hold (below blank, but TAB, LF and CR) as blanks.
QString referencesAbove(const QString& text, char32_t highest) {
    QString out;
    out.reserve(text.size());
    // toUcs4 joins surrogate pairs, so a character beyond the BMP becomes one reference; U+1F600
    // gives "&#128512;".
    for (const char32_t code : text.toUcs4()) {
        if (code < 0x20 && code != '\t' && code != '\n' && code != '\r')
            out += QLatin1Char(' ');
        else if (code > highest)
            out += QStringLiteral("&#%1;").arg(static_cast<uint>(code));
        else
            out += QString::fromUcs4(&code, 1);
    }
    return out;
}

// An HTML cell: "&" first (htmlText leaves it alone), then umlauts, "<", ">", '"', blanks and line
// breaks by htmlText, then whatever is still beyond ASCII as references, so the page reads the same
// in any 8-bit or UTF-8 reader.
QString htmlCell(const QString& text) {
    QString cell = replStr(text, QStringLiteral("&"), QStringLiteral("&amp;"));
    cell = htmlText(cell, 2);
    cell.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // With the limit 0x7f only ASCII stays literal; an "é" that htmlText left alone becomes
    // "&#233;".
    return referencesAbove(cell, 0x7f);
}

// A field name as an XML element name: letters, digits, "_", "-" and "." kept (ASCII only), any
// other character "_", and "_" in front of a name that does not begin with a letter or "_".
QString xmlName(const QString& name) {
    QString out;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // ASCII ranges are tested directly because QChar's own letter test would also pass letters
        // outside ASCII.
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '_' || u == '-' || u == '.';
        out += ok ? c : QLatin1Char('_');
    }
    // "Preis (€)" becomes "Preis____", "1st" becomes "_1st", and "xmlData" becomes "_xmlData",
    // since XML keeps names that begin with "xml" for itself.
    if (out.isEmpty() || !(out.at(0).isLetter() || out.at(0) == QLatin1Char('_')) ||
        out.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        out.prepend(QLatin1Char('_'));
    return out;
}

QString timeStamp() {
    return dateTimeToStr(nowDateTime());
}

QString extensionOf(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    // Only the file part is searched, so a dot in a folder name does not count; "Liste.CSV" gives
    // ".csv", and "daten" gives an empty string.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// True when ext is the whole of full or a leading part of it (an empty extension never is).
bool leadingPartOf(const QString& ext, const QString& full) {
    // Without the empty check a name without an extension would count as a leading part of ".htm"
    // and be written as HTML.
    return !ext.isEmpty() && full.startsWith(ext);
}

// Every record begins with its 16-bit type and the 16-bit length of the bytes that follow, both
// little-endian.
void putRecordHead(QByteArray& out, quint16 type, quint16 length) {
    char head[4];
    qToLittleEndian<quint16>(type, head);
    qToLittleEndian<quint16>(length, head + 2);
    out.append(head, 4);
}

// The length passed in must count these 6 bytes plus the value; row and column are cut to 16 bits.
void putCellHead(QByteArray& out, quint16 type, quint16 length, int column, int row) {
    putRecordHead(out, type, length);
    char cell[6];
    qToLittleEndian<quint16>(static_cast<quint16>(row), cell);
    qToLittleEndian<quint16>(static_cast<quint16>(column), cell + 2);
    qToLittleEndian<quint16>(0, cell + 4); // format
    out.append(cell, 6);
}

void writeAtomically(const QString& fileName, const QByteArray& bytes) {
    QString error;
    // The message that writeFileAtomic reports is carried to the caller in the exception.
    if (!writeFileAtomic(fileName, bytes, &error))
        throw EDatabaseError(error);
}

// Points exportStream at a buffer for the life of the object.
class StreamScope {
public:
    // The destructor also runs when the run throws, so exportStream is never left pointing at a
    // buffer that has gone.
    explicit StreamScope(QByteArray* buffer) : m_previous(exportStream) { exportStream = buffer; }
    ~StreamScope() { exportStream = m_previous; }
    StreamScope(const StreamScope&) = delete;
    StreamScope& operator=(const StreamScope&) = delete;

private:
    QByteArray* m_previous;
};

} // namespace

void xlsNumber(int column, int row, double value) {
    if (!exportStream)
        return;
    // Length 14 is the 6 bytes of row, column and format plus the 8-byte double.
    putCellHead(*exportStream, 0x0203, 14, column, row);
    char bytes[8];
    quint64 bits = 0;
    // memcpy copies the bit pattern of the double into an integer, which is then stored
    // little-endian.
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, bytes);
    exportStream->append(bytes, 8);
}

void xlsLabel(int column, int row, const QString& text) {
    if (!exportStream)
        return;
    QByteArray bytes = toAnsi(replStr(text, crlf, QStringLiteral("\n")));
    bytes.truncate(0xffff - 8); // the record length is 16 bit and counts 8 more bytes
    // The 8 extra bytes are the 6 cell bytes and the 2-byte byte count.
    putCellHead(*exportStream, 0x0204, static_cast<quint16>(8 + bytes.size()), column, row);
    char length[2];
    qToLittleEndian<quint16>(static_cast<quint16>(bytes.size()), length);
    exportStream->append(length, 2);
    exportStream->append(bytes);
}

int dbXlsFile(TDataSet* dataSet, const QString& fileName, const QString& selection, int count,
              const TAbortCheck& aborted) {
    if (!usable(dataSet) || fileName.isEmpty())
        return 0;
    // Declared before the scope, so the stream is reset first and the views are switched on again
    // last, also on a throw.
    ControlsOff quiet(dataSet);
    QByteArray buffer;
    StreamScope scope(&buffer);
    putRecordHead(buffer, 0x0809, 8);
    buffer.append("\x00\x00\x10\x00\x00\x00\x00\x00", 8); // version, worksheet, build, year

    const QList<Column> columns = columnsOf(dataSet, selection);
    enum class Cell { integer, real, text };
    QList<Cell> cells;
    // Headings go into row 0, and the kind of each column is decided once here instead of at every
    // record.
    for (int c = 0; c < columns.size(); ++c) {
        xlsLabel(c, 0, columns[c].heading);
        const QString& f = columns[c].field;
        // Currency and BCD pass "i" as well as "f"; they keep their fraction, so "f" is asked first.
        cells.append(isFieldKind(dataSet, f, QStringLiteral("f"))   ? Cell::real
                     : isFieldKind(dataSet, f, QStringLiteral("i")) ? Cell::integer
                                                                    : Cell::text);
    }
    bool stopped = false;
    int row = 0;
    // walkRecords returns a count either way; the wrapper notes whether the check answered true,
    // so an abort can be told apart from the end of the data.
    walkRecords(dataSet, count, aborted ? TAbortCheck([&] { return stopped = aborted(); }) : TAbortCheck(),
                [&] {
                    // Tested before the increment: records 1 to 65535 get rows, and the 65536th
                    // throws before any file is written.
                    if (row == xlsMaxRow)
                        throw EDatabaseError(
                            QStringLiteral("Die Tabelle hat mehr Datensätze, als eine .xls-Datei fassen "
                                           "kann (höchstens %1).")
                                .arg(xlsMaxRow));
                    ++row;
                    for (int c = 0; c < columns.size(); ++c) {
                        const QString& f = columns[c].field;
                        switch (cells[c]) {
                        case Cell::real:
                            xlsNumber(c, row, getFieldVar(dataSet, f).toDouble());
                            break;
                        case Cell::integer:
                            // trunc drops the fraction toward zero: 12.75 gives 12 and -3.9 gives
                            // -3.
                            xlsNumber(c, row, std::trunc(getFieldVar(dataSet, f).toDouble()));
                            break;
                        case Cell::text:
                            xlsLabel(c, row, getFieldStr(dataSet, f));
                            break;
                        }
                    }
                });
    // An aborted run returns before writing, so an existing file keeps its old content.
    if (stopped)
        return 0;
    // The end record follows the last row and carries no data.
    putRecordHead(buffer, 0x000A, 0);
    writeAtomically(fileName, buffer);
    return row;
}

int dbCsvLines(TDataSet* dataSet, QStringList& lines, const QString& selection, const QString& delimiter,
               int count, bool heading, const TAbortCheck& aborted) {
    // Cleared before the checks, so an unusable dataset leaves an empty list.
    lines.clear();
    if (!usable(dataSet))
        return 0;
    ControlsOff quiet(dataSet);
    const QList<Column> columns = columnsOf(dataSet, selection);
    if (heading) {
        QStringList headings;
        for (const Column& c : columns)
            headings.append(c.heading);
        lines.append(headings.join(delimiter));
    }
    // The start is saved so that both the normal end and a throw put the cursor back where it was.
    const TBookmark start = dataSet->GetBookmark();
    int written = 0;
    try {
        written = walkRecords(dataSet, count, aborted, [&] {
            QStringList values;
            for (const Column& c : columns)
                values.append(replaceBreaks(fieldText(dataSet, c.field), lineBreakMark));
            lines.append(values.join(delimiter));
        });
    } catch (...) {
        // The record may have gone during the walk; then the cursor stays where the walk stopped.
        if (dataSet->BookmarkValid(start))
            dataSet->GotoBookmark(start);
        throw;
    }
    if (dataSet->BookmarkValid(start))
        dataSet->GotoBookmark(start);
    return written;
}

int dbTextLines(TDataSet* dataSet, QStringList& lines, const QString& selection, int count, int width,
                const TAbortCheck& aborted) {
    if (!usable(dataSet) || dataSet->RecordCount() == 0)
        return 0;
    ControlsOff quiet(dataSet);
    const QList<Column> columns = columnsOf(dataSet, selection);
    // A negative width gives an empty separator, and room below is never less than 1, so the
    // wrapping loop always moves on.
    const QString separator(qMax(width, 0), QLatin1Char('-'));
    const QString indent(labelIndent, QLatin1Char(' '));
    const int room = qMax(width - labelIndent, 1);
    // With count 1 the lines describe just the current record and need no separators.
    const bool separated = count != 1;
    const int written = walkRecords(dataSet, count, aborted, [&] {
        if (separated)
            lines.append(separator);
        for (const Column& c : columns) {
            const QString text = fieldText(dataSet, c.field).trimmed();
            if (text.isEmpty())
                continue;
            // "Ort" gives "Ort: " padded with blanks to 14 characters; later lines of the same
            // field use indent instead.
            QString lead = padRight(c.field + QStringLiteral(": "), labelIndent);
            const QStringList parts = replaceBreaks(text, QStringLiteral("\n")).split(QLatin1Char('\n'));
            for (const QString& part : parts) {
                int at = 0;
                // do-while, so an empty part (a blank line inside the text) still gives one line;
                // a part of 160 characters with room 76 gives pieces at 0, 76 and 152.
                do {
                    lines.append(lead + part.mid(at, room));
                    lead = indent;
                    at += room;
                } while (at < part.size());
            }
        }
    });
    // The closing separator is added only when a record was written, so an empty walk adds no
    // line.
    if (separated && written > 0)
        lines.append(separator);
    return written;
}

int dbHtmlTable(TDataSet* dataSet, QStringList& lines, const QString& selection, int count,
                const TAbortCheck& aborted) {
    if (!usable(dataSet))
        return 0;
    ControlsOff quiet(dataSet);
    // Opened before the try, so the catch can close it and the caller's lines stay balanced.
    lines.append(QStringLiteral(
        R"(<table border="1" cellpadding="0" cellspacing="0" bordercolor="#C0C0C0" width="100%">)"));
    try {
        const QList<Column> columns = columnsOf(dataSet, selection);
        QStringList kinds;
        lines.append(QStringLiteral(" <tr>"));
        for (const Column& c : columns) {
            // The kind gives the cell classes; dbHtmlPage styles td_n right-aligned and td_b
            // centered.
            kinds.append(fieldKind(dataSet, c.field, 0));
            lines.append(
                QStringLiteral("  <th class=\"th_%1\">%2</th>").arg(kinds.last(), htmlCell(c.heading)));
        }
        lines.append(QStringLiteral(" </tr>"));
        const int written = walkRecords(dataSet, count, aborted, [&] {
            lines.append(QStringLiteral(" <tr>"));
            for (int i = 0; i < columns.size(); ++i) {
                const QString text = fieldText(dataSet, columns[i].field).trimmed();
                lines.append(QStringLiteral("  <td class=\"td_%1\">%2</td>")
                                 .arg(kinds[i], text.isEmpty() ? QStringLiteral("&nbsp;") : htmlCell(text)));
            }
            lines.append(QStringLiteral(" </tr>"));
        });
        lines.append(QStringLiteral("</table>"));
        return written;
    } catch (...) {
        lines.append(QStringLiteral("</table>"));
        throw;
    }
}

int dbHtmlPage(TDataSet* dataSet, QStringList& lines, const QString& fileName, const QString& selection,
               int count, const TAbortCheck& aborted) {
    QString title = dataSet ? dataSet->Name() : QString();
    int lower = 0;
    // Skips characters from the start until one with a code below 'a'; the rest is the title.
    while (lower < title.size() && title.at(lower).unicode() >= 'a')
        ++lower;
    title = title.mid(lower);
    if (title.isEmpty())
        title = QFileInfo(fileName).completeBaseName();
    // Taken once, so the comment at the top and the line under the table show the same time.
    const QString stamp = timeStamp();
    lines << QStringLiteral("<html>") << QStringLiteral("<!-- %1 / %2 -->").arg(appVersion, stamp)
          << QStringLiteral("<head>") << QStringLiteral("<title>Tabelle</title>") << QStringLiteral("<style>")
          << QStringLiteral("<!--") << QStringLiteral(".td_n {text-align: right}")
          << QStringLiteral(".td_b {text-align: center}") << QStringLiteral("-->")
          << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<body>")
          << QStringLiteral("<h1>%1</h1>").arg(referencesAbove(escapeMarkup(title), 0x7f));
    const int written = dbHtmlTable(dataSet, lines, selection, count, aborted);
    lines << QStringLiteral("<p>%1</p>").arg(stamp) << QStringLiteral("</body>") << QStringLiteral("</html>");
    return written;
}

int dbXmlTable(TDataSet* dataSet, QStringList& lines, const QString& selection, int count,
               const TAbortCheck& aborted) {
    if (!usable(dataSet))
        return 0;
    ControlsOff quiet(dataSet);
    // Every character above 0xff becomes a reference, so the toLatin1 in dbSaveToFile loses
    // nothing.
    const auto latin1 = [](const QString& text) { return referencesAbove(text, 0xff); };
    lines << QStringLiteral(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)")
          << latin1(QStringLiteral("<!-- %1 / %2 -->")
                        .arg(replStr(appVersion, QStringLiteral("--"), QStringLiteral("- -")), timeStamp()))
          << QStringLiteral(" <table>");
    try {
        const QList<Column> columns = columnsOf(dataSet, selection);
        QStringList kinds, names;
        lines.append(QStringLiteral(" <tr>"));
        for (const Column& c : columns) {
            kinds.append(fieldKind(dataSet, c.field, 0));
            // Element names are derived once per column; two fields whose names differ only in
            // dropped characters get the same element name.
            names.append(xmlName(c.field));
            lines.append(QStringLiteral("  <th class=\"th_%1\">%2</th>")
                             .arg(kinds.last(), latin1(escapeMarkup(c.heading))));
        }
        lines.append(QStringLiteral(" </tr>"));
        const int written = walkRecords(dataSet, count, aborted, [&] {
            lines.append(QStringLiteral(" <tr>"));
            for (int i = 0; i < columns.size(); ++i) {
                const QString text = fieldText(dataSet, columns[i].field).trimmed();
                lines.append(QStringLiteral("  <%1 class=\"td_%2\">%3</%1>")
                                 .arg(names[i], kinds[i], latin1(escapeMarkup(text))));
            }
            lines.append(QStringLiteral(" </tr>"));
        });
        lines.append(QStringLiteral(" </table>"));
        return written;
    } catch (...) {
        lines.append(QStringLiteral(" </table>"));
        throw;
    }
}

int dbSaveToFile(TDataSet* dataSet, const QString& fileName, const QString& selection, int count,
                 const QString& delimiter, const TAbortCheck& aborted) {
    if (fileName.isEmpty() || !usable(dataSet))
        return 0; // a closed table has nothing to export and must not empty an existing file
    // The extension is lower-cased, so "DATEN.XLS" also takes the spreadsheet path.
    const QString ext = extensionOf(fileName);
    if (ext == QLatin1String(".xls"))
        return dbXlsFile(dataSet, fileName, selection, 0, aborted);

    bool stopped = false;
    // Same wrapper as in dbXlsFile: stopped tells an abort apart from a run that simply found no
    // records.
    const TAbortCheck check = aborted ? TAbortCheck([&] { return stopped = aborted(); }) : TAbortCheck();
    const QString target = getFileName(fileName);
    QStringList lines;
    int written = 0;
    bool xml = false;
    if (leadingPartOf(ext, QStringLiteral(".htm"))) {
        written = dbHtmlPage(dataSet, lines, target, selection, count, check);
    } else if (leadingPartOf(ext, QStringLiteral(".xml"))) {
        written = dbXmlTable(dataSet, lines, selection, count, check);
        xml = true;
    } else {
        // An explicit delimiter wins; "x.csv" with none gets ";", and "x.txt" gets a TAB.
        const QString delim = !delimiter.isEmpty() ? delimiter
                                                   : (ext == QLatin1String(".csv") ? QStringLiteral(";")
                                                                                   : QStringLiteral("\t"));
        written = dbCsvLines(dataSet, lines, selection, delim, count, true, check);
    }
    if (stopped)
        return 0;
    // Each line ends in CR LF, including the last; an empty list gives an empty file.
    QString text = lines.join(crlf);
    if (!lines.isEmpty())
        text += crlf;
    // The XML is written in the encoding it declares; every other format is written as UTF-8
    // without a byte-order mark.
    writeAtomically(target, xml ? text.toLatin1() : text.toUtf8());
    return written;
}
