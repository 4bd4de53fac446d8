/*
 * Tests the skin dialog TSkin through a fixture that registers a named, placed widget as the main
 * form and opens the dialog by a scripted-dialog seam, whose form handler plays the user inside
 * the modal loop. TSkin::Ini applies the stored FormColor, or the given default when none is
 * stored, to the windows the test holds. Save stores the colour and colours those windows, while
 * Cancel leaves them as they were and the dialog keeps its preview. The swatch raises parts below
 * 120 to 120, but the dialog itself keeps the exact colour.
 */
#include "app/skin.h"
#include "support/folderfixture.h"
#include "support/scripteddialogs.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class SkinDialog : public SettingsFixture {
protected:
    // The main widget gets its name and frame before it is registered, so that the dialog has a
    // frame to centre on, as FirstStartShowsTheButtonFace checks.
    void SetUp() override {
        SettingsFixture::SetUp();
        main.setObjectName("KalvexMain");
        main.setGeometry(100, 100, 700, 500);
        setMainForm(&main);
    }
    void TearDown() override {
        // Clearing the main form and restoring clBtnFace keeps this test's widget and colour from
        // reaching the next test.
        setMainForm(nullptr);
        setColor(clBtnFace);
        SettingsFixture::TearDown();
    }

    // Shows the dialog through the seam; the handler acts in it as the user would.
    int show(const std::function<void(TSkin&)>& act) {
        // The handler runs while ShowModal is open, so capturing act by reference holds. The
        // return value is the dialog's result, for example QDialog::Accepted after btSave.
        script.answerForm([&](QDialog*) { act(skin); });
        return skin.ShowModal();
    }

    // This mirrors the 120 floor of the sliders: a part of 99 shows as 120, and a part of 200
    // stays 200.
    static int clamped(int part) { return std::max(part, 120); }
    // Joins the values of tr, tg and tb as "a,b,c", in the order the tests compare with red, green
    // and blue, so that a whole slider state checks in one assertion.
    std::string bars() const {
        return QStringLiteral("%1,%2,%3")
            .arg(skin.tr->value())
            .arg(skin.tg->value())
            .arg(skin.tb->value())
            .toStdString();
    }
    static std::string rgb(TColor c) {
        const TRGB p = colorRGB(c);
        return QStringLiteral("%1,%2,%3").arg(p.red).arg(p.green).arg(p.blue).toStdString();
    }
    // Reads FormColor from the unnamed settings section. An empty string means that nothing was
    // saved.
    QString stored() const { return iniRead(QString(), "FormColor").toString(); }

    TScriptedDialogs script;
    TDialogsGuard guard{&script};
    QWidget main;
    // A second window, never shown, proves that a colour reaches windows other than the main form.
    QDialog other;
    TSkin skin;
};

} // namespace

TEST_F(SkinDialog, FirstStartShowsTheButtonFace) {
    EXPECT_EQ(Skin, &skin);
    EXPECT_EQ(skin.windowTitle(), QStringLiteral("Skin"));
    EXPECT_EQ(skin.ListBox1->count(), TSkin::schemeCount);
    EXPECT_TRUE(skin.Col2Wahl->isHidden());
    // Created: the dialog took the track bars' start colour.
    EXPECT_EQ(formColor(&skin), makeColor(200, 200, 200));
    // The start colour 200,200,200 shows as #C8C8C8, since 200 is 0xC8.
    EXPECT_EQ(skin.pColWahl->text(), QStringLiteral("#C8C8C8"));

    TSkin::Ini(clBtnFace);
    EXPECT_EQ(formColor(&main), clBtnFace);
    EXPECT_EQ(formColor(&other), clBtnFace);
    EXPECT_EQ(main.palette().color(QPalette::Window), toQColor(clBtnFace));
    EXPECT_EQ(toolBarGradientEndColor(skin.ToolBar1), TColor(0xD6D6D6));

    const TRGB face = colorRGB(clBtnFace);
    std::string shown;
    show([&](TSkin& s) {
        shown = bars();
        EXPECT_EQ(formColor(&s), clBtnFace);
        EXPECT_EQ(s.tr->toolTip(), QString::number(s.tr->value()));
        EXPECT_EQ(s.frameGeometry().center(), main.frameGeometry().center());
    });
    EXPECT_EQ(shown, QStringLiteral("%1,%2,%3")
                         .arg(clamped(face.red))
                         .arg(clamped(face.green))
                         .arg(clamped(face.blue))
                         .toStdString());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.last().kind, TScriptedDialogs::Kind::Form);
    // Opening and closing the dialog alone stores nothing.
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(SkinDialog, WhiteIsSavedAndColoursEveryWindow) {
    TSkin::Ini(clBtnFace);
    const int result = show([](TSkin& s) {
        // Saving white stores 16777215 and colours main, other and the dialog alike.
        s.ListBox1->setCurrentRow(19);
        s.btSave->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(stored(), QStringLiteral("16777215"));
    for (QWidget* w :
         {static_cast<QWidget*>(&main), static_cast<QWidget*>(&other), static_cast<QWidget*>(&skin)}) {
        EXPECT_EQ(formColor(w), clWhite) << w->objectName().toStdString();
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::white));
    }
    EXPECT_EQ(toolBarGradientEndColor(skin.ToolBar1), clWhite);

    // A later start reads it back; the button face is stored as a negative number.
    setColor(clBtnFace);
    // Ini reads the stored white back even though clBtnFace is passed. The following lines show
    // the stored value winning over the argument in the other direction as well.
    TSkin::Ini(clBtnFace);
    EXPECT_EQ(formColor(&main), clWhite);
    ASSERT_TRUE(iniWrite(QString(), "FormColor", "-16777201"));
    TSkin::Ini(clWhite);
    EXPECT_EQ(formColor(&main), clBtnFace);
}

