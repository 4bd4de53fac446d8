// The process-wide current printer: the one the printer set-up dialogs choose and every report run
// prints on.
#pragma once

class QPrinter;

// Created on first use with the system's default printer (high resolution); lives until the end.
QPrinter& currentPrinter();
