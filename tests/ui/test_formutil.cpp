/*
 * Tests the form helpers: colour values and their RGB and QColor forms, the object search by name,
 * the history lists kept in string lists and combo boxes, reordering a list by a drop point,
 * synthetic key input, and the colouring and docking of forms. Tests that save files use
 * FormUtilFiles for its dataDir folder. Tests whose code reports errors install a
 * TScriptedDialogs, so the message is recorded instead of shown.
 */
#include "support/folderfixture.h"
#include "support/scripteddialogs.h"
#include "ui/formutil.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPalette>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class FormUtilFiles : public SettingsFixture {};

QString joined(const QStringList& list) {
    return list.join(QLatin1Char(','));
}

// Collects the row texts of a list widget from top to bottom.
QStringList items(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// The Window role is the background colour that setColor is expected to set.
QColor background(const QWidget& w) {
    return w.palette().color(QPalette::Window);
}

// Counts key events by type and remembers their texts.
class KeyLog : public QObject {
public:
    // Returning false lets every key event go on to the watched widget, so logging does not change
    // what it does.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            presses << k->text();
            keys << k->key();
        } else if (e->type() == QEvent::KeyRelease) {
            ++releases;
        }
        return false;
    }
    QStringList presses;
    QList<int> keys;
    int releases = 0;
};

} // namespace

TEST(FormUtil, ColorEncodingAndRgbParts) {
    // clBtnFace is 0xFF00000F as a 32-bit value, the same system-colour form as the button case in
    // the table below.
    EXPECT_EQ(clBtnFace, TColor(-16777201));
    // The red value goes in the low byte and blue in the third: 215 is 0xD7, 255 is 0xFF.
    EXPECT_EQ(makeColor(215, 225, 255), TColor(0x00FFE1D7));

    const QPalette pal = QGuiApplication::palette();
    const QColor base = pal.color(QPalette::Active, QPalette::Base);
    const QColor button = pal.color(QPalette::Active, QPalette::Button);
    struct Case {
        quint32 color;
        TRGB rgb;
    };
    // A high byte of 0 or 1 reads the low three bytes as blue, green and red. A high byte of 0xFF
    // names a system colour by its low byte, so 5 maps to the Base role and 15 to the Button role;
    // any other high byte gives black.
    const Case cases[] = {
        {0x00563412u, {0x12, 0x34, 0x56}},
        {0x01563412u, {0x12, 0x34, 0x56}}, // palette form: the low three bytes
        {0x05123456u, {0, 0, 0}},          // no valid colour
        {0xFE123456u, {0, 0, 0}},
        {0xFF000005u, {base.red(), base.green(), base.blue()}},
        {0xFF00000Fu, {button.red(), button.green(), button.blue()}},
        {0xFF0000FFu, {0, 0, 0}}, // system index without a counterpart
    };
    for (const Case& c : cases) {
        const TRGB got = colorRGB(TColor(c.color));
        EXPECT_TRUE(got == c.rgb) << std::hex << c.color << ": " << std::dec << got.red << "," << got.green
                                  << "," << got.blue;
    }
    // The system text colour maps to the palette's Text role.
    EXPECT_EQ(toQColor(clWindowText), pal.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), makeColor(1, 2, 3));
}

// With a null root the search covers the application object and the top-level widgets. Names must
// match in letter case, the root itself may match, the search stays inside the root's subtree, and
// an empty name finds nothing.
TEST(FormUtil, FindCompSearchesDepthFirstWithExactCase) {
    QWidget form;
    form.setObjectName("fmFind");
    auto* panel = new QWidget(&form);
    panel->setObjectName("Panel1");
    auto* inner = new QLineEdit(panel);
    inner->setObjectName("edNr");
    auto* later = new QLineEdit(&form);
    later->setObjectName("edNr");
    auto* other = new QObject(&form);
    other->setObjectName("Timer1");

    // The application's name is saved and put back afterwards, so other tests see it unchanged.
    const QString savedName = qApp->objectName();
    qApp->setObjectName("KalvexApp");
    EXPECT_EQ(findComp(nullptr, "KalvexApp"), qApp);
    EXPECT_EQ(findComp(nullptr, "kalvexapp"), nullptr);
    qApp->setObjectName(savedName);

    EXPECT_EQ(findComp(nullptr, "fmFind"), &form); // a top-level widget of the application
    // Depth-first order visits panel's subtree before the later sibling, so the deeper edit is
    // found first.
    EXPECT_EQ(findComp(nullptr, "edNr"), inner);   // the first one in depth-first order
    EXPECT_EQ(findComp(&form, "Timer1"), other);   // any object, not only widgets
    EXPECT_EQ(findComp(&form, "fmFind"), &form);
    EXPECT_EQ(findComp(panel, "Timer1"), nullptr);
    EXPECT_EQ(findComp(&form, "EDNR"), nullptr);
    EXPECT_EQ(findComp(&form, QString()), nullptr);
}

