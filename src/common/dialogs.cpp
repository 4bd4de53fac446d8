/*
 * Keeps the process-wide pointer that dialogs() returns and setDialogs() swaps, and supplies the
 * German captions and button texts for message boxes. The pointer starts at a file-local silent
 * instance that shows nothing and answers every call like a cancelled dialog. Because of that,
 * dialogs() has an instance to return before any seam is installed.
 */
#include "common/dialogs.h"

#include "common/folders.h"

namespace {

// The result a form gives when it was closed without accepting (QDialog::Rejected).
constexpr int formRejected = 0;

// Answers every interaction like a cancelled dialog; the state before a seam is installed.
class TSilentDialogs : public TDialogs {
public:
    TModalResult messageBox(TMsgType, const QString& caption, const QString& text, TMsgButtons) override {
        // The silent box still logs its caption and text, so a test that runs into an unexpected
        // message leaves a trace instead of passing quietly with mrNone.
        qWarning("Kalvex: message box without a dialog seam: %s: %s", qPrintable(caption), qPrintable(text));
        return mrNone;
    }
    bool inputBox(const QString&, const QString&, QString&) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&, const QString&,
                         const QString&) override {
        return QString();
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&,
                         const QString&) override {
        return QString();
    }
    bool printDialog(QPrinter*) override { return false; }
    bool printerSetupDialog(QPrinter*) override { return false; }
    int showModal(QDialog*) override { return formRejected; }
};

TSilentDialogs silentDialogs;
TDialogs* currentDialogs = &silentDialogs;

} // namespace

TDialogs::~TDialogs() = default;

TDialogs* dialogs() {
    return currentDialogs;
}

TDialogs* setDialogs(TDialogs* instance) {
    TDialogs* previous = currentDialogs;
    // A null argument maps back to the silent instance, which keeps the rule that dialogs() never
    // returns null.
    currentDialogs = instance ? instance : &silentDialogs;
    return previous;
}

QString msgCaption(TMsgType type) {
    switch (type) {
    case TMsgType::Information:
        return QStringLiteral("Informationen");
    case TMsgType::Warning:
        return QStringLiteral("Warnung");
    case TMsgType::Error:
        return QStringLiteral("Fehler");
    case TMsgType::Confirmation:
        return QStringLiteral("Bestätigen");
    case TMsgType::Plain:
        break;
    }
    // Plain, and any value outside the enum, falls through to the application title.
    return applicationTitle();
}

QString msgButtonText(TMsgButton button) {
    switch (button) {
    case btnOk:
        return QStringLiteral("OK");
    case btnCancel:
        return QStringLiteral("Abbrechen");
    case btnYes:
        return QStringLiteral("&Ja");
    case btnNo:
        return QStringLiteral("&Nein");
    case btnAbort:
        return QStringLiteral("&Abbrechen");
    case btnRetry:
        return QStringLiteral("&Wiederholen");
    case btnIgnore:
        return QStringLiteral("&Ignorieren");
    }
    // A combination such as btnYes | btnNo matches no case and gives an empty text.
    return QString();
}
