/*
 * Checks how the program picks and creates its folders, inside the FolderFixture layout under
 * root, where prog/, docs/ and config/ serve as the program, documents and configuration folders.
 * Each test sets some inputs, then calls setDirs or appInit and compares exeDir, docDir, appDir,
 * dataDir and appDataDir, which folders exist and the current folder. The inputs are a portable
 * ini next to the program, the Sotrava_Doc and Sotrava_Dat environment values, the shell folders
 * via setSpecialDirs, or appTitle. With true the folders are expected to be made and dataDir
 * entered; with false only the paths are computed. getFileName is checked against the folders
 * these calls leave behind.
 */
#include "buildinfo.h"
#include "common/localefmt.h"
#include "support/folderfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// True only for an existing folder; a plain file at the path, as in the blocker test, gives false.
bool isDir(const QString& path) {
    return QFileInfo(path).isDir();
}

// Adds the trailing slash so the result compares directly with dataDir, which every expectation
// here writes ending in '/'.
QString cwd() {
    return QDir::currentPath() + QLatin1Char('/');
}

} // namespace

using Folders = FolderFixture;

// The application name is swapped only around appInit and put back at once, so the changed name
// does not reach later tests; appTitle is cleared so the check below shows the title appInit
// derives from that name.
TEST_F(Folders, NormalLayoutCreatesFoldersAndEntersDataFolder) {
    const QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Kalvex"));
    appTitle.clear();
    appInit(true);
    QCoreApplication::setApplicationName(savedName);

    EXPECT_EQ(appTitle, QStringLiteral("Kalvex"));
    EXPECT_EQ(exeDir, root + "prog/");
    EXPECT_EQ(docDir, root + "docs/");
    EXPECT_EQ(appDir, root + "config/");
    EXPECT_EQ(dataDir, root + "docs/Kalvex/");
    EXPECT_EQ(appDataDir, root + "config/Kalvex/");
    EXPECT_TRUE(isDir(dataDir));
    EXPECT_TRUE(isDir(appDataDir));
    EXPECT_EQ(cwd(), dataDir);
    // The ini name is the lower-cased title plus the extension, placed in appDataDir by the "**"
    // base.
    EXPECT_EQ(getFileName(".ini", "**"), root + "config/Kalvex/kalvex.ini");
    // No portable ini and no environment values exist here, so both modes stay 0.
    EXPECT_EQ(portableMode, 0);
    EXPECT_EQ(envMode, 0);
    EXPECT_EQ(appVersion, QStringLiteral(KX_VERSION_TEXT));
}

// With false the paths are still computed, but neither data folder is made and the current folder
// does not move.
TEST_F(Folders, WithoutCreateNothingIsMadeAndCurrentFolderStays) {
    const QString before = cwd();
    setDirs(false);
    EXPECT_EQ(dataDir, root + "docs/Kalvex/");
    EXPECT_FALSE(isDir(dataDir));
    EXPECT_FALSE(isDir(appDataDir));
    EXPECT_EQ(cwd(), before);
}

TEST_F(Folders, PortableFlagNextToProgramIsReadOnce) {
    // The section is the program name; its letter case does not matter.
    writeFile(root + "prog/kalvex.ini", "[Kalvex]\nPortable=1\n");
    setDirs(true);
    // Portable=1 puts data under prog/data/ and the configuration in the program folder itself.
    EXPECT_EQ(portableMode, 1);
    EXPECT_EQ(dataDir, root + "prog/data/");
    EXPECT_EQ(appDataDir, root + "prog/");
    EXPECT_TRUE(isDir(dataDir));
    EXPECT_EQ(cwd(), dataDir);
    EXPECT_EQ(getFileName(".ini", "**"), root + "prog/kalvex.ini");

    // The flag is switched off and the section written in lower case, yet the first reading
    // stands: portableMode stays 1 and dataDir unchanged.
    writeFile(root + "prog/kalvex.ini", "[kalvex]\nPortable=0\n");
    setDirs(false);
    EXPECT_EQ(portableMode, 1);
    EXPECT_EQ(dataDir, root + "prog/data/");
}

