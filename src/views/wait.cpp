#include "views/wait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

// The form has no parent on purpose: disabling a window disables every child window with it, so
// a dialog owned by the main window would lock itself out when it disables the main window.
TfrmWait::TfrmWait()
    : QDialog(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmWait");
    setWindowTitle("Please Wait...");
    setFixedSize(312, 118);
    setCursor(Qt::WaitCursor);

    lMessage = new QLabel("Wait...", this);
    lMessage->setObjectName("lMessage");
    lMessage->setAlignment(Qt::AlignCenter);
    lMessage->setWordWrap(true);

    pb = new QProgressBar(this);
    pb->setObjectName("pb");
    pb->setTextVisible(false);
    pb->setRange(0, 100);
    pb->setValue(0);

    btnCancel = new QPushButton("Abort", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setDefault(true);
    btnBgMode = new QPushButton("Background Mode", this);
    btnBgMode->setObjectName("btnBgMode");
    // Enter presses "Abort" wherever the focus is.
    btnBgMode->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnBgMode);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 10);
    layout->addWidget(lMessage, 1);
    layout->addWidget(pb);
    layout->addLayout(buttons);

    ShowTimer = new QTimer(this);
    ShowTimer->setObjectName("ShowTimer");
    ShowTimer->setInterval(500);
    ShowTimer->setSingleShot(true);

    connect(ShowTimer, &QTimer::timeout, this, &TfrmWait::ShowFormOnTimer);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmWait::btnCancelClick);
    connect(btnBgMode, &QPushButton::clicked, this, &TfrmWait::btnBgModeClick);
}

TfrmWait::~TfrmWait() {
    leaveBackgroundMode();
    if (IsShown)
        enableWindows();
}

void TfrmWait::Show(const QString& text) {
    lMessage->setText(text);
    Terminated = false;
    btnCancel->setFocus();
    // IsShown follows the window itself: clearing it here while visible would leave the other
    // windows disabled for good once the dialog hides.
    IsClosed = false;
    ShowTimer->start();
}

void TfrmWait::ShowFormOnTimer() {
    ShowTimer->stop();
    if (!IsClosed && (pb->value() <= 50 || wasShown)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        raise();
        activateWindow();
    }
    QCoreApplication::processEvents();
}

void TfrmWait::Close() {
    leaveBackgroundMode();
    ShowTimer->stop();
    hide();
    IsClosed = true;
    deleteLater();
}

void TfrmWait::btnCancelClick() {
    Terminated = true;
}

void TfrmWait::btnBgModeClick() {
    hide();
    leaveBackgroundMode();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == this || !window->isVisible() || window->isMinimized() ||
            window->windowType() == Qt::Desktop)
            continue;
        window->showMinimized();
        minimised << window;
    }
    // Watch only after minimising, so the own state changes are not taken for the user's.
    for (const QPointer<QWidget>& window : std::as_const(minimised))
        window->installEventFilter(this);
    QCoreApplication::processEvents();
}

void TfrmWait::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowTimer->stop();
    if (IsShown)
        return;
    QWidget* active = QApplication::activeWindow();
    EActiveWindow = active == this ? nullptr : active;
    EWindowList.clear();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == this || !window->isVisible() || !window->isEnabled() ||
            window->windowType() == Qt::Desktop)
            continue;
        window->setEnabled(false);
        EWindowList << window;
    }
    IsShown = true;
    wasShown = true;
}

void TfrmWait::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system (the desktop minimised the window); the
    // dialog is still in charge then.
    if (event->spontaneous())
        return;
    ShowTimer->stop();
    if (!IsShown)
        return;
    enableWindows();
    if (EActiveWindow)
        EActiveWindow->activateWindow();
    IsShown = false;
}

void TfrmWait::closeEvent(QCloseEvent* event) {
    // Closing by the window system (Alt+F4) asks the work to stop like "Abort"; only Close ends
    // the dialog.
    if (IsClosed) {
        event->accept();
        return;
    }
    btnCancelClick();
    event->ignore();
}

void TfrmWait::reject() {
    btnCancel->click();
}

bool TfrmWait::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && minimised.contains(window) && !window->isMinimized())
            applicationRestore();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmWait::enableWindows() {
    for (const QPointer<QWidget>& window : std::as_const(EWindowList))
        if (window)
            window->setEnabled(true);
    EWindowList.clear();
}

void TfrmWait::leaveBackgroundMode() {
    const QList<QPointer<QWidget>> windows = minimised;
    minimised.clear();
    for (const QPointer<QWidget>& window : windows) {
        if (!window)
            continue;
        window->removeEventFilter(this);
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
}

// The user brought one window of the program back: the program as a whole returns, and the
// dialog comes back after the usual delay.
void TfrmWait::applicationRestore() {
    leaveBackgroundMode();
    Show(lMessage->text());
    QCoreApplication::processEvents();
}

TWaitRun::TWaitRun(const QString& text, qint64 maximum, bool backgroundMode, int eventStride)
    : frm(new TfrmWait), maximum(qMax<qint64>(1, maximum)), eventStride(qMax(1, eventStride)) {
    frm->btnBgMode->setVisible(backgroundMode);
    frm->pb->setRange(0, 100);
    frm->pb->setValue(0);
    frm->Show(text);
}

TWaitRun::~TWaitRun() {
    close();
}

bool TWaitRun::step() {
    ++done;
    if (!frm)
        return stopped;
    const int percent = static_cast<int>(qMin<qint64>(100, done * 100 / maximum));
    if (percent != frm->pb->value())
        frm->pb->setValue(percent);
    if (done % eventStride == 0)
        QCoreApplication::processEvents();
    if (frm && frm->Terminated)
        stopped = true;
    return stopped;
}

std::function<bool()> TWaitRun::abortCallback() {
    return [this] { return step(); };
}

bool TWaitRun::aborted() const {
    return stopped || (frm && frm->Terminated);
}

void TWaitRun::close() {
    if (!frm)
        return;
    stopped = stopped || frm->Terminated;
    TfrmWait* form = frm;
    frm = nullptr;
    form->Close();
}
