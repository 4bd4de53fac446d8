/*
 * Turns the XML template format into a ReportTemplate in one forward pass over a QXmlStreamReader,
 * descending report → page → band → object. Each text's "[...]" parts are compiled into
 * expressions as the text is read. The aggregates the parser appends are tagged with their band
 * and source place, and are bound to their data bands only after the whole document is read. Every
 * fault is thrown as a TemplateFailure whose message gives a 1-based line and column.
 * readReportTemplate turns that failure into a null result plus an error text.
 */
#include "report/reporttemplate_p.h"

#include "report/exprparse_p.h"
#include "report/reporterror_p.h"

#include <QXmlStreamReader>

#include <cmath>

namespace {

// A band without a source prints this many rows at most; more would only exhaust memory and time.
constexpr int kMaxRowCount = 100000;

// The classic desktop's system colours by index, so a template prints the same on every desktop.
QColor systemColor(int index) {
    static const QRgb table[] = {
        0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, // 0..7
        0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, // 8..15
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, // 16..23
        0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,           // 24..30
    };
    // An index past the table gives an invalid colour; parseReportColor then reports the text as
    // no colour.
    if (index < 0 || index >= int(sizeof(table) / sizeof(table[0])))
        return QColor();
    return QColor(table[index]);
}

struct NamedColor {
    const char* name;
    int system; // -1: rgb
    QRgb rgb;
};

// An entry with a non-negative system value takes its colour from systemColor by that index; an
// entry with -1 uses rgb. The plain and "cl"-prefixed spellings map to the same colour.
const NamedColor namedColors[] = {
    {"windowtext", 8, 0},       {"clwindowtext", 8, 0},    {"window", 5, 0},
    {"clwindow", 5, 0},         {"btnface", 15, 0},        {"clbtnface", 15, 0},
    {"3dlight", 22, 0},         {"cl3dlight", 22, 0},      {"btnshadow", 16, 0},
    {"clbtnshadow", 16, 0},     {"graytext", 17, 0},       {"clgraytext", 17, 0},
    {"clblack", -1, 0x000000},  {"clwhite", -1, 0xFFFFFF}, {"clred", -1, 0xFF0000},
    {"clgreen", -1, 0x008000},  {"clblue", -1, 0x0000FF},  {"clgray", -1, 0x808080},
    {"clsilver", -1, 0xC0C0C0}, {"clnavy", -1, 0x000080},
};

// Carries a finished "Zeile …, Spalte …" message. It is thrown only inside Reader and caught in
// readReportTemplate.
struct TemplateFailure {
    QString message;
};

// attr() and has() read the attributes of the token the reader stands on. Every attribute of an
// element must therefore be read before the reader moves into its children or its text.
class Reader {
public:
    // m_data keeps the raw bytes for the prolog check. m_text is the decoded text, without a
    // leading byte-order mark, which elementStart searches so that its places agree with the
    // reader's character offsets.
    explicit Reader(const QByteArray& xml) : m_data(xml), m_xml(xml) {
        // Places are counted in characters of the text, as the stream reader counts them.
        m_text = QString::fromUtf8(xml);
        if (m_text.startsWith(QChar(0xFEFF)))
            m_text.remove(0, 1);
    }

    std::unique_ptr<ReportTemplate> read() {
        m_t = std::make_unique<ReportTemplate>();
        // Leading whitespace is tolerated, and so is a UTF-8 byte-order mark directly before
        // "<?xml".
        if (!m_data.trimmed().startsWith("<?xml") && !m_data.startsWith("\xEF\xBB\xBF<?xml"))
            throw located(1, 1, QStringLiteral("keine XML-Vorlage (sie beginnt nicht mit \"<?xml\")"));
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                if (m_xml.name() != QLatin1String("report"))
                    throw here(QStringLiteral("Element \"report\" erwartet statt \"%1\"").arg(m_xml.name()));
                readReport();
            }
        }
        if (m_xml.hasError())
            throw xmlFailure();
        if (!m_sawReport)
            throw here(QStringLiteral("Element \"report\" fehlt"));
        // Runs last so that a SUM may name a data band that appears later in the document.
        resolveSums();
        return std::move(m_t);
    }

