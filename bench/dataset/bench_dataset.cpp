// Measures the dataset against SQLite on the same work in the same run: a million plan lines
// appended, saved, loaded, searched over every field, filtered, walked in index order, sorted on
// two fields and searched by key.
//
//   bench_dataset [record count]      (default 1000000)
//
// Prints "<operation>: ours <ms> ms, sqlite <ms> ms, ratio <ours/sqlite>" per operation and then
// "peak memory: <MB> MB", our peak resident memory taken before SQLite runs, and
// "memory: ours <MB> MB, sqlite <MB> MB, ratio <ours/sqlite>": the resident memory our part grew by
// at its peak, from just before the table is built, against SQLite's own high-water mark after the
// same work. Exits with 1 when the two engines disagree on a result.
#include "data/dbfilter.h"
#include "dataset/clientdataset.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Amounts are stored as raw ten-thousandths, so "[Betrag] > 100" is the same test as SQLite's
// "Betrag > 1000000" (100 × 10000); "like '1%'" keeps numbers starting with 1.
const char* const kFilter = "[Betrag] > 100 and [Nr] like '1%'";
// The text of the last line only: the search over every field finds it at the very end.
const char* const kLastText = "Zuletzt gesucht";
// Lowercase on purpose: SQLite's LIKE ignores ASCII case, so "%zuletzt%" matches "Zuletzt
// gesucht"; none of the words in kWords contain it.
const char* const kSearchValue = "zuletzt";
// The number of keys drawn for Locate; main's label "locate 1000 keys" assumes this value.
constexpr int kLocateCount = 1000;

// splitmix64: the same sequence on every run and for both engines.
class Rng {
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    // Each call adds a fixed step to the state and mixes the result, so a given seed always yields
    // the same sequence; runOurs, runSqlite and locateKeys all seed 42 and therefore see identical
    // lines.
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Plain modulo; n must be above zero. For example, below(6) yields 0..5.
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 m_state;
};

const char* const kWords[] = {"Lohn",     "Miete",      "Energie", "Telefon",  "Versicherung", "Steuern",
                              "Benzin",   "Ferien",     "Sport",   "Kleider",  "Zeitungen",    "Sparen",
                              "Haushalt", "Ausbildung", "Auto",    "Internet", "Geschenke",    "Arzt"};
// 18 words, so below(kWordCount) picks any of them.
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

// One plan line, written into reused buffers so that generating costs next to nothing.
struct Line {
    // Up to six digits plus the terminator, matching the six-character Nr field.
    char nr[8];
    std::string text;
    int count = 0;
    qint64 amountRaw = 0; // ten-thousandths

    // The last line's text is kLastText, so that the search over all fields has one match, at the end.
    void make(Rng& rng, bool last) {
        // The ordinary line is always drawn first, so the last line consumes the same random
        // numbers and keeps its Nr; locateKeys, which never passes last, stays in step.
        make(rng);
        if (last)
            text = kLastText;
    }

    void make(Rng& rng) {
        // One to six digits. Numbers repeat often (at most 1111110 distinct values), so Locate
        // finds the first of several matches, and both engines only count whether one exists.
        const int digits = 1 + rng.below(6);
        for (int i = 0; i < digits; ++i)
            nr[i] = char('0' + rng.below(10));
        nr[digits] = 0;
        // The buffer is reused between lines, so it is cleared rather than rebuilt.
        text.clear();
        // One to four words joined by single spaces.
        const int words = 1 + rng.below(4);
        for (int i = 0; i < words; ++i) {
            if (i)
                text += ' ';
            text += kWords[rng.below(kWordCount)];
        }
        // Counts from 0 to 52.
        count = rng.below(53);
        amountRaw = (qint64(rng.below(1000000)) - 500000) * 100; // -5000.00 .. 4999.99
    }
};

