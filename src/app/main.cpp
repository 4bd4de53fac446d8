#include "common/dialogs.h"
#include "common/folders.h"
#include "ui/application.h"
#include "ui/qtdialogs.h"

#include <QMainWindow>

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
    w.show();
    const int rc = app.exec();
    setDialogs(nullptr);
    return rc;
}
