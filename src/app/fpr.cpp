#include "app/fpr.h"

#include "common/folders.h"
#include "common/settings.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWheelEvent>

TFPr* FPr = nullptr;

const QString TFPr::saveFilter =
    QStringLiteral("PDF Dokument (*.pdf)|*.pdf|Word Dokument (*.rtf)|*.rtf|Excel (*.xls)|*.xls|HTML Dokument "
                   "(*.htm,*.html)|*.htm;*.html|JPEG-Grafikdatei (*.jpg,*.jpeg)|*.jpg;*.jpeg|Gif-Datei "
                   "(*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp|Text (*.txt)|*.txt");

const QString TFPr::templateKey = QStringLiteral("Kx7#qLm2Rv9pZ");

TFPr::TFPr(QWidget* parent) : QMainWindow(parent) {
    FPr = this;
    FormCreate();
}

TFPr::~TFPr() {
    if (FPr == this)
        FPr = nullptr;
}

void TFPr::FormCreate() {
    setWindowTitle(QStringLiteral("Seitenansicht"));
    Title = applicationTitle();
    ReportPath = iniRead(QString(), QStringLiteral("ReportPath")).toString();
    if (ReportPath.isEmpty())
        ReportPath = dataDir + QStringLiteral("report/");
    SaveDialog.Filter = saveFilter;
    resize(800, 600);
}

void TFPr::exec(const QString& name, const QString& cmd, const QString& option) {
    Q_UNUSED(name)
    Q_UNUSED(cmd)
    Q_UNUSED(option)
}
void TFPr::exec(Report* report, const QString& cmd, const QString& option) {
    Q_UNUSED(report)
    Q_UNUSED(cmd)
    Q_UNUSED(option)
}
void TFPr::exec(const QString& name, bool print) {
    exec(name, print ? QStringLiteral("p") : QStringLiteral("v"), QString());
}
void TFPr::exec(Report* report, bool print) {
    exec(report, print ? QStringLiteral("p") : QStringLiteral("v"), QString());
}
bool TFPr::LoadFromRes(const QString&, Report*) {
    return false;
}
void TFPr::setPrinter() {}
void TFPr::showPageNo() {}
void TFPr::FormShow() {}
void TFPr::FormClose() {}
bool TFPr::FormKeyDown(QKeyEvent*) {
    return false;
}
bool TFPr::FormKeyPress(QChar) {
    return false;
}
void TFPr::FormMouseWheel(int) {}
void TFPr::BlattClick() {}
void TFPr::BlattPageChanged() {}
void TFPr::btFirstClick() {}
void TFPr::btPriorClick() {}
void TFPr::btNextClick() {}
void TFPr::btLastClick() {}
void TFPr::btGoToClick() {}
void TFPr::btThumbNailClick() {}
void TFPr::btPage100Click() {}
void TFPr::btPageWidthClick() {}
void TFPr::btPageZoomClick() {}
void TFPr::eZoomChange() {}
void TFPr::btEditClick() {}
void TFPr::btSetupClick() {}
void TFPr::btPrintClick() {}
void TFPr::btSaveClick() {}
void TFPr::btCloseClick() {
    close();
}
void TFPr::eFindChange() {}
void TFPr::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
}
void TFPr::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
}
void TFPr::keyPressEvent(QKeyEvent* event) {
    QMainWindow::keyPressEvent(event);
}
void TFPr::wheelEvent(QWheelEvent* event) {
    QMainWindow::wheelEvent(event);
}
void TFPr::runPreview(Report*) {}
void TFPr::exportTo(const QString&, const QString&) {}
