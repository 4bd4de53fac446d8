// The record order on random changes, against a plain list sorted and filtered the simple way.
#include "dataset/clientdataset.h"
#include "dataset/recordorder_p.h"
#include "planfixture.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

constexpr int T = 0; // text
constexpr int N = 1; // integer
constexpr int F = 2; // float

// Shows the records whose integer is null or not divisible by divisor.
class TestFilter : public TRecordFilter {
public:
    explicit TestFilter(const TTableData& data) : m_data(data) {}
    bool on = false;
    int divisor = 2;
    bool restricts() const override { return on; }
    bool passes(int slot) override { return shows(slot); }
    bool shows(int slot) const {
        return !on || m_data.isNull(slot, N) || m_data.intAt(slot, N) % divisor != 0;
    }

private:
    const TTableData& m_data;
};

// Orders two records the simple way: field by field (null first, then by value; text by code
// unit), then by slot.
bool referenceLess(const TTableData& t, const std::vector<int>& fields, int a, int b) {
    for (int f : fields) {
        const bool na = t.isNull(a, f);
        const bool nb = t.isNull(b, f);
        if (na != nb)
            return na;
        if (na)
            continue;
        if (f == T && t.textAt(a, f).toString() != t.textAt(b, f).toString())
            return t.textAt(a, f).toString() < t.textAt(b, f).toString();
        if (f == N && t.intAt(a, f) != t.intAt(b, f))
            return t.intAt(a, f) < t.intAt(b, f);
        if (f == F && t.floatAt(a, f) != t.floatAt(b, f))
            return t.floatAt(a, f) < t.floatAt(b, f);
    }
    return a < b;
}

bool cellEquals(const TTableData& t, int slot, int f, const TCell& c) {
    if (t.isNull(slot, f) || c.null)
        return t.isNull(slot, f) && c.null;
    if (f == T)
        return t.textAt(slot, f).toString() == c.t;
    if (f == N)
        return t.intAt(slot, f) == c.i;
    return t.floatAt(slot, f) == c.f;
}

class RandomOrder {
public:
    explicit RandomOrder(quint32 seed) : rng(seed) {
        TFieldDefs defs;
        defs.Add(QStringLiteral("T"), ftString, 20);
        defs.Add(QStringLiteral("N"), ftLargeint);
        defs.Add(QStringLiteral("F"), ftFloat);
        data.reset(defs);
    }

    QRandomGenerator rng;
    TTableData data;
    TestFilter filter{data};
    TRecordOrder order{data, filter};
    std::vector<int> natural;     // live slots in the order of appending and inserting
    std::vector<int> index;       // the index fields the order was given
    std::vector<qint64> idsTaken; // every id handed out, live or not

    int pick(int n) { return int(rng.bounded(quint32(n))); }

    // Short texts in Latin-1 mostly, sometimes one unit above it; lengths around the key's seven.
    QString randomText() {
        static const char16_t units[] = {u'a', u'b', u'B', u'\u00e4', u'\u03a9', u'0'};
        QString s;
        const int len = pick(10);
        for (int i = 0; i < len; ++i)
            s.append(QChar(units[pick(pick(8) == 0 ? 6 : 5)]));
        return s;
    }

    TCell randomCell(int f) {
        TCell c;
        if (pick(8) == 0)
            return c;
        c.null = false;
        if (f == T) {
            c.t = randomText();
        } else if (f == N) {
            const int r = pick(20);
            c.i = r == 0   ? std::numeric_limits<qint64>::min()
                  : r == 1 ? std::numeric_limits<qint64>::max()
                           : qint64(pick(9)) - 4;
        } else {
            c.f = double(pick(5)) * 0.75 - 1.5;
        }
        return c;
    }

    TCell cellOf(int slot, int f) const {
        TCell c;
        c.null = data.isNull(slot, f);
        if (!c.null) {
            c.t = f == T ? data.textAt(slot, f).toString() : QString();
            c.i = f == N ? data.intAt(slot, f) : 0;
            c.f = f == F ? data.floatAt(slot, f) : 0.0;
        }
        return c;
    }

    static void setCellIn(TTableData& table, int slot, int f, const TCell& c) {
        if (c.null)
            table.setNull(slot, f);
        else if (f == T)
            table.setText(slot, f, c.t);
        else if (f == N)
            table.setInt(slot, f, c.i);
        else
            table.setFloat(slot, f, c.f);
    }

    void setCell(int slot, int f, const TCell& c) { setCellIn(data, slot, f, c); }

    void randomValues(int slot) {
        for (int f : {T, N, F})
            setCell(slot, f, randomCell(f));
    }

