// The dialog seam: every modal interaction of the program (message boxes, questions, input boxes,
// file dialogs, printer dialogs, modal forms) goes through the current TDialogs instance, so that
// tests can install a scripted instance and never wait on a real dialog. The seam itself needs no
// widgets; the Qt implementation is TQtDialogs (ui/qtdialogs.h).
#pragma once

#include <QString>

class QDialog;
class QPrinter;

// The type of a message box; it decides the icon and, through msgCaption, the caption.
enum class TMsgType { Information, Warning, Error, Confirmation, Plain };

// Buttons of a message box, combined with "|".
enum TMsgButton : int {
    btnOk = 0x01,
    btnCancel = 0x02,
    btnYes = 0x04,
    btnNo = 0x08,
    btnAbort = 0x10,
    btnRetry = 0x20,
    btnIgnore = 0x40,
};
using TMsgButtons = int;

// The answer of a message box. mrNone means the box was closed without pressing a button
// (for example with the window's close button or Escape when there is no Cancel/No button).
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// German caption of a message box of that type: "Informationen", "Warnung", "Fehler",
// "Bestätigen"; the plain type uses the application title (applicationTitle() of folders.h).
QString msgCaption(TMsgType type);

// German text of a single button: "OK", "Abbrechen", "&Ja", "&Nein", "&Abbrechen" (abort),
// "&Wiederholen", "&Ignorieren". Empty for a value that is not a single button.
QString msgButtonText(TMsgButton button);

class TDialogs {
public:
    virtual ~TDialogs();

    // Shows a modal message box; returns the pressed button as a modal result (mrNone when the
    // box was closed otherwise).
    virtual TModalResult messageBox(TMsgType type, const QString& caption, const QString& text,
                                    TMsgButtons buttons) = 0;

    // Input box with one line of text. value carries the default in and the typed text out; the
    // result is true when the user accepted with OK (value is left alone otherwise).
    virtual bool inputBox(const QString& caption, const QString& prompt, QString& value) = 0;

    // File dialogs. filter is written as "Description|patterns|Description|patterns", patterns
    // separated by ";" (for example "Textdatei (txt,csv)|*.txt;*.csv"); an empty folder means the
    // current folder; defaultExt (without dot) is appended to a typed name without extension.
    // The result is the chosen full file name, or empty when the user cancelled. The save dialog
    // asks before overwriting an existing file.
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter,
                                 const QString& defaultName, const QString& defaultExt) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter,
                                 const QString& defaultName, const QString& defaultExt) = 0;

    // Print dialog and printer set-up dialog on that printer; true when the user accepted (the
    // printer then carries the choices).
    virtual bool printDialog(QPrinter* printer) = 0;
    virtual bool printerSetupDialog(QPrinter* printer) = 0;

    // Shows a form modally and returns its result code (QDialog::result(): Accepted 1, Rejected 0,
    // or the value the form passed to done()).
    virtual int showModal(QDialog* form) = 0;
};

// The process-wide current instance; never null. Until one is installed it is a silent instance
// that shows nothing and answers like a cancelled dialog (mrNone, false, empty name, Rejected),
// so that code running in tests without a script can never block on a real dialog.
TDialogs* dialogs();
// Installs an instance (not owned; nullptr restores the silent one) and returns the previous one.
TDialogs* setDialogs(TDialogs* instance);
