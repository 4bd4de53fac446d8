// The web info panel against a small HTTP server of the test on 127.0.0.1: what it asks the
// gateway, where it stands, how it hides.
#include "app/clicklabel.h"
#include "app/webinfo.h"
#include "common/datetime.h"
#include "common/localefmt.h"
#include "support/folderfixture.h"
#include "support/urlrecorder.h"
#include "ui/formutil.h"

#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// No test of this executable reaches the internet: a main window shown by any test starts the web
// info panel, and every load that is not pointed elsewhere goes to a proxy nobody listens on.
const bool offline = [] {
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
    return true;
}();

// Answers a number of requests with one page each, then stops listening, so that every later
// connection is refused. Records the request targets.
class PageServer : public QObject {
public:
    explicit PageServer(int pages, QByteArray body) : m_pagesLeft(pages), m_body(std::move(body)) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        listening = m_server.listen(QHostAddress::LocalHost);
        m_base = QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    QString base() const { return m_base; }

    bool listening = false;
    QStringList targets;

private:
    void accept() {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }
    void read(QTcpSocket* s) {
        QByteArray& request = m_requests[s];
        request += s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        targets << QString::fromLatin1(request.left(request.indexOf("\r\n")).split(' ').value(1));
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                 "Content-Length: " +
                 QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        s->disconnectFromHost();
        m_requests.remove(s);
        if (--m_pagesLeft <= 0)
            m_server.close();
    }

    QTcpServer m_server;
    QString m_base;
    int m_pagesLeft;
    QByteArray m_body;
    QHash<QTcpSocket*, QByteArray> m_requests;
};

class WebInfoPanel : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(server.listening);
        ASSERT_TRUE(iniWrite("Web", "Gateway", server.base()));
        productCode = QStringLiteral("KX");
        appVersion = QStringLiteral("1.8.5.66");
        host.setGeometry(100, 120, 700, 400);
    }
    void TearDown() override {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
        SettingsFixture::TearDown();
    }

    // Waits for the end of the load that the panel started; false when none ended.
    bool loaded(QSignalSpy& spy, bool ok) {
        if (spy.isEmpty() && !spy.wait(20000))
            return false;
        return spy.takeFirst().at(0).toBool() == ok;
    }
    QRect below(const QWidget& w) const {
        const QRect f = w.frameGeometry();
        return QRect(f.left(), f.top() + f.height(), f.width(), 90);
    }

    TFormatSettingsScope german{germanFormatSettings()};
    PageServer server{1, "<html><body><p>Neues von Kalvex: Version 2 ist da.</p></body></html>"};
    QWidget host;
    TWebInfo info;
    QSignalSpy navigated{&info, &TWebInfo::navigated};
};

} // namespace

TEST(WebInfoAddress, KeysInOrderAndTimeOfDay) {
    TFormatSettingsScope german(germanFormatSettings());
    const TDateTime built = encodeDate(2014, 5, 3) + encodeTime(9, 30, 0);
    struct Case {
        TDateTime time;
        int tst;
    };
    const Case cases[] = {
        {encodeTime(0, 0, 0), 0},     {encodeTime(0, 0, 1), 1},        {encodeTime(6, 0, 0), 2500},
        {encodeTime(12, 0, 0), 5000}, {encodeTime(23, 59, 59), 10000},
    };
    for (const Case& c : cases) {
        const TDateTime now = encodeDate(2026, 12, 13) + c.time;
        EXPECT_EQ(webInfoAddress("https://gw.example", "KX", "1.8.5.66", built, "Mein Plan ä", now),
                  QStringLiteral("https://gw.example/gw/?cmd=info&p=KX&v=1.8.5.66&d=03.05.2014"
                                 "&t=Mein%20Plan%20%E4&tst=%1")
                      .arg(c.tst))
            << c.tst;
    }
}

