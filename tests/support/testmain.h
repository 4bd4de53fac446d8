// The shared main of the test executables (testmain.cpp): it points HOME and the XDG folders into
// a temporary folder, so that no test touches the real home, makes the platform offscreen unless
// the caller chose one, creates the application object and runs every test.
#pragma once

#include <QCoreApplication>
#include <memory>

// The application object the shared main creates; by default a QApplication. A test executable
// that needs another one registers its factory during static initialisation:
//   const bool registered = setTestApplicationFactory(...);
using TTestApplicationFactory = std::unique_ptr<QCoreApplication> (*)(int& argc, char** argv);
bool setTestApplicationFactory(TTestApplicationFactory factory);
