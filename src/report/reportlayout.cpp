/*
 * Turns a report template into positioned pages. Layout sorts the template's bands by type once.
 * run() then opens the first page, prints each master data band row by row with group headers and
 * footers around the first one, prints the summaries and closes the last page. Every band goes
 * through place(): it evaluates the band's objects into a BandInstance, breaks to a new page when
 * the band does not fit, and appends the items at the running y. newPage() and finishPage() print
 * the headers and footers. The shared ReportEvalContext carries sums, page and line numbers to
 * expressions, and layoutReport runs a second pass when total pages are needed.
 */
#include "report/reportlayout_p.h"

#include "report/report.h"
#include "report/reporterror_p.h"

#include "common/datetime.h"
#include "common/formatting.h"

#include <QFontMetricsF>

#include <limits>
#include <map>

namespace {

// Tolerance for comparing millimetre positions, so a band ending exactly at the body's bottom is
// not pushed to the next page by rounding.
constexpr double kEpsilon = 1e-6;
// Page headers and footers never break the page, however tall they grow.
constexpr double kNoBreak = std::numeric_limits<double>::max();

// One printing of a band: its height and items with y relative to the band's top.
struct BandInstance {
    double height = 0;
    std::vector<ReportItem> items;
};

// Gives empty text for an invalid or null value, and the value's default text when there is no
// format. A number uses a format starting with '%' through formatText and any other format as a
// float format. Dates and times are converted and go through the date-time formatter. Any other
// type ignores the format.
QString formatValue(const QVariant& v, const QString& format) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (format.isEmpty())
        return reportValueText(v);
    if (isReportNumber(v)) {
        if (format.startsWith(QLatin1Char('%')))
            return formatText(format, {v});
        return formatFloat(format, v.toDouble());
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        return formatDateTime(format, toTDateTime(v.toDate()));
    case QMetaType::QTime:
        return formatDateTime(format, toTDateTime(v.toTime()));
    case QMetaType::QDateTime:
        return formatDateTime(format, toTDateTime(v.toDateTime()));
    default:
        return reportValueText(v);
    }
}

// The values of one row of a source, kept after the source has moved on.
class RowSnapshot : public ReportDataSource {
public:
    // Copies every field the live source names, keyed by lowercased name, so lookups ignore letter
    // case. A source without field names would give an empty snapshot, which is why runData only
    // snapshots sources that list fields.
    explicit RowSnapshot(const ReportDataSource& live)
        : ReportDataSource(live.fullName(), live.userName()), m_live(live) {
        for (const QString& name : live.fieldNames())
            m_values.insert(name.toLower(), live.value(name));
    }
    void first() override {}
    void next() override {}
    // The snapshot is only read for one row, never iterated.
    bool eof() const override { return false; }
    QVariant value(const QString& name) const override { return m_values.value(name.toLower()); }
    // Field existence is still asked of the live source, so a field missing from the snapshot
    // counts as a field that has no value.
    bool hasField(const QString& name) const override { return m_live.hasField(name); }

private:
    const ReportDataSource& m_live;
    QHash<QString, QVariant> m_values;
};

class Layout {
public:
    // Bands go into per-type lists in template order. Page footer heights are summed once, because
    // every page keeps that much space free at its bottom.
    Layout(const ReportTemplate& tpl, ReportEvalContext& ctx,
           const QHash<QString, ReportDataSource*>& dataSources)
        : m_tpl(tpl), m_ctx(ctx), m_dataSources(dataSources) {
        for (size_t i = 0; i < tpl.bands.size(); ++i) {
            const int b = int(i);
            switch (tpl.bands[i].type) {
            case ReportBandType::PageHeader:
                m_pageHeaders.push_back(b);
                break;
            case ReportBandType::ColumnHeader:
                m_columnHeaders.push_back(b);
                break;
            case ReportBandType::GroupHeader:
                m_groupHeaders.push_back(b);
                break;
            case ReportBandType::MasterData:
                m_masterData.push_back(b);
                break;
            case ReportBandType::GroupFooter:
                m_groupFooters.push_back(b);
                break;
            case ReportBandType::ReportSummary:
                m_summaries.push_back(b);
                break;
            case ReportBandType::PageFooter:
                m_pageFooters.push_back(b);
                m_footerHeight += tpl.bands[i].height;
                break;
            }
        }
    }

