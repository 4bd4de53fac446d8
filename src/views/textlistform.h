// The text list form: a window captioned "Text" that hosts one text list frame and edits a string
// list or a list file modally. One instance is created at program start and kept; each call
// replaces the list's content.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QStatusBar;
class TfTextList;

class TTextList : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
public:
    // Builds the form; the instance becomes TextList.
    explicit TTextList(QWidget* parent = nullptr);
    ~TTextList() override; // clears TextList when it is this instance

    TfTextList* fTL = nullptr;        // fills the form; its close button is shown and closes it
    QStatusBar* StatusBar1 = nullptr; // no panels; shows the buttons' hints

    // The frame's entries as text (see TfTextList::text).
    QString text() const;
    void setText(const QString& text);

    // Every form of exec hides the frame's new, open and save buttons, empties the entry line and
    // shows the form modally through the dialog seam.

    // Edits St's lines (caption "Text"). True when the edited lines differ from St's, both taken as
    // text with trailing white space removed; St then holds the edited lines, else it is untouched.
    bool exec(QStringList& St);

    // Edits the list file Datei (resolved with getFileName, so a bare name lies in the data folder;
    // caption: the file name part). The list starts empty when the file does not exist. After the
    // form closes the list is written to the file, changed or not. An existing file that cannot be
    // read is reported and is not written over, so nothing of it is lost; a failed write is
    // reported too. An empty Datei edits an empty list and writes nothing. Returns the edited lines.
    QStringList exec(const QString& Datei);

    // Edits St's lines (caption: the file name part of Datei) and afterwards writes them to the
    // file Datei (resolved with getFileName) unless Datei is empty; a failed write is reported.
    // Returns the edited lines.
    QStringList exec(const QStringList& St, const QString& Datei);

    // The frame's close button.
    void btCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showForm();
    void saveList(const QString& path);
};

// The one instance, created at start-up; nullptr before and after.
extern TTextList* TextList;