// Portable=2 is recorded, but the environment decides the folders: dataDir is Sotrava_Doc plus the
// title, and appDataDir is Sotrava_Dat exactly as written, with no slash added, and it is created.
TEST_F(Folders, EnvironmentWinsOverPortableLayout) {
    writeFile(root + "prog/kalvex.ini", "[kalvex]\nPortable=2\n");
    qputenv("Sotrava_Doc", (root + "shared/").toUtf8());
    qputenv("Sotrava_Dat", (root + "shared/Dat").toUtf8());
    setDirs(true);
    EXPECT_EQ(envMode, 1);
    EXPECT_EQ(portableMode, 2);
    EXPECT_EQ(dataDir, root + "shared/Kalvex/");
    EXPECT_EQ(appDataDir, root + "shared/Dat");
    EXPECT_TRUE(isDir(root + "shared/Dat"));
    // getFileName adds the missing slash itself when joining with the slash-less appDataDir.
    EXPECT_EQ(getFileName(".ini", "**"), root + "shared/Dat/kalvex.ini");
}

// envMode set to -1 before setDirs keeps Sotrava_Doc from being consulted, so the documents folder
// is used and envMode stays -1.
TEST_F(Folders, EnvironmentIsIgnoredUntilTheProgramAsksForIt) {
    qputenv("Sotrava_Doc", (root + "shared/").toUtf8());
    envMode = -1;
    setDirs(false);
    EXPECT_EQ(envMode, -1);
    EXPECT_EQ(dataDir, root + "docs/Kalvex/");
}

// The value is concatenated as given: root + "shared" followed by "Kalvex/" gives root +
// "sharedKalvex/".
TEST_F(Folders, SharedDocumentsValueIsJoinedWithoutSeparator) {
    qputenv("Sotrava_Doc", (root + "shared").toUtf8());
    setDirs(false);
    EXPECT_EQ(dataDir, root + "sharedKalvex/");
}

// Both shell folders point at folders that do not exist, so docDir and appDir fall back to prog/;
// dataDir then takes the portable-style prog/data/ while appDataDir becomes prog/Kalvex/.
TEST_F(Folders, MissingShellFoldersFallBack) {
    setSpecialDirs(root + "nodocs", root + "noconfig");
    setDirs(true);
    EXPECT_EQ(docDir, root + "prog/");
    EXPECT_EQ(appDir, root + "prog/");
    EXPECT_EQ(dataDir, root + "prog/data/");
    EXPECT_EQ(appDataDir, root + "prog/Kalvex/");
    EXPECT_TRUE(isDir(dataDir));
}

// An empty configuration shell folder makes appDataDir come from XDG_CONFIG_HOME; the test saves
// the variable and restores it at the end, unsetting it when it was not set before.
TEST_F(Folders, AMissingDesktopConfigFolderIsMadeWhenFoldersAreMade) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (root + "fresh/.config").toUtf8());
    setSpecialDirs(root + "docs", QString());
    setDirs(false);
    EXPECT_FALSE(isDir(root + "fresh/.config")) << "nothing is made without being asked";
    setDirs(true);
    EXPECT_EQ(appDataDir, root + "fresh/.config/Kalvex/");
    EXPECT_TRUE(isDir(appDataDir));
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

// A '/' in the title would add a folder level, so both derived folders replace it with '-'.
TEST_F(Folders, SlashInTitleBecomesDash) {
    appTitle = QStringLiteral("A/B");
    setDirs(false);
    EXPECT_EQ(dataDir, root + "docs/A-B/");
    EXPECT_EQ(appDataDir, root + "config/A-B/");
}

// A plain file where the documents folder should be makes creating dataDir fail; the path is still
// reported, the current folder stays, and appDataDir is made regardless.
TEST_F(Folders, DataFolderThatCannotBeMadeLeavesCurrentFolder) {
    writeFile(root + "blocker", "a file where a folder is wanted");
    qputenv("Sotrava_Doc", (root + "blocker/").toUtf8());
    const QString before = cwd();
    setDirs(true);
    EXPECT_EQ(dataDir, root + "blocker/Kalvex/");
    EXPECT_EQ(cwd(), before);
    EXPECT_TRUE(isDir(appDataDir));
}