// The keys Locate looks for: drawn from the generated lines, so every one exists.
std::vector<std::string> locateKeys(int records) {
    // (line number, key slot), walked in line order while the lines are generated once more.
    std::vector<std::pair<int, int>> picks;
    // A separate seed, so choosing lines does not disturb the seed-42 line sequence.
    Rng pick(7);
    // Line numbers may repeat across picks; each pick still gets its own slot.
    for (int i = 0; i < kLocateCount; ++i)
        picks.emplace_back(pick.below(records), i);
    // Sorting by line number allows a single generation pass; the slot restores the drawn order
    // afterwards.
    std::sort(picks.begin(), picks.end());
    std::vector<std::string> keys(picks.size());
    Rng rng(42);
    Line line;
    size_t next = 0;
    // Stops generating as soon as every pick is filled, often well before the last record.
    for (int i = 0; i < records && next < picks.size(); ++i) {
        line.make(rng);
        // Several picks can fall on the same line, so this loop fills all of them before moving
        // on.
        for (; next < picks.size() && picks[next].first == i; ++next)
            keys[size_t(picks[next].second)] = line.nr;
    }
    return keys;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double timed(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return msSince(start);
}

// A "Vm...:" figure of /proc/self/status in MB; -1 when it cannot be read.
double statusMb(const QByteArray& key) {
    // Linux only; any other system gets -1 for every memory figure.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// VmHWM is the highest resident size since start or since the last reset.
double peakResidentMb() {
    return statusMb("VmHWM:");
}

// Sets the resident high-water mark back to the present resident size and returns that size.
double restartResidentPeak() {
    // Writing "5" to clear_refs resets VmHWM to the current resident size. Without that, the
    // memory figure would be meaningless, so the run stops with 2.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::fprintf(stderr, "cannot reset the resident peak\n");
        std::exit(2);
    }
    clear.close();
    return statusMb("VmRSS:");
}

struct Results {
    // Times in ms, one per printed operation.
    double append = 0, save = 0, load = 0, search = 0, filter = 0, index = 0, sort = 0, locate = 0;
    // Counts that main compares between the two engines; -1 marks a walk that read no text.
    qint64 filterCount = 0, walked = 0, located = 0, foundAt = 0, sortWalked = 0;
    double memoryMb = 0; // grown at the peak (ours) or the engine's high-water mark (SQLite)
};

Results runOurs(int records, const std::vector<std::string>& keys, const QString& file) {
    Results r;
    // The baseline is taken before the table exists, so the memory figure is the growth caused by
    // our work.
    const double startMb = restartResidentPeak();
    {
        // Lives only until the save, so loading starts from an empty dataset and the built table
        // is freed first.
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("Nr"), ftString, 6);
        ds.FieldDefs().Add(QStringLiteral("Bezeichnung"), ftString, 255);
        ds.FieldDefs().Add(QStringLiteral("Anzahl"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("Betrag"), ftCurrency);
        ds.CreateDataSet();
        // Field pointers are fetched once, outside the clock, so the loop times only appending and
        // posting.
        TField* nr = ds.Fields(0);
        TField* text = ds.Fields(1);
        TField* count = ds.Fields(2);
        TField* amount = ds.Fields(3);
        r.append = timed([&] {
            Rng rng(42);
            Line line;
            for (int i = 0; i < records; ++i) {
                // Only the final line gets kLastText, so the search must cross every record to
                // find it.
                line.make(rng, i == records - 1);
                ds.Append();
                nr->SetAsString(QString::fromLatin1(line.nr));
                text->SetAsString(QString::fromLatin1(line.text.data(), qsizetype(line.text.size())));
                count->SetAsInteger(line.count);
                amount->SetAsCurrency(TCurrency::fromRaw(line.amountRaw));
                ds.Post();
            }
        });
        r.save = timed([&] { ds.SaveToFile(file); });
    }

    // A new dataset; the load from file is all that is timed here.
    TClientDataSet ds;
    r.load = timed([&] { ds.LoadFromFile(file); });

    // The tool dialog's search: every field's texts, not whole values only, from the first record.
    r.search = timed([&] {
        // foundAt stays 0 when nothing is found, and then no longer equals SQLite's rowid.
        if (dbSearch(&ds, QStringLiteral("*=") + QLatin1String(kSearchValue), 0, false))
            r.foundAt = ds.RecNo();
    });

    r.filter = timed([&] {
        ds.SetFilter(QString::fromLatin1(kFilter));
        ds.SetFiltered(true);
        // RecordCount is read while the filter is on, so it counts only the matching records.
        r.filterCount = ds.RecordCount();
    });
    // Switched off so the walks and Locate below see every record.
    ds.SetFiltered(false);

    r.index = timed([&] {
        // Setting the index is inside the clock, just as SQLite's CREATE INDEX is.
        ds.SetIndexFieldNames(QStringLiteral("Nr"));
        TField* nr = ds.FieldByName(QStringLiteral("Nr"));
        qint64 length = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            length += nr->AsString().size();
            ++r.walked;
        }
        // The summed length forces every value to be read. An empty result turns into -1, which
        // cannot equal a real count.
        if (length == 0)
            r.walked = -1;
    });

    // The sort page's order "Nr;Betrag" on the client dataset, then a walk.
    r.sort = timed([&] {
        ds.SetIndexFieldNames(QStringLiteral("Nr;Betrag"));
        TField* nr = ds.FieldByName(QStringLiteral("Nr"));
        TField* amount = ds.FieldByName(QStringLiteral("Betrag"));
        qint64 length = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // Betrag is read too, so the second sort field is touched as SQLite's loop touches it.
            length += nr->AsString().size() + (amount->AsCurrency().raw() != 0 ? 1 : 0);
            ++r.sortWalked;
        }
        if (length == 0)
            r.sortWalked = -1;
    });

    r.locate = timed([&] {
        // Runs on the dataset still ordered by "Nr;Betrag" from the sort step.
        for (const std::string& key : keys)
            if (ds.Locate(QStringLiteral("Nr"), QString::fromLatin1(key.c_str())))
                ++r.located;
    });
    r.memoryMb = peakResidentMb() - startMb;
    return r;
}

