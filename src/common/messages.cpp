/*
 * Sends every message box through msgDlg to the dialogs() seam and serves textOf from an optional
 * in-memory key table. showMsg maps a kind letter to a TMsgType; only a confirmation can return
 * true, when Yes is pressed.
 */
#include "common/messages.h"

#include "common/formatting.h"

#include <memory>

namespace {

// Null until setTextTable is called; clearTextTable makes it null again.
std::unique_ptr<QStringList> textTable;

// The value of a key: the first line "key=..." with the key in any letter case.
QString tableValue(const QString& key) {
    // A line with no '=' or with '=' first never matches. The key part is not trimmed, so "name
    // =x" matches only the key "name ".
    for (const QString& line : *textTable) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

TMsgType typeOfKind(const QString& kind) {
    if (kind == QLatin1String("w"))
        return TMsgType::Warning;
    if (kind == QLatin1String("e"))
        return TMsgType::Error;
    if (kind == QLatin1String("c") || kind == QLatin1String("?") || kind == QLatin1String("q"))
        return TMsgType::Confirmation;
    if (kind.isEmpty())
        return TMsgType::Plain;
    return TMsgType::Information;
}

} // namespace

TModalResult msgDlg(const QString& text, TMsgType type, TMsgButtons buttons) {
    QString shown = text;
    shown.replace(QStringLiteral("/n"), QStringLiteral("\n"));
    return dialogs()->messageBox(type, msgCaption(type), shown, buttons);
}

bool showMsg(const QVariant& message, const QString& kind) {
    const TMsgType type = typeOfKind(kind);
    const QString text = varStr(message);
    if (type == TMsgType::Confirmation)
        return msgDlg(text, type, btnYes | btnNo) == mrYes;
    msgDlg(text, type, btnOk);
    return false;
}

void errMsg(const QVariant& message) {
    msgDlg(varStr(message), TMsgType::Error, btnOk);
}

bool askYes(const QString& question) {
    return msgDlg(question, TMsgType::Confirmation, btnYes | btnNo) == mrYes;
}

QString textOf(const QString& key, const QString& defaultText) {
    QString result = defaultText;
    if (!textTable || key.isEmpty())
        return result;
    QString value = tableValue(key);
    if (value.isEmpty())
        return result;
    // Follows at most two redirections: with a="{b}", b="{c}" and c="x", the key a yields "x".
    // Every brace is removed to form the next key. A redirection that finds nothing switches to
    // the default text, which is then checked for a leading brace as well.
    for (int depth = 0; depth < 2 && value.startsWith(QLatin1Char('{')); ++depth) {
        QString inner = value;
        inner.remove(QLatin1Char('{'));
        inner.remove(QLatin1Char('}'));
        const QString redirected = tableValue(inner);
        value = redirected.isEmpty() ? result : redirected;
    }
    // Applies to whatever value the loop left, including a default reached through a failed
    // redirection. A default returned early above keeps its '~'.
    value.replace(QLatin1Char('~'), QLatin1Char('\n'));
    return value;
}

void setTextTable(const QStringList& lines) {
    textTable = std::make_unique<QStringList>(lines);
}

void clearTextTable() {
    textTable.reset();
}

bool hasTextTable() {
    return bool(textTable);
}
