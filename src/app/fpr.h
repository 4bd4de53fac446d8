// The preview window: finds a report template by name (a file in the report folder first, then
// the program's built-in resource), prepares the report and prints it at once, exports it, or shows
// it with paging, zoom, find, printing, printer choice, export and the template editor.
#pragma once

#include "common/currency.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QSpinBox;
class QToolButton;
class Report;
class ReportExport;
class ReportPreview;

// The save dialog's settings. The dialog seam reports only the chosen name, so the selected filter
// is the window's own `FilterIndex` (1-based, as the filter list counts), which a name without an
// extension takes its extension from.
struct TSaveDialogSettings {
    QString Filter;
    int FilterIndex = 1;
    QString FileName; // proposed before, chosen after a confirmed dialog
};

class TFPr : public QMainWindow {
    Q_OBJECT
public:
    // Builds every control and runs FormCreate. The instance becomes FPr.
    explicit TFPr(QWidget* parent = nullptr);
    ~TFPr() override; // clears FPr when it is this instance

    // The save dialog filter, exactly as the dialog shows it.
    static const QString saveFilter;

    // Finds the template `name` (".fr3" appended when it has no extension) in ReportPath, else in
    // the resources, and runs it with `cmd`: "p" prints at once on the current printer, "e"
    // exports through the save dialog, anything else previews. `option` is accepted and not used.
    // An empty name does nothing; a template found nowhere is reported with errMsg.
    void exec(const QString& name, const QString& cmd, const QString& option);
    // Runs an already loaded report.
    void exec(Report* report, const QString& cmd, const QString& option);
    // As above with "p" when `print` is set, else "v".
    void exec(const QString& name, bool print);
    void exec(Report* report, bool print);
    // A command text must not silently become the print flag.
    void exec(const QString& name, const char* cmd) = delete;
    void exec(Report* report, const char* cmd) = delete;

    // Loads the template `name` from the program's resources into `report` (Report1 when null):
    // resource ":/report/" + upper-case name with "." as "_" and "*" as "x", case-insensitive.
    // Plain XML is loaded as it is, anything else is descrambled first. The report's file name is
    // cleared. False on any failure; nothing is shown.
    bool LoadFromRes(const QString& name, Report* report = nullptr);
    // The process-wide current printer's name becomes the report's printer (FR, else Report1).
    void setPrinter();
    // lPage := "<current page> / <page count>".
    void showPageNo();

    // The template key of scrambled resources (13 characters).
    static const QString templateKey;

    // Fields (set at create; none persisted).
    QString ReportPath;   // the report folder
    QString LastReport;   // full file name of the template last loaded into Report1
    Report* FR = nullptr; // the report of the current run
    QString Title;        // report name of every run; defaults to the application title
    QString TempTitle;    // report name of the next run only
    int Copies = 0;       // copies of the next direct print (below 1 means 1); reset after it
    bool PrintDisabled = false;
    bool Modal = false;
    int EditReport = 0; // btEdit: below 0 never, above 0 always, 0 when FR's file exists
    TDateTime FRDatum = 0;
    TDateTime FRDatumE = 0;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    // Window keys: Escape, Page Up/Down, Home, End. True when the key was handled.
    bool FormKeyDown(QKeyEvent* event);
    // Typed characters: "+" ">" "-" "<" zoom, "DdPp" print, "EeSs" save, "Gg" go to page.
    bool FormKeyPress(QChar key);
    void FormMouseWheel(int delta);
    void BlattClick();
    void BlattPageChanged();
    void btFirstClick();
    void btPriorClick();
    void btNextClick();
    void btLastClick();
    void btGoToClick();
    void btThumbNailClick();
    void btPage100Click();
    void btPageWidthClick();
    void btPageZoomClick();
    void eZoomChange();
    void btEditClick();
    void btSetupClick();
    void btPrintClick();
    void btSaveClick();
    void btCloseClick();
    // The find box: searches its text in the shown report (next hit on repeated Enter).
    void eFindChange();

    // Controls.
    QWidget* ToolBar1 = nullptr; // a row of buttons, so that btEdit can be hidden like any widget
    QToolButton* lPage = nullptr;
    QToolButton* btThumbNail = nullptr;
    QToolButton* btPage100 = nullptr;
    QToolButton* btPageWidth = nullptr;
    QToolButton* btPageZoom = nullptr;
    QSpinBox* eZoom = nullptr;
    QToolButton* btFirst = nullptr;
    QToolButton* btPrior = nullptr;
    QToolButton* btNext = nullptr;
    QToolButton* btLast = nullptr;
    QToolButton* btGoTo = nullptr;
    QToolButton* btEdit = nullptr;
    QToolButton* btSave = nullptr;
    QToolButton* btSetup = nullptr;
    QToolButton* btPrint = nullptr;
    QToolButton* btClose = nullptr;
    QLineEdit* eFind = nullptr;
    ReportPreview* Blatt = nullptr;
    Report* Report1 = nullptr;
    TSaveDialogSettings SaveDialog;

    // The export filter for a lower-case extension with its dot (nullptr: no filter for it).
    // exportForExtension unless replaced.
    std::function<std::unique_ptr<ReportExport>(const QString& ext)> exportFactory;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void runPreview(Report* report);
    void updateEditButton();
    // Export of the chosen file name by its extension (the filter's when it has none).
    void exportTo(QString fileName);
    QString m_lastFind;
};

// The one instance, created at start-up; nullptr before and after.
extern TFPr* FPr;
