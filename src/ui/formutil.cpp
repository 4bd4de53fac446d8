/*
 * Implements the shared form helpers on Qt's object tree and dynamic properties rather than
 * subclasses, so any QWidget or QToolBar can take part. Colours are 32-bit values decoded by
 * toQColor, with system colours looked up in sysRoles against the application palette. setColor
 * walks objects children first through colorTree and colorOne, storing each form's colour and each
 * tool bar's gradient colours as properties that formColor and the tool bar getters read back. The
 * main form is held in a guarded pointer that embedForm uses, through a self-removing event
 * filter, to centre undocked forms.
 */
#include "ui/formutil.h"

#include "common/folders.h"
#include "common/messages.h"
#include "common/textfile.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QPalette>
#include <QPointer>
#include <QToolBar>
#include <iterator>
#include <utility>

namespace {

// Dynamic property names. A docked form is no window any more but still a form.
const char* const colorProperty = "kxColor";
const char* const dockedFormProperty = "kxDockedForm";
const char* const parentColorProperty = "parentColor";
const char* const gradientProperty = "gradient";
const char* const gradientEndProperty = "kxGradientEndColor";
const char* const hotTrackProperty = "kxHotTrackColor";

// The light grey that stands in for the button face at a gradient's end: the button face of the
// gradient itself would vanish against its start colour.
constexpr TColor gradientButtonFace = 0xD6D6D6;

// A QPointer, so mainForm() gives null once the main form is destroyed.
QPointer<QWidget> mainFormPointer;

struct TSysRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Index of a system colour -> palette entry. Entries with NoRole have no counterpart.
const TSysRole sysRoles[] = {
    {QPalette::Active, QPalette::Mid},             // 0 scroll bar
    {QPalette::Active, QPalette::Window},          // 1 desktop background
    {QPalette::Active, QPalette::Highlight},       // 2 active caption
    {QPalette::Inactive, QPalette::Mid},           // 3 inactive caption
    {QPalette::Active, QPalette::Window},          // 4 menu
    {QPalette::Active, QPalette::Base},            // 5 window background
    {QPalette::Active, QPalette::Shadow},          // 6 window frame
    {QPalette::Active, QPalette::WindowText},      // 7 menu text
    {QPalette::Active, QPalette::Text},            // 8 window text
    {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
    {QPalette::Active, QPalette::Window},          // 10 active border
    {QPalette::Inactive, QPalette::Window},        // 11 inactive border
    {QPalette::Active, QPalette::Mid},             // 12 application work space
    {QPalette::Active, QPalette::Highlight},       // 13 highlight
    {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
    {QPalette::Active, QPalette::Button},          // 15 button face
    {QPalette::Active, QPalette::Dark},            // 16 button shadow
    {QPalette::Disabled, QPalette::Text},          // 17 gray text
    {QPalette::Active, QPalette::ButtonText},      // 18 button text
    {QPalette::Inactive, QPalette::WindowText},    // 19 inactive caption text
    {QPalette::Active, QPalette::Light},           // 20 button highlight
    {QPalette::Active, QPalette::Shadow},          // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},     // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},     // 24 info background
    {QPalette::Active, QPalette::NoRole},          // 25 unused
    {QPalette::Active, QPalette::Link},            // 26 hot light
    {QPalette::Active, QPalette::Highlight},       // 27 gradient active caption
    {QPalette::Inactive, QPalette::Mid},           // 28 gradient inactive caption
    {QPalette::Active, QPalette::Highlight},       // 29 menu highlight
    {QPalette::Active, QPalette::Window},          // 30 menu bar
};

// Reinterprets the signed value so the shifts in toQColor are unsigned: clBtnFace, -16777201,
// becomes FF00000F, high byte FF, index 15.
quint32 bits(TColor color) {
    return static_cast<quint32>(color);
}

// Apart from docked forms, only top-level windows of type Window or Dialog count, so popups, tool
// windows and child widgets do not.
bool isForm(const QWidget* w) {
    if (w->property(dockedFormProperty).toBool())
        return true;
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

QString colorName(TColor color) {
    return toQColor(color).name(QColor::HexRgb);
}

void setBackground(QWidget* w, TColor color) {
    // The colour is recorded first so formColor can give it back; a system colour is kept as its
    // code, not the resolved RGB.
    w->setProperty(colorProperty, color);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, toQColor(color));
    w->setPalette(pal);
    // Without auto-fill the widget would not paint the Window colour it was just given.
    w->setAutoFillBackground(true);
}

void applyGradient(QToolBar* bar) {
    // Both stored colours default to clBtnFace until colorToolBar sets them.
    const TColor end = toolBarGradientEndColor(bar);
    bar->setStyleSheet(QStringLiteral("QToolBar { border: none; background: qlineargradient(x1:0, y1:0, "
                                      "x2:0, y2:1, stop:0 %1, stop:1 %2); }"
                                      "QToolButton:hover { background: %3; }")
                           .arg(colorName(clWindow), colorName(end), colorName(toolBarHotTrackColor(bar))));
}

void colorToolBar(QToolBar* bar, TColor color) {
    if (!toolBarParentColor(bar))
        return;
    // A gradient tool bar keeps parentColor on, so every later setColor updates its end and
    // hot-track colours again.
    if (toolBarGradient(bar)) {
        const TColor end = color == clBtnFace ? gradientButtonFace : color;
        bar->setProperty(gradientEndProperty, end);
        bar->setProperty(hotTrackProperty, end);
        applyGradient(bar);
        return;
    }
    setBackground(bar, color);
    // A normally drawn tool bar is coloured once: with parentColor off, later setColor calls pass
    // it by.
    setToolBarParentColor(bar, false);
}

void colorOne(TColor color, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w)
        return;
    // Tool bars never fall through to the form test; objects that are not widgets are skipped.
    if (auto* bar = qobject_cast<QToolBar*>(w))
        colorToolBar(bar, color);
    else if (isForm(w))
        setBackground(w, color);
}

void colorTree(TColor color, QObject* object) {
    // The children list may change while a form is re-polished; walk a copy.
    const QObjectList children = object->children();
    for (QObject* child : children)
        colorTree(color, child);
    colorOne(color, object);
}

// The windows the application object owns: top-level widgets without a parent. A window with a
// parent (a dialog of a form) is reached through that parent.
QWidgetList ownedWindows() {
    QWidgetList tops = QApplication::topLevelWidgets();
    // Windows with a parent are reached through that parent, so keeping them here would visit them
    // twice.
    tops.removeIf([](const QWidget* w) { return w->parentWidget() != nullptr; });
    return tops;
}

// Pre-order search: the object itself, then each child's whole subtree in order; the first hit
// ends the search.
QObject* findIn(QObject* object, const QString& name) {
    if (object->objectName() == name)
        return object;
    const QObjectList children = object->children();
    for (QObject* child : children)
        if (QObject* hit = findIn(child, name))
            return hit;
    return nullptr;
}

// Centres the form on the main form at its next showing, then removes itself.
class TCentreOnShow : public QObject {
public:
    // Parented to the form, so it is destroyed with the form even if the form is never shown.
    explicit TCentreOnShow(QWidget* form) : QObject(form) { form->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* form = static_cast<QWidget*>(watched);
            if (QWidget* main = mainForm()) {
                QRect r = form->frameGeometry();
                r.moveCenter(main->frameGeometry().center());
                form->move(r.topLeft());
            }
            // The filter acts once: it detaches and deleteLater defers its deletion until control
            // returns to the event loop. Without a main form the form keeps its position.
            form->removeEventFilter(this);
            deleteLater();
        }
        // Returning false lets the Show event reach the form as usual.
        return false;
    }
};

int keyOf(QChar c) {
    switch (c.unicode()) {
    case '\t':
        return Qt::Key_Tab;
    case '\r':
    case '\n':
        return Qt::Key_Return;
    case '\b':
        return Qt::Key_Backspace;
    case 0x1b:
        return Qt::Key_Escape;
    default:
        break;
    }
    // Printable ASCII maps to its upper-case code, which equals Qt's key code: 'a' gives 0x41,
    // Qt::Key_A. Other characters, such as 'ä' or a surrogate, give Key_unknown.
    const char16_t upper = c.toUpper().unicode();
    return upper >= 0x20 && upper < 0x7f ? int(upper) : int(Qt::Key_unknown);
}

} // namespace

