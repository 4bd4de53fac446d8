// The real dialog seam: Qt dialogs with German captions and button texts.
#pragma once

#include "common/dialogs.h"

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
