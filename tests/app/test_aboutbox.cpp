// The about box and the donation panel: what they show and which page each click opens.
#include "app/aboutbox.h"
#include "app/clicklabel.h"
#include "app/donate.h"
#include "common/datetime.h"
#include "common/localefmt.h"
#include "support/folderfixture.h"
#include "support/scripteddialogs.h"
#include "support/urlrecorder.h"
#include "ui/formutil.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Gives each test a known title, version and Web URLs, German number formats, scripted modal
// dialogs and a URL recorder in place of the browser. A main form with a fixed geometry is
// registered so that the about box's centring can be measured against it.
class InfoWindows : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        appTitle = QStringLiteral("Mein Plan ä");
        appVersion = QStringLiteral("1.8.5.66");
        ASSERT_TRUE(iniWrite("Web", "Home", "http://127.0.0.1:9"));
        ASSERT_TRUE(iniWrite("Web", "Shop", "http://127.0.0.1:9/shop"));
        ASSERT_TRUE(iniWrite("Web", "Donate", "http://127.0.0.1:9"));
        main.setGeometry(100, 100, 800, 600);
        setMainForm(&main);
    }
    // The main form is unregistered before the base teardown, so no stale pointer to the member
    // outlives the test.
    void TearDown() override {
        setMainForm(nullptr);
        SettingsFixture::TearDown();
    }

    TFormatSettingsScope german{germanFormatSettings()};
    TScriptedDialogs script;
    // Declared after script, so the guard is built with it and destroyed before it.
    TDialogsGuard guard{&script};
    TUrlRecorder browser;
    QWidget main;
};

} // namespace

TEST_F(InfoWindows, AboutBoxShowsTitleVersionAndTerms) {
    TAboutBox about;
    EXPECT_EQ(AboutBox, &about);
    about.setTerms(aboutTerms());
    // A selection and focus in the memo are set up beforehand to prove that showing the box resets
    // them.
    about.Memo->setFocus();
    about.Memo->selectAll();

    QString title, version, focused;
    QPoint centre;
    bool caretAtStart = false;
    // The callback runs while the box is shown modally: it records the state at that moment and
    // then closes the box with OK.
    script.answerForm([&](QDialog* d) {
        title = about.Prog->text();
        version = about.Ver->text();
        centre = d->frameGeometry().center();
        focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        const QTextCursor c = about.Memo->textCursor();
        caretAtStart = c.position() == 0 && !c.hasSelection();
        about.btOk->click();
    });
    EXPECT_EQ(about.ShowModal(), QDialog::Accepted);
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.last().caption, "Info");
    EXPECT_EQ(title, "Mein Plan ä");
    EXPECT_EQ(version, "1.8.5.66, " + dateToStr(dateOf(buildDate())));
    EXPECT_EQ(about.lVer->text(), "Version");
    // Two pixels of slack allow for rounding when the centre is computed.
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(focused, "btOk");
    EXPECT_TRUE(caretAtStart);

    EXPECT_EQ(about.Memo->toPlainText(), aboutTerms().join('\n'));
    EXPECT_TRUE(about.Memo->isReadOnly());
    for (QTextBlock b = about.Memo->document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
            << b.text().toStdString();
    // The donation picture waits for the program to show it.
    EXPECT_TRUE(about.btDonate->isHidden());
}

TEST_F(InfoWindows, AboutBoxClicksOpenTheMakersPages) {
    TAboutBox about;
    about.btDonate->setVisible(true);
    about.show();
    EXPECT_EQ(about.lbHomepage->text(), "http://127.0.0.1:9");
    EXPECT_EQ(about.lbShop->text(), "Shop: http://127.0.0.1:9/shop");
    struct Case {
        QWidget* target;
        QString opened;
    };
    // The support page is Home plus "/support". The donation link carries the title
    // percent-encoded in Latin-1, so "ä" becomes %E4.
    const Case cases[] = {
        {about.btSupport, "http://127.0.0.1:9/support"},
        {about.lbShop, "http://127.0.0.1:9/shop"},
        {about.lbHomepage, "http://127.0.0.1:9"},
        {about.pLogo, "http://127.0.0.1:9"}, // anywhere on the maker block
        {about.lAddress, "http://127.0.0.1:9"},
        {about.btDonate, "http://127.0.0.1:9/donate/?text=Mein%20Plan%20%E4"},
    };
    for (const Case& c : cases) {
        // Emptied before each click, so each case sees only the URL its own click opened.
        browser.opened.clear();
        QTest::mouseClick(c.target, Qt::LeftButton);
        EXPECT_EQ(browser.opened, QStringList{c.opened}) << c.target->objectName().toStdString();
    }
    // None of the clicks closes the box.
    EXPECT_TRUE(about.isVisible());
}

TEST_F(InfoWindows, DonationPanelDockedIntoItsPanel) {
    TDonateForm donate;
    EXPECT_EQ(DonateForm, &donate);
    EXPECT_EQ(donate.Label1->text(), "Wenn Ihnen das Programm gefällt, können Sie eine Spende machen "
                                     "(auch Kleinbeträge sind willkommen).\n\nHerzlichen Dank.");
    EXPECT_EQ(donate.btDonate->toolTip(), "Freiwillige Spende");
    EXPECT_EQ(donate.btDonate->pixmap().deviceIndependentSize().height(), 57);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new QWidget(&window);
    panel->setFixedWidth(127);
    layout->addWidget(panel);
    window.resize(300, 300);
    window.show();
    // embedForm makes the panel the form's parent and shows it there. The width check shows it
    // fits the 127-pixel panel.
    embedForm(&donate, panel);
    EXPECT_EQ(donate.parentWidget(), panel);
    EXPECT_TRUE(donate.isVisible());
    EXPECT_LE(donate.width(), panel->width());

    QTest::mouseClick(donate.btDonate, Qt::LeftButton);
    EXPECT_EQ(browser.opened, QStringList{"http://127.0.0.1:9/donate/?text=Mein%20Plan%20%E4"});
    // The window is destroyed before donate (reverse declaration order) and would delete its
    // child. Detaching leaves donate to its own destructor only.
    embedForm(&donate, nullptr); // the test owns the panel, not the window
}