void check(int rc, int expected, sqlite3* db, const char* what) {
    if (rc != expected) {
        // Any SQLite failure ends the run with 2, separate from the 1 that means the results
        // disagree.
        std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

void exec(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK, db, sql);
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK, db, sql);
    return st;
}

Results runSqlite(int records, const std::vector<std::string>& keys, const QString& file) {
    Results r;
    // Resets SQLite's memory high-water mark, so the figure read at the end covers only this run.
    sqlite3_memory_highwater(1);
    sqlite3* db = nullptr;
    // An in-memory database, so both engines start with the table held in RAM.
    check(sqlite3_open(":memory:", &db), SQLITE_OK, db, "open");
    // Betrag holds the same raw ten-thousandths as the currency field.
    exec(db, "CREATE TABLE plan (Nr TEXT, Bezeichnung TEXT, Anzahl INTEGER, Betrag INTEGER)");

    r.append = timed([&] {
        sqlite3_stmt* insert = prepare(db, "INSERT INTO plan VALUES (?, ?, ?, ?)");
        // One transaction around all inserts. Without it, each row would commit on its own.
        exec(db, "BEGIN");
        Rng rng(42);
        Line line;
        for (int i = 0; i < records; ++i) {
            line.make(rng, i == records - 1);
            // SQLITE_TRANSIENT makes SQLite copy the text, since the line's buffers are
            // overwritten on the next pass.
            sqlite3_bind_text(insert, 1, line.nr, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, line.text.data(), int(line.text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, line.count);
            sqlite3_bind_int64(insert, 4, line.amountRaw);
            check(sqlite3_step(insert), SQLITE_DONE, db, "insert");
            // The statement is reset so it can be bound again for the next row.
            sqlite3_reset(insert);
        }
        exec(db, "COMMIT");
        sqlite3_finalize(insert);
    });

    const QByteArray fileName = file.toUtf8();
    // Saving copies the in-memory database into the file through the backup API.
    r.save = timed([&] {
        sqlite3* out = nullptr;
        check(sqlite3_open(fileName.constData(), &out), SQLITE_OK, out, "open file");
        sqlite3_backup* backup = sqlite3_backup_init(out, "main", db, "main");
        // -1 copies all pages in a single step.
        check(sqlite3_backup_step(backup, -1), SQLITE_DONE, out, "backup");
        sqlite3_backup_finish(backup);
        sqlite3_close(out);
    });

    // Loading opens the file and reads every column of every row, so SQLite does comparable work
    // to our LoadFromFile.
    r.load = timed([&] {
        sqlite3* in = nullptr;
        check(sqlite3_open(fileName.constData(), &in), SQLITE_OK, in, "open file");
        sqlite3_stmt* all = prepare(in, "SELECT Nr, Bezeichnung, Anzahl, Betrag FROM plan");
        qint64 sum = 0;
        while (sqlite3_step(all) == SQLITE_ROW) {
            sum += sqlite3_column_bytes(all, 0) + sqlite3_column_bytes(all, 1);
            sum += sqlite3_column_int(all, 2) + sqlite3_column_int64(all, 3);
            (void)sqlite3_column_text(all, 0);
            (void)sqlite3_column_text(all, 1);
        }
        sqlite3_finalize(all);
        sqlite3_close(in);
        if (sum == 0)
            std::fprintf(stderr, "sqlite: nothing loaded\n");
    });

    // LIMIT 1 stops at the first match, as our search does. Anzahl and Betrag are matched as text.
    r.search = timed([&] {
        sqlite3_stmt* st = prepare(db, "SELECT rowid FROM plan WHERE Nr LIKE ?1 OR Bezeichnung LIKE ?1 OR "
                                       "Anzahl LIKE ?1 OR Betrag LIKE ?1 LIMIT 1");
        const std::string pattern = std::string("%") + kSearchValue + "%";
        sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            r.foundAt = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    });

    r.filter = timed([&] {
        // 1000000 raw is 100.00, the same limit as kFilter.
        sqlite3_stmt* st = prepare(db, "SELECT count(*) FROM plan WHERE Betrag > 1000000 AND Nr LIKE '1%'");
        check(sqlite3_step(st), SQLITE_ROW, db, "count");
        r.filterCount = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    });

    r.index = timed([&] {
        // Building the index is part of the timed work.
        exec(db, "CREATE INDEX plan_nr ON plan (Nr)");
        sqlite3_stmt* st = prepare(db, "SELECT Nr FROM plan ORDER BY Nr");
        qint64 length = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            (void)sqlite3_column_text(st, 0);
            length += sqlite3_column_bytes(st, 0);
            ++r.walked;
        }
        sqlite3_finalize(st);
        if (length == 0)
            r.walked = -1;
    });

    r.sort = timed([&] {
        sqlite3_stmt* st = prepare(db, "SELECT Nr, Betrag FROM plan ORDER BY Nr, Betrag");
        qint64 length = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            (void)sqlite3_column_text(st, 0);
            // Mirrors our sort loop's sum, so both sides read the same values.
            length += sqlite3_column_bytes(st, 0) + (sqlite3_column_int64(st, 1) != 0 ? 1 : 0);
            ++r.sortWalked;
        }
        sqlite3_finalize(st);
        if (length == 0)
            r.sortWalked = -1;
    });

    r.locate = timed([&] {
        // Runs after plan_nr exists, so the lookup can use that index.
        sqlite3_stmt* st = prepare(db, "SELECT rowid FROM plan WHERE Nr = ? LIMIT 1");
        for (const std::string& key : keys) {
            // SQLITE_STATIC is enough, since each key string outlives its step and reset.
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                ++r.located;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    });
    r.memoryMb = double(sqlite3_memory_highwater(0)) / (1024.0 * 1024.0);
    sqlite3_close(db);
    return r;
}

