/*
 * Provides the shared test main and the hook that lets a test executable choose its application
 * object before main runs.
 */
#include "support/testmain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Constant-initialised, so a registration from another file's static initialisation finds it set.
TTestApplicationFactory applicationFactory = nullptr;

} // namespace

bool setTestApplicationFactory(TTestApplicationFactory factory) {
    applicationFactory = factory;
    return true;
}

int main(int argc, char** argv) {
    // An explicit QT_QPA_PLATFORM from the caller wins; otherwise the tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    qunsetenv("Sotrava_Doc");
    qunsetenv("Sotrava_Dat");
    // Created before InitGoogleTest and kept alive until RUN_ALL_TESTS returns, since the tests
    // need it throughout.
    const std::unique_ptr<QCoreApplication> app =
        applicationFactory ? applicationFactory(argc, argv) : std::make_unique<QApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
