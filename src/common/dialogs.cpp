#include "dialogs.h"

#include "folders.h"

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

// Answers every interaction like a cancelled dialog; the state before a seam is installed.
class TSilentDialogs : public TDialogs {
public:
    TModalResult messageBox(TMsgType, const QString& caption, const QString& text, TMsgButtons) override {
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
    int showModal(QDialog*) override { return QDialog::Rejected; }
};

TSilentDialogs silentDialogs;
TDialogs* currentDialogs = &silentDialogs;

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
    return mrNone;
}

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

QString kindName(TScriptedDialogs::Kind kind) {
    switch (kind) {
    case TScriptedDialogs::Kind::Message:
        return QStringLiteral("message box");
    case TScriptedDialogs::Kind::Input:
        return QStringLiteral("input box");
    case TScriptedDialogs::Kind::OpenFile:
        return QStringLiteral("open dialog");
    case TScriptedDialogs::Kind::SaveFile:
        return QStringLiteral("save dialog");
    case TScriptedDialogs::Kind::Print:
        return QStringLiteral("print dialog");
    case TScriptedDialogs::Kind::PrinterSetup:
        return QStringLiteral("printer set-up dialog");
    case TScriptedDialogs::Kind::Form:
        return QStringLiteral("form");
    }
    return QString();
}

void prepareFileDialog(QFileDialog& dlg, const QString& filter, const QString& defaultName,
                       const QString& defaultExt) {
    dlg.setOption(QFileDialog::DontUseNativeDialog, false);
    const QString qtFilter = qtFileFilter(filter);
    if (!qtFilter.isEmpty())
        dlg.setNameFilters(qtFilter.split(QStringLiteral(";;")));
    if (!defaultName.isEmpty())
        dlg.selectFile(defaultName);
    if (!defaultExt.isEmpty())
        dlg.setDefaultSuffix(defaultExt);
}

} // namespace

TDialogs::~TDialogs() = default;

TDialogs* dialogs() {
    return currentDialogs;
}

TDialogs* setDialogs(TDialogs* instance) {
    TDialogs* previous = currentDialogs;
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
    return QString();
}