// Table for getFileName: an empty base or "*" means dataDir, "**" appDataDir and "#p" exeDir, and
// a bare extension gets the base name "kalvex". ".." climbs a folder but not above "/", a leading
// "/" or "//" makes the name absolute, doubled slashes collapse and "./" drops. A base whose last
// segment has a dot is cut back to its folder, unless it contains "..", in which case it is kept
// whole. A base without a trailing slash counts as a folder. An empty name gives the program path
// prog/kalvex, whatever the base.
TEST_F(Folders, GetFileNameResolvesNotations) {
    dataDir = QStringLiteral("/home/u/Documents/Kalvex/");
    appDataDir = QStringLiteral("/home/u/.config/Kalvex/");
    exeDir = root + "prog/";
    const QString prog = root + "prog/kalvex";
    struct Case {
        const char* name;
        const char* base;
        QString expected;
    };
    const Case cases[] = {
        {"Text.dat", "", "/home/u/Documents/Kalvex/Text.dat"},
        {"Text.dat", "*", "/home/u/Documents/Kalvex/Text.dat"},
        {".kx", "", "/home/u/Documents/Kalvex/kalvex.kx"},
        {".ini", "**", "/home/u/.config/Kalvex/kalvex.ini"},
        {"x.txt", "#p", exeDir + "x.txt"},
        {"../x.txt", "/a/b/", "/a/x.txt"},
        {"../../x.txt", "/a/b/", "/x.txt"},
        {"../x.txt", "/", "/x.txt"},
        {"/x.txt", "/a/", "/x.txt"},
        {"//y.txt", "/a/", "/y.txt"},
        {"sub//y.txt", "/a/", "/a/sub/y.txt"},
        {"./x.txt", "/a/", "/a/x.txt"},
        {"x.txt", "/a/report.fr3", "/a/x.txt"},
        {"x.txt", "/a/../report.fr3", "/a/../report.fr3/x.txt"},
        {"x.txt", "/a/b", "/a/b/x.txt"},
        {"x.txt", "/home/u/.config/Kalvex", "/home/u/.config/Kalvex/x.txt"},
        {".ini", "/shared/Dat", "/shared/Dat/kalvex.ini"},
        {"", "", prog},
        {"", "/a/", prog},
    };
    // Each failure prints its name and base so the failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(getFileName(QString::fromUtf8(c.name), QString::fromUtf8(c.base)), c.expected)
            << "name '" << c.name << "' base '" << c.base << "'";
}

// An empty dataDir makes the default base fall back to exeDir.
TEST_F(Folders, GetFileNameWithEmptyDataFolderUsesProgramFolder) {
    dataDir.clear();
    exeDir = QStringLiteral("/opt/kalvex/");
    EXPECT_EQ(getFileName("x.txt"), QStringLiteral("/opt/kalvex/x.txt"));
}

// loadCommonServices is expected to compute the folders without creating them or moving the
// current folder, and to blank the currency symbol and set currencyFormat to 0. The scope installs
// dollar settings first so that change is visible, and it ends with the test.
TEST_F(Folders, LoadingTheServicesComputesFoldersAndClearsCurrencySymbol) {
    TFormatSettings dollar = englishFormatSettings();
    dollar.currencyString = QStringLiteral("$");
    dollar.currencyFormat = 2;
    TFormatSettingsScope scope(dollar);
    const QString before = cwd();
    loadCommonServices();
    EXPECT_EQ(formatSettings().currencyString, QString());
    EXPECT_EQ(formatSettings().currencyFormat, 0);
    EXPECT_EQ(dataDir, root + "docs/Kalvex/");
    EXPECT_FALSE(isDir(dataDir));
    EXPECT_EQ(cwd(), before);
}