TColor fromQColor(const QColor& color) {
    return makeColor(color.red(), color.green(), color.blue());
}

QColor toQColor(TColor color) {
    const quint32 v = bits(color);
    const quint32 high = v >> 24;
    if (high == 0xFF) {
        const quint32 index = v & 0xFF;
        // Indexes past the table's 31 entries, and entry 25 with NoRole, give black.
        if (index >= std::size(sysRoles) || sysRoles[index].role == QPalette::NoRole)
            return QColor(Qt::black);
        const QPalette pal = QGuiApplication::palette();
        return pal.color(sysRoles[index].group, sysRoles[index].role);
    }
    if (high > 2)
        return QColor(Qt::black);
    // High bytes 0, 1 and 2 reach here; red is the low byte: 0x00FF8040 gives red 0x40, green
    // 0x80, blue 0xFF.
    return QColor(int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF));
}

TRGB colorRGB(TColor color) {
    const QColor c = toQColor(color);
    return {c.red(), c.green(), c.blue()};
}

QWidget* mainForm() {
    return mainFormPointer.data();
}

void setMainForm(QWidget* form) {
    mainFormPointer = form;
}

QObject* findComp(QObject* root, const QString& name) {
    if (name.isEmpty())
        return nullptr;
    if (root)
        return findIn(root, name);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (QObject* hit = findIn(app, name))
        return hit;
    // Only a widget application has windows to search after the application object's own children.
    if (qobject_cast<QApplication*>(app)) {
        for (QWidget* top : ownedWindows())
            if (QObject* hit = findIn(top, name))
                return hit;
    }
    return nullptr;
}

