// The dialog seam: every modal interaction of the program (message boxes, questions, input boxes,
// file dialogs, printer dialogs, modal forms) goes through the current TDialogs instance, so that
// tests can install TScriptedDialogs and never wait on a real dialog.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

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

// The real seam: Qt dialogs with German captions and button texts.
class TQtDialogs : public TDialogs {
public:
    TModalResult messageBox(TMsgType type, const QString& caption, const QString& text,
                            TMsgButtons buttons) override;
    bool inputBox(const QString& caption, const QString& prompt, QString& value) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter,
                         const QString& defaultName, const QString& defaultExt) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter,
                         const QString& defaultName, const QString& defaultExt) override;
    bool printDialog(QPrinter* printer) override;
    bool printerSetupDialog(QPrinter* printer) override;
    int showModal(QDialog* form) override;
};

// Converts "Description|patterns|..." into Qt's "Description (patterns);;..." form; patterns
// separated by ";" become separated by blanks. A filter without "|" is returned as it is.
QString qtFileFilter(const QString& filter);

// The scripted seam for tests: records every interaction and answers from a queue.
class TScriptedDialogs : public TDialogs {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Print, PrinterSetup, Form };

    // One recorded interaction. For a message: type, caption, text, buttons. For an input box:
    // caption, text = prompt, value = the default offered. For a file dialog: caption, folder,
    // filter, value = default name, defaultExt. For a form: caption = window title, text = object
    // name.
    struct Call {
        Kind kind = Kind::Message;
        TMsgType type = TMsgType::Information;
        QString caption;
        QString text;
        TMsgButtons buttons = 0;
        QString value;
        QString folder;
        QString filter;
        QString defaultExt;
    };

    // Scripted answers, used in order. An interaction whose next answer is missing or of another
    // kind gets the cancelled answer and is noted in unexpected().
    void answerMessage(TModalResult result);
    void answerInput(bool accepted, const QString& text = QString());
    void answerFile(const QString& fileName); // empty = cancelled; open and save dialogs alike
    void answerPrint(bool accepted);          // print and printer set-up dialogs alike
    // The next form shown gets this handler: the form is shown (not modally) with result 0, the
    // handler fills its fields and presses its buttons, and the form's result() is returned.
    // A form without a handler is hidden again and returns QDialog::Rejected.
    void answerForm(std::function<void(QDialog*)> handler);

    const QList<Call>& calls() const { return m_calls; }
    const Call& last() const { return m_calls.last(); }
    void clear();
    // Interactions that found no fitting answer, and answers left over, as readable texts.
    QStringList unexpected() const;
    int pendingAnswers() const { return int(m_answers.size()); }

    TModalResult messageBox(TMsgType type, const QString& caption, const QString& text,
                            TMsgButtons buttons) override;
    bool inputBox(const QString& caption, const QString& prompt, QString& value) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter,
                         const QString& defaultName, const QString& defaultExt) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter,
                         const QString& defaultName, const QString& defaultExt) override;
    bool printDialog(QPrinter* printer) override;
    bool printerSetupDialog(QPrinter* printer) override;
    int showModal(QDialog* form) override;

private:
    enum class AnswerKind { Message, Input, File, Print, Form };
    struct Answer {
        explicit Answer(AnswerKind k = AnswerKind::Message) : kind(k) {}
        AnswerKind kind;
        TModalResult result = mrNone;
        bool accepted = false;
        QString text;
        std::function<void(QDialog*)> form;
    };
    bool take(AnswerKind kind, const Call& call, Answer& out);
    QString fileName(Kind kind, const QString& caption, const QString& folder, const QString& filter,
                     const QString& defaultName, const QString& defaultExt);

    QList<Call> m_calls;
    std::deque<Answer> m_answers;
    QStringList m_unexpected;
};

// Installs a scripted seam for the lifetime of the guard and restores the previous one after.
class TDialogsGuard {
public:
    explicit TDialogsGuard(TDialogs* instance) : m_previous(setDialogs(instance)) {}
    ~TDialogsGuard() { setDialogs(m_previous); }
    TDialogsGuard(const TDialogsGuard&) = delete;
    TDialogsGuard& operator=(const TDialogsGuard&) = delete;

private:
    TDialogs* m_previous;
};
