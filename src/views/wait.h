// The wait dialog: a small progress window for long loops that run on the main thread. It appears
// only when the work takes longer than half a second, blocks the program's other windows while it
// is visible, lets the user ask the work to stop ("Abort"), and can step aside by minimising the
// program (background mode) until the user restores it.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TfrmWait : public QDialog {
    Q_OBJECT
public:
    // Builds the form ("Please Wait...", 312 x 118, on top, no title-bar buttons), a window of its
    // own without parent; invisible and unarmed. Create it with new: Close releases it with
    // deleteLater.
    TfrmWait();
    ~TfrmWait() override; // enables the disabled windows again when it dies visible

    QLabel* lMessage = nullptr;       // the message, centred, word wrap; design text "Wait..."
    QProgressBar* pb = nullptr;       // the caller sets its maximum and advances its position
    QPushButton* btnCancel = nullptr; // "Abort": default and cancel button (Enter and Esc)
    QPushButton* btnBgMode = nullptr; // "Background Mode"; the caller may hide it
    QTimer* ShowTimer = nullptr;      // single 500 ms delay between Show and the window appearing

    // True once the user pressed "Abort" (or tried to close the window); reset by Show. The work
    // loop polls it and decides itself when to stop.
    bool Terminated = false;
    // True while the window is visible and the other windows are disabled.
    bool IsShown = false;
    // True once Close was called; a pending timer then never shows the window again.
    bool IsClosed = false;

    // Arms the dialog with text: the message is set, Terminated cleared, "Abort" focused and
    // ShowTimer started. Nothing becomes visible now. May be called again while armed or visible.
    void Show(const QString& text);

    // The timer's event, also callable directly for a window wanted at once: stops the timer and
    // shows the window (modeless) unless Close was called or pb's position is beyond 50 (a loop
    // that far along when the delay ends is about to finish), then lets pending events run. A
    // dialog that was visible before (background mode) shows again whatever the position, so
    // the user keeps the means to abort.
    void ShowFormOnTimer();

    // Ends the dialog: background mode is left, the window hidden (the other windows enabled and
    // the window that was active before made active again), the minimised windows restored,
    // IsClosed set, and the form released with deleteLater. Use the form afterwards only to
    // delete it at once.
    void Close();

    // "Abort": sets Terminated, nothing else.
    void btnCancelClick();
    // "Background Mode": hides the dialog and minimises every other window of the program. When
    // the user restores one of them, all are restored and the dialog is armed again with its
    // message (Show), so it reappears after the delay.
    void btnBgModeClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableWindows();
    void leaveBackgroundMode();
    void applicationRestore();

    // The program's windows disabled while the dialog is visible.
    QList<QPointer<QWidget>> EWindowList;
    // The window that was active before the dialog appeared.
    QPointer<QWidget> EActiveWindow;
    // The windows minimised by background mode; while it is not empty the dialog watches them
    // for the user restoring the program.
    QList<QPointer<QWidget>> minimised;
    bool wasShown = false;
};

// One long loop under a wait dialog. The constructor builds the dialog and arms it with text;
// the loop calls step() once per unit of work (or hands abortCallback() to a routine that takes
// an abort poll) and stops when it returns true. The progress bar shows percent of maximum, so
// the window stays hidden for a loop more than half done when the delay ends. Every eventStride
// steps pending events run, which lets the timer, the buttons and background mode take effect.
// The destructor closes the dialog.
class TWaitRun {
public:
    TWaitRun(const QString& text, qint64 maximum, bool backgroundMode = true, int eventStride = 100);
    ~TWaitRun();
    TWaitRun(const TWaitRun&) = delete;
    TWaitRun& operator=(const TWaitRun&) = delete;

    // Counts one unit of work; true when the user asked to stop.
    bool step();
    // A poll for routines that take std::function<bool()>: each call is one step(). Valid while
    // this object lives.
    std::function<bool()> abortCallback();
    // True when the user asked to stop; counts nothing.
    bool aborted() const;
    // The dialog while it is open (null after close()).
    TfrmWait* form() const { return frm; }
    // Closes the dialog now; step() then only counts.
    void close();

private:
    QPointer<TfrmWait> frm;
    qint64 maximum;
    qint64 done = 0;
    int eventStride;
    bool stopped = false;
};
