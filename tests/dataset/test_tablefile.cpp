/*
 * Tests saving a TTableData to a file in a binary or an XML form and loading it back. Round trips
 * must keep values, nulls, record ids and the next id exactly. Damaged, cut, foreign or hostile
 * files must be refused with a German message that names the file, and the target table must keep
 * what it held before. A failed save must leave the old file and no temporary file behind. Helpers
 * build reference tables and compare them through dump; the TableFile fixture runs each of its
 * tests once per form in a temporary folder, and sealed, le, vi and zz hand-build binary files
 * whose checksum is right, so that the loader's later checks are reached.
 */
#include "common/atomicfile.h"
#include "support/filecontent.h"
#include "dataset/crc32c.h"
#include "dataset/dberror.h"
#include "dataset/tablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One line per slot: id, then each value with floats as their bit pattern, so that comparing two
// dumps compares every value exactly.
QStringList dump(const TTableData& t) {
    // The first line carries the next id, so two dumps also differ when only the id counter
    // differs.
    QStringList lines;
    lines << QStringLiteral("next=%1").arg(t.nextId());
    for (int s = 0; s < t.slotCount(); ++s) {
        // Dead slots are skipped, so a table holding killed slots and its reload, which stores
        // only live ones, dump alike.
        if (!t.isLive(s))
            continue;
        QString line = QString::number(t.idOf(s));
        for (int f = 0; f < t.columnCount(); ++f) {
            line += u'|';
            // Null is written as the word, while an empty text or blob gives an empty field, so
            // null and empty stay apart.
            if (t.isNull(s, f)) {
                line += QStringLiteral("null");
                continue;
            }
            switch (t.column(f).storage) {
            case TStorageClass::Int:
                line += QString::number(t.intAt(s, f));
                break;
            case TStorageClass::Float: {
                // Copying the 8 bytes keeps what == would lose: -0.0 and 0.0 give different lines,
                // and a NaN gives the same line as itself.
                quint64 bits;
                const double v = t.floatAt(s, f);
                std::memcpy(&bits, &v, 8);
                line += QString::number(bits, 16);
                break;
            }
            case TStorageClass::Text:
                // Text goes out as the hex of its UTF-8, so a '|' or a control character inside a
                // value cannot shift the fields; "100" becomes 313030.
                line += QString::fromLatin1(t.textAt(s, f).toString().toUtf8().toHex());
                break;
            case TStorageClass::Bytes:
                line += QString::fromLatin1(t.bytesAt(s, f).toHex());
                break;
            }
        }
        lines << line;
    }
    return lines;
}

// Date and time columns are set as float days; for example, 12 h 34 min 56.789 s is 45296789 ms,
// about 0.5243 days.
double msDays(qint64 ms) {
    return double(ms) / 86400000.0;
}

// Every field type, a row of extremes, a row of nulls, texts that XML cannot carry as they are,
// a deleted record in the middle and a deleted one at the end (its id must not come back).
TTableData allTypesTable() {
    // Field 0 is the only one given a fourth argument; fields 19 to 22 have names that the XML
    // test expects as different attribute names, such as Feld_mit_Blank and RECID_2.
    TFieldDefs defs;
    defs.Add("Nr", ftString, 6, true);
    defs.Add("Klein", ftSmallint);
    defs.Add("Ganz", ftInteger);
    defs.Add("Wort", ftWord);
    defs.Add("Ja", ftBoolean);
    defs.Add("Kommazahl", ftFloat).Precision = 3;
    defs.Add("Betrag", ftCurrency);
    defs.Add("Dezimal", ftBCD).Precision = 4;
    defs.Add("Tag", ftDate);
    defs.Add("Zeit", ftTime);
    defs.Add("Zeitpunkt", ftDateTime);
    defs.Add("Lfd", ftAutoInc);
    defs.Add("Bild", ftBlob);
    defs.Add("Notiz", ftMemo);
    defs.Add("Fest", ftFixedChar, 3);
    defs.Add("Breit", ftWideString, 40);
    defs.Add("Groß", ftLargeint);
    defs.Add("Stempel", ftTimeStamp);
    defs.Add("Langtext", ftWideMemo);
    defs.Add("Feld mit Blank", ftString, 20);
    defs.Add("RECID", ftInteger);
    defs.Add("1x", ftString);
    defs.Add(QStringLiteral("Steuer\x02zeichen"), ftInteger);
    TTableData t;
    t.reset(defs);
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    constexpr qint64 small = std::numeric_limits<qint64>::min();

    // The first row sets fields 0 to 21 and leaves field 22 null.
    int s = t.appendSlot();
    t.setText(s, 0, "100");
    t.setInt(s, 1, -32768);
    t.setInt(s, 2, 2147483647);
    t.setInt(s, 3, 65535);
    t.setInt(s, 4, 1);
    t.setFloat(s, 5, 0.1);
    // Currency is set as an integer scaled by 10^4; the XML test expects this value written as
    // -1350.
    t.setInt(s, 6, -13500000); // -1350.0000
    t.setInt(s, 7, 1);         // 0.0001
    // The XML test expects this day count to be written as 2024-02-29, and field 10 below adds one
    // millisecond to the same day.
    t.setFloat(s, 8, 45351.0);
    t.setFloat(s, 9, msDays(12 * 3600000 + 34 * 60000 + 56789));
    t.setFloat(s, 10, msDays(45351LL * 86400000 + 1));
    t.setInt(s, 11, 7);
    // The length is passed because the data holds a zero byte, which would end a plain C string.
    t.setBytes(s, 12, QByteArray("\x00\x01\xff\x89PNG", 7));
    // CR LF, a tab, a double blank and a trailing blank: XML attribute value normalisation would
    // turn or merge these unless the writer protects them.
    t.setText(s, 13, QStringLiteral("Zeile 1\r\nZeile 2\tTab  zwei Blanks "));
    t.setText(s, 14, "abc");
    // Holds a character outside the Basic Multilingual Plane, so one character is a surrogate pair
    // in QString.
    t.setText(s, 15, QStringLiteral("Grüße € 😀 中文"));
    t.setInt(s, 16, small);
    // 1.25 days back from 1899-12-30 00:00 is 1899-12-28 18:00, which the XML test expects; a
    // negative value counts straight back rather than splitting day and time.
    t.setFloat(s, 17, -1.25);
    t.setText(s, 18, QStringLiteral("Steuerzeichen \x01\x1b und \xfffe"));
    t.setText(s, 19, QStringLiteral("<&\"'>"));
    t.setInt(s, 20, 42);
    // An empty text that is not null; dump shows it as an empty field.
    t.setText(s, 21, "");

    s = t.appendSlot();
    t.setText(s, 0, "weg");
    // The killed slot keeps its id taken, so later ids do not reuse it.
    t.kill(s);

    s = t.appendSlot(); // every value null
    (void)s;

    s = t.appendSlot();
    t.setText(s, 0, "2");
    t.setInt(s, 2, -1);
    t.setInt(s, 4, 0);
    // Negative zero differs from zero only in the sign bit, which dump shows.
    t.setFloat(s, 5, -0.0);
    t.setInt(s, 6, small);
    t.setInt(s, 7, big);
    t.setFloat(s, 8, msDays(-693593LL * 86400000)); // 0001-01-01
    t.setFloat(s, 10, 1e9);                         // beyond year 9999
    // An empty blob, not a null one.
    t.setBytes(s, 12, QByteArray());
    t.setInt(s, 16, big);
    t.setFloat(s, 17, std::numeric_limits<double>::quiet_NaN());
    // A leading byte order mark that a text reader could drop.
    t.setText(s, 13, QStringLiteral("\uFEFFbeginnt mit einem Byte-Order-Mark"));
    t.setFloat(s, 9, std::numeric_limits<double>::infinity());

    s = t.appendSlot();
    // The smallest positive subnormal double.
    t.setFloat(s, 5, 4.9e-324);
    t.setFloat(s, 8, -std::numeric_limits<double>::infinity());
    t.setText(s, 0, "3");

    // Six slots have been appended, so with ids counted from 1 this killed last slot holds id 6,
    // and the round trip test expects next id 7 afterwards.
    t.kill(t.appendSlot());
    return t;
}