private:
    using Failure = TemplateFailure;

    Failure located(qint64 line, qint64 column, const QString& what) const {
        return Failure{QStringLiteral("Zeile %1, Spalte %2: %3").arg(line).arg(column).arg(what)};
    }
    // At the start of the element just read (its "<"), 1-based.
    std::pair<qint64, qint64> elementStart() const {
        // Searches backwards from the reader's character offset for the "<" that opened the
        // current element. If no "<" is found, it falls back to the reader's own line and column.
        const qint64 end = std::min<qint64>(m_xml.characterOffset(), m_text.size());
        const qsizetype lt = m_text.lastIndexOf(QLatin1Char('<'), std::max<qint64>(0, end - 1));
        if (lt < 0)
            return {m_xml.lineNumber(), m_xml.columnNumber() + 1};
        const QStringView before = QStringView(m_text).left(lt);
        return {before.count(QLatin1Char('\n')) + 1, lt - before.lastIndexOf(QLatin1Char('\n'))};
    }
    Failure here(const QString& what) const {
        const auto place = elementStart();
        return located(place.first, place.second, what);
    }
    Failure xmlFailure() const {
        // The reader's column is one less than the 1-based columns elementStart reports, hence the
        // +1.
        return located(m_xml.lineNumber(), m_xml.columnNumber() + 1, m_xml.errorString());
    }

    QString attr(const char* name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }
    bool has(const char* name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }

    // An absent attribute gives the fallback; surrounding spaces are ignored. Any present text
    // that is not a finite number throws, even when a fallback exists.
    double number(const char* name, double fallback) const {
        if (!has(name))
            return fallback;
        bool ok = false;
        const double v = attr(name).trimmed().toDouble(&ok);
        // "nan" and "inf" read as numbers but would slip past every range check below.
        if (!ok || !std::isfinite(v))
            throw here(QStringLiteral("Attribut \"%1\": Zahl erwartet statt \"%2\"")
                           .arg(QLatin1String(name), attr(name)));
        return v;
    }

    // Accepts true/1/yes and false/0/no, ignoring case and surrounding spaces; any other word
    // throws.
    bool flag(const char* name, bool fallback) const {
        if (!has(name))
            return fallback;
        const QString v = attr(name).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0") || v == QLatin1String("no"))
            return false;
        throw here(QStringLiteral("Attribut \"%1\": true oder false erwartet statt \"%2\"")
                       .arg(QLatin1String(name), attr(name)));
    }

    QColor color(const char* name, const QColor& fallback) const {
        if (!has(name))
            return fallback;
        QColor c;
        if (!parseReportColor(attr(name), c))
            throw here(
                QStringLiteral("Attribut \"%1\": keine Farbe \"%2\"").arg(QLatin1String(name), attr(name)));
        return c;
    }

    // The font attributes "font", "size" and "style" ("bold italic underline" in any order) over
    // an inherited font.
    ReportFont font(ReportFont f) const {
        if (has("font"))
            f.family = attr("font");
        // The size must lie between 1 and 1000 and is truncated, so size="12.7" gives a 12-pixel
        // font.
        if (has("size")) {
            const double size = number("size", f.pixelSize);
            if (size < 1 || size > 1000)
                throw here(QStringLiteral("Attribut \"size\": Schriftgröße %1 ungültig").arg(attr("size")));
            f.pixelSize = int(size);
        }
        if (has("style")) {
            // A given style replaces the inherited bold, italic and underline flags instead of
            // adding to them. So style="regular" or an empty style gives a plain font, and "italic
            // bold" gives bold italic.
            f.bold = f.italic = f.underline = false;
            const QStringList words = attr("style").toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& w : words) {
                if (w == QLatin1String("bold"))
                    f.bold = true;
                else if (w == QLatin1String("italic"))
                    f.italic = true;
                else if (w == QLatin1String("underline"))
                    f.underline = true;
                else if (w != QLatin1String("regular"))
                    throw here(QStringLiteral("Attribut \"style\": unbekannter Schriftstil \"%1\"").arg(w));
            }
        }
        return f;
    }

    [[noreturn]] void unexpected() {
        throw here(QStringLiteral("unbekanntes Element \"%1\"").arg(m_xml.name()));
    }

    void readReport() {
        m_sawReport = true;
        m_t->name = attr("name");
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("script")) {
                m_xml.skipCurrentElement(); // scripts are not run
            } else if (name == QLatin1String("datasource")) {
                // Source names are collected in document order. A band can reference only names
                // listed before it, because readBand checks against this list as it reads.
                const QString ds = attr("name").trimmed();
                if (ds.isEmpty())
                    throw here(QStringLiteral("Datenquelle ohne Namen"));
                m_t->dataSources << ds;
                m_xml.skipCurrentElement();
            } else if (name == QLatin1String("page")) {
                // A second page element throws rather than adding pages.
                if (m_sawPage)
                    throw here(QStringLiteral("nur eine Seite ist erlaubt"));
                m_sawPage = true;
                readPage();
            } else {
                unexpected();
            }
        }
    }

    void readPage() {
        // Paper numbers as the platform's printers count them; anything else takes width and height.
        QSizeF size(210, 297);
        // A number no int holds is no known paper either (and must not reach the conversion).
        const double paperNumber = number("paper", 9);
        // A value outside 0..1000 maps to 0, which keeps the default size. Inside that range the
        // value is truncated, so paper="9.7" acts as 9.
        const int paper = paperNumber >= 0 && paperNumber <= 1000 ? int(paperNumber) : 0;
        switch (paper) {
        case 1:
            size = QSizeF(215.9, 279.4);
            break;
        case 5:
            size = QSizeF(215.9, 355.6);
            break;
        case 8:
            size = QSizeF(297, 420);
            break;
        case 9:
            break;
        case 11:
            size = QSizeF(148, 210);
            break;
        default:
            break;
        }
        // width and height override the paper size: paper="11" with width="100" gives 100 × 210.
        size = QSizeF(number("width", size.width()), number("height", size.height()));
        const QString orientation = attr("orientation").toLower();
        // Landscape swaps only a page that is narrower than it is tall. Portrait never swaps, so a
        // page given wider than tall stays that way.
        if (orientation == QLatin1String("landscape")) {
            if (size.width() < size.height())
                size.transpose();
        } else if (!orientation.isEmpty() && orientation != QLatin1String("portrait")) {
            throw here(QStringLiteral("Attribut \"orientation\": portrait oder landscape erwartet"));
        }
        m_t->margins =
            QMarginsF(number("left", 10), number("top", 10), number("right", 10), number("bottom", 10));
        // Every margin must be non-negative, and each margin pair must leave positive room. On a
        // 210 mm wide page, left 100 plus right 110 reaches 210 and fails.
        if (size.width() <= 0 || size.height() <= 0 ||
            m_t->margins.left() + m_t->margins.right() >= size.width() ||
            m_t->margins.top() + m_t->margins.bottom() >= size.height() || m_t->margins.left() < 0 ||
            m_t->margins.top() < 0 || m_t->margins.right() < 0 || m_t->margins.bottom() < 0)
            throw here(QStringLiteral("Seitengröße oder Ränder ungültig"));
        m_t->pageSize = size;
        // The page's font attributes have to be read here, before readNextStartElement moves the
        // reader to the first band.
        const ReportFont pageFont = font(ReportFont());
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("band"))
                unexpected();
            readBand(pageFont);
        }
    }

    void readBand(const ReportFont& pageFont) {
        static const struct {
            const char* name;
            ReportBandType type;
        } types[] = {
            {"pageheader", ReportBandType::PageHeader},   {"columnheader", ReportBandType::ColumnHeader},
            {"groupheader", ReportBandType::GroupHeader}, {"masterdata", ReportBandType::MasterData},
            {"groupfooter", ReportBandType::GroupFooter}, {"reportsummary", ReportBandType::ReportSummary},
            {"pagefooter", ReportBandType::PageFooter},
        };
        ReportBand band;
        const QString type = attr("type").toLower();
        bool known = false;
        // The type names differ, so at most one entry matches; no match throws.
        for (const auto& t : types) {
            if (type == QLatin1String(t.name)) {
                band.type = t.type;
                known = true;
            }
        }
        if (!known)
            throw here(QStringLiteral("unbekannter Bandtyp \"%1\"").arg(attr("type")));
        band.name = attr("name");
        // Empty names may repeat. Non-empty names must be unique ignoring case, because
        // resolveSums finds data bands by name.
        for (const ReportBand& b : m_t->bands)
            if (!band.name.isEmpty() && b.name.compare(band.name, Qt::CaseInsensitive) == 0)
                throw here(QStringLiteral("Bandname \"%1\" doppelt").arg(band.name));
        band.height = number("height", 0);
        if (band.height < 0 || band.height > 10000)
            throw here(QStringLiteral("Bandhöhe ungültig"));
        // m_place is set to the band's start tag so that a faulty condition is reported there. The
        // offset is 0 because the attribute is the whole expression.
        if (band.type == ReportBandType::GroupHeader) {
            m_place = elementStart();
            const QString condition = attr("condition");
            if (condition.trimmed().isEmpty())
                throw here(QStringLiteral("Gruppenkopf ohne Bedingung"));
            band.condition = compile(condition, 0);
        }
        if (band.type == ReportBandType::MasterData) {
            // An empty datasource leaves the band printing rowCount rows. A named one must appear
            // in the list, compared ignoring case.
            band.dataSource = attr("datasource").trimmed();
            if (!band.dataSource.isEmpty() &&
                !m_t->dataSources.contains(band.dataSource, Qt::CaseInsensitive))
                throw here(QStringLiteral("Datenquelle \"%1\" fehlt in der Liste der Datenquellen")
                               .arg(band.dataSource));
            const double rows = number("rowcount", 1);
            if (rows < 0 || rows > kMaxRowCount)
                throw here(QStringLiteral("Attribut \"rowcount\": Zeilenzahl %1 ungültig (0 bis %2)")
                               .arg(attr("rowcount"))
                               .arg(kMaxRowCount));
            // An absent rowcount gives 1; a fractional value is truncated, so 2.9 gives 2.
            band.rowCount = int(rows);
        }
        const ReportFont bandFont = font(pageFont);
        // This is the index the band will hold once pushed below. Objects stamp their sums with
        // it, and readObject sets showsSums through the reference.
        const int bandIndex = int(m_t->bands.size());
        while (m_xml.readNextStartElement())
            band.objects.push_back(readObject(bandFont, bandIndex, band.showsSums));
        m_t->bands.push_back(std::move(band));
    }

    // Appends whatever aggregates the parser finds. Their positions are shifted by `offset` so
    // they count within the object's whole text, and each also gets one entry in m_sumPlaces.
    // resolveSums can thus report aggregates[i] at m_sumPlaces[i]. A parse error is rethrown at
    // m_place, with its position shifted the same way.
    ReportExprPtr compile(const QString& text, int offset) {
        const size_t before = m_t->aggregates.size();
        try {
            ReportExprPtr e = parseReportExpr(text, m_t->aggregates, &m_t->usesTotalPages);
            for (size_t i = before; i < m_t->aggregates.size(); ++i) {
                m_t->aggregates[i].position += offset;
                m_sumPlaces.push_back(m_place);
            }
            return e;
        } catch (const EReportError& e) {
            throw located(m_place.first, m_place.second,
                          EReportError{e.detail, e.position + offset}.message());
        }
    }

    // "[...]" holds an expression; brackets inside quoted texts and nested pairs belong to it.
    std::vector<ReportTextPart> compileText(const QString& text) {
        // For example, "Total: [SUM(amount)] EUR" gives the literal "Total: ", the expression
        // "SUM(amount)" and the literal " EUR". A text without "[" gives one literal, and an empty
        // text gives no parts. A "]" outside any brackets stays literal.
        std::vector<ReportTextPart> parts;
        QString literal;
        int i = 0;
        while (i < text.size()) {
            if (text[i] != QLatin1Char('[')) {
                literal += text[i++];
                continue;
            }
            // Scanning starts at the opening "[" itself, so depth is 1 after it, and the "]" that
            // returns depth to 0 ends the expression. Inside a quote only the same quote character
            // ends it, so in "['a]b']" the whole "'a]b'" is one expression.
            int depth = 0;
            QChar quote;
            int quoteStart = 0;
            int j = i;
            for (; j < text.size(); ++j) {
                const QChar c = text[j];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                    quote = c;
                    quoteStart = j;
                } else if (c == QLatin1Char('[')) {
                    ++depth;
                } else if (c == QLatin1Char(']') && --depth == 0) {
                    break;
                }
            }
            // Reaching the end means no closing "]". An open quote is reported at its own
            // character, 1-based; otherwise the error points at the unmatched "[".
            if (j >= text.size() && !quote.isNull())
                throw located(
                    m_place.first, m_place.second,
                    EReportError{QStringLiteral("Text ohne schließendes Anführungszeichen"), quoteStart + 1}
                        .message());
            if (j >= text.size())
                throw located(m_place.first, m_place.second,
                              EReportError{QStringLiteral("\"[\" ohne \"]\""), i + 1}.message());
            if (!literal.isEmpty()) {
                parts.push_back({literal, nullptr});
                literal.clear();
            }
            // The offset i + 1 is where the expression's first character sits in the whole text.
            parts.push_back({QString(), compile(text.mid(i + 1, j - i - 1), i + 1)});
            i = j + 1;
        }
        if (!literal.isEmpty())
            parts.push_back({literal, nullptr});
        return parts;
    }

    // Reads all attributes before the element text, because readElementText moves the reader to
    // the end tag. "text" and "memo" both yield a Text object.
    ReportObject readObject(const ReportFont& bandFont, int bandIndex, bool& showsSums) {
        ReportObject o;
        const auto element = m_xml.name();
        if (element == QLatin1String("text") || element == QLatin1String("memo"))
            o.kind = ReportObject::Text;
        else if (element == QLatin1String("line"))
            o.kind = ReportObject::Line;
        else if (element == QLatin1String("rect"))
            o.kind = ReportObject::Rect;
        else
            unexpected();
        o.name = attr("name");
        o.rect = QRectF(number("left", 0), number("top", 0), number("width", 0), number("height", 0));
        // A Line is exempt because its rect runs from topLeft to bottomRight in any direction, so
        // negative sizes are meaningful.
        if ((o.kind != ReportObject::Line && (o.rect.width() < 0 || o.rect.height() < 0)))
            throw here(QStringLiteral("Breite und Höhe dürfen nicht negativ sein"));
        // linewidth is given in template pixels: the default 1 becomes about 0.2646 mm, and 2
        // about 0.53 mm.
        o.lineWidth = number("linewidth", 1) * kMmPerPixel;
        o.fill = color("fill", QColor());
        if (o.kind == ReportObject::Text) {
            o.font = font(bandFont);
            o.color = color("color", QColor(Qt::black));
            o.format = attr("format");
            o.wordWrap = flag("wordwrap", true);
            o.stretch = flag("stretch", false);
            o.align = alignment();
            const size_t sumsBefore = m_t->aggregates.size();
            // Faults in the text are reported at the object's start tag, not at its end tag.
            m_place = elementStart();
            // A child element inside a text is an XML error under ErrorOnUnexpectedElement; it is
            // caught by the hasError check below.
            const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_xml.hasError())
                throw xmlFailure();
            o.parts = compileText(text);
            // Every sum this text added is marked as shown in this band.
            for (size_t i = sumsBefore; i < m_t->aggregates.size(); ++i)
                m_t->aggregates[i].shownIn = bandIndex;
            if (m_t->aggregates.size() > sumsBefore)
                showsSums = true;
        } else {
            // When no color is given, a Line is drawn black and a Rect gets no frame. Any content
            // of these elements is skipped.
            o.color = color("color", o.kind == ReportObject::Line ? QColor(Qt::black) : QColor());
            m_xml.skipCurrentElement();
        }
        return o;
    }

    // Absent attributes give left and top. For example, halign="right" with valign="center" gives
    // AlignRight | AlignVCenter. Any other word throws.
    int alignment() const {
        int a = 0;
        const QString h = attr("halign").toLower();
        if (h.isEmpty() || h == QLatin1String("left"))
            a |= Qt::AlignLeft;
        else if (h == QLatin1String("center"))
            a |= Qt::AlignHCenter;
        else if (h == QLatin1String("right"))
            a |= Qt::AlignRight;
        else if (h == QLatin1String("justify"))
            a |= Qt::AlignJustify;
        else
            throw here(QStringLiteral("Attribut \"halign\": left, center, right oder justify erwartet"));
        const QString v = attr("valign").toLower();
        if (v.isEmpty() || v == QLatin1String("top"))
            a |= Qt::AlignTop;
        else if (v == QLatin1String("center"))
            a |= Qt::AlignVCenter;
        else if (v == QLatin1String("bottom"))
            a |= Qt::AlignBottom;
        else
            throw here(QStringLiteral("Attribut \"valign\": top, center oder bottom erwartet"));
        return a;
    }

    // Binds each aggregate to the MasterData band whose name matches def.band, ignoring case. Band
    // names are unique, so at most one band matches.
    void resolveSums() {
        for (size_t i = 0; i < m_t->aggregates.size(); ++i) {
            ReportAggregateDef& def = m_t->aggregates[i];
            for (size_t b = 0; b < m_t->bands.size(); ++b) {
                const ReportBand& band = m_t->bands[b];
                if (band.type == ReportBandType::MasterData &&
                    band.name.compare(def.band, Qt::CaseInsensitive) == 0)
                    def.dataBand = int(b);
            }
            // No data band matched; the error is placed at the element where this SUM was
            // compiled.
            if (def.dataBand < 0) {
                const auto& place = m_sumPlaces[i];
                throw located(
                    place.first, place.second,
                    EReportError{QStringLiteral("SUM: kein Datenband \"%1\"").arg(def.band), def.position}
                        .message());
            }
        }
    }

    QByteArray m_data;
    QString m_text;
    QXmlStreamReader m_xml;
    std::unique_ptr<ReportTemplate> m_t;
    std::vector<std::pair<qint64, qint64>> m_sumPlaces;
    std::pair<qint64, qint64> m_place; // where the expressions being compiled stand
    bool m_sawReport = false;
    bool m_sawPage = false;
};

} // namespace