void embedForm(QWidget* form, QWidget* container) {
    if (!form)
        return;
    if (container) {
        // Qt::Widget strips the window flags, so the form loses its frame and draws inside the
        // container.
        form->setParent(container, Qt::Widget);
        form->setProperty(dockedFormProperty, true);
        QLayout* layout = container->layout();
        if (!layout) {
            layout = new QVBoxLayout(container);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(form);
        // A widget given a new parent is hidden by setParent, so it must be shown again.
        form->show();
        return;
    }
    if (form->isVisible())
        form->close();
    if (QWidget* parent = form->parentWidget())
        if (QLayout* layout = parent->layout())
            layout->removeWidget(form);
    form->setProperty(dockedFormProperty, QVariant());
    // setParent hides the form again, so it appears only when next shown, which is when
    // TCentreOnShow centres it.
    form->setParent(nullptr, Qt::Window);
    // Size limits are reset so the undocked window can be resized freely.
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // TCentreOnShow has no meta-object of its own, so findChildren<TCentreOnShow*> would match
    // every child (the form's layout and controls among them).
    const QObjectList children = form->children();
    for (QObject* child : children)
        if (dynamic_cast<TCentreOnShow*>(child))
            delete child;
    // Older filters were deleted above, so exactly one centres the form at its next showing.
    new TCentreOnShow(form);
}

void listAdd(const QString& text, QStringList& list, const QString& fileName, int position, int maxCount) {
    if (text.isEmpty())
        return;
    // Index 0 takes neither branch: the order stays, but trimming and saving below still run.
    const int index = int(list.indexOf(text));
    if (index > 0) {
        if (position != 0)
            return;
        // Example: [a, b, c] with c and position 0 gives [c, a, b].
        list.move(index, 0);
    } else if (index < 0) {
        // [a, b] with x at position 1 gives [a, x, b]; position -1 or 2 gives [a, b, x].
        if (position < 0 || position >= list.size())
            list.append(text);
        else
            list.insert(position, text);
    }
    if (maxCount > 0)
        while (list.size() > maxCount)
            list.removeLast();
    if (fileName.isEmpty())
        return;
    QString content;
    for (const QString& line : std::as_const(list))
        content += line + QStringLiteral("\r\n");
    if (!writeTextFile(getFileName(fileName), content, false))
        errMsg(textOf(QStringLiteral("e_save_file"), QStringLiteral("Datei kann nicht gesichert werden!")));
}

void comboAdd(QComboBox* combo, const QString& fileName, int position, int maxCount) {
    if (!combo)
        return;
    const QString text = combo->currentText();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The copy lets the combo box be rebuilt only when listAdd changed the items.
    const QStringList before = items;
    listAdd(text, items, fileName, position, maxCount);
    if (items != before) {
        // Signals are blocked so that clear() and addItems() send no index or text changes.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
    }
    // clear() also empties the edit text, so the text is put back; a non-editable box selects it,
    // or nothing when trimming removed it.
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text));
}