// Three rows; amounts are scaled by 10^4, so 45000000 is 4500.0 and -13505000 is -1350.5.
TTableData smallTable() {
    TFieldDefs defs;
    defs.Add("Nr", ftString, 6);
    defs.Add("Bezeichnung", ftString, 255);
    defs.Add("Anzahl", ftInteger);
    defs.Add("Betrag", ftCurrency);
    TTableData t;
    t.reset(defs);
    const struct {
        const char* nr;
        const char* text;
        int count;
        qint64 amount;
    } rows[] = {{"1", "Einnahmen", 0, 0},
                {"100", "Lohn Mann", 13, 45000000},
                {"200", "Wohnungsmiete", 12, -13505000}};
    for (const auto& r : rows) {
        const int s = t.appendSlot();
        t.setText(s, 0, QString::fromUtf8(r.nr));
        t.setText(s, 1, QString::fromUtf8(r.text));
        // The first row has count 0, which leaves Anzahl and Betrag null in that row.
        if (r.count) {
            t.setInt(s, 2, r.count);
            t.setInt(s, 3, r.amount);
        }
    }
    return t;
}

// A loaded table must not be replaced by a failing load.
TTableData sentinelTable() {
    TFieldDefs defs;
    defs.Add("Unberuehrt", ftInteger);
    TTableData t;
    t.reset(defs);
    // Tests load into this table and then compare its dump with a fresh one; a match shows that
    // the failed load wrote nothing into the target.
    t.setInt(t.appendSlot(), 0, 4711);
    return t;
}

