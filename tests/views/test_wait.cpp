/*
 * Exercises the wait dialog, which Show only arms and whose delay timer decides whether it appears
 * at all. It appears only when the delay ends early in the loop, by the progress bar's position,
 * and unless it was closed before. While it is visible, other windows are disabled and click
 * through to nothing. Any way of aborting only sets Terminated, Background Mode minimises the
 * program until it is restored, and TWaitRun wraps one run with a step and an abort poll. The
 * delay timer is given an interval of one hour, so fire() alone decides when it ends.
 */
#include "views/wait.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The test decides when the half-second delay ends: the real timer gets an interval no test run
// reaches, and fire() delivers its timeout.
constexpr int neverByItself = 3600 * 1000;

// Emitting the timeout by name runs the same slot the timer would, but only after the check that
// Show really started the delay.
void fire(TfrmWait* form) {
    ASSERT_TRUE(form->ShowTimer->isActive()) << "the delay is not running";
    QMetaObject::invokeMethod(form->ShowTimer, "timeout");
}

// Deletes objects queued with deleteLater, so a dialog that released itself is gone before the
// checks run.
void releasePending() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts how often a widget became visible.
class ShowCounter : public QObject {
public:
    int shows = 0;
    // Returns false so the event goes on to the widget unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

class WaitDialog : public ::testing::Test {
protected:
    // The main window carries a button whose clicks are counted and is made active. This lets the
    // tests see whether input reaches other windows and where activation returns.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&mainWindow);
        button = new QPushButton("Einfügen", &mainWindow);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        mainWindow.resize(300, 200);
        mainWindow.show();
        mainWindow.activateWindow();
        QCoreApplication::processEvents();

        form = new TfrmWait;
        form->ShowTimer->setInterval(neverByItself);
    }
    void TearDown() override {
        // A QPointer becomes null once the dialog has released itself, and deleting null does
        // nothing.
        delete form.data();
        releasePending();
    }

    // Arms the dialog and lets the delay end.
    void showNow(const QString& text = "Export...") {
        form->Show(text);
        fire(form);
    }

    QWidget mainWindow;
    QPushButton* button = nullptr;
    int clicks = 0;
    // A guarded pointer, since Close can release the dialog behind the test's back.
    QPointer<TfrmWait> form;
};

