// The colour scheme dialog: one background colour for every window of the program, chosen from
// named schemes or mixed from red, green and blue, previewed on the dialog and stored in the ini
// file under "FormColor".
#pragma once

#include "ui/formutil.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QToolBar;
class QToolButton;

// No Q_OBJECT: the macro declares a static member tr, which the red track bar's name would clash
// with. The dialog needs no signals, slots or properties of its own.
class TSkin : public QDialog {
public:
    // Builds the controls (caption "Skin") and runs FormCreate. The instance becomes Skin.
    explicit TSkin(QWidget* parent = nullptr);
    ~TSkin() override; // clears Skin when it is this instance

    static constexpr int schemeCount = 20;
    // The name of a scheme, "Klassisch (hellgrau)" .. "Weiss"; empty out of range.
    static QString schemeName(int index);
    // The colour of a scheme: index 0 is the system button face, 1..19 plain colours; any other
    // index (-1: no entry selected) gives the main form's current colour (formColor(mainForm())).
    static TColor schemeColor(int index);

    // Reads "FormColor" from the program's ini file (default: def as decimal text), converts it
    // with strInt and gives that colour to every window of the application (setColor).
    static void Ini(TColor def);

    // Shows the dialog modally through the dialog seam; returns its result.
    int ShowModal();

    // Handlers.
    void FormCreate(); // tChange once: the dialog takes the track bars' start colour
    void FormShow();   // centred on the main form; Col2WahlClick
    // The colour of the three track bars goes to pColWahl (background and "#RRGGBB" caption in
    // upper-case hexadecimal) and to the dialog (setColor with the dialog as root).
    void tChange();
    // The dialog's current colour goes to pColWahl and, split by colorRGB, to the track bars
    // (each change runs tChange, so a part below 120 shows as 120); then the dialog gets the
    // exact colour again.
    void Col2WahlClick();
    // The selected scheme's colour goes to the dialog, then Col2WahlClick.
    void ListBox1Click();
    // The dialog's colour goes to every window and into "FormColor" (signed decimal); the dialog
    // closes accepted. A failed write is shown as an error and the dialog stays open.
    void btSaveClick();
    // Closes the dialog rejected; the application keeps its colour, the dialog its preview.
    void btCancelClick();

    QToolBar* ToolBar1 = nullptr; // drawn with a gradient
    QToolButton* btSave = nullptr;
    QToolButton* btCancel = nullptr;
    QLabel* lbBackColor = nullptr;
    QListWidget* ListBox1 = nullptr; // owner-drawn: each entry in its scheme's colour, height 18
    QSlider* tr = nullptr;           // red, green and blue: 120..255, start 200
    QSlider* tg = nullptr;
    QSlider* tb = nullptr;
    QLabel* pColWahl = nullptr;      // the mixed colour and its code
    QPushButton* Col2Wahl = nullptr; // "->", hidden; the dialog runs its handler itself

protected:
    void showEvent(QShowEvent* event) override;
};

// The one instance, created at start-up; nullptr before and after.
extern TSkin* Skin;