// Returns the message of an EDatabaseError, or an empty string when the load succeeds; other
// exceptions pass through.
QString loadError(const QString& fileName, TTableData& out) {
    try {
        loadTableFile(fileName, out);
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

class TableFile : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A German default locale makes any locale-dependent formatting in files or messages show
        // up.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override {
        // Clearing write faults and the locale here keeps a failed test from leaking them into the
        // next.
        setWriteFaults({});
        QLocale::setDefault(QLocale::c());
    }
    // The parameter is true for the XML form and false for the binary form.
    bool xml() const { return GetParam(); }
    QString path(const QString& base) const { return dir.filePath(base + (xml() ? ".xml" : ".kx")); }
    QStringList folderEntries() const {
        // Hidden entries are listed because temporary files named with a leading dot must also be
        // seen; sorting by name makes two lists equal only when the folder contents match.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
};

TEST_P(TableFile, RoundTripKeepsEveryTypeNullsIdsAndNextId) {
    const TTableData table = allTypesTable();
    const QString file = path("alle");
    saveTableFile(file, table);
    TTableData loaded;
    loadTableFile(file, loaded);
    EXPECT_TRUE(loaded.defs() == table.defs());
    EXPECT_EQ(dump(loaded), dump(table));
    // Of the six slots, the second and the sixth are killed, so 4 live slots are written and
    // loaded.
    EXPECT_EQ(loaded.slotCount(), table.liveCount()); // dead slots are not stored
    // Writing the loaded table again must give the very same bytes, so the file form depends only
    // on the table.
    EXPECT_EQ(tableFileBytes(loaded, xml()), readAll(file)) << "saving the loaded table gives the same file";
    EXPECT_EQ(loaded.nextId(), 7); // the deleted last record's id is not handed out again
    EXPECT_EQ(loaded.idOf(loaded.appendSlot()), 7);
}

// appendSlot with an argument is used here to take id 5 directly.
TEST(TableData, NextIdNeverReturnsToAnIdOnceTaken) {
    TFieldDefs defs;
    defs.Add("Nr", ftInteger);
    TTableData t;
    t.reset(defs);
    t.appendSlot();
    t.kill(t.appendSlot(5));
    // Compacting drops the dead slot with id 5, yet the counter must still stay above that id.
    t.compact();
    t.setNextId(2); // below the deleted record's id: stays above it
    EXPECT_EQ(t.nextId(), 6);
    t.setNextId(40);
    EXPECT_EQ(t.idOf(t.appendSlot()), 40);
    // reset clears what was remembered, so ids may start again from 1.
    t.reset(defs);
    t.setNextId(1);
    EXPECT_EQ(t.idOf(t.appendSlot()), 1);
}

// A table large enough to span many write chunks, written in an order of its own (every record
// inserted before the one 7 places back, so ids rise and fall from row to row) with nulls, a
// deleted record, non-ASCII text and a text too long for a row's spare room in the write buffer.
// The file is the same whether the table is written in its own order or, after loading, from its
// slots in order.
TEST(TableFileLarge, LargeTableInItsOwnOrderRoundTrips) {
    // Rows with every 11th text null, every 13th amount null and every 5th text non-ASCII.
    constexpr int n = 140000;
    TFieldDefs defs;
    defs.Add("Nr", ftString, 12);
    defs.Add("Betrag", ftCurrency);
    defs.Add("Wert", ftFloat);
    TTableData table;
    table.reset(defs);
    std::vector<int> rows;
    for (int i = 0; i < n; ++i) {
        const int slot = table.appendSlot();
        if (i % 11 != 0)
            table.setText(slot, 0,
                          (i % 5 == 0 ? QStringLiteral("Gr\u00fc\u00dfe ") : QStringLiteral("k")) +
                              QString::number(i));
        if (i % 13 != 0)
            table.setInt(slot, 1, qint64(i) * 7919 - 500000000);
        table.setFloat(slot, 2, i / 3.0);
        // Each new slot goes in front of the last seven entries, or in front of all of them while
        // fewer are there, so after slot 8 the order begins 7, 8, 6, 5 and the write order differs
        // from slot order.
        rows.insert(rows.end() - std::min<ptrdiff_t>(7, ptrdiff_t(rows.size())), slot);
    }
    // A text of 300000 characters in slot n/2, larger than the spare room of a row in the write
    // buffer.
    table.setText(n / 2, 0, QString(300000, QChar(u'x')));
    table.kill(rows[100]);
    // The killed slot also leaves rows, so rows lists exactly the live slots in the order they are
    // to be written.
    rows.erase(rows.begin() + 100);

    const QByteArray bytes = tableFileBytes(table, false, &rows);
    TTableData loaded;
    loadTableBytes(bytes, loaded, false);
    // The loaded table holds its slots in file order, so loaded slot s corresponds to rows[s] of
    // the source.
    ASSERT_EQ(loaded.slotCount(), int(rows.size()));
    EXPECT_EQ(loaded.nextId(), table.nextId());
    for (int s = 0; s < loaded.slotCount(); s += 1) {
        const int from = rows[size_t(s)];
        ASSERT_EQ(loaded.idOf(s), table.idOf(from)) << s;
        for (int f = 0; f < 3; ++f)
            ASSERT_EQ(loaded.isNull(s, f), table.isNull(from, f)) << s << " " << f;
        ASSERT_EQ(loaded.textAt(s, 0).toString(), table.textAt(from, 0).toString()) << s;
        ASSERT_EQ(loaded.intAt(s, 1), table.intAt(from, 1)) << s;
        ASSERT_EQ(loaded.floatAt(s, 2), table.floatAt(from, 2)) << s;
    }
    // Written from its own slot order, the loaded table gives the same bytes as the source written
    // in rows order.
    EXPECT_EQ(tableFileBytes(loaded, false), bytes);

    // A write failing half-way through leaves the old file and nothing else.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("gross.kx"));
    saveTableFile(file, loaded);
    // By the meaning of the fields in the save fault cases below, this makes the third write fail.
    setWriteFaults({3, false, false});
    EXPECT_THROW(saveTableFile(file, table, &rows), EDatabaseError);
    setWriteFaults({});
    EXPECT_EQ(readAll(file), bytes);
    // Only the old file is left; no temporary file remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_P(TableFile, RoundTripOfEmptyTableAndBigBlob) {
    TFieldDefs defs;
    defs.Add("Daten", ftBlob);
    defs.Add("Text", ftMemo);
    TTableData empty;
    empty.reset(defs);
    saveTableFile(path("leer"), empty);
    // Loading the empty file into the sentinel shows that a table without rows replaces what was
    // there, keeping only the file's field defs.
    TTableData loaded = sentinelTable();
    loadTableFile(path("leer"), loaded);
    EXPECT_TRUE(loaded.defs() == defs);
    EXPECT_EQ(loaded.slotCount(), 0);

    TTableData big;
    big.reset(defs);
    // 3 MiB plus 17 bytes of random data from the fixed seed 7, so every run writes the same
    // content.
    QByteArray blob(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (char& c : blob)
        c = char(gen.bounded(256));
    const int s = big.appendSlot();
    big.setBytes(s, 0, blob);
    // 700000 characters of 'ä' take 1400000 bytes in UTF-8.
    big.setText(s, 1, QString(700000, QChar(u'ä')));
    // More rows past the first megabyte: the loader gives read pages of the file back as it goes.
    for (int row = 1; row <= 3; ++row)
        big.setBytes(big.appendSlot(), 0, blob.mid(row * 1000, 1200000));
    // Texts around the sizes where their length takes one more byte.
    for (const int length : {127, 128, 16383, 16384, 80000}) {
        big.setText(big.appendSlot(), 1, QString(length, QChar(u'a')));
        // Here characters and UTF-8 bytes differ: for length 128, 64 'ä' and one 'a' are 65
        // characters and 129 bytes.
        big.setText(big.appendSlot(), 1, QString(length / 2, QChar(u'ä')) + QChar(u'a'));
    }
    saveTableFile(path("gross"), big);
    loadTableFile(path("gross"), loaded);
    EXPECT_EQ(dump(loaded), dump(big));
}

TEST_P(TableFile, EveryTruncationIsRefusedAndLeavesFileAndTableAlone) {
    const QString file = path("kurz");
    saveTableFile(file, smallTable());
    const QByteArray whole = readAll(file);
    // Text after the closing tag of the XML form is only blank space.
    const qsizetype lastNeeded = xml() ? whole.lastIndexOf('>') + 1 : whole.size();
    for (qsizetype n = 0; n < lastNeeded; ++n) {
        const QByteArray prefix = whole.left(n);
        writeAll(file, prefix);
        TTableData out = sentinelTable();
        const QString error = loadError(file, out);
        EXPECT_FALSE(error.isEmpty()) << "prefix of " << n << " bytes was accepted";
        // The message must name the file that failed.
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
        EXPECT_EQ(dump(out), dump(sentinelTable()));
        // A failed load must leave the file as it was.
        EXPECT_EQ(readAll(file), prefix);
    }
}

TEST_P(TableFile, SaveFaultsKeepThePreviousFileWholeAndLeaveNoTemporaryFile) {
    const QString file = path("plan");
    saveTableFile(file, smallTable());
    const QByteArray before = readAll(file);
    const QStringList entries = folderEntries();

    TFieldDefs defs;
    defs.Add("Daten", ftBlob);
    // A 3 MiB blob makes the file large enough that the first-write and second-write fault cases
    // both fall within one save.
    TTableData big; // several megabytes, so that the file goes out in several writes
    big.reset(defs);
    big.setBytes(big.appendSlot(), 0, QByteArray(3 * 1024 * 1024, 'x'));

    const struct {
        const char* name;
        TWriteFaults faults;
    } cases[] = {
        {"first write", {1, false, false}},
        {"second write", {2, false, false}},
        {"flush", {0, true, false}},
        {"rename", {0, false, true}},
    };
    for (const auto& c : cases) {
        setWriteFaults(c.faults);
        try {
            saveTableFile(file, big);
            ADD_FAILURE() << c.name << ": no error raised";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("kann nicht gespeichert werden")) << e.message().toStdString();
        }
        EXPECT_EQ(readAll(file), before) << c.name;
        // The folder must list exactly what it held before, so a failed save leaves no temporary
        // file behind.
        EXPECT_EQ(folderEntries(), entries) << c.name;
    }
    // With the faults cleared the same save succeeds, so the failures left no lasting state
    // behind.
    setWriteFaults({});
    saveTableFile(file, big);
    TTableData loaded;
    loadTableFile(file, loaded);
    EXPECT_EQ(dump(loaded), dump(big));
}

TEST_P(TableFile, ReadOnlyFolderRaisesAndKeepsTheFile) {
    const QString file = path("plan");
    saveTableFile(file, smallTable());
    const QByteArray before = readAll(file);
    // Makes the folder read-only, so no file can be created or renamed in it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    // If writing is still allowed, as it is for root, the mode is undone and the test is skipped.
    if (::access(QFile::encodeName(dir.path()).constData(), W_OK) == 0) {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        GTEST_SKIP() << "permissions do not bind this user (root)";
    }
    QString overError, newError;
    try {
        saveTableFile(file, allTypesTable());
    } catch (const EDatabaseError& e) {
        overError = e.message();
    }
    try {
        saveTableFile(path("neu"), allTypesTable());
    } catch (const EDatabaseError& e) {
        newError = e.message();
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_TRUE(overError.contains("Zugriff verweigert")) << overError.toStdString();
    EXPECT_TRUE(newError.contains("Zugriff verweigert")) << newError.toStdString();
    EXPECT_EQ(readAll(file), before);
    // Saving a new file in the read-only folder must not leave that file behind.
    EXPECT_FALSE(QFile::exists(path("neu")));
}

// The mode bits decide, so this holds for root as well.
TEST_P(TableFile, WriteProtectedFileIsRefusedAndKept) {
    const QString file = path("plan");
    saveTableFile(file, smallTable());
    const QByteArray before = readAll(file);
    // The file itself is made read-only while the folder stays writable.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    try {
        saveTableFile(file, allTypesTable());
        ADD_FAILURE() << "a write-protected file was replaced";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Die Datei \"%1\" kann nicht gespeichert werden: die Datei ist schreibgeschützt.")
                .arg(file));
    }
    EXPECT_EQ(readAll(file), before);
    // Only the protected file remains in the folder.
    EXPECT_EQ(folderEntries(), QStringList{QFileInfo(file).fileName()});
    TTableData loaded;
    loadTableFile(file, loaded);
    EXPECT_EQ(dump(loaded), dump(smallTable()));
}