TEST_F(WaitDialog, FormAsBuilt) {
    TfrmWait fresh;
    EXPECT_EQ(fresh.windowTitle(), "Please Wait...");
    EXPECT_EQ(fresh.size(), QSize(312, 118));
    EXPECT_TRUE(fresh.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(fresh.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(fresh.lMessage->text(), "Wait...");
    EXPECT_EQ(fresh.btnCancel->text(), "Abort");
    EXPECT_TRUE(fresh.btnCancel->isDefault());
    EXPECT_EQ(fresh.btnBgMode->text(), "Background Mode");
    // The 500 ms delay as built; the fixture replaces it with one hour in every other test.
    EXPECT_EQ(fresh.ShowTimer->interval(), 500);
    EXPECT_FALSE(fresh.ShowTimer->isActive());
    EXPECT_FALSE(fresh.isVisible());
}

struct DelayCase {
    const char* name;
    // The bar maximum is set to 1000, so 50 is 5 percent.
    int position; // of 1000, when the delay ends
    bool closedBefore;
    bool visible;
};

class WaitDelay : public WaitDialog, public ::testing::WithParamInterface<DelayCase> {};

// Positions 0 and 50 of 1000 show the dialog and 60 does not, so the limit lies between 5 and 6
// percent. A closed dialog stays hidden even when the delay ends afterwards. The main window is
// disabled exactly when the dialog is visible.
TEST_P(WaitDelay, ShowsOnlyWhenTheDelayEndsEarlyInAnOpenLoop) {
    const DelayCase c = GetParam();
    ShowCounter counter;
    form->installEventFilter(&counter);
    form->pb->setMaximum(1000);
    form->Show("Export...");
    EXPECT_FALSE(form->isVisible()) << "Show only arms the dialog";
    form->pb->setValue(c.position);
    if (c.closedBefore) {
        form->Close();
        form->ShowFormOnTimer(); // a delay that ends after all
    } else {
        fire(form);
    }

    EXPECT_EQ(form->isVisible(), c.visible);
    EXPECT_EQ(form->IsShown, c.visible);
    EXPECT_FALSE(form->ShowTimer->isActive());
    EXPECT_EQ(mainWindow.isEnabled(), !c.visible);

    // The rest of the loop: the delay does not come back by itself.
    for (int position = c.position; position <= 1000; position += 100) {
        form->pb->setValue(position);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.shows, c.visible ? 1 : 0);
    // The dialog may have released itself by now, so it is checked before use.
    if (form) {
        EXPECT_FALSE(form->ShowTimer->isActive());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitDelay,
                         ::testing::Values(DelayCase{"AtStart", 0, false, true},
                                           DelayCase{"AtFifty", 50, false, true},
                                           DelayCase{"PastFifty", 60, false, false},
                                           DelayCase{"Closed", 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaitDialog, ShortLoopNeverShowsAndIsReleased) {
    ShowCounter counter;
    QPointer<TfrmWait> shown;
    {
        // A run over 300 steps; leaving the block ends the run and closes its dialog.
        TWaitRun run("Export...", 300);
        shown = run.form();
        shown->ShowTimer->setInterval(neverByItself);
        shown->installEventFilter(&counter);
        for (int i = 0; i < 300; ++i)
            ASSERT_FALSE(run.step());
        // After the 300 steps the bar stands at 100.
        EXPECT_EQ(shown->pb->value(), 100);
    }
    // Closed by the end of the run: the delay would end now, too late.
    ASSERT_FALSE(shown.isNull());
    EXPECT_FALSE(shown->ShowTimer->isActive());
    // A delay that ends after the close neither shows the dialog nor disables the program.
    shown->ShowFormOnTimer();
    EXPECT_EQ(counter.shows, 0);
    EXPECT_TRUE(mainWindow.isEnabled());
    releasePending();
    EXPECT_TRUE(shown.isNull()) << "Close releases the form";
}

// The disabled window shows that closing gives back only what showing took: it stays disabled.
// Activation returns to the window active before, and the counted click goes through again only
// then.
TEST_F(WaitDialog, OtherWindowsTakeNoInputWhileVisible) {
    QWidget second;
    second.show();
    QWidget disabledBefore;
    disabledBefore.setEnabled(false);
    disabledBefore.show();
    QCoreApplication::processEvents();
    mainWindow.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &mainWindow);

    showNow();
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_FALSE(second.isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);

    // Arming again while visible keeps the windows in the dialog's hands.
    form->Show("Weiter...");
    fire(form);
    EXPECT_FALSE(mainWindow.isEnabled());

    form->Close();
    EXPECT_FALSE(form->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_TRUE(second.isEnabled());
    EXPECT_FALSE(disabledBefore.isEnabled()) << "a window disabled before stays so";
    EXPECT_EQ(QApplication::activeWindow(), &mainWindow);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

struct AbortCase {
    const char* name;
    std::function<void(TfrmWait*)> press;
};

class WaitAbort : public WaitDialog, public ::testing::WithParamInterface<AbortCase> {};

// Every way of aborting sets Terminated only: the dialog stays visible and is not marked closed,
// and the next Show clears the flag again.
TEST_P(WaitAbort, SetsTerminatedAndNothingElse) {
    showNow();
    GetParam().press(form);
    EXPECT_TRUE(form->Terminated);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->IsClosed);
    form->Show("Nochmal...");
    EXPECT_FALSE(form->Terminated) << "Show starts over";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WaitAbort,
    ::testing::Values(AbortCase{"Click",
                                [](TfrmWait* f) { QTest::mouseClick(f->btnCancel, Qt::LeftButton); }},
                      AbortCase{"Enter", [](TfrmWait* f) { QTest::keyClick(f->btnBgMode, Qt::Key_Return); }},
                      AbortCase{"Escape", [](TfrmWait* f) { QTest::keyClick(f, Qt::Key_Escape); }},
                      AbortCase{"WindowClose", [](TfrmWait* f) { f->close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaitDialog, AbortStopsTheLoopThatPollsIt) {
    TWaitRun run("Import...", 1000);
    run.form()->ShowTimer->setInterval(neverByItself);
    fire(run.form());
    ASSERT_TRUE(run.form()->isVisible());

    // A routine that takes an abort poll; the user presses "Abort" while it runs.
    const std::function<bool()> aborted = run.abortCallback();
    int done = 0;
    for (int i = 0; i < 1000; ++i) {
        if (i == 150)
            QTest::mouseClick(run.form()->btnCancel, Qt::LeftButton);
        if (aborted())
            break;
        ++done;
    }
    EXPECT_EQ(done, 150);
    // After close the run still reports the abort but no longer has a dialog, and the main window
    // is enabled again.
    run.close();
    EXPECT_TRUE(run.aborted());
    EXPECT_EQ(run.form(), nullptr);
    EXPECT_TRUE(mainWindow.isEnabled());
}

// Background Mode hides the dialog, stops its delay, and minimises and enables the program.
// Restoring the program starts the delay again, and the dialog then returns although the bar is at
// 600 of 1000, far past the limit, because it was seen before.
TEST_F(WaitDialog, BackgroundModeStepsAsideUntilTheProgramIsRestored) {
    form->pb->setMaximum(1000);
    showNow("Sicherung...");
    form->pb->setValue(600);

    QTest::mouseClick(form->btnBgMode, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(mainWindow.isMinimized());
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_FALSE(form->ShowTimer->isActive());

    mainWindow.showNormal();
    EXPECT_FALSE(form->isVisible()) << "the dialog returns after the delay";
    fire(form);
    EXPECT_TRUE(form->isVisible()) << "a dialog seen before returns however far the loop is";
    EXPECT_EQ(form->lMessage->text(), "Sicherung...");
    EXPECT_FALSE(mainWindow.isEnabled());

    // Closing in background mode brings the program back.
    QTest::mouseClick(form->btnBgMode, Qt::LeftButton);
    ASSERT_TRUE(mainWindow.isMinimized());
    // Closing while in background mode restores the program from its minimised state.
    form->Close();
    EXPECT_FALSE(mainWindow.isMinimized());
    EXPECT_TRUE(mainWindow.isEnabled());
    // Minimising and restoring by hand after the close no longer restarts the delay.
    mainWindow.showMinimized();
    mainWindow.showNormal();
    EXPECT_FALSE(form->ShowTimer->isActive()) << "a closed dialog no longer watches the program";
}

} // namespace
