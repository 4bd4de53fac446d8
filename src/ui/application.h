// The application object: a QApplication that never lets an exception reach Qt. An exception
// escaping an event handler ends that event and its message is shown in an error box through the
// dialog seam.
#pragma once

#include <QApplication>
#include <exception>

class TApplication : public QApplication {
    Q_OBJECT
public:
    // Also runs loadCommonServices() (common/folders.h), gives every window the program icon
    // (":/icons/kalvex.png", in sizes 16 to 256) and names the desktop entry "kalvex", so the
    // desktop shows that entry's name and icon for the windows.
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message of an exception in an error box ("Fehler") through the seam: what() of a
    // std::exception (UTF-8), a fixed German text for anything else.
    static void showException(std::exception_ptr error);
};

// Runs `work` as an entry point from Qt (a handler, a timer, a lambda connected to a signal): an
// exception it raises is shown by showException and goes no further, even where no TApplication
// object catches it.
template <class F> void runGuarded(F&& work) {
    try {
        work();
    } catch (...) {
        TApplication::showException(std::current_exception());
    }
}