// A save killed before its commit leaves its temporary file: the next load or save of the same
// file removes it, and nothing else.
TEST_P(TableFile, LoadAndSaveRemoveWhatCrashedSavesLeftBehind) {
    const QString file = path("plan");
    const QString name = QFileInfo(file).fileName();
    saveTableFile(file, smallTable());
    // Names that differ from a leftover of this file in their suffix, their base name or their
    // leading dot; they must survive both the load and the save.
    const QStringList unrelated{"." + name + ".tmp-rest", ".anders.kx.tmp-a1b2c3", name + ".tmp-a1b2c3"};
    for (const QString& other : unrelated)
        writeAll(dir.filePath(other), "fremd");
    QStringList expected = unrelated;
    expected << name;
    expected.sort();

    // A leftover of this file with its leading dot and a tmp- suffix, which the load is expected
    // to remove.
    writeAll(dir.filePath("." + name + ".tmp-a1b2c3"), QByteArray(100000, 'x'));
    TTableData loaded;
    loadTableFile(file, loaded);
    EXPECT_EQ(folderEntries(), expected) << "after the load";

    // A second leftover, which the save is expected to remove.
    writeAll(dir.filePath("." + name + ".tmp-Z9y8X7"), QByteArray(100000, 'x'));
    saveTableFile(file, loaded);
    EXPECT_EQ(folderEntries(), expected) << "after the save";
    EXPECT_EQ(dump(loaded), dump(smallTable()));
}