    std::vector<int> expectedOrder() const {
        std::vector<int> v = natural;
        if (!index.empty())
            std::sort(v.begin(), v.end(), [this](int a, int b) { return referenceLess(data, index, a, b); });
        return v;
    }

    std::vector<int> expectedVisible() const {
        std::vector<int> v;
        for (int slot : expectedOrder())
            if (filter.shows(slot))
                v.push_back(slot);
        return v;
    }

    // The visible records that come before slot's place in the expected order.
    int shownBefore(int slot) const {
        int n = 0;
        for (int s : expectedOrder()) {
            if (s == slot)
                break;
            if (filter.shows(s))
                ++n;
        }
        return n;
    }

    // Reads only through count() and slotAt(), which must not need the list settled.
    void compareRows(const std::vector<int>& expected) {
        ASSERT_EQ(order.recordCount(), int(natural.size()));
        ASSERT_EQ(order.count(), int(expected.size()));
        for (int i = 0; i < order.count(); ++i)
            ASSERT_EQ(order.slotAt(i), expected[size_t(i)]) << "row " << i;
    }

    void compareAll() {
        const std::vector<int> expected = expectedVisible();
        compareRows(expected);
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_EQ(order.visibleSlots(), expected);
        if (index.empty()) {
            const std::vector<int>* rows = order.naturalRows();
            ASSERT_NE(rows, nullptr);
            ASSERT_EQ(*rows, natural);
        } else {
            ASSERT_EQ(order.naturalRows(), nullptr);
        }
        // find: shown, hidden and deleted slots.
        for (int k = 0; k < 4 && data.slotCount() > 0; ++k) {
            const int slot = pick(data.slotCount());
            const auto it = std::find(expected.begin(), expected.end(), slot);
            ASSERT_EQ(order.find(slot), it == expected.end() ? -1 : int(it - expected.begin()));
        }
        // findSlotById: live, deleted and never used ids.
        for (int k = 0; k < 3 && !idsTaken.empty(); ++k) {
            const qint64 id = k == 2 ? qint64(1) << 40 : idsTaken[size_t(pick(int(idsTaken.size())))];
            int want = -1;
            for (int s = 0; s < data.slotCount(); ++s)
                if (data.idOf(s) == id && data.isLive(s))
                    want = s;
            ASSERT_EQ(order.findSlotById(id), want) << "id " << id;
        }
        // locate: keys of a shown record, and random ones.
        for (int k = 0; k < 4 && !index.empty(); ++k) {
            std::vector<TCell> key;
            const int width = 1 + pick(int(index.size()));
            const int from = expected.empty() || k % 2 ? -1 : expected[size_t(pick(int(expected.size())))];
            for (int i = 0; i < width; ++i)
                key.push_back(from >= 0 ? cellOf(from, index[size_t(i)]) : randomCell(index[size_t(i)]));
            int want = -1;
            for (size_t pos = 0; pos < expected.size() && want < 0; ++pos) {
                bool match = true;
                for (int i = 0; i < width && match; ++i)
                    match = cellEquals(data, expected[pos], index[size_t(i)], key[size_t(i)]);
                if (match)
                    want = int(pos);
            }
            ASSERT_EQ(order.locate(key), want) << "width " << width << " from slot " << from;
        }
    }

    void append() {
        for (int k = pick(6); k >= 0 && !testing::Test::HasFatalFailure(); --k)
            appendOne();
    }

    void appendOne() {
        const int slot = data.appendSlot();
        idsTaken.push_back(data.idOf(slot));
        randomValues(slot);
        natural.push_back(slot);
        const TRecordOrder::Placement placed = order.insert(slot, -1, order.count());
        ASSERT_EQ(placed.shown, filter.shows(slot));
        ASSERT_EQ(placed.pos, shownBefore(slot));
    }

    // A new record before the one at visible position pos (or at the end), as Insert does.
    void insertAt(int pos) {
        const std::vector<int> before = expectedVisible();
        const int orderPos = index.empty() ? order.orderPosAt(pos) : -1;
        const int slot = data.appendSlot();
        idsTaken.push_back(data.idOf(slot));
        randomValues(slot);
        if (index.empty() && pos < int(before.size()))
            natural.insert(std::find(natural.begin(), natural.end(), before[size_t(pos)]), slot);
        else
            natural.push_back(slot);
        const TRecordOrder::Placement placed = order.insert(slot, orderPos, pos);
        ASSERT_EQ(placed.shown, filter.shows(slot));
        ASSERT_EQ(placed.pos, shownBefore(slot));
    }

