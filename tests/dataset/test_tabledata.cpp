/*
 * Checks the table storage against results from plain Qt and the standard library. It covers the
 * text column, which keeps each text as either Latin-1 bytes or UTF-16, and the integer column,
 * which keeps earlier values as new ones grow. It also covers slot ids across kill, compact and
 * loading with given ids, text view comparisons and pattern matching in both forms, and the sort
 * that moves keys and values together. Each test builds its data directly, writes through the
 * setters and reads back through at(), operator[], idOf() and the like. A fixed seed keeps the key
 * sort input the same on every run.
 */
#include "dataset/filterlike.h"
#include "dataset/keysort_p.h"
#include "dataset/tabledata.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns texts into std::string so that EXPECT_EQ compares and prints plain strings.
std::string str(const QString& s) {
    return s.toStdString();
}

// Texts of every form the column tells apart: empty, ASCII, Latin-1 beyond ASCII, characters above
// U+00FF, a surrogate pair, and lengths whose prefix takes one, two and three bytes.
std::vector<QString> sampleTexts() {
    // The 9000-unit text ends in U+0100, so it is long and still not Latin-1.
    return {QString(),
            QStringLiteral("Lohn"),
            QStringLiteral("Straße Ä ÿ"),
            QStringLiteral("5 €"),
            QStringLiteral("a\U0001D11Eb"),
            QString(200, u'x'),
            QString(9000, u'ü') + u'\u0100',
            QString(70000, u'q')};
}

TEST(TextColumn, KeepsEveryTextAndItsForm) {
    const std::vector<QString> texts = sampleTexts();
    TTextColumn col;
    for (size_t i = 0; i < texts.size(); ++i)
        col.append();
    // Each text is written into several slots, in an order that shifts the arena's alignment.
    for (size_t round = 0; round < 3; ++round)
        for (size_t i = 0; i < texts.size(); ++i)
            col.set((i + round) % texts.size(), QStringView(texts[i]));
    for (size_t i = 0; i < texts.size(); ++i) {
        // The last round, round 2, wrote texts[i] into slot (i + 2) % 8, so slot j holds texts[(j
        // + 6) % 8]. Slot 0, for example, holds the 9000-unit text.
        const QString& expected = texts[(i + texts.size() - 2) % texts.size()];
        const TTextView v = col.at(i);
        EXPECT_EQ(str(v.toString()), str(expected)) << i;
        // A text is Latin-1 exactly when every UTF-16 unit is below 256, so the euro sign and the
        // surrogate pair make it false.
        bool latin1 = true;
        for (QChar c : expected)
            latin1 = latin1 && c.unicode() < 256;
        EXPECT_EQ(v.isLatin1(), latin1) << i;
    }
    // Wide texts such as "5 €" are still stored here, so the column is not all Latin-1.
    EXPECT_FALSE(col.allLatin1());
    for (size_t i = 0; i < texts.size(); ++i)
        col.set(i, QLatin1StringView("ok"));
    EXPECT_TRUE(col.allLatin1()) << "overwriting the wide texts leaves none";
}

TEST(TextColumn, OverwritesReclaimGarbageWithoutTouchingOtherSlots) {
    TTextColumn col;
    for (int i = 0; i < 3; ++i)
        col.append();
    col.set(0, QStringView(u"erste Zeile"));
    col.set(2, QStringView(u"dritte \u20AC"));
    // Many writes to one slot, each longer than the garbage threshold over the live texts.
    for (int i = 0; i < 2000; ++i) {
        // Each text is the number repeated 40 times, for example 40 units for i = 7 and 120 for i
        // = 123. Each i divisible by 3 adds a euro sign, so the slot switches between Latin-1 and
        // UTF-16 form.
        const QString text =
            QString::number(i).repeated(40) + (i % 3 == 0 ? QStringLiteral("\u20AC") : QString());
        col.set(1, QStringView(text));
        ASSERT_EQ(str(col.at(1).toString()), str(text)) << i;
    }
    // Slots 0 and 2 were written before all the writes to slot 1 and must come through unchanged.
    EXPECT_EQ(str(col.at(0).toString()), "erste Zeile");
    EXPECT_EQ(str(col.at(2).toString()), str(QStringLiteral("dritte \u20AC")));
    // A view into the column itself may be written to another slot, also while the arena grows.
    for (int i = 0; i < 200; ++i) {
        // Each source view points into the column's own storage. After 200 rounds, all three slots
        // must hold slot 1's text.
        col.set(0, col.at(1));
        col.set(2, col.at(0));
    }
    EXPECT_EQ(str(col.at(0).toString()), str(col.at(1).toString()));
    EXPECT_EQ(str(col.at(2).toString()), str(col.at(1).toString()));
    col.clear(0);
    col.clear(1);
    col.clear(2);
    EXPECT_TRUE(col.at(1).isEmpty());
    EXPECT_TRUE(col.allLatin1());
}

