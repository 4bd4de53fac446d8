// The guard of the views' handlers, which run as entry points from Qt.
#pragma once

#include "common/messages.h"
#include "dataset/dberror.h"

#include <QString>
#include <exception>

// Runs `handler`; a failure is shown as an error message (a dataset error with its own message,
// anything else with what() or a fixed German text) and goes no further into Qt's code.
template <class F> void viewGuarded(F&& handler) {
    try {
        handler();
    } catch (const EDatabaseError& e) {
        errMsg(e.message());
    } catch (const std::exception& e) {
        errMsg(QString::fromUtf8(e.what()));
    } catch (...) {
        errMsg(QStringLiteral("Unbekannter Fehler"));
    }
}
