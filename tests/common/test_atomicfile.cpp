/*
 * Tests writeFileAtomic, TAtomicFile and removeStaleTemporaries in a temporary folder. A write
 * goes to a hidden file named ".<name>.tmp-" followed by six letters or digits, and it replaces
 * the target only at commit. The tests check that links are followed with the target's mode kept,
 * that new files take the umask, and that saves and loads remove only leftovers of that one file
 * while sparing a live writer's file. They also check that dropped writers free their file and
 * descriptor, and that write-protected files and read-only folders fail with messages naming the
 * path.
 */
#include "common/atomicfile.h"
#include "support/filecontent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// All 07777 bits are kept so that 0604 compares exactly. A failed stat gives mode_t(-1), which
// matches no expected mode.
mode_t modeOf(const QString& fileName) {
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode & 07777;
}

// Counts the process's open descriptors under /proc/self/fd. It is only ever compared before and
// after, so any constant entries cancel out.
int openDescriptors() {
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Clears injected write faults so that a failing test cannot leave them set for the next.
    void TearDown() override { setWriteFaults({}); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QStringList entries() const {
        // Hidden is needed because temporary files start with a dot. Sorting by name makes the
        // result comparable with a sorted list.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
};

TEST_F(AtomicFileTest, ReplacesTheFileBehindALinkAndKeepsItsPermissions) {
    const QString target = path("daten.ini");
    const QString link = path("verweis.ini");
    writeAll(target, "alt");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0604), 0);
    ASSERT_TRUE(QFile::link(target, link));
    QString error;
    ASSERT_TRUE(writeFileAtomic(link, "neu", &error)) << error.toStdString();
    EXPECT_EQ(readAll(target), "neu");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(modeOf(target), 0604u);
    // Two entries, the target and the link, show that no temporary file was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    EXPECT_FALSE(writeFileAtomic(path("fehlt/x.ini"), "x", &error));
    EXPECT_TRUE(error.contains("Ordner nicht gefunden")) << error.toStdString();
}

// A new file is an ordinary one: readable as the umask allows, not private like a temporary file.
TEST_F(AtomicFileTest, NewFileGetsTheUmaskPermissions) {
    // The umask is set per write and restored before any assertion can return. Example: 0666 &
    // ~027 gives 0640.
    const mode_t saved = ::umask(022);
    QString error;
    const bool wide = writeFileAtomic(path("neu022.kx"), "x", &error);
    ::umask(027);
    const bool narrow = writeFileAtomic(path("neu027.kx"), "x", &error);
    ::umask(saved);
    ASSERT_TRUE(wide && narrow) << error.toStdString();
    EXPECT_EQ(modeOf(path("neu022.kx")), 0644u);
    EXPECT_EQ(modeOf(path("neu027.kx")), 0640u);
}

// What a save killed half-way leaves behind: its temporary file, under the writer's name pattern.
TEST_F(AtomicFileTest, SaveAndCleanupRemoveLeftoversOfCrashedSavesOfTheSameFileOnly) {
    const QString file = path("A.kx");
    writeAll(file, "alt");
    // Both names match the pattern: hidden, the same file name, and six letters or digits.
    const char* leftovers[] = {".A.kx.tmp-a1B2c3", ".A.kx.tmp-ZZZZZZ"};
    // Each of these names departs from the pattern in one way, so the cleanup must leave all of
    // them.
    const char* unrelated[] = {
        ".B.kx.tmp-a1B2c3",  // another file's
        ".A.kx.tmp-a1B2c",   // five letters
        ".A.kx.tmp-a1B2c3d", // seven letters
        ".A.kx.tmp-a1B2_3",  // not a letter or digit
        "A.kx.tmp-a1B2c3",   // not hidden
        ".A.kx.tmp-a1B2c3.bak", ".AA.kx.tmp-a1B2c3",
    };
    for (const char* name : leftovers)
        writeAll(path(name), QByteArray(4096, 'x'));
    for (const char* name : unrelated)
        writeAll(path(name), "fremd");
    // The folder matches the name pattern but must survive because it is not a file.
    ASSERT_TRUE(QDir().mkdir(path(".A.kx.tmp-Ordner"))); // a folder is never removed

    QString error;
    ASSERT_TRUE(writeFileAtomic(file, "neu", &error)) << error.toStdString();
    // After the save, only the folder, the target and the unrelated names remain.
    QStringList expected{".A.kx.tmp-Ordner", "A.kx"};
    for (const char* name : unrelated)
        expected << QString::fromUtf8(name);
    expected.sort();
    EXPECT_EQ(entries(), expected);
    for (const char* name : unrelated)
        EXPECT_EQ(readAll(path(name)), "fremd") << name;

    // The cleanup alone, as a load runs it.
    writeAll(path(".A.kx.tmp-q9W8e7"), "rest");
    // Run alone, the cleanup removes the new leftover and leaves the same set.
    removeStaleTemporaries(file);
    EXPECT_EQ(entries(), expected);
}

