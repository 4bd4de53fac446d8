/*
 * Holds a report's template, its registered data sources and the pages of the last preparation,
 * behind a private Impl. Loading parses the XML into a template and drops earlier pages. prepare()
 * keeps only the registered sources the template lists, builds the evaluation context and hands
 * both to the layout. A thrown EReportError becomes lastError(). A template must be loaded and the
 * sources added before prepare() can produce pages.
 */
#include "report/report.h"

#include "report/exprnodes_p.h"
#include "report/reporterror_p.h"
#include "report/reportlayout_p.h"
#include "report/reporttemplate_p.h"

#include <QFile>

struct Report::Impl {
    std::unique_ptr<ReportTemplate> tpl;
    std::vector<ReportDataSource*> sources;
    QString fileName;
    QString name;
    QString printerName;
    QString lastError;
    std::vector<ReportPage> pages;

    // Parses into a temporary, so a failed read leaves the current template, name and pages
    // untouched.
    bool load(const QByteArray& xml) {
        QString error;
        std::unique_ptr<ReportTemplate> t = readReportTemplate(xml, error);
        if (!t) {
            lastError = error;
            return false;
        }
        tpl = std::move(t);
        name = tpl->name;
        pages.clear();
        lastError.clear();
        return true;
    }
};

Report::Report(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

Report::~Report() = default;

bool Report::loadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        d->lastError =
            QStringLiteral("Vorlage \"%1\" kann nicht gelesen werden: %2").arg(fileName, file.errorString());
        return false;
    }
    if (!d->load(file.readAll()))
        return false;
    d->fileName = fileName;
    return true;
}

bool Report::loadFromData(const QByteArray& xml) {
    if (!d->load(xml))
        return false;
    d->fileName.clear();
    return true;
}

bool Report::isLoaded() const {
    return d->tpl != nullptr;
}

QString Report::fileName() const {
    return d->fileName;
}

void Report::setFileName(const QString& fileName) {
    d->fileName = fileName;
}

QString Report::name() const {
    return d->name;
}

void Report::setName(const QString& name) {
    d->name = name;
}

void Report::addDataSource(ReportDataSource* source) {
    if (!source)
        return;
    // Full names compare case-insensitively, so "Frep.DbReport" takes the slot of an earlier
    // "frep.dbreport". The new source keeps the old one's position in the list.
    for (ReportDataSource*& s : d->sources) {
        if (s->fullName().compare(source->fullName(), Qt::CaseInsensitive) == 0) {
            s = source;
            return;
        }
    }
    d->sources.push_back(source);
}

void Report::clearDataSources() {
    d->sources.clear();
}

bool Report::prepare() {
    d->pages.clear();
    if (!d->tpl) {
        d->lastError = QStringLiteral("Keine Vorlage geladen");
        return false;
    }
    // Only the sources the template lists are visible to it, by user name in expressions and by
    // full name in data bands.
    ReportEvalContext ctx;
    QHash<QString, ReportDataSource*> byFullName;
    for (ReportDataSource* s : d->sources) {
        // A registered source the template does not list is skipped entirely and stays invisible
        // to both lookups.
        if (!d->tpl->dataSources.contains(s->fullName(), Qt::CaseInsensitive))
            continue;
        // Keys are lowercased, which lets the layout's and expressions' lowercased lookups find
        // them whatever the spelling.
        byFullName.insert(s->fullName().toLower(), s);
        ctx.sources.insert(s->userName().toLower(), s);
    }
    // Taken once per preparation, so every page, and both passes of a total-pages layout, see the
    // same start time.
    ctx.start = QDateTime::currentDateTime();
    try {
        d->pages = layoutReport(*d->tpl, ctx, byFullName);
    } catch (const EReportError& e) {
        // A failure part-way leaves no partial pages behind.
        d->pages.clear();
        d->lastError = e.message();
        return false;
    }
    d->lastError.clear();
    emit prepared();
    return true;
}

const std::vector<ReportPage>& Report::pages() const {
    return d->pages;
}

QString Report::printerName() const {
    return d->printerName;
}

void Report::setPrinterName(const QString& name) {
    d->printerName = name;
}

QString Report::lastError() const {
    return d->lastError;
}
