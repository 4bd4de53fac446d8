#include "app/aboutbox.h"
#include "app/clicklabel.h"
#include "app/dbm.h"
#include "app/donate.h"
#include "app/kalvexmain.h"
#include "app/skin.h"
#include "app/webinfo.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "ui/application.h"
#include "ui/qtdialogs.h"

#include <memory>

int main(int argc, char* argv[]) {
    // The application object loads the common services, before anything of the program runs.
    TApplication app(argc, argv);
    TQtDialogs qtDialogs;
    setDialogs(&qtDialogs);

    envMode = 0;
    productCode = QStringLiteral("KX");

    // The application title; appInit remembers it as appTitle.
    TApplication::setApplicationName(QStringLiteral("Kalvex"));
    appInit(true);

    // Every window is created once, in this order, and lives until the end; the first one is the
    // main window, whose closing ends the program. The data module loads the plan.
    std::unique_ptr<TKalvexMain> mainWindow(new TKalvexMain);
    std::unique_ptr<Tdbm> module(createDbm());
    if (module->quitRequested()) {
        module.reset();
        mainWindow.reset();
        setDialogs(nullptr);
        return 0;
    }
    std::unique_ptr<TAboutBox> about(new TAboutBox);
    std::unique_ptr<TSkin> skin(new TSkin);
    // Place of the windows of the report, the preview and the informational panels.

    std::unique_ptr<TDonateForm> donate(new TDonateForm);
    std::unique_ptr<TWebInfo> webInfo(new TWebInfo);
    about->setTerms(aboutTerms());
    about->btDonate->setVisible(true);
    mainWindow->show();
    const int rc = app.exec();
    // The plan table is written when it closes; a failed write is shown before the program ends.
    try {
        module->close();
    } catch (...) {
        TApplication::showException(std::current_exception());
    }
    module.reset();
    // The donation panel sits in the main window; it goes first, so the window does not take it.
    webInfo.reset();
    donate.reset();
    skin.reset();
    about.reset();
    mainWindow.reset();
    setDialogs(nullptr);
    return rc;
}
