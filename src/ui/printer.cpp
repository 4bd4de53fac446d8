/*
 * Keeps one high-resolution printer, built on the first call and shared by every caller.
 */
#include "ui/printer.h"

#include <QPrinter>

QPrinter& currentPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}