    std::vector<ReportPage> run() {
        // One sum per aggregate definition, fresh for each pass.
        m_ctx.sums.assign(m_tpl.aggregates.size(), ReportSum());
        m_ctx.page = 0;
        m_ctx.line = 0;
        newPage();
        // Only the first master data band prints with groups; later ones print plain rows.
        for (size_t i = 0; i < m_masterData.size(); ++i)
            runData(m_masterData[i], i == 0);
        for (int b : m_summaries)
            place(b);
        finishPage();
        return std::move(m_pages);
    }

private:
    // Measured in millimetres from the page top: a 297 mm page with a 10 mm bottom margin gives
    // 287.
    double pageBottom() const { return m_tpl.pageSize.height() - m_tpl.margins.bottom(); }

    const QFontMetricsF& metrics(const ReportFont& font) {
        // The key joins family, size and style flags: a bold, non-italic, non-underlined 12 px
        // Arial gives "Arial|12|100". The same font measured again reuses its cached metrics.
        const QString key = QStringLiteral("%1|%2|%3%4%5")
                                .arg(font.family)
                                .arg(font.pixelSize)
                                .arg(int(font.bold))
                                .arg(int(font.italic))
                                .arg(int(font.underline));
        auto it = m_metrics.find(key);
        if (it == m_metrics.end())
            it = m_metrics.emplace(key, QFontMetricsF(toQFont(font))).first;
        return it->second;
    }

    // Builds one printing of a band. Items get page x, because the left margin is added here, but
    // band-relative y, because the top is added only in put().
    BandInstance evaluate(const ReportBand& band) {
        BandInstance inst;
        inst.height = band.height;
        const double left = m_tpl.margins.left();
        for (const ReportObject& o : band.objects) {
            ReportItem item;
            switch (o.kind) {
            case ReportObject::Line:
                item.kind = ReportItem::Line;
                item.from = QPointF(left + o.rect.left(), o.rect.top());
                // A line runs from its rectangle's top-left corner to the opposite corner, so a
                // zero-height rectangle gives a horizontal line.
                item.to = QPointF(left + o.rect.left() + o.rect.width(), o.rect.top() + o.rect.height());
                item.color = o.color;
                item.lineWidth = o.lineWidth;
                inst.items.push_back(item);
                continue;
            case ReportObject::Rect:
                item.kind = ReportItem::Rect;
                item.rect = o.rect.translated(left, 0);
                item.fill = o.fill;
                item.color = o.color;
                item.lineWidth = o.lineWidth;
                inst.items.push_back(item);
                continue;
            case ReportObject::Text:
                break;
            }
            QString text;
            for (const ReportTextPart& part : o.parts)
                text += part.expr ? formatValue(part.expr->eval(m_ctx), o.format) : part.literal;
            double height = o.rect.height();
            if (o.stretch && !text.isEmpty()) {
                const int flags = o.align | (o.wordWrap ? Qt::TextWordWrap : 0);
                // Measures in pixels at the object's width with an unbounded height, then converts
                // back to millimetres. A stretched object only grows, and the band grows to
                // contain the object's bottom.
                const QRectF box(0, 0, o.rect.width() / kMmPerPixel, 1e6);
                height =
                    std::max(height, metrics(o.font).boundingRect(box, flags, text).height() * kMmPerPixel);
                inst.height = std::max(inst.height, o.rect.top() + height);
            }
            // Empty text without a fill would draw nothing, so no item is kept.
            if (text.isEmpty() && !o.fill.isValid())
                continue;
            item.kind = ReportItem::Text;
            item.rect = QRectF(left + o.rect.left(), o.rect.top(), o.rect.width(), height);
            item.text = text;
            item.font = o.font;
            item.align = o.align;
            item.wordWrap = o.wordWrap;
            item.fill = o.fill;
            item.color = o.color;
            inst.items.push_back(std::move(item));
        }
        return inst;
    }

    // Items are moved out of the instance into the last page, so one instance cannot be put twice.
    void put(BandInstance& inst, double y) {
        for (ReportItem& item : inst.items) {
            item.rect.translate(0, y);
            item.from.ry() += y;
            item.to.ry() += y;
            m_pages.back().items.push_back(std::move(item));
        }
    }

