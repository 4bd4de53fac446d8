#include "report/report.h"

struct Report::Impl {
    QString fileName;
    QString name;
    QString printerName;
    QString lastError;
    std::vector<ReportPage> pages;
};

Report::Report(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}
Report::~Report() = default;
bool Report::loadFromFile(const QString&) {
    return false;
}
bool Report::loadFromData(const QByteArray&) {
    return false;
}
bool Report::isLoaded() const {
    return false;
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
void Report::addDataSource(ReportDataSource*) {}
void Report::clearDataSources() {}
bool Report::prepare() {
    return false;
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
