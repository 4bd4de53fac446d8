// The template editor: the XML of a report template file in a plain text editor, saved atomically.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TReportEditor : public QDialog {
public:
    // Loads `fileName` into the editor (caption "Edit Report: <file>"). A file that cannot be read
    // leaves the editor empty and "Speichern" disabled, so it cannot overwrite what it never read.
    explicit TReportEditor(const QString& fileName, QWidget* parent = nullptr);

    // Shows the editor modally through the dialog seam for `fileName`; true when the file was
    // saved at least once.
    static bool edit(const QString& fileName, QWidget* parent = nullptr);

    // "Speichern": writes the text atomically as UTF-8; a failed write is shown with errMsg and the
    // old file stays whole. True when written.
    bool btSaveClick();
    // "Schliessen": closes the editor (accepted when something was saved).
    void btCloseClick();

    bool saved() const { return m_saved; }

    QPlainTextEdit* mXml = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btClose = nullptr;

private:
    QString m_fileName;
    bool m_saved = false;
};
