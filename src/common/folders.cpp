#include "common/folders.h"

#include "buildinfo.h"
#include "common/convert.h"
#include "common/datetime.h"
#include "common/inifile.h"
#include "common/localefmt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString docDir;
QString appDir;
QString exeDir;
QString dataDir;
QString appDataDir;
QString appTitle;
QString appVersion;
QString productCode;
int portableMode = -1;
int envMode = -1;

namespace {

QString programFileOverride;
QString docDirOverride;
QString appDirOverride;

QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool folderExists(const QString& folder) {
    const QFileInfo info(folder);
    return info.exists() && info.isDir();
}

} // namespace

QString programFile() {
    if (!programFileOverride.isEmpty())
        return programFileOverride;
    // /proc/self/exe works before a QCoreApplication exists, unlike applicationFilePath().
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe;
}

QString programName() {
    return QFileInfo(programFile()).completeBaseName();
}

void setProgramFile(const QString& fullPath) {
    programFileOverride = fullPath;
}

QString specialDocDir() {
    if (!docDirOverride.isEmpty())
        return docDirOverride;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && folderExists(docs))
        return docs;
    return QDir::homePath();
}

QString specialAppDir() {
    if (!appDirOverride.isEmpty())
        return appDirOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void setSpecialDirs(const QString& documents, const QString& appData) {
    docDirOverride = documents;
    appDirOverride = appData;
}

QString getEnv(const QString& name) {
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString applicationTitle() {
    if (!appTitle.isEmpty())
        return appTitle;
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? programName() : name;
}

void setDirs(bool create) {
    // An unknown shell folder stays empty, so that it counts as missing below.
    const QString docs = specialDocDir();
    const QString config = specialAppDir();
    // The desktop's configuration folder is the user's application-data folder even before any
    // program has written there; on a fresh account it may not exist yet. Creating it where folders
    // are created keeps the first start from taking the documents folder and every later start from
    // looking elsewhere for the settings that start wrote.
    if (create && appDirOverride.isEmpty() && !config.isEmpty() && !folderExists(config))
        QDir().mkpath(config);
    docDir = docs.isEmpty() ? QString() : withSlash(docs);
    appDir = config.isEmpty() ? QString() : withSlash(config);

    QString title = applicationTitle();
    title.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString titleFolder = title + QLatin1Char('/');

    exeDir = withSlash(QFileInfo(programFile()).absolutePath());

    if (envMode == 0 && !getEnv(QStringLiteral("Sotrava_Doc")).isEmpty())
        envMode = 1;

    if (!folderExists(docDir))
        docDir = exeDir;
    if (!folderExists(appDir))
        appDir = docDir;

    dataDir = docDir + titleFolder;
    appDataDir = appDir + titleFolder;
    if (docDir == exeDir)
        dataDir = exeDir + QStringLiteral("data/");

    if (portableMode < 0) {
        // The ini file next to the program, named like it, section = program name.
        const TIniFile ini(getFileName(QStringLiteral(".ini"), exeDir));
        portableMode =
            ini.state() == TIniFile::State::Loaded
                ? strInt(ini.readString(programName(), QStringLiteral("Portable"), QStringLiteral("0")))
                : 0;
    }
    if (portableMode > 0) {
        dataDir = exeDir + QStringLiteral("data/");
        appDataDir = exeDir;
    }

    if (envMode > 0) {
        // Joined without a separator: "Sotrava_Doc" is expected to end with "/".
        const QString doc = getEnv(QStringLiteral("Sotrava_Doc"));
        if (!doc.isEmpty())
            dataDir = doc + titleFolder;
        const QString dat = getEnv(QStringLiteral("Sotrava_Dat"));
        if (!dat.isEmpty())
            appDataDir = dat;
    }

    if (create) {
        QDir().mkpath(appDataDir);
        if (!QDir().mkpath(dataDir))
            return;
    }
    if (folderExists(dataDir))
        QDir::setCurrent(dataDir);
}

void appInit(bool create) {
    if (appTitle.isEmpty())
        appTitle = applicationTitle();
    setDirs(create);
    appVersion = QStringLiteral(KX_VERSION_TEXT);
}

void loadCommonServices() {
    loadFormatSettings();
    formatSettings().currencyString.clear();
    formatSettings().currencyFormat = 0;
    setDirs(false);
}

TDateTime buildDate() {
    return double(KX_BUILD_EPOCH) / 86400.0 + UnixDateDelta;
}

QString getFileName(const QString& name, const QString& base) {
    QString n = name;
    // A doubled separator (the typed "C:\\" of old) means the same as a single one.
    while (n.contains(QStringLiteral("//")))
        n.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (n.isEmpty())
        n = programFile();

    QString b = base;
    if (b.isEmpty() || b == QLatin1String("*"))
        b = dataDir;
    else if (b == QLatin1String("**"))
        b = appDataDir;
    if (b == QLatin1String("#p") || b.isEmpty())
        b = exeDir;

    // A base whose last "." lies in its last path component names a file: keep its folder.
    const int firstDot = b.indexOf(QLatin1Char('.'));
    const int lastDot = b.lastIndexOf(QLatin1Char('.'));
    const int lastSlash = b.lastIndexOf(QLatin1Char('/'));
    if (!b.contains(QStringLiteral("..")) && firstDot >= 3 && lastDot > lastSlash)
        b = b.left(lastSlash + 1);
    if (!b.isEmpty())
        b = withSlash(b);

    // "./x" stays relative to the base; only a bare ".ext" names the program file's sibling.
    while (n.startsWith(QStringLiteral("./")))
        n.remove(0, 2);
    if (!n.contains(QStringLiteral("..")) && n.startsWith(QLatin1Char('.')))
        n = programName() + n;

    while (n.startsWith(QStringLiteral("../"))) {
        n.remove(0, 3);
        if (b.length() > 1 && b.endsWith(QLatin1Char('/')))
            b.chop(1);
        const int cut = b.lastIndexOf(QLatin1Char('/'));
        if (cut >= 0)
            b = b.left(cut + 1);
    }

    if (n.startsWith(QLatin1Char('/')))
        return n;
    return b + n;
}