// Position 0 moves a known text to the top, while any other position leaves the list wholly alone,
// not even trimmed (maxCount 1 still gives a,b,c). A new text goes in at the position, with -1 or
// a position past the end appending. A maxCount above 0 then cuts the list from the end, so an
// appended text can be cut away again; 0 means no limit.
TEST(FormUtil, ListAddKeepsAHistory) {
    struct Case {
        const char* name;
        const char* text;
        int position;
        int maxCount;
        const char* expected; // from the list a,b,c
    };
    const Case cases[] = {
        {"empty text", "", 0, 1, "a,b,c"},
        {"known text to the top", "b", 0, 0, "b,a,c"},
        {"known text, other position: nothing at all", "c", 1, 1, "a,b,c"},
        {"known text, appending position: nothing at all", "b", -1, 0, "a,b,c"},
        {"already on top: no duplicate", "a", 0, 0, "a,b,c"},
        {"already on top: still trimmed", "a", 0, 2, "a,b"},
        {"new text on top", "d", 0, 0, "d,a,b,c"},
        {"new text inserted", "d", 2, 0, "a,b,d,c"},
        {"new text appended", "d", -1, 0, "a,b,c,d"},
        {"position past the end appends", "d", 7, 0, "a,b,c,d"},
        {"new text on top, trimmed", "d", 0, 2, "d,a"},
        {"appended and trimmed away", "d", -1, 3, "a,b,c"},
        {"letter case makes another text", "B", 0, 0, "B,a,b,c"},
    };
    for (const Case& c : cases) {
        QStringList list{"a", "b", "c"};
        // An empty file name means the list is only changed, not saved.
        listAdd(QString::fromUtf8(c.text), list, QString(), c.position, c.maxCount);
        EXPECT_EQ(joined(list), QString::fromLatin1(c.expected)) << c.name;
    }
}

// With a file name, listAdd writes the list to that name below dataDir as UTF-8, newest first,
// with CRLF after each line.
TEST_F(FormUtilFiles, ListAddSavesTheListOrReportsOnce) {
    ASSERT_TRUE(QDir().mkpath(dataDir));
    TScriptedDialogs script;
    TDialogsGuard guard(&script);

    QStringList list{"alt"};
    listAdd("Ä neu", list, "verlauf.txt");
    EXPECT_EQ(readFile(dataDir + "verlauf.txt"), QByteArray("\xC3\x84 neu\r\nalt\r\n"));
    EXPECT_TRUE(script.calls().isEmpty());

    // A folder that does not exist cannot take the file: the list changes, the user is told.
    listAdd("drei", list, "fehlt/verlauf.txt");
    EXPECT_EQ(joined(list), QStringLiteral("drei,Ä neu,alt"));
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.last().type, TMsgType::Error);
    EXPECT_EQ(script.last().text, QStringLiteral("Datei kann nicht gesichert werden!"));
    EXPECT_EQ(script.last().buttons, TMsgButtons(btnOk));
    // The missing folder is not created on the way.
    EXPECT_FALSE(QFile::exists(dataDir + "fehlt"));
}

