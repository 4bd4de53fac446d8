/*
 * Reads and writes settings through TIniFile, opening a fresh object on each call. iniRead and
 * iniWrite resolve the ini file and section. The reg* functions first expand the placeholders in a
 * key path. They then either divert to the ini file in portable mode or map the path to a section
 * of the key-store file with the outer backslashes removed.
 */
#include "common/settings.h"

#include "common/error.h"
#include "common/folders.h"
#include "common/formatting.h"
#include "common/inifile.h"

#include <QStandardPaths>

const QString regBase = QStringLiteral("\\Software\\Harvok\\");

namespace {

// Empty means the default store file under the generic config location.
QString regStoreOverride;

QString iniPath(const QString& fileName, const QString& folder) {
    return getFileName(fileName.isEmpty() ? QStringLiteral(".ini") : fileName,
                       folder.isEmpty() ? appDataDir : folder);
}

QString iniSection(const QString& section) {
    return section.isEmpty() ? programName() : section;
}

// The store's section for a full key path: the path below the hive, without outer backslashes.
QString storeSection(const QString& fullPath) {
    // Example: "\Software\Harvok\Grid\" becomes "Software\Harvok\Grid".
    QString s = fullPath;
    while (s.startsWith(QLatin1Char('\\')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\\')))
        s.chop(1);
    return s;
}

QString fullKeyPath(const QString& keyPath) {
    // Example: "Grid" becomes "\Software\Harvok\Grid", while "\Other" stays as it is. An empty
    // path becomes regBase itself.
    return keyPath.startsWith(QLatin1Char('\\')) ? keyPath : regBase + keyPath;
}

QString readStore(const QString& fullPath, const QString& name) {
    // A missing or unreadable store reads as an empty value, which regRead turns into its default.
    const TIniFile store(regStoreFile());
    if (store.state() != TIniFile::State::Loaded)
        return QString();
    return store.readString(storeSection(fullPath), name);
}

} // namespace

QVariant iniRead(const QString& section, const QString& key, const QString& def, const QString& fileName,
                 const QString& folder) {
    const TIniFile ini(iniPath(fileName, folder));
    if (ini.state() != TIniFile::State::Loaded)
        return def;
    return ini.readString(iniSection(section), key, def);
}

bool iniWrite(const QString& section, const QString& key, const QVariant& value, const QString& fileName,
              const QString& folder) {
    const QString path = iniPath(fileName, folder);
    // The store trims values, so the trimmed text is what a later read would give back.
    const QString text = varStr(value).trimmed();
    TIniFile ini(path);
    // The equality check runs before the Unreadable check and before any write, so an unchanged
    // value never rewrites the file. A Missing file skips the check and is created by save.
    if (ini.state() == TIniFile::State::Loaded && ini.readString(iniSection(section), key) == text)
        return true;
    if (ini.state() == TIniFile::State::Unreadable)
        throw ECommonError(ini.errorText());
    if (!ini.writeString(iniSection(section), key, text))
        throw ECommonError(
            QStringLiteral("Der Wert für \"%1\" kann nicht in der Ini-Datei %2 gespeichert werden.")
                .arg(key, path));
    if (!ini.save())
        throw ECommonError(ini.errorText());
    return true;
}

QString regKeyPath(const QString& keyPath) {
    const QString title = applicationTitle();
    QString s = keyPath;
    // Example with the title "App": "#v\Grid" becomes "App\Var\Grid".
    s.replace(QStringLiteral("#t"), title);
    s.replace(QStringLiteral("#v"), title + QStringLiteral("\\Var"));
    s.replace(QStringLiteral("#n"), programName());
    return s;
}

QString regStoreFile() {
    if (!regStoreOverride.isEmpty())
        return regStoreOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Harvok/registry.ini");
}

void setRegStoreFile(const QString& fileName) {
    regStoreOverride = fileName;
}

QString regRead(const QString& keyPath, const QString& name, const QString& def, TRegRoot root) {
    const QString path = regKeyPath(keyPath);
    // Portable mode uses the expanded path, not fullKeyPath, as the ini section.
    if (portableMode == 1 && root == TRegRoot::CurrentUser)
        return iniRead(path, name, def).toString();
    QString result;
    // Other hives leave result empty, so they always give def.
    if (root == TRegRoot::CurrentUser)
        result = readStore(fullKeyPath(path), name);
    return result.isEmpty() ? def : result;
}

bool regWrite(const QString& keyPath, const QString& name, const QString& value, TRegRoot root) {
    // The try block turns any exception, including the ECommonError thrown by iniWrite, into
    // false.
    try {
        const QString path = regKeyPath(keyPath);
        if (portableMode == 1 && root == TRegRoot::CurrentUser)
            return iniWrite(path, name, value);
        if (root != TRegRoot::CurrentUser)
            return false;
        const QString full = fullKeyPath(path);
        // Compared with the trimmed value because the store trims values; writeString still
        // receives the untrimmed value. A failed writeString returns false without calling save.
        if (readStore(full, name) == value.trimmed())
            return true;
        TIniFile store(regStoreFile());
        return store.writeString(storeSection(full), name, value) && store.save();
    } catch (...) {
        return false;
    }
}
