#include "app/aboutbox.h"
#include "app/clicklabel.h"
#include "app/dbm.h"
#include "app/donate.h"
#include "app/fpr.h"
#include "app/frep.h"
#include "app/kalvexmain.h"
#include "app/skin.h"
#include "app/webinfo.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "data/dbcopy.h"
#include "dataset/clientdataset.h"
#include "ui/application.h"
#include "ui/qtdialogs.h"
#include "views/dbtool.h"
#include "views/textlistform.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// What the command line asks for: the window, or the plan's report written to a file or printed
// without any window.
struct TCommandLine {
    enum class Mode { Window, Export, Print } mode = Mode::Window;
    QString file;  // the export's target, absolute
    QString error; // a German message when the arguments make no sense
};

void writeError(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// Read before the application object exists, which turns the current folder into the data folder.
TCommandLine parseCommandLine(int argc, char** argv) {
    TCommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (cl.mode != TCommandLine::Mode::Window && arg.startsWith(QLatin1String("--"))) {
            cl.error = QStringLiteral("Nur eine der Optionen --export und --print ist möglich.");
        } else if (arg == QLatin1String("--export")) {
            if (i + 1 >= argc) {
                cl.error = QStringLiteral("--export braucht einen Dateinamen.");
                break;
            }
            cl.mode = TCommandLine::Mode::Export;
            cl.file = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        } else if (arg == QLatin1String("--print")) {
            cl.mode = TCommandLine::Mode::Print;
        } else if (arg.startsWith(QLatin1String("--"))) {
            cl.error = QStringLiteral("Unbekannte Option %1").arg(arg);
        }
    }
    return cl;
}

// The dialog seam of a run without windows: messages go to standard error, the save dialog answers
// with the file named on the command line, questions are answered Yes (the user asked for the
// file), printer dialogs are accepted as they stand.
class TConsoleDialogs : public TDialogs {
public:
    explicit TConsoleDialogs(QString saveName) : m_saveName(std::move(saveName)) {}

    bool failed() const { return m_failed; }
    QString savedName() const { return m_savedName; }

    TModalResult messageBox(TMsgType type, const QString&, const QString& text,
                            TMsgButtons buttons) override {
        if (type == TMsgType::Error || type == TMsgType::Warning)
            m_failed = true;
        writeError(text);
        if (buttons & btnYes)
            return mrYes;
        return (buttons & btnOk) ? mrOk : mrNone;
    }
    bool inputBox(const QString&, const QString&, QString&) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&, const QString&,
                         const QString&) override {
        return QString();
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&,
                         const QString&) override {
        m_savedName = m_saveName;
        return m_saveName;
    }
    bool printDialog(QPrinter*) override { return true; }
    bool printerSetupDialog(QPrinter*) override { return true; }
    int showModal(QDialog*) override { return 0; }

private:
    QString m_saveName;
    QString m_savedName;
    bool m_failed = false;
};

// The plan as last saved, read without taking its lock and never written back, so a running copy
// of the program is not disturbed; without a plan file the default lines.
void loadPlanReadOnly(Tdbm& module) {
    TClientDataSet* plan = module.aKalvex;
    plan->Open();
    const QString planFile = getFileName(QStringLiteral(".kx"));
    if (QFileInfo::exists(planFile))
        plan->LoadFromFile(planFile); // the table keeps no file name: closing writes nothing
    else
        dbCopy(module.aKalvexx, plan);
}

int runCommandLine(const TCommandLine& cl) {
    if (cl.mode == TCommandLine::Mode::Export && QFileInfo(cl.file).suffix().isEmpty()) {
        writeError(QStringLiteral("Format nicht definiert ()!"));
        return 2;
    }
    if (cl.mode == TCommandLine::Mode::Print && QPrinterInfo::availablePrinterNames().isEmpty()) {
        writeError(QStringLiteral("Kein Drucker eingerichtet!"));
        return 1;
    }
    TConsoleDialogs console(cl.file);
    setDialogs(&console);
    int rc = 0;
    try {
        Tdbm module;
        dbm = &module;
        loadPlanReadOnly(module);
        TFPr preview;
        Tfrep report;
        report.Pr(cl.mode == TCommandLine::Mode::Export ? QStringLiteral("e") : QStringLiteral("p"));
        if (console.failed())
            rc = 1;
        else if (cl.mode == TCommandLine::Mode::Export && console.savedName().isEmpty())
            rc = 1; // the export never reached its file
    } catch (...) {
        TApplication::showException(std::current_exception());
        rc = 1;
    }
    setDialogs(nullptr);
    return rc;
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char* argv[]) {
    const TCommandLine commandLine = parseCommandLine(argc, argv);
    if (!commandLine.error.isEmpty()) {
        writeError(commandLine.error);
        return 2;
    }
    // A run without windows needs no desktop, as on a server or from cron.
    if (commandLine.mode != TCommandLine::Mode::Window && !hasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The application object loads the common services, before anything of the program runs.
    TApplication app(argc, argv);
    envMode = 0;
    productCode = QStringLiteral("KX");
    // The application title; appInit remembers it as appTitle.
    TApplication::setApplicationName(QStringLiteral("Kalvex"));

    if (commandLine.mode != TCommandLine::Mode::Window) {
        // Nothing is created on disk but the export itself.
        appInit(false);
        return runCommandLine(commandLine);
    }

    TQtDialogs qtDialogs;
    setDialogs(&qtDialogs);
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
    std::unique_ptr<TTextList> textList(new TTextList);
    std::unique_ptr<TdbTool> tool(new TdbTool);
    std::unique_ptr<TSkin> skin(new TSkin);
    std::unique_ptr<TFPr> preview(new TFPr);
    std::unique_ptr<Tfrep> report(new Tfrep);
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
    report.reset();
    preview.reset();
    skin.reset();
    tool.reset();
    textList.reset();
    about.reset();
    mainWindow.reset();
    setDialogs(nullptr);
    return rc;
}
