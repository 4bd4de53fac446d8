/*
 * Runs the web info strip. go builds the gateway address, drops any running load and starts a GET
 * on the panel's network manager, tracking that one reply in m_reply. loadFinished then either
 * shows the page and reports success, or hides the panel and reports failure. stop ends a load
 * silently. An event filter on the host window keeps the strip below the host, and a timer reloads
 * the page while the strip is visible.
 */
#include "app/webinfo.h"

#include "app/clicklabel.h"
#include "common/convert.h"
#include "common/datetime.h"
#include "common/folders.h"
#include "common/strutil.h"
#include "ui/application.h"
#include "ui/formutil.h"
#include "ui/weblinks.h"

#include <QCloseEvent>
#include <QFrame>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

// Set by the constructor and cleared only by the destructor of the instance it points to.
TWebInfo* WebInfo = nullptr;

namespace {

// Five minutes, i.e. an interval of 300000 ms until exec sets another period.
constexpr int defaultMinutes = 5;
// The corner buttons span x 5..16 and 19..30 (12 pixels wide, 2 apart), so a 32-pixel left margin
// keeps the page clear of both.
constexpr int gutter = 32;
// A gateway that does not answer is given up after this long, which then hides the panel as any
// failed load does.
constexpr int transferTimeoutMs = 30000;

// A 12 × 12 black-on-white boxed label with a 9-pixel font, used as a tiny click target.
TClickLabel* cornerButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new TClickLabel(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAlignment(Qt::AlignCenter);
    b->setFixedSize(12, 12);
    b->setFrameStyle(QFrame::Box | QFrame::Plain);
    b->setLineWidth(1);
    b->setAutoFillBackground(true);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    b->setPalette(pal);
    QFont f = b->font();
    f.setPixelSize(9);
    b->setFont(f);
    return b;
}

// The page's text: the charset the server names, else a byte-order mark, UTF-8 or Windows-1252.
QString pageText(QNetworkReply* reply, const QByteArray& body) {
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // Compiled once. It takes the charset value up to a quote, semicolon or whitespace, e.g.
    // "text/html; charset=\"ISO-8859-1\"" gives ISO-8859-1.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(type);
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        // An encoding name the decoder does not know leaves it invalid, and the body falls through
        // to decodeText.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return decodeText(body);
}

} // namespace

QString webInfoAddress(const QString& gateway, const QString& product, const QString& version,
                       TDateTime built, const QString& title, TDateTime now) {
    // E.g. a time of day of 0.25 of the day gives 2500. The value changes with each call, so every
    // load requests a different address.
    const int tst = roundOut(timeOf(now) * 10000.0);
    return gateway + QStringLiteral("/gw/?cmd=info") + QStringLiteral("&p=") + queryValue(product) +
           QStringLiteral("&v=") + queryValue(version) + QStringLiteral("&d=") +
           queryValue(dateToStr(dateOf(built))) + QStringLiteral("&t=") + queryValue(title) +
           QStringLiteral("&tst=") + QString::number(tst);
}

TWebInfo::TWebInfo(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("WebInfo"));
    WebInfo = this;
    // The strip shows information; it never takes the focus from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    resize(600, 90);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PanelC = new QFrame(this);
    PanelC->setObjectName(QStringLiteral("PanelC"));
    PanelC->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelC->setLineWidth(3);
    outer->addWidget(PanelC);
    auto* inner = new QVBoxLayout(PanelC);
    // The left margin keeps the page clear of the two tiny panels in the corner.
    inner->setContentsMargins(gutter, 1, 1, 1);

    wb = new QTextBrowser(PanelC);
    wb->setObjectName(QStringLiteral("wb"));
    wb->setFrameShape(QFrame::NoFrame);
    // The browser follows no links itself; anchorClicked passes them to linkClicked.
    wb->setOpenLinks(false);
    connect(wb, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { linkClicked(link); });
    inner->addWidget(wb);

    // The two tiny panels lie over the page's top-left corner.
    btO = cornerButton("btO", QStringLiteral("o"), PanelC);
    btX = cornerButton("btX", QStringLiteral("x"), PanelC);
    btO->setToolTip(QStringLiteral("Neu laden"));
    btX->setToolTip(QStringLiteral("Schließen"));
    btO->move(5, 5);
    btX->move(5 + btO->width() + 2, 5);
    // raise keeps both buttons stacked above the page widget, which shares the parent PanelC.
    btO->raise();
    btX->raise();
    connect(btO, &TClickLabel::clicked, this, [this] { runGuarded([this] { btOClick(); }); });
    connect(btX, &TClickLabel::clicked, this, [this] { runGuarded([this] { btXClick(); }); });

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(defaultMinutes * 60000);
    // Created stopped; only exec starts it.
    connect(Timer, &QTimer::timeout, this, [this] { runGuarded([this] { TimerTimer(); }); });

    m_net = new QNetworkAccessManager(this);
}