TEST(TextColumn, StoresUtf8DirectlyOnlyWhenLatin1AndWellFormed) {
    struct Case {
        QByteArray utf8;
        bool stored;
    };
    const Case cases[] = {
        {"", true},
        {"Miete 2024", true},
        {"\xC3\x84rzte \xC2\xA0\xC3\xBF", true}, // Ärzte, no-break space, ÿ
        {"\xE2\x82\xAC", false},                 // €
        {"\xC3", false},                         // cut short
        {"\xC3\x28", false},                     // no continuation byte
        {"\xC0\x80", false},                     // overlong
        {"\xEF\xBB\xBFx", false},                // U+FEFF
    };
    TTextColumn col;
    col.append();
    col.set(0, QStringView(u"vorher"));
    for (const Case& c : cases) {
        // setUtf8 reports whether it stored the bytes directly, and the hex dump names the failing
        // case. A stored text must read back in Latin-1 form.
        ASSERT_EQ(col.setUtf8(0, c.utf8.constData(), c.utf8.size()), c.stored) << c.utf8.toHex().constData();
        if (c.stored) {
            EXPECT_EQ(str(col.at(0).toString()), str(QString::fromUtf8(c.utf8)));
            EXPECT_TRUE(col.at(0).isLatin1());
        }
    }
    col.set(0, QStringView(u"bleibt"));
    EXPECT_FALSE(col.setUtf8(0, "\xE2\x82\xAC", 3));
    EXPECT_EQ(str(col.at(0).toString()), "bleibt") << "a refused text leaves the slot as it was";
}

TEST(IntColumn, WidensWithoutLosingEarlierValues) {
    const qint64 values[] = {0,
                             127,
                             -128,
                             128,
                             -32768,
                             40000,
                             -2147483648LL,
                             2147483648LL,
                             std::numeric_limits<qint64>::min(),
                             std::numeric_limits<qint64>::max()};
    TIntColumn col;
    std::vector<qint64> expected;
    // The values cross the signed 8-, 16- and 32-bit limits and the 64-bit extremes. After each
    // append, every earlier slot is checked again.
    for (qint64 v : values) {
        col.append(v);
        expected.push_back(v);
        // ~v equals -v - 1, so slot 0 gets -128 after 127 and the maximum after the minimum. At
        // the end it holds ~max, which is the minimum.
        col.set(0, ~v); // an overwrite may widen too
        expected[0] = ~v;
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(col[i], expected[i]) << "after " << v << " at " << i;
    }
    // Slot 1 keeps the second appended value, 127, because only slot 0 was overwritten.
    col.truncate(2);
    EXPECT_EQ(col.size(), 2u);
    EXPECT_EQ(col[1], 127);
}

TEST(TableData, IdsFollowSlotsUntilARecordGoesOrAnIdIsGiven) {
    TFieldDefs defs;
    defs.Add(QStringLiteral("Nr"), ftString, 10);
    defs.Add(QStringLiteral("Anzahl"), ftInteger);
    TTableData t;
    t.reset(defs);
    for (int i = 0; i < 5; ++i) {
        // Slots 0 to 4 get ids 1 to 5. Each slot's text and integer are 10 and 1000 times its slot
        // number.
        const int slot = t.appendSlot();
        t.setText(slot, 0, QString::number(slot * 10));
        t.setInt(slot, 1, slot * 1000);
    }
    t.kill(1);
    t.kill(3);
    // The map gives each old slot its new slot, or -1 for a killed one: old slots 0, 2 and 4
    // become 0, 1 and 2.
    const std::vector<int> map = t.compact();
    EXPECT_EQ(map, (std::vector<int>{0, -1, 1, -1, 2}));
    ASSERT_EQ(t.slotCount(), 3);
    const qint64 ids[] = {1, 3, 5};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(t.idOf(s), ids[s]);
        // The values moved with their records, so each one follows from the id: id 5 came from old
        // slot 4 and carries the text "40".
        EXPECT_EQ(str(t.textAt(s, 0).toString()), std::to_string((ids[s] - 1) * 10));
        EXPECT_EQ(t.intAt(s, 1), (ids[s] - 1) * 1000);
    }
    // Compacting frees slot numbers but not ids, so the next record takes slot 3 and id 6.
    EXPECT_EQ(t.appendSlot(), 3);
    EXPECT_EQ(t.idOf(3), 6);
    EXPECT_TRUE(t.idsAscending());

    TTableData loaded;
    loaded.reset(defs);
    loaded.appendSlot(1);
    loaded.appendSlot(2);
    loaded.appendSlot(7); // an id out of step
    loaded.appendSlot(4);
    const qint64 loadedIds[] = {1, 2, 7, 4};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(loaded.idOf(s), loadedIds[s]);
    EXPECT_FALSE(loaded.idsAscending());
    // After the given ids 1, 2, 7 and 4, the next generated id is 8, one above the highest rather
    // than one above the last.
    EXPECT_EQ(loaded.appendSlot(), 4);
    EXPECT_EQ(loaded.idOf(4), 8);
}