bool parseReportColor(const QString& text, QColor& color) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        color = QColor();
        return true;
    }
    // The "$" form takes one to eight hex digits. With FF in the top byte, the low byte is a
    // system index: "$FF00000F" gives systemColor(15), and an index past the table returns false.
    if (t.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const quint32 v = t.mid(1).toUInt(&ok, 16);
        if (!ok || t.size() < 2 || t.size() > 9)
            return false;
        if ((v & 0xFF000000u) == 0xFF000000u) {
            color = systemColor(int(v & 0xFFu));
            return color.isValid();
        }
        if (v > 0xFFFFFFu)
            return false;
        color = QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
        return true;
    }
    // The template's own names are checked before QColor, so "clred" and the system names resolve
    // here. QColor then handles "#rrggbb" and the colour names it knows.
    const QString lower = t.toLower();
    for (const NamedColor& n : namedColors) {
        if (lower == QLatin1String(n.name)) {
            color = n.system >= 0 ? systemColor(n.system) : QColor(n.rgb);
            return true;
        }
    }
    QColor c(t);
    if (!c.isValid())
        return false;
    color = c;
    return true;
}

// Returns the template, or nullptr with `error` set to the located message.
std::unique_ptr<ReportTemplate> readReportTemplate(const QByteArray& xml, QString& error) {
    Reader reader(xml);
    try {
        return reader.read();
    } catch (const TemplateFailure& failure) {
        error = failure.message;
    }
    return nullptr;
}