TEST_F(WebInfoPanel, ShowsThePageBelowTheHostAndHidesWhenTheGatewayRefuses) {
    info.exec(&host, 5);
    EXPECT_TRUE(host.isVisible());
    EXPECT_TRUE(info.isVisible());
    ASSERT_TRUE(loaded(navigated, true));

    ASSERT_EQ(server.targets.size(), 1);
    static const QRegularExpression query(
        "^/gw/\\?cmd=info&p=KX&v=1\\.8\\.5\\.66&d=(\\d\\d\\.\\d\\d\\.\\d{4})&t=Kalvex&tst=(\\d+)$");
    const QRegularExpressionMatch m = query.match(server.targets[0]);
    ASSERT_TRUE(m.hasMatch()) << server.targets[0].toStdString();
    EXPECT_EQ(m.captured(1), dateToStr(dateOf(buildDate())));
    EXPECT_LE(m.captured(2).toInt(), 10000);
    EXPECT_TRUE(info.wb->toPlainText().contains("Version 2 ist da"));
    EXPECT_EQ(info.Timer->interval(), 5 * 60000);
    EXPECT_TRUE(info.Timer->isActive());
    EXPECT_EQ(info.frameGeometry(), below(host));

    // The server has stopped listening: "o" reloads, the load fails and the panel hides.
    QTest::mouseClick(info.btO, Qt::LeftButton);
    ASSERT_TRUE(loaded(navigated, false));
    EXPECT_FALSE(info.isVisible());
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(info.address().path(), "/gw/");
}

TEST_F(WebInfoPanel, FollowsTheHostsSizeAndMoves) {
    info.exec(&host, 5);
    host.resize(820, 300);
    EXPECT_EQ(info.frameGeometry(), below(host));
    // A move reaches the panel through the host's call of MainResize.
    host.move(40, 60);
    info.MainResize();
    EXPECT_EQ(info.frameGeometry(), below(host));

    // A hidden panel stays where it is and is not reloaded.
    ASSERT_TRUE(loaded(navigated, true));
    info.hide();
    const QRect hiddenAt = info.geometry();
    host.resize(500, 300);
    info.TimerTimer();
    EXPECT_EQ(info.geometry(), hiddenAt);
    EXPECT_FALSE(info.isVisible());
    EXPECT_EQ(server.targets.size(), 1);
}

TEST_F(WebInfoPanel, ClosedWithXItStaysClosed) {
    info.exec(&host, 1);
    EXPECT_EQ(info.Timer->interval(), 60000);
    ASSERT_TRUE(loaded(navigated, true));
    QTest::mouseClick(info.btX, Qt::LeftButton);
    EXPECT_FALSE(info.isVisible());
    EXPECT_FALSE(info.Timer->isActive());

    // A tick that was already on its way finds the panel hidden.
    info.TimerTimer();
    QCoreApplication::processEvents();
    EXPECT_FALSE(info.isVisible());
    EXPECT_EQ(server.targets.size(), 1);
    EXPECT_TRUE(navigated.isEmpty());
}

TEST_F(WebInfoPanel, DockedIntoAControlXHidesTheContainer) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* container = new QWidget(&window);
    layout->addWidget(container);
    window.show();

    info.exec(container, -1);
    EXPECT_EQ(info.parentWidget(), container);
    EXPECT_TRUE(info.MainForm.isNull());
    EXPECT_FALSE(info.Timer->isActive());
    ASSERT_TRUE(loaded(navigated, true));
    info.btXClick();
    EXPECT_FALSE(info.isVisible());
    EXPECT_FALSE(container->isVisible());
    EXPECT_TRUE(window.isVisible());
    embedForm(&info, nullptr); // the fixture owns the panel, not the window
}

TEST_F(WebInfoPanel, LinksOpenInTheBrowser) {
    TUrlRecorder browser;
    info.exec(&host, 5);
    ASSERT_TRUE(loaded(navigated, true));
    emit info.wb->anchorClicked(QUrl("/news?id=2"));
    EXPECT_EQ(browser.opened, QStringList{server.base() + "/news?id=2"});
}
