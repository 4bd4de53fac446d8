/*
 * Tests the settings layer: iniRead and iniWrite on INI files, TIniFile directly, and regRead and
 * regWrite on a registry key store that portable mode can redirect. SettingsFixture supplies root,
 * appDataDir, iniFile, the file helpers and the portable-mode and folder state the tests reset.
 * Section and key names match in any case. A write whose value equals the stored reading leaves
 * the file untouched, and any other write replaces the file atomically. Failed INI writes throw
 * ECommonError, while failed registry writes give false.
 */
#include "common/error.h"
#include "common/inifile.h"
#include "support/folderfixture.h"

#include <sys/stat.h>

namespace {

class Settings : public SettingsFixture {};

// Gives -1 when stat fails; a changed inode shows the file was replaced rather than edited in
// place.
qint64 inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

} // namespace

TEST_F(Settings, IniWriteCreatesFolderAndReadsBackIgnoringCase) {
    ASSERT_FALSE(QFileInfo::exists(appDataDir));
    // Before the folder exists a read gives the default and creates nothing.
    EXPECT_EQ(iniRead("", "Ort", "Bonn").toString(), QStringLiteral("Bonn"));

    EXPECT_TRUE(iniWrite("", "Ort", QStringLiteral("Köln")));
    // A backslash in a section name is kept, so this becomes the section "[Kalvex\Grid]".
    EXPECT_TRUE(iniWrite("Kalvex\\Grid", "Width", 120));
    // An empty value equals the missing key's empty reading, so nothing is written for it.
    EXPECT_TRUE(iniWrite("", "Leer", QVariant()));

    // An empty section name writes to "[kalvex]". Sections are separated by a blank line, lines
    // end in LF and non-ASCII text is written as UTF-8.
    EXPECT_EQ(readFile(iniFile), QByteArray("[kalvex]\nOrt=Köln\n\n[Kalvex\\Grid]\nWidth=120\n"));
    EXPECT_EQ(iniRead("KALVEX", "ort").toString(), QStringLiteral("Köln"));
    EXPECT_EQ(iniRead("kalvex\\grid", "WIDTH").toString(), QStringLiteral("120"));
    // A key of one section is not found in another, so the default comes back.
    EXPECT_EQ(iniRead("Kalvex\\Grid", "Ort", "-").toString(), QStringLiteral("-"));
    // The file name and folder can be given; ".ini" is the program name in that folder.
    EXPECT_TRUE(iniWrite("S", "K", "v", "", root + "other"));
    // The read names the default file explicitly and ends the folder with a slash, yet reaches the
    // file the write made.
    EXPECT_EQ(iniRead("s", "k", "", "kalvex.ini", root + "other/").toString(), QStringLiteral("v"));
}