    // Once a band has printed, the non-running aggregates shown in it start over, so a group
    // footer's sum covers only its own group. Running aggregates keep accumulating.
    void resetSumsShownIn(int band) {
        for (size_t i = 0; i < m_tpl.aggregates.size(); ++i)
            if (m_tpl.aggregates[i].shownIn == band && !m_tpl.aggregates[i].running)
                m_ctx.sums[i].reset();
    }

    // Prints band `b` at the current position, on a new page when it does not fit below the page's
    // headers. `beforePrint` runs once the band's page is settled (a data row adds itself to the
    // sums there, so a page's footer never counts a row that moved to the next page).
    template <typename F> void place(int b, F beforePrint) {
        const ReportBand& band = m_tpl.bands[b];
        BandInstance inst = evaluate(band);
        // Breaks only when the band overflows and something already stands below the headers, so a
        // band taller than the whole body prints anyway instead of opening empty pages forever.
        // While headers and footers print, m_bodyTop is kNoBreak and the second test fails. The
        // band is evaluated again after the break because page-dependent values changed.
        if (m_y + inst.height > m_bottom + kEpsilon && m_y > m_bodyTop + kEpsilon) {
            newPage();
            inst = evaluate(band);
        }
        // A true result means sums changed; only a band that shows sums needs evaluating again to
        // display them.
        if (beforePrint()) {
            if (band.showsSums)
                inst = evaluate(band);
        }
        put(inst, m_y);
        m_y += inst.height;
        resetSumsShownIn(b);
    }

    void place(int b) {
        place(b, [] { return false; });
    }

    // Closes an open page first so its footers print. Headers then print with breaking disabled,
    // and the body's top is recorded after them.
    void newPage() {
        finishPage();
        m_pages.emplace_back();
        m_pages.back().size = m_tpl.pageSize;
        m_ctx.page = int(m_pages.size());
        m_pageOpen = true;
        m_y = m_tpl.margins.top();
        // The body ends above the reserved footer space: with a 287 mm bottom and 20 mm of
        // footers, bands may reach 267.
        m_bottom = pageBottom() - m_footerHeight;
        m_bodyTop = kNoBreak;
        for (int b : m_pageHeaders)
            place(b);
        for (int b : m_columnHeaders)
            place(b);
        m_bodyTop = m_y;
    }

    void finishPage() {
        if (!m_pageOpen)
            return;
        m_pageOpen = false;
        // Footers stand at the bottom whatever the page holds; the space was kept free for them.
        m_y = pageBottom() - m_footerHeight;
        // Footers may use the full area down to the bottom margin.
        m_bottom = pageBottom();
        m_bodyTop = kNoBreak;
        for (int b : m_pageFooters)
            place(b);
    }

    void closeGroups(int fromLevel) {
        // Footers see the group's last row, not the row that ended the group.
        ReportDataSource* live = nullptr;
        QString key;
        // Swaps the snapshot into the expression context under the source's user name. The Restore
        // guard puts the live source back when the function leaves, even if a footer's expression
        // throws.
        if (m_lastRow) {
            key = m_lastRow->userName().toLower();
            live = m_ctx.sources.value(key);
            if (live)
                m_ctx.sources.insert(key, m_lastRow.get());
        }
        struct Restore {
            ReportEvalContext& ctx;
            ReportDataSource* live;
            QString key;
            ~Restore() {
                if (live)
                    ctx.sources.insert(key, live);
            }
        } restore{m_ctx, live, key};
        const int levels = int(m_groupHeaders.size());
        // Closes levels from the innermost up to fromLevel; levels that are not open print no
        // footer.
        for (int level = levels - 1; level >= fromLevel; --level) {
            if (!m_groupOpen[level])
                continue;
            m_groupOpen[level] = false;
            // Footers are written innermost first, the order in which they print.
            const int footer = levels - 1 - level;
            if (footer >= 0 && footer < int(m_groupFooters.size()))
                place(m_groupFooters[footer]);
        }
    }

