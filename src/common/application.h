// The application object: a QApplication that never lets an exception reach Qt. An exception
// escaping an event handler ends that event and its message is shown in an error box through the
// dialog seam, as the classic windowing library's default handler did.
#pragma once

#include <QApplication>
#include <exception>

// The load-time set-up of the common services: the locale format object is read from the system
// locale with the currency symbol cleared (currency values format as bare numbers), and the
// folders are computed once without creating anything (setDirs(false)). File dialogs without a
// folder open in the current folder (TQtDialogs).
void loadCommonServices();

class TApplication : public QApplication {
    Q_OBJECT
public:
    // Also runs loadCommonServices().
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message of an exception in an error box ("Fehler") through the seam: what() of a
    // std::exception (UTF-8), a fixed German text for anything else.
    static void showException(std::exception_ptr error);
};
