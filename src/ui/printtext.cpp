/*
 * Prints a list of text lines on the shared printer as a line printer would. printText builds a
 * TTextDevice, which opens a QPainter on the printer and sets the font. writeLine then moves a
 * vertical position down by the font's line spacing and starts a new sheet when the next line
 * would not fit. printText adds a heading block per page, with the date, time and page
 * placeholders filled in and a dash rule below it. It closes the device before showing the
 * finished message.
 */
#include "ui/printtext.h"

#include "common/datetime.h"
#include "common/error.h"
#include "common/folders.h"
#include "common/messages.h"
#include "ui/printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace {

// The printer driven like a line printer: lines go below each other and a full page continues on
// the next sheet by itself.
class TTextDevice {
public:
    TTextDevice(QPrinter& printer, const QString& fontName) : m_printer(printer) {
        if (!m_painter.begin(&m_printer))
            throw ECommonError(QStringLiteral("Der Drucker kann nicht geöffnet werden."));
        if (!fontName.isEmpty()) {
            QFont font(fontName);
            font.setPointSizeF(9);
            font.setFixedPitch(true);
            m_painter.setFont(font);
        }
        // The metrics are taken against the painter's device, so ascent and spacing come out in
        // printer pixels rather than screen pixels.
        const QFontMetricsF metrics(m_painter.font(), m_painter.device());
        m_ascent = metrics.ascent();
        m_lineHeight = metrics.lineSpacing();
    }

    void writeLine(const QString& text) {
        // The m_y > 0 test lets a line print at the top of a sheet even when it is taller than the
        // page, instead of feeding pages without end.
        if (m_y > 0 && m_y + m_lineHeight > m_painter.device()->height())
            formFeed();
        // A blank line draws nothing and only moves the position down.
        if (!text.trimmed().isEmpty())
            m_painter.drawText(QPointF(0, m_y + m_ascent), text);
        m_y += m_lineHeight;
    }

    void formFeed() {
        m_printer.newPage();
        m_y = 0;
    }

    void close() { m_painter.end(); }

private:
    QPrinter& m_printer;
    QPainter m_painter;
    qreal m_ascent = 0;
    qreal m_lineHeight = 0;
    qreal m_y = 0;
};

} // namespace

QString printFontName(const QString& font) {
    const QString letter = font.toUpper();
    if (letter == QLatin1String("A"))
        return QStringLiteral("Arial");
    if (letter == QLatin1String("C"))
        return QStringLiteral("Courier new");
    if (letter == QLatin1String("T"))
        return QStringLiteral("Times Roman");
    return font;
}

void printText(const QStringList& lines, const QString& heading, const QString& font, int margin,
               int ruleWidth) {
    QPrinter& printer = currentPrinter();
    printer.setDocName(applicationTitle());
    TTextDevice device(printer, printFontName(font));

    const QString indent(qMax(0, margin), QLatin1Char(' '));
    QString head = heading;
    head.replace(QLatin1String("#d"), dateToStr(todayDate()));
    head.replace(QLatin1String("#t"), timeToStr(nowDateTime()));
    const QString rule(qMax(0, ruleWidth), QLatin1Char('-'));

    int onPage = 0;
    int page = 0;
    for (const QString& line : lines) {
        // With a rule, the line count restarts every 70 lines so the heading block repeats. With
        // ruleWidth 0, onPage never returns to 0 and the heading appears only once.
        if (ruleWidth > 0 && onPage == 70)
            onPage = 0;
        if (onPage == 0 && !head.isEmpty()) {
            ++page;
            // The first heading goes on the sheet that is already open; each later one forces a
            // new sheet.
            if (page > 1)
                device.formFeed();
            device.writeLine(QString());
            device.writeLine(QString());
            // "#p" is replaced in a copy, so head keeps the placeholder for the next page.
            device.writeLine(indent + QString(head).replace(QLatin1String("#p"), QString::number(page)));
            device.writeLine(indent + rule);
        }
        device.writeLine(indent + line);
        ++onPage;
    }
    device.close();
    showMsg(QStringLiteral("Druck beendet"), QStringLiteral("i"));
}
