/*
 * Sets up the load-time services and puts an exception trap around Qt's event dispatch. notify
 * catches anything an event handler throws, and showException turns it into an error box, so no
 * exception reaches Qt.
 */
#include "application.h"

#include "dialogs.h"
#include "folders.h"
#include "localefmt.h"

void loadCommonServices() {
    loadFormatSettings();
    // The currency symbol and format are reset after loading, overriding what the system locale
    // supplied.
    formatSettings().currencyString.clear();
    formatSettings().currencyFormat = 0;
    setDirs(false);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    loadCommonServices();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showException(std::current_exception());
        // The event counts as not handled.
        return false;
    }
}

void TApplication::showException(std::exception_ptr error) {
    QString text;
    try {
        // Rethrowing is the only way to reach what() through an exception_ptr.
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
