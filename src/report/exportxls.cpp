#include "report/exportxls.h"

#include "common/formatting.h"
#include "common/strutil.h"
#include "report/exportgrid.h"

#include <QRegularExpression>

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr int kMaxRows = 16384;
constexpr int kMaxColumns = 256;

void put16(QByteArray& out, int value) {
    const quint16 v = qToLittleEndian(quint16(value));
    out.append(reinterpret_cast<const char*>(&v), 2);
}

void record(QByteArray& out, int type, const QByteArray& data) {
    put16(out, type);
    put16(out, int(data.size()));
    out += data;
}

// What one cell shows: its text and the look of the line's first item in that column.
struct Cell {
    QString text;
    int font = 0;  // index of the FONT record: bit 0 bold, bit 1 italic
    int align = 0; // BIFF horizontal alignment: 1 left, 2 centred, 3 right
};

// Row, column and the three attribute bytes of a BIFF2 cell: default cell format, then number
// format (bits 0-5) and font (bits 6-7), then the horizontal alignment.
QByteArray cellHead(int row, int column, int format, const Cell& cell) {
    QByteArray d;
    put16(d, row);
    put16(d, column);
    d.append(char(0));
    d.append(char((cell.font << 6) | format));
    d.append(char(cell.align));
    return d;
}

// The number format a number text asks for: 1 (two decimals) when written with two, else 0 (General).
int formatOf(const QString& text) {
    const int dec = int(text.indexOf(formatSettings().decimalSeparator));
    return dec >= 0 && text.size() - dec - 1 == 2 ? 1 : 0;
}

double anchorOf(const ReportItem& item) {
    switch (exportHAlign(item)) {
    case Qt::AlignRight:
        return item.rect.right();
    case Qt::AlignHCenter:
        return item.rect.center().x();
    default:
        return item.rect.left();
    }
}

} // namespace

