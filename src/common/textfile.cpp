#include "textfile.h"

#include "strutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The rename of QSaveFile is durable only once the folder entry itself is on disk.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool readTextFile(const QString& fileName, QString& text, QString* error) {
    text.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QStringLiteral("Datei kann nicht gelesen werden: %1 (%2)").arg(fileName, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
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
    const QByteArray bytes = text.toUtf8();
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Datei kann nicht gesichert werden: %1 (%2)").arg(fileName, why);
        return false;
    };
    if (createFolder && !QDir().mkpath(folder))
        return fail(QStringLiteral("Ordner kann nicht angelegt werden"));
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return fail(f.errorString());
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        return fail(why);
    }
    if (!f.commit())
        return fail(f.errorString());
    syncFolder(folder);
    return true;
}
