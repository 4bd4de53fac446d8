// User messages (information, warnings, errors, Yes/No questions) and the text keys of the
// program's visible texts. Every box goes through the dialog seam (dialogs.h).
#pragma once

#include "common/dialogs.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Shows message as the kind says: "i" information, "w" warning, "e" error, "c", "?" or "q" a
// Yes/No confirmation, "" a plain box captioned with the application title; any other kind
// (compared exactly, so "W" too) is information. message is turned into text with varStr (a null
// or unconvertible value gives an empty text). Returns true only for a confirmation answered Yes.
bool showMsg(const QVariant& message, const QString& kind = QStringLiteral("i"));

// Shows message as an error with an OK button.
void errMsg(const QVariant& message);

// Asks a Yes/No confirmation; true when the user chooses Yes.
bool askYes(const QString& question);

// Shows a message box of that type and buttons through the seam, captioned with msgCaption(type);
// every "/n" in text becomes a line break ("\n"). Returns the pressed button.
TModalResult msgDlg(const QString& text, TMsgType type, TMsgButtons buttons);

// The text for a key: the default whenever no text table is installed or the key has no entry.
// With a table, a value "{other}" is looked up again as the key other (at most two redirections)
// and every "~" in the found value becomes a line break ("\n").
QString textOf(const QString& key, const QString& defaultText);

// The text table of textOf: lines "key=value" (key compared without regard to case). Absent until
// installed; the program installs none. Installing an empty list still counts as present.
void setTextTable(const QStringList& lines);
void clearTextTable();
bool hasTextTable();
