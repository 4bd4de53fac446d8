// The scripted dialog seam of the tests: records every interaction and answers from a queue, and a
// guard that installs a seam for a scope.
#pragma once

#include "common/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

// Records every interaction and answers from a queue.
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

// Installs a seam for the lifetime of the guard and restores the previous one after.
class TDialogsGuard {
public:
    explicit TDialogsGuard(TDialogs* instance) : m_previous(setDialogs(instance)) {}
    ~TDialogsGuard() { setDialogs(m_previous); }
    TDialogsGuard(const TDialogsGuard&) = delete;
    TDialogsGuard& operator=(const TDialogsGuard&) = delete;

private:
    TDialogs* m_previous;
};