// Runs every TableFile test once with false (binary) and once with true (XML); the names appear in
// the test names.
INSTANTIATE_TEST_SUITE_P(Forms, TableFile, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Xml" : "Binary";
                         });

class TableFileBinary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST(Crc32c, KnownCheckValue) {
    // The 0 passed first is the start value; passing an earlier result continues the sum, so the
    // two calls on the pieces give the same value as one call on the whole.
    EXPECT_EQ(crc32c(0, "123456789", 9), 0xE3069283u);
    // Pieces give the same as the whole.
    EXPECT_EQ(crc32c(crc32c(0, "1234", 4), "56789", 5), 0xE3069283u);
    // No data leaves the start value 0 as it is.
    EXPECT_EQ(crc32c(0, "", 0), 0u);
}

TEST_F(TableFileBinary, FlippedByteFailsTheChecksum) {
    const QString file = dir.filePath("plan.kx");
    saveTableFile(file, smallTable());
    const QByteArray whole = readAll(file);
    // Starts at offset 12, past the 8 magic bytes and the 4-byte version written by sealed, and
    // runs through the checksum's own bytes; XOR with 0x10 flips a single bit.
    for (qsizetype at = 12; at < whole.size(); ++at) {
        QByteArray bad = whole;
        bad[at] = char(bad[at] ^ 0x10);
        writeAll(file, bad);
        TTableData out = sentinelTable();
        const QString error = loadError(file, out);
        EXPECT_TRUE(error.contains("Prüfsumme falsch")) << "byte " << at << ": " << error.toStdString();
        EXPECT_EQ(dump(out), dump(sentinelTable()));
    }
}

// Builds a binary file around a body and seals it with a correct checksum, so that the loader's
// structure checks are reached.
QByteArray sealed(const QByteArray& body, quint32 version = 1) {
    QByteArray bytes("KXTABLE", 8);
    const quint32 v = qToLittleEndian(version);
    bytes.append(reinterpret_cast<const char*>(&v), 4);
    bytes += body;
    const quint32 crc = qToLittleEndian(crc32c(0, bytes.constData(), bytes.size()));
    bytes.append(reinterpret_cast<const char*>(&crc), 4);
    return bytes;
}

