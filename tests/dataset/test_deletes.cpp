// Deleting many records one after another through the dataset's normal calls.
#include "dataset/clientdataset.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Deletes most records of a table through Delete, walking the way the bulk routines do, and checks
// the rows that stay against a plain list: their order, RecordCount, RecNo, bookmarks and searches.
struct ManyDeletesCase {
    const char* name;
    const char* index;  // "" = the order of appending
    const char* filter; // "" = none; else the records deleted are those passing it
    int keepEvery;      // a walk keeps every n-th record and deletes the rest; 0 = delete all shown
    bool backwards;     // the walk goes from the last record to the first
};

TEST(ManyDeletes, RowsOrderAndPositionsStayRight) {
    constexpr int n = 12000; // enough deleted records for the table's slots to be compacted
    const std::vector<ManyDeletesCase> cases = {
        {"forward", "", "", 7, false},
        {"backward", "", "", 5, true},
        {"index", "T", "", 3, false},
        {"index backward", "T", "", 4, true},
        {"filter", "", "[N] >= 1000 and [N] < 11000", 0, false},
        {"filter and index", "T", "[N] >= 1000 and [N] < 11000", 9, false},
    };
    // T sorts the records in another order than appending: 11999 first, 0 last.
    const auto textOf = [](int i) { return QStringLiteral("k%1").arg(n - i, 6, 10, QLatin1Char('0')); };
    for (const ManyDeletesCase& c : cases) {
        SCOPED_TRACE(c.name);
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("T"), ftString, 10);
        ds.CreateDataSet();
        for (int i = 0; i < n; ++i) {
            ds.Append();
            ds.Fields(0)->SetAsInteger(i);
            ds.Fields(1)->SetAsString(textOf(i));
            ds.Post();
        }
        ds.SetIndexFieldNames(QString::fromLatin1(c.index));
        const TBookmark kept = (ds.Locate(QStringLiteral("N"), 0), ds.GetBookmark());
        ds.SetFilter(QString::fromLatin1(c.filter));
        ds.SetFiltered(*c.filter != 0);
        // The expected rows: the shown ones in display order, then the walk's choice.
        std::vector<int> shown;
        for (int row = 0; row < ds.RecordCount(); ++row)
            shown.push_back(ds.ValueAt(row, 0).toInt());
        std::vector<int> expected;
        std::vector<int> walk = shown;
        if (c.backwards)
            std::reverse(walk.begin(), walk.end());
        for (size_t k = 0; k < walk.size(); ++k)
            if (c.keepEvery > 0 && k % size_t(c.keepEvery) == 0)
                expected.push_back(walk[k]);
        if (c.backwards)
            std::reverse(expected.begin(), expected.end());

        size_t k = 0;
        if (c.backwards) {
            for (ds.Last(); !ds.Bof() && ds.RecordCount() > 0; ++k) {
                const bool keep = c.keepEvery > 0 && k % size_t(c.keepEvery) == 0;
                const int recNo = ds.RecNo();
                if (!keep) {
                    ds.Delete();
                    // The cursor moves onto the record that followed, or the new last one.
                    ASSERT_EQ(ds.RecNo(), std::min(recNo, ds.RecordCount()));
                }
                if (recNo == 1)
                    break;
                if (keep)
                    ds.Prior();
                else if (ds.RecNo() == recNo)
                    ds.Prior();
            }
        } else {
            for (ds.First(); !ds.Eof(); ++k) {
                const bool keep = c.keepEvery > 0 && k % size_t(c.keepEvery) == 0;
                if (keep) {
                    ds.Next();
                    continue;
                }
                const int recNo = ds.RecNo();
                ds.Delete();
                if (!ds.Eof()) {
                    ASSERT_EQ(ds.RecNo(), recNo);
                }
            }
        }
        ASSERT_EQ(ds.RecordCount(), int(expected.size()));
        std::vector<int> rows;
        for (ds.First(); !ds.Eof(); ds.Next())
            rows.push_back(ds.Fields(0)->AsInteger());
        EXPECT_EQ(rows, expected);
        for (int recNo : {1, int(expected.size()) / 2, int(expected.size())}) {
            if (recNo < 1 || recNo > int(expected.size()))
                continue;
            ds.SetRecNo(recNo);
            EXPECT_EQ(ds.RecNo(), recNo);
            EXPECT_EQ(ds.Fields(0)->AsInteger(), expected[size_t(recNo - 1)]);
        }

        // The records outside the filter are all still there, in their places.
        ds.SetFiltered(false);
        std::vector<int> all;
        for (int row = 0; row < ds.RecordCount(); ++row)
            all.push_back(ds.ValueAt(row, 0).toInt());
        std::vector<bool> wasShown(size_t(n), false);
        for (int v : shown)
            wasShown[size_t(v)] = true;
        std::vector<int> survivors = expected;
        for (int v = 0; v < n; ++v)
            if (!wasShown[size_t(v)])
                survivors.push_back(v);
        std::sort(survivors.begin(), survivors.end(),
                  [&](int a, int b) { return *c.index ? textOf(a) < textOf(b) : a < b; });
        EXPECT_EQ(all, survivors);
        const bool zeroKept = std::find(survivors.begin(), survivors.end(), 0) != survivors.end();
        EXPECT_EQ(ds.BookmarkValid(kept), zeroKept);
        for (int probe : {survivors.front(), survivors.back(), survivors[survivors.size() / 2]}) {
            ASSERT_TRUE(ds.Locate(QStringLiteral("T"), textOf(probe)));
            EXPECT_EQ(ds.Fields(0)->AsInteger(), probe);
            EXPECT_EQ(ds.RecNo(),
                      int(std::find(survivors.begin(), survivors.end(), probe) - survivors.begin()) + 1);
        }
        std::vector<bool> survives(size_t(n), false);
        for (int v : survivors)
            survives[size_t(v)] = true;
        for (int gone = 0; gone < n; gone += 997)
            if (!survives[size_t(gone)]) {
                EXPECT_FALSE(ds.Locate(QStringLiteral("T"), textOf(gone))) << gone;
            }
    }
}

} // namespace