void listDrop(QListWidget* target, QObject* source, int x, int y) {
    if (!target || source != target)
        return;
    const int selected = target->currentRow();
    if (selected < 0)
        return;
    const QModelIndex at = target->indexAt(QPoint(x, y));
    const int drop = at.isValid() ? at.row() : target->count();
    if (drop == selected)
        return;
    // Inserting at drop and deleting the old place leaves the item one above drop when it came
    // from above.
    QListWidgetItem* item = target->takeItem(selected);
    // Example: [a, b, c, d], a dragged onto c (row 2): taking a leaves [b, c, d], inserting at 1
    // gives [b, a, c, d].
    target->insertItem(selected < drop ? drop - 1 : drop, item);
    // The row number stays, so the current item becomes whatever now stands at that row.
    target->setCurrentRow(selected);
}

void sendText(QWidget* widget, const QString& text) {
    if (!widget)
        return;
    // A handler may delete the widget; the guard stops the loop before events go to a deleted
    // widget.
    QPointer<QWidget> guard(widget);
    for (qsizetype i = 0; i < text.size() && guard; ++i) {
        QString typed(text[i]);
        // A surrogate pair travels as one typed character, not two halves.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            typed += text[++i];
        const int key = keyOf(typed[0]);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(widget, &press);
        if (!guard)
            break;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(widget, &release);
    }
}

void sendTab(QWidget* widget) {
    if (!widget)
        return;
    // postEvent takes ownership of the heap event and delivers it later from the event loop; no
    // key release follows.
    QCoreApplication::postEvent(
        widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")));
}

TColor formColor(const QWidget* widget) {
    const QVariant v = widget ? widget->property(colorProperty) : QVariant();
    return v.isValid() ? TColor(v.toInt()) : clBtnFace;
}

bool toolBarParentColor(const QToolBar* bar) {
    const QVariant v = bar->property(parentColorProperty);
    // A tool bar without the property counts as on.
    return !v.isValid() || v.toBool();
}

void setToolBarParentColor(QToolBar* bar, bool on) {
    bar->setProperty(parentColorProperty, on);
}

bool toolBarGradient(const QToolBar* bar) {
    return bar->property(gradientProperty).toBool();
}

void setToolBarGradient(QToolBar* bar, bool on) {
    bar->setProperty(gradientProperty, on);
    // Switching on draws the gradient at once with the current colours; switching off clears the
    // tool bar's whole style sheet.
    if (on)
        applyGradient(bar);
    else
        bar->setStyleSheet(QString());
}

TColor toolBarGradientEndColor(const QToolBar* bar) {
    const QVariant v = bar->property(gradientEndProperty);
    return v.isValid() ? TColor(v.toInt()) : clBtnFace;
}

TColor toolBarHotTrackColor(const QToolBar* bar) {
    const QVariant v = bar->property(hotTrackProperty);
    return v.isValid() ? TColor(v.toInt()) : clBtnFace;
}

void setColor(TColor color, QObject* root) {
    if (root) {
        colorTree(color, root);
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Only the owned windows are walked; unlike findComp, the application object's own children
    // are not visited.
    if (qobject_cast<QApplication*>(app)) {
        for (QWidget* top : ownedWindows())
            colorTree(color, top);
    }
}