// Returns the sizeof v bytes of v in little-endian order.
template <typename T> QByteArray le(T v) {
    v = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// A variable-length number of the binary form: seven bits per byte, lowest first.
QByteArray vi(quint64 v) {
    QByteArray out;
    // For example, 300 gives 0xAC then 0x02: the low seven bits 44 with the high bit set, then 300
    // >> 7 = 2; a value below 128 takes one byte.
    for (; v >= 0x80; v >>= 7)
        out += char(v | 0x80);
    return out + char(v);
}

// Interleaves signs so small magnitudes stay short: 0 maps to 0, -1 to 1, 1 to 2, 3 to 6 and -5 to
// 9, while the qint64 minimum maps to 2^64 - 1, which takes ten bytes.
QByteArray zz(qint64 v) {
    return vi((quint64(v) << 1) ^ quint64(v >> 63));
}

// One field named "A" of type ftInteger, followed by two zero 32-bit words and a zero byte, the
// same nine zero bytes the other hand-built fields carry after their type.
QByteArray oneIntField() {
    return le<quint32>(1) + vi(1) + "A" + le<quint8>(ftInteger) + le<quint32>(0) + le<quint32>(0) +
           le<quint8>(0);
}

TEST_F(TableFileBinary, HostileCountsAndLengthsAreRefusedBeforeAllocating) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"2^31 rows", sealed(oneIntField() + le<qint64>(qint64(1) << 31) + le<qint64>(1)), "Zeilenanzahl"},
        {"negative rows", sealed(oneIntField() + le<qint64>(-1) + le<qint64>(1)), "Zeilenanzahl"},
        {"4 billion fields", sealed(le<quint32>(0xFFFFFFFFu)), "Feldanzahl"},
        {"name longer than file", sealed(le<quint32>(1) + vi(0xFFFFFFF0u) + QByteArray(20, 'A')),
         "Dateiende"},
        {"number of eleven bytes", sealed(le<quint32>(1) + QByteArray(10, '\x80') + QByteArray(20, '\1')),
         "Zahl zu"},
        {"unknown type", sealed(le<quint32>(1) + vi(1) + "A" + le<quint8>(200) + QByteArray(9, '\0')),
         "Feldtyp"},
        {"text longer than file",
         sealed(le<quint32>(1) + vi(1) + "T" + le<quint8>(ftString) + QByteArray(9, '\0') + le<qint64>(1) +
                le<qint64>(2) + zz(1) + le<quint8>(0) + vi(0x7FFFFFFFu) + "abc"),
         "Dateiende"},
        {"record id 0", sealed(oneIntField() + le<qint64>(1) + le<qint64>(5) + zz(0) + le<quint8>(1)),
         "Datensatznummer"},
        {"record id step beyond the range",
         sealed(oneIntField() + le<qint64>(1) + le<qint64>(5) + zz(std::numeric_limits<qint64>::min()) +
                le<quint8>(1)),
         "Datensatznummer"},
        {"duplicate id",
         sealed(oneIntField() + le<qint64>(2) + le<qint64>(5) + zz(3) + le<quint8>(1) + zz(0) +
                le<quint8>(1)),
         "doppelt"},
        {"bytes after the rows", sealed(oneIntField() + le<qint64>(0) + le<qint64>(1) + "x"), "überzählige"},
        {"newer version", sealed(oneIntField() + le<qint64>(0) + le<qint64>(1), 9), "Tabellenformat 9"},
    };
    for (const auto& c : cases) {
        TTableData out = sentinelTable();
        try {
            // The last argument is the name shown in messages.
            loadTableBytes(c.bytes, out, false, "t.kx");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << c.name << ": " << e.message().toStdString();
        }
        EXPECT_EQ(dump(out), dump(sentinelTable())) << c.name;
    }
    // The same skeleton with a sane body loads, so the refusals above are the hostile values' doing.
    TTableData ok;
    // Ids are stored as steps from the one before, counted from 0: step 4 gives id 4, step 3 gives
    // id 7; the values -5 and the qint64 minimum follow a 0 flag byte.
    loadTableBytes(sealed(oneIntField() + le<qint64>(2) + le<qint64>(9) + zz(4) + le<quint8>(0) + zz(-5) +
                          zz(3) + le<quint8>(0) + zz(std::numeric_limits<qint64>::min())),
                   ok, false);
    EXPECT_EQ(dump(ok), QStringList({"next=9", "4|-5", "7|-9223372036854775808"}));
}

// Rows without fields have nothing to be read by: such a table is not written, and a file
// claiming one is refused.
TEST_F(TableFileBinary, TableWithoutFieldsIsNeitherWrittenNorRead) {
    TTableData noFields;
    // Three slots but no fields at all.
    noFields.reset(TFieldDefs());
    for (int i = 0; i < 3; ++i)
        noFields.appendSlot();
    for (const char* name : {"leer.kx", "leer.xml"}) {
        const QString file = dir.filePath(name);
        try {
            saveTableFile(file, noFields);
            ADD_FAILURE() << name << ": written";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral(
                          "Die Datei \"%1\" kann nicht gespeichert werden: die Tabelle hat keine Felder.")
                          .arg(file));
        }
        // The refused save must not create the file.
        EXPECT_FALSE(QFile::exists(file));
    }
    EXPECT_THROW(tableFileBytes(noFields, false), EDatabaseError);
    EXPECT_THROW(tableFileBytes(noFields, true), EDatabaseError);

    const struct {
        const char* name;
        QByteArray content;
    } files[] = {
        {"ohne.kx", sealed(le<quint32>(0) + le<qint64>(2) + le<qint64>(3) + zz(1) + zz(1))},
        {"ohne-leer.kx", sealed(le<quint32>(0) + le<qint64>(0) + le<qint64>(1))},
        {"ohne.xml",
         R"(<DATAPACKET Version="1"><METADATA><FIELDS/></METADATA><ROWDATA><ROW/><ROW/></ROWDATA></DATAPACKET>)"},
    };
    for (const auto& f : files) {
        const QString file = dir.filePath(f.name);
        writeAll(file, f.content);
        TTableData out = sentinelTable();
        EXPECT_EQ(loadError(file, out),
                  QStringLiteral("Die Datei \"%1\" ist beschädigt (keine Felder).").arg(file))
            << f.name;
        EXPECT_EQ(dump(out), dump(sentinelTable())) << f.name;
    }
}