// A SQLite time of zero prints ratio 0 instead of dividing by it.
void printLine(const char* operation, double ours, double sqlite) {
    std::printf("%s: ours %.1f ms, sqlite %.1f ms, ratio %.2f\n", operation, ours, sqlite,
                sqlite > 0 ? ours / sqlite : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi yields 0 for non-numeric text, which then leads to the usage message.
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    if (records <= 0) {
        std::fprintf(stderr, "usage: bench_dataset [record count]\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    // Keys are drawn before either run, so both engines look up the same numbers in the same
    // order.
    const std::vector<std::string> keys = locateKeys(records);

    const Results ours = runOurs(records, keys, dir.filePath(QStringLiteral("plan.kx")));
    // Read after our part and before SQLite starts, so this peak covers only our work since the
    // reset.
    const double peakMb = peakResidentMb();
    const Results lite = runSqlite(records, keys, dir.filePath(QStringLiteral("plan.db")));

    printLine("append and post", ours.append, lite.append);
    printLine("save to file", ours.save, lite.save);
    printLine("load from file", ours.load, lite.load);
    printLine("search all fields", ours.search, lite.search);
    printLine("filter and count", ours.filter, lite.filter);
    printLine("index and walk", ours.index, lite.index);
    printLine("sort two fields", ours.sort, lite.sort);
    printLine("locate 1000 keys", ours.locate, lite.locate);
    std::printf("peak memory: %.0f MB\n", peakMb);
    std::printf("memory: ours %.1f MB, sqlite %.1f MB, ratio %.2f\n", ours.memoryMb, lite.memoryMb,
                lite.memoryMb > 0 ? ours.memoryMb / lite.memoryMb : 0.0);

    // Our counts go to standard error, so a run that lost its data is visible next to the timings.
    std::fprintf(stderr, "filter count %lld, records walked %lld, keys located %lld\n",
                 (long long)ours.filterCount, (long long)ours.walked, (long long)ours.located);
    bool agree = true;
    auto same = [&agree](const char* what, qint64 a, qint64 b) {
        if (a != b) {
            std::fprintf(stderr, "results differ (%s): ours %lld, sqlite %lld\n", what, (long long)a,
                         (long long)b);
            agree = false;
        }
    };
    same("filter count", ours.filterCount, lite.filterCount);
    same("records walked", ours.walked, lite.walked);
    same("keys located", ours.located, lite.located);
    same("search found at", ours.foundAt, lite.foundAt);
    same("records walked sorted", ours.sortWalked, lite.sortWalked);
    // 0 when every compared count agrees, 1 otherwise; setup failures have already exited with 2.
    return agree ? 0 : 1;
}