bool xlsNumber(const QString& text, double* value) {
    const TFormatSettings& fs = formatSettings();
    const QString t = text.trimmed();
    const QString dec = QRegularExpression::escape(QString(fs.decimalSeparator));
    QString intPart = QStringLiteral("(?:0|[1-9]\\d*");
    if (!fs.thousandSeparator.isNull()) {
        intPart += QStringLiteral("|[1-9]\\d{0,2}(?:%1\\d{3})+")
                       .arg(QRegularExpression::escape(QString(fs.thousandSeparator)));
    }
    intPart += u')';
    const QRegularExpression re(QStringLiteral("^-?%1(?:%2\\d+)?$").arg(intPart, dec));
    if (!re.match(t).hasMatch())
        return false;
    QString plain = t;
    if (!fs.thousandSeparator.isNull())
        plain.remove(fs.thousandSeparator);
    plain.replace(fs.decimalSeparator, u'.');
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

QByteArray ReportXlsExport::workbook(const std::vector<ReportPage>& pages, QString* error) const {
    std::vector<std::vector<ExportRow>> pageRows;
    std::vector<double> anchors;
    for (const ReportPage& page : pages) {
        pageRows.push_back(exportRows(page));
        for (const ExportRow& row : pageRows.back()) {
            for (const ReportItem* item : row.items)
                anchors.push_back(anchorOf(*item));
        }
    }
    std::sort(anchors.begin(), anchors.end());
    // A column starts at an anchor more than the tolerance right of the previous column's start.
    std::vector<double> columns;
    for (double a : anchors) {
        if (columns.empty() || a > columns.back() + kXlsColumnTolerance)
            columns.push_back(a);
    }
    auto columnOf = [&columns](double anchor) {
        const auto it = std::upper_bound(columns.begin(), columns.end(), anchor + 1e-9);
        return std::max(0, int(it - columns.begin()) - 1);
    };

    // One text per cell, joined when several items of a line share a column.
    std::vector<std::map<int, Cell>> cells;
    std::vector<int> pageBreaks;
    for (size_t p = 0; p < pageRows.size(); ++p) {
        if (p > 0 && !cells.empty())
            pageBreaks.push_back(int(cells.size()));
        for (const ExportRow& row : pageRows[p]) {
            std::map<int, Cell> line;
            for (const ReportItem* item : row.items) {
                Cell& cell = line[columnOf(anchorOf(*item))];
                const QString text = exportLineText(*item).trimmed();
                if (cell.text.isEmpty()) {
                    cell.text = text;
                    cell.font = (item->font.bold ? 1 : 0) | (item->font.italic ? 2 : 0);
                    const int align = exportHAlign(*item);
                    cell.align = align == Qt::AlignRight ? 3 : align == Qt::AlignHCenter ? 2 : 1;
                } else {
                    cell.text += u' ' + text;
                }
            }
            cells.push_back(std::move(line));
        }
    }
    if (int(cells.size()) > kMaxRows || int(columns.size()) > kMaxColumns) {
        if (error) {
            *error = QStringLiteral("Der Report ist zu groß für das Excel-Format (höchstens %1 Zeilen und %2 "
                                    "Spalten).")
                         .arg(kMaxRows)
                         .arg(kMaxColumns);
        }
        return QByteArray();
    }

    QByteArray out;
    QByteArray d;
    put16(d, 0x0002); // BIFF2
    put16(d, 0x0010); // worksheet
    record(out, 0x0009, d);
    d.clear();
    put16(d, 1252);
    record(out, 0x0042, d); // CODEPAGE

    // Four fonts, addressed by two bits of a cell: regular, bold, italic, bold italic; Arial 10 pt.
    for (int f = 0; f < 4; ++f) {
        d.clear();
        put16(d, 200);
        put16(d, f);
        const QByteArray name = "Arial";
        d.append(char(name.size()));
        d += name;
        record(out, 0x0031, d); // FONT
    }
    // Number formats by their position: 0 General, 1 two decimals with grouping.
    const QByteArray formats[] = {"General", "#,##0.00"};
    d.clear();
    put16(d, 2);
    record(out, 0x001F, d); // FORMATCOUNT
    for (const QByteArray& f : formats) {
        d.clear();
        d.append(char(f.size()));
        d += f;
        record(out, 0x001E, d); // FORMAT
    }

    // Column widths in 1/256 of a character: the distance to the next column, at 2 mm a character.
    for (size_t c = 0; c < columns.size(); ++c) {
        const double mm = c + 1 < columns.size() ? columns[c + 1] - columns[c] : 30.0;
        const int width = std::clamp(int(std::lround(mm / 2.0 * 256)), 256 * 4, 256 * 60);
        d.clear();
        d.append(char(c));
        d.append(char(c));
        put16(d, width);
        record(out, 0x0024, d); // COLWIDTH
    }

    d.clear();
    put16(d, 0);
    put16(d, int(cells.size()));
    put16(d, 0);
    put16(d, int(columns.size()));
    record(out, 0x0000, d); // DIMENSIONS: first row, last row + 1, first column, last column + 1

    for (size_t r = 0; r < cells.size(); ++r) {
        for (const auto& [column, cell] : cells[r]) {
            double number = 0;
            if (xlsNumber(cell.text, &number)) {
                d = cellHead(int(r), column, formatOf(cell.text), cell);
                quint64 bits = 0;
                std::memcpy(&bits, &number, 8);
                bits = qToLittleEndian(bits);
                d.append(reinterpret_cast<const char*>(&bits), 8);
                record(out, 0x0003, d); // NUMBER
            } else {
                d = cellHead(int(r), column, 0, cell);
                const QByteArray bytes = toAnsi(cell.text).left(255);
                d.append(char(bytes.size()));
                d += bytes;
                record(out, 0x0004, d); // LABEL
            }
        }
    }

    if (!pageBreaks.empty()) {
        d.clear();
        put16(d, int(pageBreaks.size()));
        for (int row : pageBreaks)
            put16(d, row);
        record(out, 0x001B, d); // HORIZONTALPAGEBREAKS: the rows that start a new page
    }
    record(out, 0x000A, QByteArray()); // EOF
    return out;
}

bool ReportXlsExport::exportPages(const std::vector<ReportPage>& pages, const QString& fileName,
                                  QString* error) {
    if (!checkPages(pages, error))
        return false;
    const QByteArray book = workbook(pages, error);
    if (book.isEmpty())
        return false;
    return writeAtomic(fileName, book, error);
}
