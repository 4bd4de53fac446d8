// Reading and writing whole text files. Files are read with decodeText (strutil.h): a byte-order
// mark decides, else valid UTF-8 is UTF-8, else Windows-1252. Files are written as UTF-8 without
// a byte-order mark, atomically: a crash or a full disk leaves the old file whole.
#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole text file into text. False (text emptied, error set when given) when the file
// cannot be opened or read.
bool readTextFile(const QString& fileName, QString& text, QString* error = nullptr);

// Writes the text as UTF-8 atomically through TAtomicFile (temporary file in the same folder, flushed,
// renamed over the old file, folder synced); missing parent folders are created when createFolder is
// true. False with a German message in error when anything fails; the old file is then unchanged.
bool writeTextFile(const QString& fileName, const QString& text, bool createFolder = true,
                   QString* error = nullptr);