// A writer in progress holds its temporary file; another save of the same file must not take it
// for a leftover.
TEST_F(AtomicFileTest, TemporaryFileOfALiveWriterSurvivesAnotherSave) {
    const QString file = path("plan.kx");
    TAtomicFile first(file);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(first.write("erster", 6));
    QString error;
    // This save runs its cleanup while the first writer still holds its temporary file, which must
    // survive.
    ASSERT_TRUE(writeFileAtomic(file, "zweiter", &error)) << error.toStdString();
    removeStaleTemporaries(file);
    // The first writer commits last, so its content replaces "zweiter".
    ASSERT_TRUE(first.commit()) << first.errorString().toStdString();
    EXPECT_EQ(readAll(file), "erster");
    EXPECT_EQ(entries(), QStringList{"plan.kx"});
}

// A serializer that throws leaves the writer uncommitted: its temporary file and its handle go
// with it.
TEST_F(AtomicFileTest, WriterDroppedWithoutCommitLeavesNoFileAndNoHandle) {
    const QString file = path("plan.kx");
    writeAll(file, "alt");
    const int before = openDescriptors();
    try {
        TAtomicFile out(file);
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write(QByteArray(100000, 'x')));
        // Two entries, the target and the writer's temporary file.
        ASSERT_EQ(entries().size(), 2) << "the temporary file exists while writing";
        // The throw destroys out without a commit, and that alone must remove the file and close
        // the handle.
        throw std::runtime_error("serializer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(entries(), QStringList{"plan.kx"});
    EXPECT_EQ(readAll(file), "alt");

    TAtomicFile discarded(file);
    ASSERT_TRUE(discarded.write("neu", 3));
    // discard ends the writer just as destruction does, without touching the target.
    discarded.discard();
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(entries(), QStringList{"plan.kx"});
}

// The mode bits decide, so the refusal holds for root too; a change of mode between open and
// commit is seen as well.
TEST_F(AtomicFileTest, WriteProtectedFileIsRefusedAndStays) {
    const QString file = path("plan.kx");
    // The protection is applied either before open or after the write. The commit must fail both
    // ways.
    for (const bool protectFirst : {true, false}) {
        SCOPED_TRACE(protectFirst ? "protected before open" : "protected before commit");
        writeAll(file, "alt");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), protectFirst ? 0444 : 0644), 0);
        TAtomicFile out(file);
        // Only the second case needs open to succeed. In the first, the commit must fail whatever
        // open returned.
        const bool opened = out.open();
        if (!protectFirst) {
            ASSERT_TRUE(opened) << out.errorString().toStdString();
            ASSERT_TRUE(out.write("neu", 3));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
        }
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(
            out.errorString(),
            QStringLiteral("Die Datei \"%1\" kann nicht gespeichert werden: die Datei ist schreibgeschützt.")
                .arg(file));
        EXPECT_EQ(readAll(file), "alt");
        EXPECT_EQ(modeOf(file), 0444u);
        EXPECT_EQ(entries(), QStringList{"plan.kx"});
        // Making the file writable again lets the next pass and the final write run.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    }
    QString error;
    EXPECT_TRUE(writeFileAtomic(file, "neu", &error)) << error.toStdString();
    EXPECT_EQ(readAll(file), "neu");
}

TEST_F(AtomicFileTest, ReadOnlyFolderIsNamedInTheMessage) {
    const QString folder = path("nur lesen");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/plan.kx");
    writeAll(file, "alt");
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // When the folder is still writable after chmod, the mode bits do not bind this user, so the
    // test cannot run.
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        GTEST_SKIP() << "permissions do not bind this user (root)";
    }
    QString error;
    const bool ok = writeFileAtomic(file, "neu", &error);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, QStringLiteral("Die Datei \"%1\" kann nicht gespeichert werden: Zugriff verweigert, der "
                                    "Ordner \"%2\" ist nicht beschreibbar.")
                         .arg(file, folder));
    EXPECT_EQ(readAll(file), "alt");
}

TEST_F(AtomicFileTest, ControlCharactersInTheFileNameAreShownEscaped) {
    QString error;
    // The literal is split because "\x05b" would read b as a further hex digit.
    EXPECT_FALSE(writeFileAtomic(path("fehlt/a\x05"
                                      "b.kx"),
                                 "x", &error));
    // The control character appears as the text \x05, and the next line checks that it is not
    // there raw.
    EXPECT_TRUE(error.contains(QStringLiteral("/fehlt/a\\x05b.kx\""))) << error.toStdString();
    EXPECT_FALSE(error.contains(QChar(5)));
}

} // namespace
