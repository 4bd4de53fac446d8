#include "ui/application.h"

#include "common/dialogs.h"
#include "common/folders.h"

#include <QIcon>

// The resource lives in a static library; nothing else would pull its initialiser into the program.
static void initIconResources() {
    Q_INIT_RESOURCE(kalvexicons);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    loadCommonServices();
    initIconResources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/kalvex-%1.png").arg(size), QSize(size, size));
    icon.addFile(QStringLiteral(":/icons/kalvex.png"), QSize(256, 256));
    setWindowIcon(icon);
    setDesktopFileName(QStringLiteral("kalvex"));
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
