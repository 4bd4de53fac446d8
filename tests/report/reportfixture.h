// Shared pieces of the report tests: the report table of the plan, filled from the default plan
// lines, and prepared pages read back as lines of text.
#pragma once

#include "report/report.h"

#include "common/localefmt.h"
#include "dataset/clientdataset.h"
#include "support/planfixture.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

inline QString sourcePath(const QString& relative) {
    return QStringLiteral(KX_SOURCE_DIR "/") + relative;
}

inline QString journalPath() {
    return sourcePath(QStringLiteral("resources/report/Journal.fr3"));
}

// The six fields of the report table, indexed on Nr, open and empty.
inline void defineReportTable(TClientDataSet& ds) {
    definePlanFields(ds);
    ds.FieldDefs().Add(QStringLiteral("Mon"), ftCurrency);
    ds.FieldDefs().Add(QStringLiteral("Jahr"), ftCurrency);
    ds.SetIndexFieldNames(QStringLiteral("Nr"));
    ds.CreateDataSet();
}

// Appends one line; a line with a number of two or more characters gets Jahr = Anzahl x Betrag and
// Mon = Jahr / 12, both to the cent. (The default plan has no half-cent ties, so plain rounding
// gives the plan's own results.)
inline void addReportLine(TDataSet& ds, const QString& nr, const QString& text, int anzahl,
                          qint64 betragCents) {
    ds.Append();
    ds.FieldByName(QStringLiteral("Nr"))->SetAsString(nr);
    ds.FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(text);
    if (nr.size() >= 2) {
        const qint64 jahr = anzahl * betragCents;
        const qint64 mon = std::llround(double(jahr) / 12.0);
        ds.FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(anzahl);
        ds.FieldByName(QStringLiteral("Betrag"))->SetAsCurrency(TCurrency::fromRaw(betragCents * 100));
        ds.FieldByName(QStringLiteral("Jahr"))->SetAsCurrency(TCurrency::fromRaw(jahr * 100));
        ds.FieldByName(QStringLiteral("Mon"))->SetAsCurrency(TCurrency::fromRaw(mon * 100));
    }
    ds.Post();
}

// The 32 lines of resources/defaultplan.csv ("Nr;Bezeichnung;Anzahl;Betrag" with a header line).
inline void fillDefaultPlan(TDataSet& ds) {
    QFile f(sourcePath(QStringLiteral("resources/defaultplan.csv")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList c = lines[i].trimmed().split(QLatin1Char(';'));
        if (c.size() < 4)
            continue;
        addReportLine(ds, c[0], c[1], c[2].toInt(), std::llround(c[3].toDouble() * 100));
    }
}

// The text items of a page as lines: items whose tops lie within 0.5 mm form one line, read left
// to right and joined by "|".
inline QStringList textLines(const ReportPage& page) {
    std::vector<const ReportItem*> texts;
    for (const ReportItem& item : page.items)
        if (item.kind == ReportItem::Text && !item.text.isEmpty())
            texts.push_back(&item);
    std::stable_sort(texts.begin(), texts.end(), [](const ReportItem* a, const ReportItem* b) {
        if (std::abs(a->rect.top() - b->rect.top()) >= 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList lines;
    double top = -1;
    for (const ReportItem* item : texts) {
        if (lines.isEmpty() || std::abs(item->rect.top() - top) >= 0.5) {
            lines << item->text;
            top = item->rect.top();
        } else {
            lines.last() += QLatin1Char('|') + item->text;
        }
    }
    return lines;
}

inline QStringList allLines(const Report& report) {
    QStringList lines;
    for (const ReportPage& page : report.pages())
        lines << textLines(page);
    return lines;
}