// Names from a damaged file and the file's own name may hold any character; a message shows
// control characters escaped.
TEST_F(TableFileBinary, ControlCharactersInMessagesAreEscaped) {
    // Two fields with the same three-byte name holding the control byte 0x05, so the loader
    // reports a duplicate name.
    const QByteArray twoFields = le<quint32>(2) + vi(3) +
                                 "A\x05"
                                 "B" +
                                 le<quint8>(ftInteger) + QByteArray(9, '\0') + vi(3) +
                                 "A\x05"
                                 "B" +
                                 le<quint8>(ftInteger) + QByteArray(9, '\0');
    // The file name itself holds control character 1, which the message must show as the text
    // \x01.
    const QString file = dir.filePath(QStringLiteral("zwei\x01.kx"));
    writeAll(file, sealed(twoFields + le<qint64>(0) + le<qint64>(1)));
    TTableData out = sentinelTable();
    const QString error = loadError(file, out);
    EXPECT_EQ(error,
              QStringLiteral("Die Datei \"%1/zwei\\x01.kx\" ist beschädigt (Feldname \"A\\x05B\" leer oder "
                             "doppelt).")
                  .arg(dir.path()));
    EXPECT_FALSE(error.contains(QChar(5)) || error.contains(QChar(1)));
    // The XML form carries such a name in base64 ("WAVZ" is "X\x05Y").
    const QByteArray packet = R"(<DATAPACKET Version="1"><METADATA><FIELDS>
<FIELD name64="WAVZ" attrname="a" fieldtype="ftInteger"/><FIELD name64="WAVZ" attrname="b" fieldtype="ftInteger"/>
</FIELDS></METADATA></DATAPACKET>)";
    try {
        // out still holds the sentinel, since the failed binary load above left it alone, so the
        // check below covers both loads.
        loadTableBytes(packet, out, true, QStringLiteral("t.xml"));
        ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Die Datei \"t.xml\" ist beschädigt (Feldname \"X\\x05Y\" leer oder doppelt)."));
    }
    EXPECT_EQ(dump(out), dump(sentinelTable()));
}

TEST_F(TableFileBinary, XmlErrorsAreGermanWithLineAndColumn) {
    const struct {
        const char* name;
        QByteArray content;
        const char* expected;
    } cases[] = {
        {"tag.xml", "<DATAPACKET Version=\"1\">\n<METADATA>\n<FIELDS></METADATA>",
         "XML-Fehler in Zeile 3, Spalte 19: kein wohlgeformtes XML"},
        {"ende.xml", "<DATAPACKET Version=\"1\">\n<METADATA><FIELDS>",
         "XML-Fehler in Zeile 2, Spalte 18: das Dokument endet vorzeitig"},
        {"attribut.xml", "<DATAPACKET Version=\"1\">\n  <METADATA a=1/>",
         "XML-Fehler in Zeile 2, Spalte 15: kein wohlgeformtes XML"},
    };
    for (const auto& c : cases) {
        TTableData out = sentinelTable();
        try {
            loadTableBytes(c.content, out, true, QString::fromUtf8(c.name));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Die Datei \"%1\" ist beschädigt (%2).").arg(c.name, c.expected));
        }
        EXPECT_EQ(dump(out), dump(sentinelTable())) << c.name;
    }
}

TEST_F(TableFileBinary, ForeignMissingAndEmptyFilesAreRefusedWithAClearMessage) {
    const struct {
        const char* name;
        QByteArray content;
        const char* expected;
    } cases[] = {
        {"text.kx", "Nr;Bezeichnung\n1;Einnahmen\n", "keine Kalvex-Tabellendatei"},
        {"bild.kx", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "keine Kalvex-Tabellendatei"},
        {"bild.xml", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "keine Kalvex-Tabellendatei"},
        {"leer.kx", "", "ist leer"},
        {"seite.xml", "<html><body>Hallo</body></html>", "keine Kalvex-Tabellendatei"},
        {"alt.xml", "<DATAPACKET Version=\"2.0\"><METADATA/></DATAPACKET>", "Tabellenformat 2.0"},
        {"steuer.xml", "<DATAPACKET Version=\"1\x7f\"><METADATA/></DATAPACKET>", "Tabellenformat 1\\x7F,"},
        {"kaputt.xml", "<DATAPACKET Version=\"1\"><METADATA><FIELDS></METADATA>", "beschädigt"},
        {"dtd.xml", "<!DOCTYPE DATAPACKET [<!ENTITY a \"aaaa\">]><DATAPACKET Version=\"1\"/>", "Dokumenttyp"},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(c.name);
        writeAll(file, c.content);
        TTableData out = sentinelTable();
        const QString error = loadError(file, out);
        EXPECT_TRUE(error.contains(c.expected) && error.contains(file))
            << c.name << ": " << error.toStdString();
        EXPECT_EQ(dump(out), dump(sentinelTable())) << c.name;
        EXPECT_EQ(readAll(file), c.content) << c.name;
    }
    TTableData out;
    // A missing file and a folder given as the file give different messages.
    EXPECT_TRUE(loadError(dir.filePath("fehlt.kx"), out).contains("nicht gefunden"));
    EXPECT_TRUE(loadError(dir.path(), out).contains("kann nicht gelesen werden"));
}

TEST_F(TableFileBinary, FormIsDecidedByContentNotByName) {
    const TTableData table = smallTable();
    // XML content under a .kx name and binary content under an .xml name.
    writeAll(dir.filePath("xml-inhalt.kx"), tableFileBytes(table, true));
    writeAll(dir.filePath("binaer.xml"), tableFileBytes(table, false));
    for (const char* name : {"xml-inhalt.kx", "binaer.xml"}) {
        TTableData out;
        loadTableFile(dir.filePath(name), out);
        EXPECT_EQ(dump(out), dump(table)) << name;
    }
    // The binary form opens with the 8-byte magic written by sealed, and the XML form with an XML
    // declaration.
    EXPECT_TRUE(tableFileBytes(table, false).startsWith(QByteArray("KXTABLE", 8)));
    EXPECT_TRUE(tableFileBytes(table, true).startsWith("<?xml"));
}

