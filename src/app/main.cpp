#include "app/dbm.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "ui/application.h"
#include "ui/qtdialogs.h"

#include <QMainWindow>
#include <memory>

int main(int argc, char* argv[]) {
    TApplication app(argc, argv);
    TQtDialogs qtDialogs;
    setDialogs(&qtDialogs);

    productCode = QStringLiteral("KX");
    envMode = 0;
    // The application title; appInit remembers it as appTitle.
    TApplication::setApplicationName(QStringLiteral("Kalvex"));
    appInit(true);

    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Kalvex"));
    w.resize(800, 600);
    // The data module comes right after the main window; a failing start is shown and the
    // program goes on.
    std::unique_ptr<Tdbm> module(createDbm());
    if (module->quitRequested()) {
        module.reset();
        setDialogs(nullptr);
        return 0;
    }
    w.show();
    const int rc = app.exec();
    // The plan table is written when it closes; a failed write is shown before the program ends.
    try {
        module->close();
    } catch (...) {
        TApplication::showException(std::current_exception());
    }
    module.reset();
    setDialogs(nullptr);
    return rc;
}
