#include "ui/application.h"

#include "common/dialogs.h"
#include "common/folders.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    loadCommonServices();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

void TApplication::showException(std::exception_ptr error) {
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Unbekannter Fehler");
    }
    try {
        dialogs()->messageBox(TMsgType::Error, msgCaption(TMsgType::Error), text, btnOk);
    } catch (...) {
        // Nothing may leave notify(); a failing error box has nowhere else to report.
    }
}