TWebInfo::~TWebInfo() {
    // stop disconnects a running reply first, so its end cannot reach a panel being destroyed.
    // MainForm is a QPointer and is null when the host is already gone.
    stop();
    if (MainForm)
        MainForm->removeEventFilter(this);
    if (WebInfo == this)
        WebInfo = nullptr;
}

void TWebInfo::exec(QWidget* host, int minutes) {
    // A null host changes nothing: the filter, the timer and the page stay as they were.
    if (!host)
        return;
    if (!host->isVisible())
        host->show();
    if (host->isWindow()) {
        // Only one host window is watched: the filter leaves a previous, different host before
        // moving to the new one.
        if (MainForm && MainForm != host)
            MainForm->removeEventFilter(this);
        MainForm = host;
        host->installEventFilter(this);
    } else {
        if (MainForm)
            MainForm->removeEventFilter(this);
        MainForm = nullptr;
        embedForm(this, host);
    }
    // E.g. minutes 10 sets 600000 ms and starts the timer, 0 starts it with the current period,
    // and -1 stops it.
    if (minutes > 0)
        Timer->setInterval(minutes * 60000);
    if (minutes >= 0)
        Timer->start();
    else
        Timer->stop();
    go();
}

void TWebInfo::go(const QString& address) {
    QString target = address.trimmed();
    if (target.isEmpty())
        target = webInfoAddress(webBase(TWebSite::Gateway), productCode, appVersion, buildDate(),
                                applicationTitle(), nowDateTime());
    // The panel is shown before the load, so a failed load hides it again through wbNavigateError.
    if (isHidden())
        show();
    // Dropping the old reply first keeps exactly one load tracked, and the old one reports
    // nothing.
    stop();
    m_address = QUrl(target, QUrl::TolerantMode);
    QNetworkRequest request(m_address);
    // A gateway that never answers ends with an error after 30 s and hides the panel like any
    // failure.
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = m_net->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply] { runGuarded([this, reply] { loadFinished(reply); }); });
}

void TWebInfo::stop() {
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    // m_reply is cleared before abort, because abort can emit finished while still inside this
    // call.
    m_reply = nullptr;
    // A stopped load is no failure: its end must not hide the panel.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void TWebInfo::loadFinished(QNetworkReply* reply) {
    // Scheduled first so that every return path below frees the reply.
    reply->deleteLater();
    // A reply that is no longer the current one is dropped without any effect on the page.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        wbNavigateError();
        emit navigated(false);
        return;
    }
    const QByteArray body = reply->readAll();
    const QString text = pageText(reply, body);
    // The base URL is the reply's URL, so relative images and style sheets resolve against the
    // page actually delivered.
    wb->document()->setBaseUrl(reply->url());
    // Only a text/plain content type is shown as plain text; anything else, including a missing
    // type, is rendered as HTML.
    if (reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QLatin1String("text/plain")))
        wb->setPlainText(text);
    else
        wb->setHtml(text);
    emit navigated(true);
}

void TWebInfo::linkClicked(const QUrl& link) {
    // Relative links resolve against the address that go requested, then open through the shell.
    shellOpen(m_address.resolved(link).toString(QUrl::FullyEncoded));
}

void TWebInfo::MainResize() {
    if (!isVisible() || !MainForm)
        return;
    const QRect host = MainForm->frameGeometry();
    // The top is host.top() + height, the row just below the frame; the panel's own height is
    // kept.
    setGeometry(host.left(), host.top() + host.height(), host.width(), height());
}

void TWebInfo::FormShow() {
    MainResize();
    // A host shown in the same turn of the event loop gets its window frame only once it is on
    // the screen; the panel takes its place again then.
    QTimer::singleShot(0, this, [this] { runGuarded([this] { MainResize(); }); });
}

void TWebInfo::FormClose() {
    Timer->stop();
}

void TWebInfo::TimerTimer() {
    // A hidden panel, after a failure or a close, does not reload until exec, go or the o button
    // starts a load again.
    if (isVisible())
        go();
}

void TWebInfo::btOClick() {
    go();
}

void TWebInfo::btXClick() {
    // The container is read before close; a top-level panel has none to hide.
    QWidget* container = isWindow() ? nullptr : parentWidget();
    close();
    if (container)
        container->hide();
}

void TWebInfo::wbNavigateError() {
    stop();
    hide();
}

void TWebInfo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    runGuarded([this] { FormShow(); });
}

void TWebInfo::closeEvent(QCloseEvent* event) {
    runGuarded([this] { FormClose(); });
    // FormClose runs before the base handler, so the timer has stopped before the panel closes.
    QWidget::closeEvent(event);
}

bool TWebInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MainForm && event->type() == QEvent::Resize)
        runGuarded([this] { MainResize(); });
    // Only resizes of the host are acted on; the event still passes on through the base handler.
    return QWidget::eventFilter(watched, event);
}