TEST_F(SkinDialog, CancelLeavesTheApplicationAndKeepsThePreview) {
    TSkin::Ini(clBtnFace);
    const int result = show([](TSkin& s) {
        s.ListBox1->setCurrentRow(12); // Sand
        s.btCancel->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(formColor(&main), clBtnFace);
    EXPECT_EQ(formColor(&other), clBtnFace);
    EXPECT_TRUE(stored().isEmpty());
    // Cancel keeps the Sand preview on the dialog. The next opening starts the sliders from it:
    // 0x00CAF8FF read as 255,248,202.
    EXPECT_EQ(formColor(&skin), TColor(0x00CAF8FF));

    std::string shown;
    show([&](TSkin&) { shown = bars(); });
    EXPECT_EQ(shown, "255,248,202");
}

TEST_F(SkinDialog, PartsBelow120ShowAs120WhileTheDialogKeepsTheExactColour) {
    show([](TSkin& s) {
        // Worked example: blue 99 puts tb at 120 and the swatch at #F5C678, while the dialog keeps
        // 0x0063C6F5.
        s.ListBox1->setCurrentRow(5); // Hellbraun II: 245, 198, 99
        EXPECT_EQ(formColor(&s), TColor(0x0063C6F5));
        EXPECT_EQ(s.palette().color(QPalette::Window), QColor(245, 198, 99));
        EXPECT_EQ(s.tb->value(), 120);
        EXPECT_EQ(s.pColWahl->text(), QStringLiteral("#F5C678"));
        EXPECT_EQ(s.pColWahl->palette().color(QPalette::Window), QColor(245, 198, 120));
        EXPECT_EQ(toolBarGradientEndColor(s.ToolBar1), TColor(0x0063C6F5));

        // Mixing by hand previews the mixed colour on the dialog.
        s.tr->setValue(130);
        // Moving tr to 130 updates the tooltip and gives the swatch #82C678 (0x82 is 130). The
        // dialog now previews 130,198,120, taking the clamped part as shown.
        EXPECT_EQ(s.tr->toolTip(), QStringLiteral("130"));
        EXPECT_EQ(s.pColWahl->text(), QStringLiteral("#82C678"));
        EXPECT_EQ(formColor(&s), makeColor(130, 198, 120));
        s.btCancel->click();
    });
    EXPECT_EQ(formColor(&main), clBtnFace);
}

TEST_F(SkinDialog, SchemesAndTheirDrawing) {
    EXPECT_EQ(TSkin::schemeName(0), QStringLiteral("Klassisch (hellgrau)"));
    EXPECT_EQ(TSkin::schemeColor(0), clBtnFace);
    EXPECT_EQ(TSkin::schemeName(10), QStringLiteral("Grün"));
    EXPECT_EQ(rgb(TSkin::schemeColor(10)), "41,248,186");
    setColor(makeColor(1, 2, 3), &main);
    // Row -1 selects no scheme and falls back to the main form's colour.
    EXPECT_EQ(TSkin::schemeColor(-1), makeColor(1, 2, 3)); // no entry: the main form's colour

    // Every entry is filled with its scheme's colour, 18 pixels high.
    skin.resize(skin.sizeHint());
    // The dialog is shown so that the list lays out and grab paints real items.
    skin.show();
    for (int row : {1, 5, 19}) {
        // Row 19 must be scrolled into the viewport before the viewport is grabbed.
        skin.ListBox1->scrollToItem(skin.ListBox1->item(row));
        const QImage image = skin.ListBox1->viewport()->grab().toImage();
        const QRect r = skin.ListBox1->visualItemRect(skin.ListBox1->item(row));
        EXPECT_EQ(r.height(), 18) << row;
        // The pixel is sampled 5 pixels in from the left, at the vertical centre, away from the
        // item's edges.
        EXPECT_EQ(QColor(image.pixel(r.left() + 5, r.center().y())), toQColor(TSkin::schemeColor(row)))
            << row;
    }
    skin.hide();
}
