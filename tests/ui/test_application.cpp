/*
 * Runs the widget tests inside the program's TApplication. They check that an exception escaping
 * an event handler or a queued slot becomes an error box shown through the dialog seam, and that
 * later events are still delivered. They also check that the application carries its icon in every
 * listed size and its desktop entry name.
 */
#include "support/scripteddialogs.h"
#include "support/testmain.h"
#include "ui/application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The widget library's tests run inside the program's own application object, so that its
// exception handling can be tested.
const bool programApplication =
    setTestApplicationFactory([](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        // A capture-free lambda, so it converts to the plain function pointer that the factory
        // type requires.
        return std::make_unique<TApplication>(argc, argv);
    });

// Throws from its event handler whatever the test asks for.
class Thrower : public QObject {
public:
    std::function<void()> action;

protected:
    // Only User events run the action. If it throws, the base handler is skipped and the exception
    // leaves event().
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            action();
        return QObject::event(e);
    }
};

} // namespace

TEST(Application, ExceptionInEventHandlerBecomesErrorBox) {
    ASSERT_NE(qobject_cast<TApplication*>(QCoreApplication::instance()), nullptr);
    TScriptedDialogs script;
    TDialogsGuard guard(&script);
    // One Ok answer per case. The unexpected() check at the end proves all three were used and
    // that no box came unscripted.
    script.answerMessage(mrOk);
    script.answerMessage(mrOk);
    script.answerMessage(mrOk);

    Thrower target;
    const struct {
        std::function<void()> raise;
        QString shown;
    } cases[] = {
        {[] { throw std::runtime_error("Datensatz gesperrt: Größe"); }, "Datensatz gesperrt: Größe"},
        {[] { throw std::logic_error("Feld 'Nr' nicht gefunden"); }, "Feld 'Nr' nicht gefunden"},
        {[] { throw 42; }, "Unbekannter Fehler"},
    };
    for (const auto& c : cases) {
        target.action = c.raise;
        QEvent e(QEvent::User);
        // The test expects the throwing event to count as not handled, with the error box recorded
        // as the last call.
        EXPECT_FALSE(QCoreApplication::sendEvent(&target, &e));
        ASSERT_FALSE(script.calls().isEmpty());
        EXPECT_EQ(script.last().type, TMsgType::Error);
        EXPECT_EQ(script.last().caption, QStringLiteral("Fehler"));
        EXPECT_EQ(script.last().text, c.shown);
        EXPECT_EQ(script.last().buttons, btnOk);
    }
    EXPECT_EQ(script.calls().size(), 3);
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST(Application, ExceptionInQueuedSlotEndsOnlyThatEvent) {
    TScriptedDialogs script;
    TDialogsGuard guard(&script);
    script.answerMessage(mrOk);
    bool laterRan = false;
    // Both zero-delay timers are queued in order. The second must still run after the first one's
    // exception was turned into a box.
    QTimer::singleShot(0, [] { throw std::runtime_error("Abbruch"); });
    QTimer::singleShot(0, [&] { laterRan = true; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(laterRan);
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.last().text, QStringLiteral("Abbruch"));
}

TEST(Application, EveryWindowGetsTheProgramIconAndTheDesktopEntry) {
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        // Each size has its own picture, so no size is a scaled stand-in.
        const QString file = size == 256 ? QStringLiteral(":/icons/kalvex.png")
                                         : QStringLiteral(":/icons/kalvex-%1.png").arg(size);
        EXPECT_EQ(QImage(file).size(), QSize(size, size));
    }
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("kalvex"));
}
