// Table export writers: a dataset's selected fields written to a file whose format follows its
// extension (binary spreadsheet, HTML page, XML, delimited text) or into lists of text lines.
//
// Every writer takes a field selection (see fieldSel; an entry "field->Heading" writes the field's
// values under that heading) and a record count: 0 writes every record from the first, n writes n
// records from the current one. Values are written as export texts (fieldText). The views of the
// dataset stay quiet while a writer runs; unless said otherwise the dataset ends on the record after
// the last one written. A failure of the dataset ends a writer and is raised to its caller.
//
// Long runs poll the abort check once per record; a check that answers true ends the run early (a
// file writer then leaves the file as it was). The default check never aborts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;

using TAbortCheck = std::function<bool()>;

// The mark that stands for a line break inside a value of a delimited line ("|").
extern const QString lineBreakMark;

// Writes the records to fileName by its extension (letter case ignored) and returns the number of
// records written; 0 (and no file written) for an empty file name, a null or closed dataset or an
// aborted run.
// - ".xls": dbXlsFile with the file name as given and every record (count is ignored);
// - ".htm" or a leading part of it (".h", ".ht"; not ".html"): the HTML page (dbHtmlPage);
// - ".xml" or a leading part of it: the XML lines (dbXmlTable), as ISO-8859-1 bytes;
// - anything else: delimited lines with a heading line (dbCsvLines); an empty delimiter means
//   ";" for ".csv" and TAB otherwise.
// The text formats are written as lines ended by CR LF, in UTF-8 without a byte-order mark (the XML
// in the encoding it declares), to the name resolved by getFileName. The file is replaced
// atomically and only when the writer finished: a failure or an abort leaves an existing file of
// that name whole. A file that cannot be written raises EDatabaseError with the German message.
int dbSaveToFile(TDataSet* dataSet, const QString& fileName, const QString& selection = QString(),
                 int count = 0, const QString& delimiter = QString(), const TAbortCheck& aborted = {});

// The binary spreadsheet: a start record, the headings as text cells in row 0, record r in row r,
// the selection's n-th entry in column n, then an end record. Integer fields give number cells with
// their whole value, float, currency and BCD fields number cells with their full value (so 12.75
// stays 12.75), every other field a text cell with getFieldStr. Returns the number of records
// written. The file (name used as given) is replaced atomically at the end; a failure, an abort
// (which returns 0) or more records than the format's 65535 rows leave an existing file whole, the
// last two raising EDatabaseError.
int dbXlsFile(TDataSet* dataSet, const QString& fileName, const QString& selection = QString(), int count = 0,
              const TAbortCheck& aborted = {});

// The stream the cell writers append to; dbXlsFile points it at its buffer while it runs. The cell
// writers do nothing while it is null.
extern QByteArray* exportStream;
// One number cell record (type 0x0203): column, row, format 0 and the value as IEEE double, all
// little-endian.
void xlsNumber(int column, int row, double value);
// One text cell record (type 0x0204): column, row, format 0, the byte count and the text in
// Windows-1252 (characters it lacks become "?"), every CR LF turned into LF. A text longer than a
// record can hold is cut.
void xlsLabel(int column, int row, const QString& text);

// Clears lines and fills them with delimited lines: with heading, the headings joined by the
// delimiter, then one line per record with the export texts joined by the delimiter. A line break
// inside a value (CR LF, LF or CR) becomes lineBreakMark; values are neither quoted nor escaped.
// Returns the number of records written; the dataset returns to the record it started on.
int dbCsvLines(TDataSet* dataSet, QStringList& lines, const QString& selection, const QString& delimiter,
               int count = 0, bool heading = true, const TAbortCheck& aborted = {});

// Adds a text list of the records for a line width: a separator line of width "-" before every
// record and after the last one (none when count is 1); per field with a non-empty export text one
// line "Name: " padded to 14 characters, then the trimmed text. A text with line breaks gives one
// line per part, a part longer than width - 14 continues on the next line; continuation lines
// begin with 14 blanks. Nothing for a null, closed or empty dataset. Returns the records written.
int dbTextLines(TDataSet* dataSet, QStringList& lines, const QString& selection, int count = 0,
                int width = 90, const TAbortCheck& aborted = {});

// Adds an HTML table: the table tag, a heading row of "th_<kind>" cells, one row of "td_<kind>"
// cells per record (kind: fieldKind mode 0), and "</table>", which is added also when the run
// fails. A cell holds the trimmed export text with "&", "<", ">", '"', umlauts, ß and blanks as
// entities, line breaks as "<br>" and other characters beyond ASCII as numeric character
// references, "&nbsp;" when empty. Returns the number of records written.
int dbHtmlTable(TDataSet* dataSet, QStringList& lines, const QString& selection, int count = 0,
                const TAbortCheck& aborted = {});

// Adds the HTML page around dbHtmlTable: head with the style of the number and boolean cells, the
// title as heading, and the date and time of writing below the table. The title is the dataset's
// component name without its leading lower-case characters ("aKalvex" gives "Kalvex"), or when
// nothing is left the file name without folder and extension. Returns the number of records written.
int dbHtmlPage(TDataSet* dataSet, QStringList& lines, const QString& fileName, const QString& selection,
               int count = 0, const TAbortCheck& aborted = {});

// Adds the XML lines: the declaration of ISO-8859-1, a comment with program version and time,
// " <table>", a heading row, one row per record with an element per field named after the field
// (characters a name cannot hold become "_") holding the trimmed export text, and " </table>",
// which is added also when the run fails. "&", "<", ">" are escaped, characters beyond ISO-8859-1
// are numeric character references and control characters that XML forbids become blanks, so
// every line is pure ISO-8859-1 text. Returns the number of records written.
int dbXmlTable(TDataSet* dataSet, QStringList& lines, const QString& selection, int count = 0,
               const TAbortCheck& aborted = {});
