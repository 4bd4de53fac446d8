// The main window with its information windows: the help menu, the docked donation panel and the
// web info panel that follows the window.
#include "app/aboutbox.h"
#include "app/dbm.h"
#include "app/donate.h"
#include "app/kalvexmain.h"
#include "app/webinfo.h"
#include "common/datetime.h"
#include "common/localefmt.h"
#include "support/folderfixture.h"
#include "support/scripteddialogs.h"
#include "support/urlrecorder.h"

#include <QAction>
#include <QCoreApplication>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTimer>
#include <memory>

namespace {

class MainWindowWeb : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(dataDir));
        // The browser pages go to the recorder; the gateway accepts and never answers, so the
        // panel's load stays pending and the panel in its place.
        for (const char* key : {"Home", "Shop", "Donate"})
            ASSERT_TRUE(iniWrite("Web", key, "http://127.0.0.1:9"));
        ASSERT_TRUE(gateway.listen(QHostAddress::LocalHost));
        ASSERT_TRUE(
            iniWrite("Web", "Gateway", QStringLiteral("http://127.0.0.1:%1").arg(gateway.serverPort())));
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        appVersion = QStringLiteral("1.8.5.66");
        productCode = QStringLiteral("KX");
        win = std::make_unique<TKalvexMain>();
        module.reset(createDbm());
        about = std::make_unique<TAboutBox>();
        donate = std::make_unique<TDonateForm>();
    }
    void TearDown() override {
        win->close();
        module->close();
        module.reset();
        donate.reset(); // docked into the main window, so it goes first
        about.reset();
        win.reset();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
        SettingsFixture::TearDown();
    }
    QRect below() const {
        const QRect f = win->frameGeometry();
        return QRect(f.left(), f.top() + f.height(), f.width(), 90);
    }

    TFormatSettingsScope german{germanFormatSettings()};
    QTcpServer gateway;
    TScriptedDialogs script;
    TDialogsGuard guard{&script};
    TUrlRecorder browser;
    std::unique_ptr<TKalvexMain> win;
    std::unique_ptr<Tdbm> module;
    std::unique_ptr<TAboutBox> about;
    std::unique_ptr<TDonateForm> donate;
};

} // namespace

TEST_F(MainWindowWeb, ShownWithTheDonationPanelAndTheWebInfoPanelBelow) {
    ASSERT_EQ(WebInfo, nullptr);
    win->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(donate->parentWidget(), win->Panel2);
    EXPECT_TRUE(donate->isVisible());
    ASSERT_NE(WebInfo, nullptr);
    EXPECT_EQ(WebInfo->MainForm, win.get());
    EXPECT_TRUE(WebInfo->isVisible());
    EXPECT_TRUE(WebInfo->isWindow());
    EXPECT_EQ(WebInfo->Timer->interval(), 5 * 60000);
    EXPECT_EQ(WebInfo->frameGeometry(), below());
    EXPECT_EQ(WebInfo->address().toString(QUrl::FullyEncoded).section("&tst=", 0, 0),
              iniRead("Web", "Gateway").toString() +
                  "/gw/?cmd=info&p=KX&v=1.8.5.66&d=" + dateToStr(dateOf(buildDate())) + "&t=Kalvex");

    // A move of the main window carries the panel along, and so does a change of size.
    win->move(win->pos() + QPoint(37, -21));
    QCoreApplication::processEvents();
    EXPECT_EQ(WebInfo->frameGeometry(), below());
    win->resize(win->width() + 50, win->height() + 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(WebInfo->frameGeometry(), below());

    // A failed load hides the panel; hidden, it no longer follows the window.
    WebInfo->wbNavigateError();
    EXPECT_FALSE(WebInfo->isVisible());
    EXPECT_TRUE(win->isVisible());
    const QRect hiddenAt = WebInfo->geometry();
    win->move(win->pos() + QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(WebInfo->geometry(), hiddenAt);
}

TEST_F(MainWindowWeb, HelpMenuOpensThePagesAndTheAboutBox) {
    setProgramFile(root + "prog/kalvex.exe");
    for (QAction* a : {win->Homepage1, win->Support1, win->OnlineShop1, win->Updateberprfen1})
        a->trigger();
    ASSERT_EQ(browser.opened.size(), 4);
    EXPECT_EQ(browser.opened[0], "http://127.0.0.1:9");
    EXPECT_EQ(browser.opened[1], "http://127.0.0.1:9/support");
    EXPECT_EQ(browser.opened[2], "http://127.0.0.1:9");
    EXPECT_TRUE(browser.opened[3].startsWith("http://127.0.0.1:9/ver.php?e=kalvex&v=1.8.5.66&d="));

    script.answerForm([](QDialog* d) { d->accept(); });
    win->HelpAboutItem->trigger();
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.last().kind, TScriptedDialogs::Kind::Form);
    EXPECT_EQ(script.last().caption, "Info");
}
