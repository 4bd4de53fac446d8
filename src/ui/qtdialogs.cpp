/*
 * Implements the dialog interface with Qt's standard dialogs. messageBox maps the message type to
 * an icon and adds one button for each flag set in buttons, in allButtons order, each with a role
 * from roleOf. After the modal run, it looks up the clicked button among the added ones and turns
 * it into a modal result through resultOf. The file dialogs share prepareFileDialog, which
 * converts the filter with qtFileFilter, and they return the first chosen path or an empty string.
 * The print dialogs run QPrintDialog on the given printer and report whether it was accepted.
 */
#include "ui/qtdialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Fixes the order in which buttons appear and which flags messageBox checks; a flag not listed
// here is ignored.
const TMsgButton allButtons[] = {btnOk, btnCancel, btnYes, btnNo, btnAbort, btnRetry, btnIgnore};

TModalResult resultOf(TMsgButton button) {
    switch (button) {
    case btnOk:
        return mrOk;
    case btnCancel:
        return mrCancel;
    case btnYes:
        return mrYes;
    case btnNo:
        return mrNo;
    case btnAbort:
        return mrAbort;
    case btnRetry:
        return mrRetry;
    case btnIgnore:
        return mrIgnore;
    }
    // Reached only for a value not covered by the cases above.
    return mrNone;
}

// The role decides where the platform style places each button; Ignore gets ActionRole, so it
// counts as neither accept nor reject.
QMessageBox::ButtonRole roleOf(TMsgButton button) {
    switch (button) {
    case btnOk:
    case btnYes:
    case btnRetry:
        return QMessageBox::AcceptRole;
    case btnNo:
        return QMessageBox::NoRole;
    case btnCancel:
    case btnAbort:
        return QMessageBox::RejectRole;
    case btnIgnore:
        return QMessageBox::ActionRole;
    }
    return QMessageBox::ActionRole;
}

void prepareFileDialog(QFileDialog& dlg, const QString& filter, const QString& defaultName,
                       const QString& defaultExt) {
    // With the option false, the platform's native dialog is used where one exists.
    dlg.setOption(QFileDialog::DontUseNativeDialog, false);
    const QString qtFilter = qtFileFilter(filter);
    if (!qtFilter.isEmpty())
        dlg.setNameFilters(qtFilter.split(QStringLiteral(";;")));
    if (!defaultName.isEmpty())
        dlg.selectFile(defaultName);
    // The suffix is appended when the chosen name has none.
    if (!defaultExt.isEmpty())
        dlg.setDefaultSuffix(defaultExt);
}

} // namespace

// Example: "Text|*.txt;*.log|All|*.*" splits into Text, *.txt;*.log, All, *.* and becomes "Text
// (*.txt *.log);;All (*.*)".
QString qtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs, so an odd trailing description without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out.append(parts[i].trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

TModalResult TQtDialogs::messageBox(TMsgType type, const QString& caption, const QString& text,
                                    TMsgButtons buttons) {
    QMessageBox box;
    switch (type) {
    case TMsgType::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgType::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgType::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMsgType::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case TMsgType::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    box.setWindowTitle(caption);
    box.setText(text);
    // Plain text, so characters that look like markup in a message are shown as they are.
    box.setTextFormat(Qt::PlainText);
    QList<QPair<QAbstractButton*, TMsgButton>> added;
    for (const TMsgButton b : allButtons) {
        if (!(buttons & b))
            continue;
        QPushButton* pb = box.addButton(msgButtonText(b), roleOf(b));
        added.append({pb, b});
    }
    // With no known flag set, a lone OK button keeps the box closable.
    if (added.isEmpty())
        added.append({box.addButton(msgButtonText(btnOk), QMessageBox::AcceptRole), btnOk});
    // The first added button in allButtons order becomes the default; for example, Ok comes before
    // Cancel and Yes before No.
    box.setDefaultButton(qobject_cast<QPushButton*>(added.first().first));
    box.exec();
    // If none of the added buttons matches clickedButton, the loop falls through to mrNone.
    for (const auto& [button, which] : added)
        if (box.clickedButton() == button)
            return resultOf(which);
    return mrNone;
}

bool TQtDialogs::inputBox(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog dlg;
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Abbrechen"));
    // On cancel, value keeps what the caller passed in; it changes only on OK.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

QString TQtDialogs::openFileName(const QString& caption, const QString& folder, const QString& filter,
                                 const QString& defaultName, const QString& defaultExt) {
    // Without a folder the dialog opens in the current folder (the data folder after start-up).
    QFileDialog dlg(nullptr, caption, folder.isEmpty() ? QDir::currentPath() : folder);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    prepareFileDialog(dlg, filter, defaultName, defaultExt);
    // An accepted dialog with no selection is treated like a cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString TQtDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filter,
                                 const QString& defaultName, const QString& defaultExt) {
    QFileDialog dlg(nullptr, caption, folder.isEmpty() ? QDir::currentPath() : folder);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile allows a name that does not exist yet.
    dlg.setFileMode(QFileDialog::AnyFile);
    prepareFileDialog(dlg, filter, defaultName, defaultExt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

bool TQtDialogs::printDialog(QPrinter* printer) {
    // Without a printer, no dialog is shown and the result is false.
    if (!printer)
        return false;
    QPrintDialog dlg(printer);
    return dlg.exec() == QDialog::Accepted;
}

bool TQtDialogs::printerSetupDialog(QPrinter* printer) {
    if (!printer)
        return false;
    // Qt has no separate printer set-up dialog; the print dialog chooses printer and options.
    QPrintDialog dlg(printer);
    dlg.setWindowTitle(QStringLiteral("Drucker einrichten"));
    // The set-up variant hides the option to print to a file.
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dlg.exec() == QDialog::Accepted;
}

int TQtDialogs::showModal(QDialog* form) {
    // A null form counts as rejected without showing anything.
    return form ? form->exec() : QDialog::Rejected;
}
