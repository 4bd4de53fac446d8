/*
 * Draws the donation picture at run time and builds the donation panel around it: a word-wrapped
 * plea above a clickable label that carries the picture. A click runs btDonateClick, which hands
 * on to goDonate, and any exception from it is shown through TApplication::showException instead
 * of leaving the signal handler. The constructor registers the instance in the global DonateForm,
 * and the destructor clears that pointer only while it still names this instance.
 */
#include "app/donate.h"

#include "app/clicklabel.h"
#include "ui/application.h"
#include "ui/weblinks.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

TDonateForm* DonateForm = nullptr;

namespace {

// Logical size of the picture in device-independent pixels; the height equals the fixed height
// given to the clickable label.
constexpr int imageHeight = 57;
constexpr int imageWidth = 112;

void paintHeart(QPainter& p, const QPointF& centre, qreal size) {
    QPainterPath heart;
    const qreal s = size / 2;
    heart.moveTo(centre.x(), centre.y() + s);
    heart.cubicTo(centre.x() - 2.2 * s, centre.y() - 0.2 * s, centre.x() - 0.9 * s, centre.y() - 1.6 * s,
                  centre.x(), centre.y() - 0.6 * s);
    heart.cubicTo(centre.x() + 0.9 * s, centre.y() - 1.6 * s, centre.x() + 2.2 * s, centre.y() - 0.2 * s,
                  centre.x(), centre.y() + s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 40));
    p.drawPath(heart);
}

} // namespace

QPixmap donateImage() {
    // The backing store follows the screen's pixel ratio, never below 1, and is 1 without an
    // application object; a ratio of 2 gives a 224 x 114 pixmap that still lays out as 112 x 57.
    const qreal ratio = qMax<qreal>(1.0, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    QPixmap pixmap(QSize(imageWidth, imageHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Half-pixel offsets put the 1-px outline on pixel centres; the button is 107 x 36, leaving
    // 10.5 px free above and below within the 57-px height.
    const QRectF button(2.5, 10.5, imageWidth - 5, 36);
    QLinearGradient fill(button.topLeft(), button.bottomLeft());
    fill.setColorAt(0, QColor(255, 236, 160));
    fill.setColorAt(1, QColor(245, 180, 40));
    p.setPen(QPen(QColor(170, 110, 10), 1));
    p.setBrush(fill);
    p.drawRoundedRect(button, 16, 16);

    // The heart sits 20 px in from the button's left edge and one pixel below its middle.
    paintHeart(p, QPointF(button.left() + 20, button.center().y() + 1), 16);

    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(20, 40, 100));
    // The text box starts 34 px in, clear of the heart, and stops 6 px short of the right edge.
    p.drawText(button.adjusted(34, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Spenden"));
    return pixmap;
}

// Without a parent the form is its own top-level window; with one it is an embedded child widget.
TDonateForm::TDonateForm(QWidget* parent) : QWidget(parent, parent ? Qt::Widget : Qt::Window) {
    setObjectName(QStringLiteral("DonateForm"));
    DonateForm = this;
    resize(252, 135);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(2);
    Label1 = new QLabel(QStringLiteral("Wenn Ihnen das Programm gefällt, können Sie eine Spende machen "
                                       "(auch Kleinbeträge sind willkommen).\n\nHerzlichen Dank."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    v->addWidget(Label1, 1);

    btDonate = new TClickLabel(this);
    btDonate->setObjectName(QStringLiteral("btDonate"));
    btDonate->setPixmap(donateImage());
    btDonate->setAlignment(Qt::AlignCenter);
    btDonate->setFixedHeight(57);
    btDonate->setToolTip(QStringLiteral("Freiwillige Spende"));
    btDonate->setAttribute(Qt::WA_TranslucentBackground);
    v->addWidget(btDonate);
    connect(btDonate, &TClickLabel::clicked, this, [this] {
        try {
            btDonateClick();
        } catch (...) {
            TApplication::showException(std::current_exception());
        }
    });
}

TDonateForm::~TDonateForm() {
    if (DonateForm == this)
        DonateForm = nullptr;
}

void TDonateForm::btDonateClick() {
    goDonate();
}
