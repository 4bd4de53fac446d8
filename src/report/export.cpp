#include "report/export.h"

#include "common/folders.h"

QString reportCreatorText() {
    return applicationTitle() + QStringLiteral(" (") + kReportMakerAddress + QStringLiteral(")");
}

ReportExport::ReportExport() : title(applicationTitle()) {}

std::unique_ptr<ReportExport> exportForExtension(QString ext) {
    Q_UNUSED(ext);
    return nullptr;
}