// comboAdd puts the edit text at the top of the items once and keeps it as the edit text; calling
// it twice adds no duplicate.
TEST(FormUtil, ComboAddMovesTheTextToTheTopOnce) {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"x", "y"});
    combo.setEditText("y");
    comboAdd(&combo);
    comboAdd(&combo);
    QStringList got;
    for (int i = 0; i < combo.count(); ++i)
        got << combo.itemText(i);
    EXPECT_EQ(joined(got), QStringLiteral("y,x"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("y"));

    combo.setEditText("neu");
    comboAdd(&combo);
    comboAdd(&combo);
    got.clear();
    for (int i = 0; i < combo.count(); ++i)
        got << combo.itemText(i);
    EXPECT_EQ(joined(got), QStringLiteral("neu,y,x"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("neu"));
}

// The current item is put in front of the item under the drop point, or at the end when the point
// lies below the last item. In "down", a dropped on c gives b,a,c,d. Drops from another control,
// or with no current item, change nothing.
TEST(FormUtil, ListDropMovesTheCurrentItem) {
    struct Case {
        const char* name;
        int current; // -1: none
        int dropOn;  // row to drop on; -1: below the last item
        bool fromOther;
        const char* expected;
    };
    const Case cases[] = {
        {"down", 0, 2, false, "b,a,c,d"},
        {"up", 3, 1, false, "a,d,b,c"},
        {"below the last item", 1, -1, false, "a,c,d,b"},
        {"on itself", 2, 2, false, "a,b,c,d"},
        {"from another control", 0, 2, true, "a,b,c,d"},
        {"no current item", -1, 2, false, "a,b,c,d"},
    };
    for (const Case& c : cases) {
        QListWidget list;
        QLineEdit other;
        // The height leaves room below the fourth row, and the list is shown so visualItemRect
        // returns real geometry.
        list.resize(120, 300);
        list.addItems({"a", "b", "c", "d"});
        list.show();
        list.setCurrentRow(c.current);
        const QRect last = list.visualItemRect(list.item(3));
        const QPoint at = c.dropOn < 0 ? QPoint(last.center().x(), last.bottom() + 20)
                                       : list.visualItemRect(list.item(c.dropOn)).center();
        ASSERT_LT(at.y(), list.viewport()->height()) << c.name;
        listDrop(&list, c.fromOther ? static_cast<QObject*>(&other) : &list, at.x(), at.y());
        EXPECT_EQ(joined(items(list)), QString::fromLatin1(c.expected)) << c.name;
        // The current row number stays the same, so after a move it points at whatever item now
        // sits in that row.
        EXPECT_EQ(list.currentRow(), c.current) << c.name;
    }
}

TEST(FormUtil, SendTextTypesSynchronouslyAndSendTabPosts) {
    QLineEdit edit;
    KeyLog log;
    edit.installEventFilter(&log);
    // The text has six UTF-16 units but five characters, because the emoji is a surrogate pair.
    sendText(&edit, QStringLiteral("Aä 1\U0001F600"));
    // Handled at once, one press and release per character, a surrogate pair counting as one.
    EXPECT_EQ(edit.text(), QStringLiteral("Aä 1\U0001F600"));
    EXPECT_EQ(log.presses.size(), 5);
    EXPECT_EQ(log.releases, 5);
    // A null target is accepted.
    sendText(nullptr, "x");

    log.presses.clear();
    log.keys.clear();
    sendTab(&edit);
    EXPECT_TRUE(log.keys.isEmpty()); // posted, not yet handled
    // The Tab press is only delivered once the event loop runs.
    QCoreApplication::processEvents();
    ASSERT_EQ(log.keys.size(), 1);
    EXPECT_EQ(log.keys[0], int(Qt::Key_Tab));
    EXPECT_EQ(edit.text(), QStringLiteral("Aä 1\U0001F600"));
    sendTab(nullptr);
}

// The colour goes to the form's palette and is reported by formColor, also for a form docked into
// a panel. A bar set to parent colour false, and the central panel, get no palette of their own.
TEST(FormUtil, SetColorGivesFormsAndToolBarsTheirColours) {
    QMainWindow form;
    auto* plainBar = new QToolBar(&form);
    auto* gradientBar = new QToolBar(&form);
    setToolBarGradient(gradientBar, true);
    auto* fixedBar = new QToolBar(&form);
    setToolBarParentColor(fixedBar, false);
    auto* panel = new QWidget(&form);
    form.setCentralWidget(panel);
    auto* docked = new QWidget;
    embedForm(docked, panel);

    setColor(clBtnFace, &form);
    const QColor face = toQColor(clBtnFace);
    EXPECT_EQ(background(form), face);
    EXPECT_EQ(formColor(&form), clBtnFace);
    EXPECT_EQ(formColor(docked), clBtnFace);
    EXPECT_TRUE(docked->testAttribute(Qt::WA_SetPalette)); // a docked form is still a form
    // For clBtnFace a gradient bar gets the fixed 0xD6D6D6 instead of the face colour; for any
    // other colour, such as sand below, it gets that colour itself.
    EXPECT_EQ(toolBarGradientEndColor(gradientBar), TColor(0xD6D6D6));
    EXPECT_EQ(toolBarHotTrackColor(gradientBar), TColor(0xD6D6D6));
    EXPECT_TRUE(toolBarParentColor(gradientBar));
    EXPECT_EQ(background(*plainBar), face);
    EXPECT_FALSE(toolBarParentColor(plainBar));
    EXPECT_FALSE(fixedBar->testAttribute(Qt::WA_SetPalette));
    EXPECT_FALSE(panel->testAttribute(Qt::WA_SetPalette));

    // A normally drawn tool bar took its colour once; a gradient one follows every call.
    const TColor sand = makeColor(255, 248, 202);
    setColor(sand, &form);
    EXPECT_EQ(background(form), QColor(255, 248, 202));
    EXPECT_EQ(formColor(docked), sand);
    EXPECT_EQ(toolBarGradientEndColor(gradientBar), sand);
    EXPECT_EQ(toolBarHotTrackColor(gradientBar), sand);
    EXPECT_EQ(background(*plainBar), face);
    EXPECT_FALSE(fixedBar->testAttribute(Qt::WA_SetPalette));
}

// Without a root, every top-level window is coloured, including a dialog owned by a form, but a
// plain child widget is not.
TEST(FormUtil, SetColorWithoutRootColoursEveryWindow) {
    QWidget first;
    QDialog second;
    QWidget child(&first);
    QDialog owned(&first); // a window of its own below a form
    setColor(clWhite);
    EXPECT_EQ(formColor(&owned), clWhite);
    EXPECT_EQ(formColor(&first), clWhite);
    EXPECT_EQ(formColor(&second), clWhite);
    EXPECT_EQ(background(second), QColor(Qt::white));
    EXPECT_FALSE(child.testAttribute(Qt::WA_SetPalette));
    // Sets clBtnFace again, so later tests start from that colour.
    setColor(clBtnFace);
}

TEST(FormUtil, EmbedFormAndBackLeavesACentredSizeableWindow) {
    QWidget main;
    main.setGeometry(300, 200, 600, 400);
    auto* panel = new QWidget(&main);
    panel->setGeometry(10, 10, 300, 200);
    main.show();
    // The main form is what an undocked form is centred on.
    setMainForm(&main);

    auto* form = new QDialog;
    form->setFixedSize(200, 100);
    // The form's own controls and layout come back with it, also from a second round.
    QPointer<QLayout> layout = new QVBoxLayout(form);
    QPointer<QLineEdit> edit = new QLineEdit(form);
    layout->addWidget(edit);
    // Undocking a form that was never docked comes first and must leave it ready to dock.
    embedForm(form, nullptr);
    embedForm(form, panel);
    EXPECT_EQ(form->parentWidget(), panel);
    EXPECT_FALSE(form->isWindow());
    EXPECT_TRUE(form->isVisible());

    embedForm(form, nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->parentWidget(), nullptr);
    // Undocking lifts the fixed size and clears the frameless flag, so the window can be sized
    // again.
    EXPECT_EQ(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_FALSE(form->windowFlags() & Qt::FramelessWindowHint);
    // The panel's layout holds nothing once the form has left it.
    EXPECT_EQ(panel->layout()->count(), 0);
    ASSERT_TRUE(layout && edit);
    EXPECT_EQ(form->layout(), layout.data());
    EXPECT_EQ(edit->parentWidget(), form);

    form->resize(200, 100);
    form->show();
    EXPECT_EQ(form->frameGeometry().center(), main.frameGeometry().center());
    // The main form is reset before main goes out of scope, and the form is deleted by hand
    // because it has no parent after undocking.
    setMainForm(nullptr);
    delete form;
}