    void startGroups() {
        const int levels = int(m_groupHeaders.size());
        QStringList values;
        for (int b : m_groupHeaders)
            values << reportValueText(m_tpl.bands[b].condition->eval(m_ctx));
        // Finds the outermost level that is not yet open or whose value changed. Every level
        // inside it is closed and reopened too. With three levels and a change at level 1, the
        // footers of levels 2 and 1 print, then the headers of levels 1 and 2.
        int changed = levels;
        for (int level = 0; level < levels; ++level) {
            if (!m_groupOpen[level] || values[level] != m_groupValues[level]) {
                changed = level;
                break;
            }
        }
        if (changed == levels)
            return;
        closeGroups(changed);
        for (int level = changed; level < levels; ++level) {
            m_groupValues[level] = values[level];
            m_groupOpen[level] = true;
            place(m_groupHeaders[level]);
        }
    }

    void row(int b, bool grouped) {
        // The line number counts from 1 within each data band. It is raised before the group
        // headers, so they see the new row's number.
        ++m_ctx.line;
        if (grouped)
            startGroups();
        // Adds this row to every aggregate bound to this data band. Returning true lets a band
        // that shows sums re-evaluate with the new total.
        place(b, [&] {
            for (size_t i = 0; i < m_tpl.aggregates.size(); ++i) {
                const ReportAggregateDef& def = m_tpl.aggregates[i];
                if (def.dataBand == b)
                    m_ctx.sums[i].add(def.argument->eval(m_ctx));
            }
            return true;
        });
    }

    void runData(int b, bool grouped) {
        const ReportBand& band = m_tpl.bands[b];
        // Grouping needs at least one group header band. The group state restarts for each data
        // band.
        grouped = grouped && !m_groupHeaders.empty();
        m_groupOpen.assign(m_groupHeaders.size(), false);
        m_groupValues = QStringList();
        for (size_t i = 0; i < m_groupHeaders.size(); ++i)
            m_groupValues << QString();
        m_ctx.line = 0;
        m_lastRow.reset();
        if (band.dataSource.isEmpty()) {
            // A band without a data source prints its fixed row count; a count of zero or less
            // prints nothing.
            for (int i = 0; i < band.rowCount; ++i)
                row(b, grouped);
        } else {
            ReportDataSource* src = m_dataSources.value(band.dataSource.toLower());
            if (!src)
                throw EReportError{QStringLiteral("Datenquelle \"%1\" nicht gefunden").arg(band.dataSource),
                                   0};
            for (src->first(); !src->eof(); src->next()) {
                row(b, grouped);
                // The snapshot is taken after the row prints. When the next row starts a new
                // group, the footers therefore read this row.
                if (grouped && !m_groupFooters.empty() && !src->fieldNames().isEmpty())
                    m_lastRow = std::make_unique<RowSnapshot>(*src);
            }
        }
        // After the last row every open group closes, the outermost level included.
        if (grouped)
            closeGroups(0);
        m_lastRow.reset();
    }

    const ReportTemplate& m_tpl;
    ReportEvalContext& m_ctx;
    const QHash<QString, ReportDataSource*>& m_dataSources;
    std::vector<int> m_pageHeaders, m_columnHeaders, m_groupHeaders, m_masterData, m_groupFooters,
        m_summaries, m_pageFooters;
    double m_footerHeight = 0;
    std::vector<ReportPage> m_pages;
    bool m_pageOpen = false;
    double m_y = 0;
    double m_bottom = 0;
    double m_bodyTop = 0;
    std::vector<bool> m_groupOpen;
    QStringList m_groupValues;
    std::map<QString, QFontMetricsF> m_metrics;
    std::unique_ptr<RowSnapshot> m_lastRow; // the data band's previous row, while groups are printed
};

} // namespace

std::vector<ReportPage> layoutReport(const ReportTemplate& tpl, ReportEvalContext& ctx,
                                     const QHash<QString, ReportDataSource*>& dataSources) {
    // Each pass gets a fresh Layout but shares the context, so the totalPages set below is what
    // the second pass's expressions read.
    std::vector<ReportPage> pages = Layout(tpl, ctx, dataSources).run();
    if (tpl.usesTotalPages) {
        // The page count is known only after a first pass; the second lays out with it.
        ctx.totalPages = int(pages.size());
        pages = Layout(tpl, ctx, dataSources).run();
    }
    return pages;
}
