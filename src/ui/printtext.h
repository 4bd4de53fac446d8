// Printing lists of text lines as plain text, without a report layout.
#pragma once

#include <QString>
#include <QStringList>

// The printer font a font letter of printText stands for: "A"/"a" Arial, "C"/"c" Courier new,
// "T"/"t" Times Roman, any other non-empty text is the font name itself; empty for an empty text
// (the printer's current font stays).
QString printFontName(const QString& font);

// Prints the lines on the current printer (currentPrinter()) as a text device: every line is
// preceded by margin blanks, and a page that is full continues on a new sheet. The job's title is
// the application title; font is a letter or name of printFontName, set at 9 points with a fixed
// pitch requested.
//
// Before the first line of a page, when the heading is not empty: two empty lines, the heading
// ("#d" today's short date and "#t" the current time, both taken once at the start; "#p" the page
// number from 1) and a rule of ruleWidth "-". With ruleWidth above 0 the program also starts a
// new page after every 70 lines; with 0 the heading is printed once, above a line of margin
// blanks, and only full pages break. An empty list prints no heading.
//
// At the end the information "Druck beendet" is shown. A printer that cannot be opened raises
// ECommonError; nothing is printed and no message shown then.
void printText(const QStringList& lines, const QString& heading, const QString& font = QStringLiteral("C"),
               int margin = 8, int ruleWidth = 0);