QString qtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out.append(parts[i].trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

// ---- The real seam ----------------------------------------------------------------------------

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
    box.setTextFormat(Qt::PlainText);
    QList<QPair<QAbstractButton*, TMsgButton>> added;
    for (const TMsgButton b : allButtons) {
        if (!(buttons & b))
            continue;
        QPushButton* pb = box.addButton(msgButtonText(b), roleOf(b));
        added.append({pb, b});
    }
    if (added.isEmpty())
        added.append({box.addButton(msgButtonText(btnOk), QMessageBox::AcceptRole), btnOk});
    box.setDefaultButton(qobject_cast<QPushButton*>(added.first().first));
    box.exec();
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
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString TQtDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filter,
                                 const QString& defaultName, const QString& defaultExt) {
    QFileDialog dlg(nullptr, caption, folder.isEmpty() ? QDir::currentPath() : folder);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    prepareFileDialog(dlg, filter, defaultName, defaultExt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

bool TQtDialogs::printDialog(QPrinter* printer) {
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
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dlg.exec() == QDialog::Accepted;
}

int TQtDialogs::showModal(QDialog* form) {
    return form ? form->exec() : QDialog::Rejected;
}

// ---- The scripted seam ------------------------------------------------------------------------

void TScriptedDialogs::answerMessage(TModalResult result) {
    Answer a(AnswerKind::Message);
    a.result = result;
    m_answers.push_back(a);
}

void TScriptedDialogs::answerInput(bool accepted, const QString& text) {
    Answer a(AnswerKind::Input);
    a.accepted = accepted;
    a.text = text;
    m_answers.push_back(a);
}

void TScriptedDialogs::answerFile(const QString& fileName) {
    Answer a(AnswerKind::File);
    a.text = fileName;
    m_answers.push_back(a);
}

void TScriptedDialogs::answerPrint(bool accepted) {
    Answer a(AnswerKind::Print);
    a.accepted = accepted;
    m_answers.push_back(a);
}

void TScriptedDialogs::answerForm(std::function<void(QDialog*)> handler) {
    Answer a(AnswerKind::Form);
    a.form = std::move(handler);
    m_answers.push_back(a);
}

void TScriptedDialogs::clear() {
    m_calls.clear();
    m_answers.clear();
    m_unexpected.clear();
}

QStringList TScriptedDialogs::unexpected() const {
    QStringList out = m_unexpected;
    for (size_t i = 0; i < m_answers.size(); ++i)
        out.append(QStringLiteral("unused answer #%1").arg(i + 1));
    return out;
}

bool TScriptedDialogs::take(AnswerKind kind, const Call& call, Answer& out) {
    m_calls.append(call);
    if (m_answers.empty() || m_answers.front().kind != kind) {
        m_unexpected.append(QStringLiteral("%1 without a scripted answer: %2 / %3")
                                .arg(kindName(call.kind), call.caption, call.text));
        return false;
    }
    out = m_answers.front();
    m_answers.pop_front();
    return true;
}

TModalResult TScriptedDialogs::messageBox(TMsgType type, const QString& caption, const QString& text,
                                          TMsgButtons buttons) {
    Call c;
    c.kind = Kind::Message;
    c.type = type;
    c.caption = caption;
    c.text = text;
    c.buttons = buttons;
    Answer a(AnswerKind::Message);
    if (!take(AnswerKind::Message, c, a))
        return mrNone;
    return a.result;
}

bool TScriptedDialogs::inputBox(const QString& caption, const QString& prompt, QString& value) {
    Call c;
    c.kind = Kind::Input;
    c.caption = caption;
    c.text = prompt;
    c.value = value;
    Answer a(AnswerKind::Input);
    if (!take(AnswerKind::Input, c, a) || !a.accepted)
        return false;
    value = a.text;
    return true;
}

QString TScriptedDialogs::fileName(Kind kind, const QString& caption, const QString& folder,
                                   const QString& filter, const QString& defaultName,
                                   const QString& defaultExt) {
    Call c;
    c.kind = kind;
    c.caption = caption;
    c.folder = folder;
    c.filter = filter;
    c.value = defaultName;
    c.defaultExt = defaultExt;
    Answer a(AnswerKind::File);
    return take(AnswerKind::File, c, a) ? a.text : QString();
}

QString TScriptedDialogs::openFileName(const QString& caption, const QString& folder, const QString& filter,
                                       const QString& defaultName, const QString& defaultExt) {
    return fileName(Kind::OpenFile, caption, folder, filter, defaultName, defaultExt);
}

QString TScriptedDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filter,
                                       const QString& defaultName, const QString& defaultExt) {
    return fileName(Kind::SaveFile, caption, folder, filter, defaultName, defaultExt);
}

bool TScriptedDialogs::printDialog(QPrinter*) {
    Call c;
    c.kind = Kind::Print;
    Answer a(AnswerKind::Print);
    return take(AnswerKind::Print, c, a) && a.accepted;
}

bool TScriptedDialogs::printerSetupDialog(QPrinter*) {
    Call c;
    c.kind = Kind::PrinterSetup;
    Answer a(AnswerKind::Print);
    return take(AnswerKind::Print, c, a) && a.accepted;
}

int TScriptedDialogs::showModal(QDialog* form) {
    Call c;
    c.kind = Kind::Form;
    if (form) {
        c.caption = form->windowTitle();
        c.text = form->objectName();
    }
    Answer a(AnswerKind::Form);
    const bool scripted = take(AnswerKind::Form, c, a);
    if (!form)
        return QDialog::Rejected;
    // Like exec(): the result starts at 0 and the form's show handlers run before the user acts.
    form->setResult(QDialog::Rejected);
    form->show();
    if (scripted && a.form)
        a.form(form);
    const int result = form->result();
    form->hide();
    return result;
}
