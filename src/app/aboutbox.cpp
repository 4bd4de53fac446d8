/*
 * Builds the about dialog in its constructor, wires every click through runGuarded and then runs
 * FormCreate, which sets the link texts and paints the logo and the red bar once the widgets
 * exist. On each show the program itself triggers, FormShow sizes and centres the box, fills the
 * title and version line and puts the focus on OK. setTerms fills the memo separately. The global
 * AboutBox points at the instance from construction until its destructor, which clears it only if
 * it still points at that instance.
 */
#include "app/aboutbox.h"

#include "app/clicklabel.h"
#include "app/donate.h"
#include "common/datetime.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "ui/application.h"
#include "ui/formutil.h"
#include "ui/weblinks.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

// Cleared by the destructor only while it still points to that instance, so a newer box that
// replaced it is not lost.
TAboutBox* AboutBox = nullptr;

namespace {

// The maker's logo on its white drawing area: a navy square with a red stroke and the name.
QPixmap makerLogo(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The square is 6 px from the top and left edges and 6 px short of the smaller side; for
    // pLogo's 64×64 that gives a 52 px square at (6,6) and a letter of int(52 × 0.55) = 28 px.
    const int side = qMin(size.width(), size.height()) - 12;
    const QRectF mark(6, 6, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(mark, 4, 4);
    p.setPen(QPen(QColor(200, 20, 30), 3));
    // A diagonal kept inside the square: from 6 px right of and 8 px above its bottom-left corner
    // to 6 px left of and 8 px below its top-right corner.
    p.drawLine(mark.bottomLeft() + QPointF(6, -8), mark.topRight() + QPointF(-6, 8));
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(int(side * 0.55));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(mark, Qt::AlignCenter, QStringLiteral("H"));
    return pixmap;
}

} // namespace

QStringList aboutTerms() {
    return {
        QStringLiteral("Die Nutzung dieses Programms ist kostenlos."),
        QStringLiteral("Es darf unverändert weitergegeben werden, jedoch nicht gegen Entgelt."),
        QStringLiteral("Das Programm wird ohne Gewähr bereitgestellt; für Schäden, die aus seiner Nutzung "
                       "entstehen, wird keine Haftung übernommen."),
        QStringLiteral("Sichern Sie Ihre Daten regelmäßig."),
    };
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    // Set before FormCreate runs, so handlers already find the instance through AboutBox.
    AboutBox = this;

    setMinimumWidth(440);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(6);

    Prog = new QLabel(this);
    Prog->setObjectName(QStringLiteral("Prog"));
    Prog->setAlignment(Qt::AlignCenter);
    QFont title = Prog->font();
    title.setPixelSize(22);
    title.setBold(true);
    title.setItalic(true);
    Prog->setFont(title);
    v->addWidget(Prog);

    auto* versionRow = new QHBoxLayout;
    lVer = new QLabel(QStringLiteral("Version"), this);
    lVer->setObjectName(QStringLiteral("lVer"));
    Ver = new QLabel(this);
    Ver->setObjectName(QStringLiteral("Ver"));
    Ver->setTextInteractionFlags(Qt::TextSelectableByMouse);
    versionRow->addStretch(1);
    versionRow->addWidget(lVer);
    versionRow->addWidget(Ver);
    versionRow->addStretch(1);
    v->addLayout(versionRow);

    lNotice = new QLabel(QStringLiteral("© Harvok Software. Alle Rechte vorbehalten."), this);
    lNotice->setObjectName(QStringLiteral("lNotice"));
    lNotice->setAlignment(Qt::AlignCenter);
    v->addWidget(lNotice);

    pMaker = new TClickPanel(this);
    pMaker->setObjectName(QStringLiteral("pMaker"));
    pMaker->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* maker = new QHBoxLayout(pMaker);
    maker->setContentsMargins(4, 4, 8, 4);
    maker->setSpacing(0);
    pLogo = new QLabel(pMaker);
    pLogo->setObjectName(QStringLiteral("pLogo"));
    pLogo->setFixedSize(64, 64);
    maker->addWidget(pLogo);
    pBar = new QFrame(pMaker);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setFixedWidth(3);
    pBar->setAutoFillBackground(true);
    maker->addWidget(pBar);
    maker->addSpacing(10);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lAddress = new QLabel(QStringLiteral("Harvok Software\nLindenweg 12\n79098 Freiburg"), pMaker);
    lAddress->setObjectName(QStringLiteral("lAddress"));
    lines->addWidget(lAddress);
    lbHomepage = new TClickLabel(pMaker);
    lbHomepage->setObjectName(QStringLiteral("lbHomepage"));
    QPalette link = lbHomepage->palette();
    link.setColor(QPalette::WindowText, Qt::blue);
    lbHomepage->setPalette(link);
    QFont underlined = lbHomepage->font();
    underlined.setUnderline(true);
    lbHomepage->setFont(underlined);
    lines->addWidget(lbHomepage);
    maker->addLayout(lines, 1);
    v->addWidget(pMaker);

    lbShop = new TClickLabel(this);
    lbShop->setObjectName(QStringLiteral("lbShop"));
    lbShop->setAlignment(Qt::AlignCenter);
    v->addWidget(lbShop);

    Memo = new QTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setFixedHeight(120);
    // Without the viewport fill, the borderless memo shows the dialog's background and looks like
    // part of the box.
    Memo->viewport()->setAutoFillBackground(false);
    v->addWidget(Memo);

    auto* buttons = new QHBoxLayout;
    btDonate = new TClickLabel(this);
    btDonate->setObjectName(QStringLiteral("btDonate"));
    btDonate->setPixmap(donateImage());
    btDonate->setToolTip(QStringLiteral("Freiwillige Spende"));
    // Hidden here; nothing in this file shows it again.
    btDonate->setVisible(false);
    buttons->addWidget(btDonate);
    buttons->addStretch(1);
    btSupport = new QPushButton(QStringLiteral("&Support"), this);
    btSupport->setObjectName(QStringLiteral("btSupport"));
    // Keeps Enter from going to Support when it has the focus; btOk, the default button, takes it
    // instead.
    btSupport->setAutoDefault(false);
    buttons->addWidget(btSupport);
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    buttons->addWidget(btOk);
    v->addLayout(buttons);

    // Every handler goes through runGuarded, as FormCreate and FormShow do.
    connect(btOk, &QPushButton::clicked, this, [this] { runGuarded([this] { btOkClick(); }); });
    connect(btSupport, &QPushButton::clicked, this, [this] { runGuarded([this] { btSupportClick(); }); });
    connect(lbShop, &TClickLabel::clicked, this, [this] { runGuarded([this] { lbShopClick(); }); });
    connect(lbHomepage, &TClickLabel::clicked, this, [this] { runGuarded([this] { lbHomepageClick(); }); });
    // A click on the maker block opens the same page as the home page label. TClickTracker accepts
    // the press in the label, so one click never fires both.
    connect(pMaker, &TClickPanel::clicked, this, [this] { runGuarded([this] { lbHomepageClick(); }); });
    connect(btDonate, &TClickLabel::clicked, this, [this] { runGuarded([this] { btDonateClick(); }); });

    // Runs last because it reads pLogo's fixed 64×64 size to draw the logo and needs lbHomepage,
    // lbShop and pBar to exist.
    runGuarded([this] { FormCreate(); });
}

TAboutBox::~TAboutBox() {
    if (AboutBox == this)
        AboutBox = nullptr;
}

int TAboutBox::ShowModal() {
    return dialogs()->showModal(this);
}

void TAboutBox::setTerms(const QStringList& lines) {
    // With plain text, each line of the list becomes one paragraph.
    Memo->setPlainText(lines.join(QLatin1Char('\n')));
    QTextCursor all(Memo->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Merging a block format over the whole selection centres every paragraph and keeps the rest
    // of each block's format.
    all.mergeBlockFormat(centred);
}

void TAboutBox::FormCreate() {
    lbHomepage->setText(homePageUrl());
    lbShop->setText(QStringLiteral("Shop: ") + shopUrl());
    pLogo->setPixmap(makerLogo(pLogo->size()));
    QPalette red = pBar->palette();
    red.setColor(QPalette::Window, QColor(200, 20, 30));
    pBar->setPalette(red);
}

void TAboutBox::FormShow() {
    adjustSize();
    // The box centres on its parent's top-level window, or on mainForm() when it has no parent.
    // When neither exists, Qt's own placement stays. Subtracting half the box's frame size from
    // the owner's centre gives the top-left corner.
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : mainForm())
        move(owner->frameGeometry().center() -
             QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    // An empty appTitle falls back to the application name.
    const QString title = appTitle.isEmpty() ? QApplication::applicationName() : appTitle;
    Prog->setText(title);
    Ver->setText(appVersion + QStringLiteral(", ") + dateToStr(dateOf(buildDate())));
    // After setPlainText the caret may sit elsewhere. Moving it to the start scrolls the terms to
    // the top and leaves nothing selected.
    QTextCursor start(Memo->document());
    start.movePosition(QTextCursor::Start);
    Memo->setTextCursor(start);
    btOk->setFocus();
}

void TAboutBox::btOkClick() {
    accept();
}

void TAboutBox::btSupportClick() {
    shellOpen(supportUrl());
}

void TAboutBox::lbShopClick() {
    shellOpen(shopUrl());
}

void TAboutBox::lbHomepageClick() {
    // Opens whatever address the label shows, which FormCreate set from homePageUrl().
    shellOpen(lbHomepage->text());
}

void TAboutBox::btDonateClick() {
    goDonate();
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps FormShow from re-centring or refocusing the box then.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}
