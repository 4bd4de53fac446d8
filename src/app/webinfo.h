// The web info panel: a borderless strip below the main window that shows the information page of
// the maker's web-info gateway, reloads it every few minutes while it is visible, and hides itself
// when the page cannot be loaded.
#pragma once

#include "common/currency.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QFrame;
class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;
class QTimer;
class TClickLabel;

// The address of the information page: gateway + "/gw/?cmd=info", then "&p=" product code, "&v="
// version, "&d=" the build date in the locale's short date format, "&t=" title and "&tst=" the
// time of day of `now` as a whole number from 0 (midnight) to 10000, rounded away from zero. Every
// value is written with queryValue (ui/weblinks.h).
QString webInfoAddress(const QString& gateway, const QString& product, const QString& version,
                       TDateTime built, const QString& title, TDateTime now);

class TWebInfo : public QWidget {
    Q_OBJECT
public:
    // A window without frame and caption, client area 600 x 90, hidden; the timer does not run.
    // The instance becomes WebInfo.
    explicit TWebInfo(QWidget* parent = nullptr);
    ~TWebInfo() override; // clears WebInfo when it is this instance

    // Starts the panel: the host is shown when hidden. A top-level host becomes MainForm and the
    // panel follows its size from then on (MainResize); a host control gets the panel docked into
    // it (embedForm) and MainForm is none. minutes > 0 sets the reload period; the timer runs for
    // minutes >= 0 and stops for minutes < 0. Then go() loads the information page.
    void exec(QWidget* host, int minutes);
    // Shows the panel and loads the address; an empty address means the information page of the
    // gateway (webBase(TWebSite::Gateway)) for this program at this moment. A load still running
    // is dropped first.
    void go(const QString& address = QString());
    // Stops a running load; the page shown stays.
    void stop();
    // While the panel is visible and has a host window: as wide as the host, its left edge on the
    // host's, its top directly below the host's frame.
    void MainResize();

    // Handlers.
    void FormShow();        // MainResize, now and once more when the event loop turns
    void FormClose();       // the timer stops: no reload until the next exec
    void TimerTimer();      // go() while the panel is visible
    void btOClick();        // go()
    void btXClick();        // closes the panel; a docked panel hides its container too
    void wbNavigateError(); // stop and hide the panel

    // The address of the last load that go started.
    QUrl address() const { return m_address; }

    QFrame* PanelC = nullptr;   // raised frame filling the window
    QTextBrowser* wb = nullptr; // the page; links open in the browser
    TClickLabel* btO = nullptr; // "o": reload
    TClickLabel* btX = nullptr; // "x": close
    QTimer* Timer = nullptr;    // reload, 5 minutes until exec sets another period
    QPointer<QWidget> MainForm; // the host window; null when docked into a control

signals:
    // After every load that go started: true when the page is shown, false when it failed (the
    // panel is hidden then). A stopped load reports nothing.
    void navigated(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadFinished(QNetworkReply* reply);
    void linkClicked(const QUrl& link);

    QNetworkAccessManager* m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_address;
};

// The one instance, created at start-up; nullptr before and after.
extern TWebInfo* WebInfo;