TEST(TableFileXml, ValuesAreReadableAndHandWrittenPacketsLoad) {
    // Written under the German locale and checked for '.' as the decimal sign, so numbers in the
    // file do not follow the locale; this test has no fixture, so the locale is set back here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray written = tableFileBytes(allTypesTable(), true);
    QLocale::setDefault(QLocale::c());
    // The XML form writes currency without trailing zeros, booleans as TRUE, and dates as ISO text
    // with milliseconds only when there are some.
    for (const char* part :
         {"Betrag=\"-1350\"", "Dezimal=\"0.0001\"", "Kommazahl=\"0.1\"", "Ja=\"TRUE\"",
          "Zeitpunkt=\"2024-02-29T00:00:00.001\"", "Tag=\"2024-02-29T00:00:00\"",
          "Zeit=\"1899-12-30T12:34:56.789\"", "Stempel=\"1899-12-28T18:00:00\"",
          "Groß=\"-9223372036854775808\"", "name=\"Feld mit Blank\" attrname=\"Feld_mit_Blank\"",
          "name=\"RECID\" attrname=\"RECID_2\"", "fieldtype=\"ftCurrency\""})
        EXPECT_TRUE(written.contains(part)) << part;

    // Hand-written: no attribute names, no record id on the first row, a date without a time and a
    // lower-case true.
    const QByteArray packet = R"(<?xml version="1.0" encoding="UTF-8"?>
<DATAPACKET Version="1">
 <METADATA><FIELDS>
  <FIELD name="Nr" fieldtype="ftString" width="6"/>
  <FIELD name="Betrag" fieldtype="ftCurrency"/>
  <FIELD name="Tag" fieldtype="ftDate"/>
  <FIELD name="Ja" fieldtype="ftBoolean"/>
 </FIELDS></METADATA>
 <ROWDATA>
  <ROW Nr="100" Betrag="+4500.5" Tag="2024-02-29" Ja="true"/>
  <ROW RECID="10" Betrag="-0.0001"/>
  <ROW Nr=""/>
 </ROWDATA>
</DATAPACKET>)";
    TTableData out;
    loadTableBytes(packet, out, true);
    // The width attribute becomes the field's Size.
    EXPECT_EQ(out.defs()[0].Size, 6);
    // Row ids: the first row gets 1, RECID="10" sets 10, and the row after it gets 11, so the next
    // id is 12; Betrag -0.0001 becomes -1 in units of 10^-4, and Nr="" is an empty text rather
    // than null.
    EXPECT_EQ(dump(out), QStringList({"next=12", "1|313030|45005000|40e624e000000000|1",
                                      "10|null|-1|null|null", "11||null|null|null"}));

    // Qt's UTF-7 decoder lets an unpaired surrogate through; stored as it is, the table could not
    // be saved exactly again.
    const QByteArray utf7 =
        R"(<?xml version="1.0" encoding="UTF-7"?><DATAPACKET Version="1"><METADATA><FIELDS>
<FIELD name="T+3os-" attrname="T" fieldtype="ftString"/></FIELDS></METADATA><ROWDATA><ROW T="a+3os-b"/></ROWDATA></DATAPACKET>)";
    loadTableBytes(utf7, out, true);
    // The unpaired surrogate becomes U+FFFD, in the field name as in the value.
    EXPECT_EQ(out.defs()[0].Name, QStringLiteral("T\uFFFD"));
    EXPECT_EQ(out.textAt(0, 0).toString(), QStringLiteral("a\uFFFDb"));
    // Stored that way, the table saves and reloads exactly in both forms.
    for (const bool xml : {false, true}) {
        TTableData again;
        loadTableBytes(tableFileBytes(out, xml), again, xml);
        EXPECT_EQ(dump(again), dump(out));
        EXPECT_TRUE(again.defs() == out.defs());
    }

    const struct {
        const char* row;
        const char* expected;
    } bad[] = {
        {R"(<ROW Betrag="1.23456"/>)", "Betrag"},
        {R"(<ROW Betrag="1e5"/>)", "Betrag"},
        {R"(<ROW Betrag="922337203685477.5808"/>)", "Betrag"},
        {R"(<ROW Tag="2023-02-30"/>)", "Tag"},
        {R"(<ROW Tag="2023-02-01T24:00:00"/>)", "Tag"},
        {R"(<ROW Ja="ja"/>)", "Ja"},
        {R"(<ROW Unbekannt="1"/>)", "Unbekannt"},
        {R"(<ROW RECID="0"/>)", "RECID"},
        {R"(<ROW RECID="5"/><ROW RECID="5"/>)", "doppelt"},
        {R"(<ROW Nr="!!" BASE64="Nr"/>)", "Nr"},
    };
    // Keeps the packet up to and including the 9-character "<ROWDATA>" tag, so each bad row stands
    // in for the good ones.
    const QByteArray head = packet.left(packet.indexOf("<ROWDATA>") + 9);
    for (const auto& c : bad) {
        TTableData kept = sentinelTable();
        try {
            loadTableBytes(head + c.row + "</ROWDATA></DATAPACKET>", kept, true, "hand.xml");
            ADD_FAILURE() << c.row << ": accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.expected) && e.message().contains("beschädigt"))
                << c.row << ": " << e.message().toStdString();
        }
        EXPECT_EQ(dump(kept), dump(sentinelTable())) << c.row;
    }
}

} // namespace