    void edit(int pos) {
        const int slot = order.slotAt(pos);
        const int hint = pick(3) == 0 ? -1 : (pick(4) == 0 ? pick(order.count()) : pos);
        const TRecordOrder::Spot was = order.spotOf(slot, hint);
        for (int f : {T, N, F})
            if (pick(2) == 0)
                setCell(slot, f, randomCell(f));
        const TRecordOrder::Placement placed = order.update(slot, was);
        ASSERT_EQ(placed.shown, filter.shows(slot));
        // A record that left the visible list names the place it left.
        ASSERT_EQ(placed.pos, placed.shown ? shownBefore(slot) : pos);
    }

    // Deletes a run of records the way a walk does: at the same position, the one before, or near.
    void deleteRun() {
        std::vector<int> expected = expectedVisible();
        int pos = pick(order.count());
        for (int left = 1 + pick(40); left > 0 && order.count() > 0; --left) {
            pos = std::clamp(pos, 0, order.count() - 1);
            const int slot = order.slotAt(pos);
            ASSERT_EQ(slot, expected[size_t(pos)]);
            data.kill(slot);
            order.removeAt(pos);
            natural.erase(std::find(natural.begin(), natural.end(), slot));
            expected.erase(expected.begin() + pos);
            compareRows(expected);
            if (testing::Test::HasFatalFailure())
                return;
            const int step = pick(6);
            pos = step < 3 ? pos : (step < 5 ? pos - 1 : pos + pick(7) - 3);
        }
    }

    void changeIndex() {
        static const std::vector<std::vector<int>> choices = {{}, {T}, {N}, {F}, {T, N}, {N, T}, {T, F, N}};
        index = choices[size_t(pick(int(choices.size())))];
        order.setIndexFields(index);
        if (index.empty()) {
            order.sortBySlot();
            std::sort(natural.begin(), natural.end());
        } else {
            order.sort();
        }
        order.rebuildVisible();
    }

    // Replaces the table by one holding the live records in their own order with their ids, as
    // loading a saved table does: the ids no longer ascend with the slots.
    void reload() {
        TTableData loaded;
        loaded.reset(data.defs());
        for (int slot : natural) {
            const int to = loaded.appendSlot(data.idOf(slot));
            for (int f : {T, N, F})
                setCellIn(loaded, to, f, cellOf(slot, f));
        }
        loaded.setNextId(data.nextId());
        data = std::move(loaded);
        order.reset();
        natural.clear();
        for (int s = 0; s < data.slotCount(); ++s)
            natural.push_back(s);
        if (index.empty())
            order.sortBySlot();
        else
            order.sort();
        order.rebuildVisible();
    }

    void compact() {
        const std::vector<int> map = data.compact();
        order.renumber(map);
        for (int& slot : natural)
            slot = map[size_t(slot)];
    }

    void step() {
        // The table stays between a few dozen and a few hundred records.
        const int op = order.count() < 20 ? 0 : (order.count() > 300 ? 99 : pick(100));
        if (op < 25)
            append();
        else if (op < 40)
            insertAt(pick(order.count() + 1));
        else if (op < 62)
            edit(pick(order.count()));
        else if (op < 72)
            deleteRun();
        else if (op < 80) {
            filter.on = pick(3) != 0;
            filter.divisor = 2 + pick(3);
            order.rebuildVisible();
        } else if (op < 86) {
            changeIndex();
        } else if (op < 90) {
            order.sort(); // as Refresh does: the same order again
            order.rebuildVisible();
        } else if (op < 95) {
            compact();
        } else if (op < 96) {
            reload();
        } else {
            deleteRun();
        }
    }
};

TEST(RecordOrder, RandomChangesMatchThePlainList) {
    for (quint32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RandomOrder r(seed);
        r.order.reset();
        for (int i = 0; i < 1000; ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            r.step();
            if (testing::Test::HasFatalFailure())
                return;
            r.compareAll();
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

// The dataset keeps its order list over Close and Open, also when a filter hid records at closing.
TEST(RecordOrder, ReopenedDatasetKeepsInsertedRecordsInPlaceUnderAFilter) {
    TClientDataSet ds;
    definePlanFields(ds);
    ds.CreateDataSet();
    for (const char* nr : {"a", "b", "c"})
        addLine(ds, QString::fromLatin1(nr));
    ds.SetRecNo(2);
    ds.Insert();
    ds.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("x"));
    ds.Post();
    ds.SetFilter(QStringLiteral("[Nr] <> 'b'"));
    ds.SetFiltered(true);
    ds.Close();
    ds.Open();
    EXPECT_EQ(column(ds), "a,x,c");
    ds.SetFiltered(false);
    EXPECT_EQ(column(ds), "a,x,b,c");
}

} // namespace
