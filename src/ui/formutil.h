// Routines the windows share for handling their controls: colours as 32-bit values,
// finding a component by name, docking a form into a panel, a most-recently-used history, moving
// list items by drag and drop, feeding keystrokes to a control and colouring every form and tool
// bar of the application.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;
class QObject;
class QToolBar;
class QWidget;

// A colour as a 32-bit value, as the ini file stores it (signed decimal). High byte 0:
// plain RGB with red in the low byte, then green, then blue. High byte 1 or 2: palette forms,
// read like plain RGB from the low three bytes. High byte FF: a system colour whose low byte is
// its index (see toQColor). Any other high byte (3 to FE) stands for no valid colour and gives
// black.
using TColor = qint32;

constexpr TColor sysColor(int index) {
    return static_cast<TColor>(0xFF000000u | static_cast<quint32>(index & 0xFF));
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clScrollBar = sysColor(0);
constexpr TColor clBackground = sysColor(1);
constexpr TColor clActiveCaption = sysColor(2);
constexpr TColor clMenu = sysColor(4);
constexpr TColor clWindow = sysColor(5);
constexpr TColor clWindowFrame = sysColor(6);
constexpr TColor clMenuText = sysColor(7);
constexpr TColor clWindowText = sysColor(8);
constexpr TColor clHighlight = sysColor(13);
constexpr TColor clHighlightText = sysColor(14);
constexpr TColor clBtnFace = sysColor(15); // FF00000F, stored as -16777201
constexpr TColor clBtnShadow = sysColor(16);
constexpr TColor clGrayText = sysColor(17);
constexpr TColor clBtnText = sysColor(18);
constexpr TColor clBtnHighlight = sysColor(20);
constexpr TColor clInfoText = sysColor(23);
constexpr TColor clInfoBk = sysColor(24);

// The colour from its red, green and blue parts (each 0..255).
constexpr TColor makeColor(int red, int green, int blue) {
    return static_cast<TColor>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}
// The plain RGB encoding of a QColor (alpha dropped).
TColor fromQColor(const QColor& color);

// The colour as Qt draws it. A system colour is resolved through the application palette
// (active group): window background -> Base, window text -> Text, button face -> Button,
// button text -> ButtonText, highlight -> Highlight, gray text -> disabled Text, and so on for
// the indexes 0..30; an index without a counterpart gives black, as does a high byte of 3 to FE.
QColor toQColor(TColor color);

struct TRGB {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const TRGB& o) const { return red == o.red && green == o.green && blue == o.blue; }
};
// The red, green and blue bytes: a system colour is resolved first (toQColor); a high byte of 3
// to FE gives black; otherwise red is the low byte, green the second and blue the third.
TRGB colorRGB(TColor color);

// The main form of the program: the window that embedForm centres undocked forms on and whose
// colour counts as the application's. Not owned; nullptr until the program sets one.
QWidget* mainForm();
void setMainForm(QWidget* form);

// The first object named exactly `name` (letter case counts) in a depth-first search: root
// itself, then each child in order, searched the same way. A null root means the application
// object, whose children are its own QObject children followed by the top-level widgets without a
// parent (windows with a parent are found below it). An empty name finds nothing.
QObject* findComp(QObject* root, const QString& name);

// Docks a form into a container, or undocks it with a null container.
// Docking: the form loses its window frame, becomes a child of the container that fills it
// (through the container's layout; a container without one gets a margin-less box layout) and is
// shown. It still counts as a form for setColor.
// Undocking: a visible form is closed, leaves the container's layout, becomes a top-level window
// with a sizeable frame again, and at its next showing is centred on mainForm() (when set).
void embedForm(QWidget* form, QWidget* container);

// Keeps text in a most-recently-used list:
// - an empty text changes nothing;
// - a text already in the list at an index above 0 is moved to the top when position is 0, and
//   nothing at all is done (no trimming, no saving) for any other position;
// - a text not in the list is appended when position is negative, else inserted at position
//   (0 = top; a position past the end appends);
// - with maxCount above 0, items are removed from the end until at most maxCount remain;
// - with a fileName, the list is saved to getFileName(fileName) (UTF-8, every line ended by
//   CR LF, written atomically). A failed save shows the error textOf("e_save_file",
//   "Datei kann nicht gesichert werden!") with an OK button; the list keeps its new content.
// A text already at index 0 is not added twice; trimming and saving still happen.
void listAdd(const QString& text, QStringList& list, const QString& fileName = QString(), int position = 0,
             int maxCount = 0);

// listAdd of the combo box's current text to its own items, with the same arguments; the
// combo box's text is afterwards what it was before.
void comboAdd(QComboBox* combo, const QString& fileName = QString(), int position = 0, int maxCount = 0);

// Moves the target's current item to the drop point (x, y in the target's viewport
// coordinates), when source is the target itself and it has a current item. A point below the
// last item means the end of the list. The current row number stays what it was (so it names
// the item that now stands there). Anything else changes nothing.
void listDrop(QListWidget* target, QObject* source, int x, int y);

// Sends every character of text in order to the widget as a typed character: a key press and a
// key release carrying that text, each handled before the next is sent. Tab, CR/LF and
// backspace travel with the key codes Tab, Return and Backspace. A null widget is ignored.
void sendText(QWidget* widget, const QString& text);

// Posts a Tab key press to the widget without waiting for it to be handled; a null widget is
// ignored.
void sendTab(QWidget* widget);

// ---- Colours of forms and tool bars

// The colour setColor last gave a form (or a normal tool bar); clBtnFace when it never got one.
TColor formColor(const QWidget* widget);

// Two switches of a tool bar, kept as dynamic properties so that any QToolBar has them:
// - "parentColor" (default true): the tool bar shows its parent's background. setColor gives a
//   tool bar colours only while this is on, and giving a normally drawn tool bar its own
//   background switches it off, so later calls pass it by.
// - "gradient" (default false): the tool bar is drawn with a vertical gradient from its
//   gradient start colour (clWindow) to its gradient end colour, and its buttons are drawn with
//   the hot-track colour under the mouse.
bool toolBarParentColor(const QToolBar* bar);
void setToolBarParentColor(QToolBar* bar, bool on);
bool toolBarGradient(const QToolBar* bar);
void setToolBarGradient(QToolBar* bar, bool on);
// The gradient end and hot-track colours; clBtnFace until setColor gives others.
TColor toolBarGradientEndColor(const QToolBar* bar);
TColor toolBarHotTrackColor(const QToolBar* bar);

// Colours every form and tool bar below root (null: the application object, whose top-level
// widgets without a parent are walked), children first, in order, then root itself:
// - a form (a top-level window, or a form docked by embedForm) gets color as its background;
// - a tool bar with parentColor on: drawn with a gradient, color becomes its gradient end and
//   hot-track colour, where clBtnFace is replaced by light grey D6D6D6; drawn normally, color
//   becomes its background and parentColor goes off;
// - every other object is left alone.
void setColor(TColor color, QObject* root = nullptr);