TEST(TextView, ComparesAndMatchesAlikeInBothForms) {
    // Each text as Latin-1 bytes and as UTF-16 must give the answers of QString.
    const QString texts[] = {QString(),
                             QStringLiteral("a"),
                             QStringLiteral("ab"),
                             QStringLiteral("Ab"),
                             QStringLiteral("abc"),
                             QStringLiteral("Ärger"),
                             QStringLiteral("ärger"),
                             QStringLiteral("\u00FFz")};
    // Only the sign of compare() is checked, because QString::compare promises no more than the
    // sign.
    auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
    for (const QString& a : texts) {
        // Every sample text lies within Latin-1, so toLatin1() loses nothing and both forms hold
        // the same text.
        const QByteArray la = a.toLatin1();
        const TTextView forms[] = {TTextView(QLatin1StringView(la)), TTextView(QStringView(a))};
        for (const QString& b : texts) {
            const QByteArray lb = b.toLatin1();
            const TTextView others[] = {TTextView(QLatin1StringView(lb)), TTextView(QStringView(b))};
            for (const TTextView& x : forms) {
                for (const TTextView& y : others) {
                    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                        // cs is nonzero for Qt::CaseSensitive, which labels the failing case.
                        const std::string what = str(a) + " / " + str(b) + (cs ? " cs" : " ci");
                        EXPECT_EQ(sign(x.compare(y, cs)), sign(QString::compare(a, b, cs))) << what;
                        EXPECT_EQ(x.startsWith(y, cs), a.startsWith(b, cs)) << what;
                        EXPECT_EQ(x.endsWith(y, cs), a.endsWith(b, cs)) << what;
                        EXPECT_EQ(x.contains(y, cs), a.contains(b, cs)) << what;
                        // The same pattern, built from b, goes to the view overload as Latin-1
                        // bytes and to the QStringView overload as the reference, and the two
                        // results must agree.
                        const QString pattern = QStringLiteral("%") + b + QStringLiteral("_");
                        const QByteArray lp = pattern.toLatin1();
                        EXPECT_EQ(
                            filterLikeMatch(x, TTextView(QLatin1StringView(lp)), cs == Qt::CaseInsensitive),
                            filterLikeMatch(QStringView(a), QStringView(pattern), cs == Qt::CaseInsensitive))
                            << what;
                    }
                    // Equality must hold across forms too: the Latin-1 "Ärger" equals its UTF-16
                    // form.
                    EXPECT_EQ(x == y, a == b);
                }
            }
        }
    }
}

TEST(KeySort, SortsKeysAndValuesTogether) {
    QRandomGenerator rng(11);
    // Few distinct keys (long runs of ties decided by the value), many distinct keys, presorted
    // and reversed input; the last again with heap sort from the start, the way out of splits
    // that go badly.
    for (int shape = 0; shape < 5; ++shape) {
        const int n = shape == 0 ? 50000 : 20000;
        std::vector<quint64> keys(static_cast<size_t>(n));
        std::vector<int> values(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Shape 0 draws from 5 keys, shape 1 uses random 64-bit keys, and shapes 2 to 4 use i
            // / 3, which rises in runs of three (0, 0, 0, 1, 1, 1 and so on).
            keys[size_t(i)] = shape == 0 ? rng.bounded(5) : (shape == 1 ? rng.generate64() : quint64(i / 3));
            values[size_t(i)] = int(rng.bounded(1000000));
        }
        // Only the keys are reversed and the values stay where they are, so the pairs differ from
        // shape 2.
        if (shape >= 3)
            std::reverse(keys.begin(), keys.end());
        std::vector<std::pair<quint64, int>> expected;
        for (int i = 0; i < n; ++i)
            expected.emplace_back(keys[size_t(i)], values[size_t(i)]);
        // Sorting the pairs lexicographically gives the order that less defines: key first, then
        // value.
        std::sort(expected.begin(), expected.end());
        const auto less = [](quint64 ka, int a, quint64 kb, int b) { return ka != kb ? ka < kb : a < b; };
        if (shape == 4)
            keysort_detail::sortPairs(keys.data(), values.data(), keys.size(), less, 0);
        else
            sortPairs(keys.data(), values.data(), keys.size(), less);
        // Both keys and values must match, which shows that every value moved with its key.
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(keys[size_t(i)], expected[size_t(i)].first) << shape << " at " << i;
            ASSERT_EQ(values[size_t(i)], expected[size_t(i)].second) << shape << " at " << i;
        }
    }
}

} // namespace