TEST_F(Settings, EqualValueLeavesTheFileAlone) {
    ASSERT_TRUE(iniWrite("", "Nr", "7"));
    QFile f(iniFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is set back three days so an untouched file can be told apart by its modification
    // time.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-3);
    ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    f.close();
    const qint64 inode = inodeOf(iniFile);

    // The integer 7, and " 7 " under a differently cased section and key, both compare equal to
    // the stored "7", so neither write touches the file.
    EXPECT_TRUE(iniWrite("", "Nr", 7));
    EXPECT_TRUE(iniWrite("KALVEX", "nr", " 7 "));
    EXPECT_EQ(QFileInfo(iniFile).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    EXPECT_EQ(inodeOf(iniFile), inode);

    EXPECT_TRUE(iniWrite("", "Nr", "8"));
    EXPECT_NE(QFileInfo(iniFile).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    // An atomic write replaces the file by a new one and leaves no temporary file behind.
    EXPECT_NE(inodeOf(iniFile), inode);
    EXPECT_EQ(QDir(appDataDir).entryList(QDir::Files), QStringList{"kalvex.ini"});
}

TEST_F(Settings, RewriteKeepsForeignLinesAndReadsWindows1252) {
    // The input has a comment before any section, a capitalised header, CRLF endings, blanks
    // around key and value, and a second section.
    writeFile(iniFile, "; comment\n[Kalvex]\r\nOrt=K\xF6ln\r\n  Zusatz = a=b  \r\n\r\n[Other]\r\nX=1\r\n");
    EXPECT_EQ(iniRead("", "Ort").toString(), QStringLiteral("Köln"));
    // The value is trimmed and split at the first '=' only, so "a=b" survives.
    EXPECT_EQ(iniRead("", "Zusatz").toString(), QStringLiteral("a=b"));

    EXPECT_TRUE(iniWrite("", "Nr", "5"));
    EXPECT_TRUE(iniWrite("other", "x", "2"));
    // The rewrite keeps the comment, the header's case and the foreign line verbatim, and turns
    // CRLF into LF. The new key goes to the end of its section, before the blank line. "X" is
    // updated in place with its original spelling.
    EXPECT_EQ(readFile(iniFile),
              QByteArray("; comment\n[Kalvex]\nOrt=Köln\n  Zusatz = a=b  \nNr=5\n\n[Other]\nX=2\n"));
}

TEST_F(Settings, DamagedOrUnwritableFileIsReportedAndKept) {
    // The length is given because the literal holds a NUL byte.
    const QByteArray damaged("[kalvex]\nOrt=A\n\0\x01\x02garbage", 26);
    writeFile(iniFile, damaged);
    // A damaged file reads as if the key were absent, and a write to it throws and leaves its
    // bytes as they were.
    EXPECT_EQ(iniRead("", "Ort", "def").toString(), QStringLiteral("def"));
    EXPECT_THROW(iniWrite("", "Ort", "B"), ECommonError);
    EXPECT_EQ(readFile(iniFile), damaged);

    // A plain file named "blocker" makes the folder "blocker/sub" impossible to create.
    writeFile(root + "blocker", "x");
    EXPECT_THROW(iniWrite("", "Ort", "B", "", root + "blocker/sub"), ECommonError);
    EXPECT_EQ(readFile(root + "blocker"), QByteArray("x"));

    // A line break in a value would break the file's structure: refused, file unchanged.
    ASSERT_TRUE(iniWrite("", "Ort", "A", "", root + "plain"));
    const QByteArray before = readFile(root + "plain/kalvex.ini");
    EXPECT_THROW(iniWrite("", "Ort", "A\nB=C", "", root + "plain"), ECommonError);
    EXPECT_EQ(readFile(root + "plain/kalvex.ini"), before);
}

TEST(IniFile, FirstDuplicateWinsAndBlanksAreTrimmed) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/t.ini";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The key "k" appears twice under "[ A ]", as "k" and "K", and the section "a" appears twice
    // as "[ A ]" and "[a]". ";K=3" is a comment.
    f.write("[ A ]\n k = 1 \nK=2\n;K=3\n[a]\nk=4\n");
    f.close();
    TIniFile ini(path);
    ASSERT_EQ(ini.state(), TIniFile::State::Loaded);
    // The first matching section and the first matching key win, so "1" and not "2" or "4".
    EXPECT_EQ(ini.readString("a", "k"), QStringLiteral("1"));
    // Case-different duplicates are listed separately. The comment line and the second "[a]"
    // section add nothing.
    EXPECT_EQ(ini.keys("A"), QStringList{"k"} << "K");
    // A key holding '=' or a section holding ']' would not read back, so both writes give false.
    EXPECT_FALSE(ini.writeString("a", "x=y", "1"));
    EXPECT_FALSE(ini.writeString("a]", "x", "1"));
    EXPECT_TRUE(ini.writeString("A", "K", "9"));
    // Only the first matching line is rewritten, trimmed to "k=9"; the spaced header and all other
    // lines stay.
    EXPECT_EQ(ini.text(), QStringLiteral("[ A ]\nk=9\nK=2\n;K=3\n[a]\nk=4\n"));
}

TEST_F(Settings, RegistryKeyPathsAndHives) {
    const QString store = root + "config/Harvok/registry.ini";
    EXPECT_EQ(regRead("#t\\Grid", "Cols", "none"), QStringLiteral("none"));

    EXPECT_TRUE(regWrite("#t\\Grid", "Cols", "Nr:40"));
    EXPECT_TRUE(regWrite("#v", "A", "1"));
    EXPECT_TRUE(regWrite("#n", "B", "2"));
    EXPECT_TRUE(regWrite("\\Other\\Key", "C", "3"));
    EXPECT_TRUE(regWrite("", "D", "4"));
    EXPECT_FALSE(regWrite("#t\\Grid", "Cols", "x", TRegRoot::LocalMachine));

    TIniFile ini(store);
    ASSERT_EQ(ini.state(), TIniFile::State::Loaded);
    // Sections appear in first-write order. "#t" and "#v" become subsections of the program key
    // and "#n" the program key itself. A leading backslash gives an absolute path and an empty
    // path gives the parent key.
    EXPECT_EQ(ini.sections(), (QStringList{"Software\\Harvok\\Kalvex\\Grid", "Software\\Harvok\\Kalvex\\Var",
                                           "Software\\Harvok\\kalvex", "Other\\Key", "Software\\Harvok"}));
    // A path without '#' or a leading backslash is taken under the same parent, so "Kalvex\GRID"
    // reaches what "#t\Grid" wrote.
    EXPECT_EQ(regRead("Kalvex\\GRID", "cols"), QStringLiteral("Nr:40"));
    EXPECT_EQ(regRead("\\other\\key", "C"), QStringLiteral("3"));
    // The LocalMachine hive does not see what the default hive stored.
    EXPECT_EQ(regRead("#t\\Grid", "Cols", "dflt", TRegRoot::LocalMachine), QStringLiteral("dflt"));
    // Registry calls never create the program INI.
    EXPECT_FALSE(QFileInfo::exists(iniFile));

    // An equal value is not written again.
    const QByteArray before = readFile(store);
    QFile::remove(store);
    writeFile(store, before);
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-1);
    {
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    // An equal value keeps the back-dated modification time, as for INI writes.
    EXPECT_TRUE(regWrite("#t\\Grid", "Cols", "Nr:40"));
    EXPECT_EQ(QFileInfo(store).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
}

TEST_F(Settings, PortableModeOneRedirectsIntoProgramIni) {
    writeFile(root + "prog/kalvex.ini", "[kalvex]\nPortable=1\n");
    // -1 makes setDirs read the Portable key again.
    portableMode = -1;
    setDirs(true);
    ASSERT_EQ(portableMode, 1);

    EXPECT_TRUE(regWrite("#t\\Grid", "Cols", "Nr:40"));
    // In portable mode 1 the "#t\Grid" key lands in the program INI as section "Kalvex\Grid",
    // appended after the existing section.
    EXPECT_EQ(readFile(root + "prog/kalvex.ini"),
              QByteArray("[kalvex]\nPortable=1\n\n[Kalvex\\Grid]\nCols=Nr:40\n"));
    EXPECT_EQ(regRead("#t\\Grid", "Cols"), QStringLiteral("Nr:40"));
    // No key store file is created while writes are redirected.
    EXPECT_FALSE(QFileInfo::exists(regStoreFile()));
    // Other hives are not redirected.
    EXPECT_EQ(regRead("#t\\Grid", "Cols", "d", TRegRoot::Users), QStringLiteral("d"));
}

TEST_F(Settings, PortableModeTwoKeepsTheKeyStore) {
    writeFile(root + "prog/kalvex.ini", "[kalvex]\nPortable=2\n");
    portableMode = -1;
    setDirs(true);
    // In portable mode 2 the data folder becomes the program folder.
    ASSERT_EQ(appDataDir, root + "prog/");

    EXPECT_TRUE(regWrite("#t\\Grid", "Cols", "Nr:40"));
    // The program INI stays as it was, and the key goes to the key store under its full path.
    EXPECT_EQ(readFile(root + "prog/kalvex.ini"), QByteArray("[kalvex]\nPortable=2\n"));
    EXPECT_EQ(TIniFile(regStoreFile()).readString("Software\\Harvok\\Kalvex\\Grid", "Cols"),
              QStringLiteral("Nr:40"));
}

TEST_F(Settings, KeyStoreThatCannotBeWrittenGivesFalse) {
    writeFile(root + "blocker", "x");
    // The store path lies under a plain file, so its folder cannot be created.
    setRegStoreFile(root + "blocker/registry.ini");
    EXPECT_FALSE(regWrite("#t\\Grid", "Cols", "Nr:40"));
    // The failed write left nothing behind, so the read gives the default.
    EXPECT_EQ(regRead("#t\\Grid", "Cols", "d"), QStringLiteral("d"));
}
