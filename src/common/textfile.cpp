/*
 * Reads and writes whole text files. Reading opens the file, takes all of its bytes and passes
 * them to decodeText, so the bytes alone decide the encoding. Writing can create the parent folder
 * first and then passes the text's UTF-8 bytes to writeFileAtomic, which also fills in the error
 * text when it fails.
 */
#include "common/textfile.h"

#include "common/atomicfile.h"
#include "common/strutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool readTextFile(const QString& fileName, QString& text, QString* error) {
    // The text is cleared first, so every false return leaves it empty.
    text.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QStringLiteral("Datei kann nicht gelesen werden: %1 (%2)").arg(fileName, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // An open that succeeds can still fail while reading. The device error tells such a failure
    // apart from an empty file, which returns true with an empty text.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error =
                QStringLiteral("Datei kann nicht gelesen werden: %1 (%2)").arg(fileName, f.errorString());
        return false;
    }
    text = decodeText(bytes);
    return true;
}

bool writeTextFile(const QString& fileName, const QString& text, bool createFolder, QString* error) {
    // mkpath creates every missing folder level and also succeeds when the folder already exists,
    // so only a real failure stops the write.
    if (createFolder && !QDir().mkpath(QFileInfo(fileName).absolutePath())) {
        if (error)
            *error =
                QStringLiteral("Die Datei \"%1\" kann nicht gespeichert werden: Ordner kann nicht angelegt "
                               "werden.")
                    .arg(fileName);
        return false;
    }
    return writeFileAtomic(fileName, text.toUtf8(), error);
}
