/*
 * Each dialog method fills a Call describing what the program asked and hands it to take(), which
 * records it and pops the front answer only when that answer has the expected kind. A missing or
 * mismatching answer leaves the queue untouched, adds a readable note for unexpected(), and the
 * method returns its cancelled value: mrNone, false or an empty name. Open and save dialogs share
 * the File answers, and print and printer set-up dialogs share the Print answers. Forms are shown
 * without a modal loop, so a scripted handler can operate them.
 */
#include "support/scripteddialogs.h"

#include <QDialog>

namespace {

// Readable names for the notes of unexpected(); a value outside the enum yields an empty name.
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

} // namespace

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

// Leftover answers are numbered from 1 in queue order, so "unused answer #1" is the one the next
// interaction would have taken.
QStringList TScriptedDialogs::unexpected() const {
    QStringList out = m_unexpected;
    for (size_t i = 0; i < m_answers.size(); ++i)
        out.append(QStringLiteral("unused answer #%1").arg(i + 1));
    return out;
}

// The call is recorded before the answer is checked, so calls() lists unanswered interactions too.
// A mismatched front answer stays queued: with [Message] queued, an input box is noted and
// cancelled, and the Message answer still serves the next message box.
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
    // On cancel or a missing answer the caller's value keeps the default it came with.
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

// The printer is not touched; the answer only decides between accepting and cancelling.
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
    // The answer is taken before the null check, so a null form is still recorded and still
    // consumes a Form answer.
    const bool scripted = take(AnswerKind::Form, c, a);
    if (!form)
        return QDialog::Rejected;
    // Like exec(): the result starts at 0 and the form's show handlers run before the user acts.
    form->setResult(QDialog::Rejected);
    form->show();
    if (scripted && a.form)
        a.form(form);
    // Read after the handler ran, so a handler that presses an accepting button gets its result
    // returned. Without a handler the form keeps the Rejected set above unless its own show
    // handlers change it.
    const int result = form->result();
    form->hide();
    return result;
}
