// The text list frame: a list of text entries (snippets, or entry and value pairs) with an entry
// line above it and a tool bar to insert, change, delete, sort and move entries and to start anew,
// open and save a list file.
//
// List files are plain text, one entry per line, every line ended by CR LF; pair entries are stored
// as written (entry, separator, value). They are read as text files are read everywhere in the
// program (a byte-order mark decides, else UTF-8, else Windows-1252) and written as UTF-8,
// atomically.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPoint;
class QToolBar;

class TfTextList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(bool ShowDialog READ showDialog WRITE setShowDialog)
public:
    explicit TfTextList(QWidget* parent = nullptr);

    // --- state
    // True after every editing button (insert, change, delete, new, sort, up, down), also when
    // nothing actually changed; false after the open and save buttons loaded or saved a file.
    bool geaendert = false;
    // True once the save button saved the list.
    bool gesichert = false;
    // Separator between entry and value in pair mode; empty stands for "=" (and becomes "=" at the
    // first resize).
    QString delem;

    // --- controls: each carries its member name as objectName
    QWidget* pText = nullptr; // the entry line above the tool bar
    QLabel* lText = nullptr;  // "Eintrag"
    QLineEdit* eText = nullptr;
    QLabel* lValue = nullptr; // "Wert", hidden until a host switches pair mode on
    QLineEdit* eValue = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* btNew = nullptr;
    QAction* btOpen = nullptr;
    QAction* btSave = nullptr;
    QAction* btInsert = nullptr;
    QAction* btChg = nullptr;
    QAction* btDelete = nullptr;
    QAction* btSort = nullptr;
    QAction* btUp = nullptr;
    QAction* btDown = nullptr;
    QAction* btClose = nullptr; // hidden in the frame; a hosting form shows it and closes on it
    QListWidget* Liste = nullptr;

    // The entries, one per line joined by "\n", with trailing white space and line breaks (every
    // character with a code up to that of the blank) removed from the end. Setting it replaces every entry by
    // the lines of the text (split at CR LF, LF or CR; a line break at the very end makes no empty entry);
    // nothing is selected afterwards.
    QString text() const;
    void setText(const QString& text);
    // Lines read as text() reads the entries.
    static QString linesText(const QStringList& lines);

    // The entries as they stand, and replacing them (nothing is selected afterwards).
    QStringList lines() const;
    void setLines(const QStringList& lines);

    // Whether btNew, btOpen and btSave are shown; they show or hide together. Initially true.
    bool showDialog() const;
    void setShowDialog(bool show);

    // Pair mode: an entry is eText's text, the separator and eValue's text. A host switches it on
    // by showing eValue (and lValue); setPairMode shows or hides both. Off (single mode) initially.
    bool pairMode() const;
    void setPairMode(bool on);
    // delem, or "=" while it is empty.
    QString separator() const;

    // The row of the selected entry; -1 when none is selected.
    int selectedRow() const;
    // Selects the entry in that row (-1: none).
    void selectRow(int row);

    // The entry that the entry line makes: in pair mode with eValue not empty eText, the separator
    // and eValue; otherwise eText alone.
    QString newEntry() const;

    // Replaces the entries by the lines of the file. False (the entries unchanged, error set when
    // given) when the file cannot be read.
    bool loadFromFile(const QString& fileName, QString* error = nullptr);
    // Writes the entries to the file, every line ended by CR LF, atomically. False (an existing
    // file unchanged, error set when given) when writing fails.
    bool saveToFile(const QString& fileName, QString* error = nullptr) const;

    // --- handlers
    // Inserts newEntry() right after the selected entry (appends when none is selected) and
    // selects it, unless eText is empty; an entry already in the list (letter case ignored) is not
    // added again but selected.
    void btInsertClick();
    // With eText not empty and an entry selected, that entry becomes newEntry().
    void btChgClick();
    // Asks "Löschen?" about the selected entry and removes it on Yes.
    void btDeleteClick();
    // Asks "Alles löschen?" and empties the list on Yes.
    void btNewClick();
    // Sorts the entries alphabetically (German collation, letter case ignored, entries that
    // compare equal keep their order) once; the list does not stay sorted.
    void btSortClick();
    // Exchange the selected entry with the one above or below it; it stays selected.
    void btUpClick();
    void btDownClick();
    // Asks for a file ("Datei öffnen") and loads the list from it; a file that cannot be read is
    // passed by silently and leaves the list as it was.
    void btOpenClick();
    // Asks for a file ("Datei Speichern") and saves the list to it; a failure shows "Datei kann
    // nicht gesichert werden!".
    void btSaveClick();
    // The selected entry goes to the entry line: in pair mode the part before the first separator
    // to eText and the part after it (up to a next separator) to eValue; in single mode the whole
    // entry to eText.
    void ListeClick();
    // A drag over the list is accepted only when it comes from the list itself.
    bool ListeDragOver(const QObject* source) const;
    // Moves the selected entry to the entry at pos (list viewport coordinates; below the last entry
    // means the end), when the drag came from the list itself.
    void ListeDragDrop(QObject* source, const QPoint& pos);
    // Lays out the entry line for the current mode and width.
    void FrameResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    int indexOfEntry(const QString& entry) const;
    void swapRows(int row, int other);

    bool m_selecting = false; // a selection made by the program, not the user
};
