/*
 * Tests how TClientDataSet keeps its table in a file: when Close and destruction write it, how
 * LoadFromFile keeps or retires field objects and bookmarks, and that a table whose load failed
 * never overwrites its file. ageFile sets a fixed past modification time and untouchedSinceAged
 * compares with it, so a rewrite shows at once. PlanFileTest gives each test a fresh temporary
 * directory and a reopen helper that opens a second, Nr-indexed table on the same file, the way a
 * later run would.
 */
#include "dataset/clientdataset.h"
#include "planfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray readFile(const QString& name) {
    QFile f(name);
    // Gives empty bytes when the file cannot be opened, so a missing file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Dates the file back, so that any rewrite shows in its time stamp without waiting.
void ageFile(const QString& name) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A failed ASSERT in this void helper only returns from the helper; the calling test carries
    // on.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
}

bool untouchedSinceAged(const QString& name) {
    // This is exact equality with the time that ageFile set, so any write since then makes it
    // false.
    return QFileInfo(name).lastModified() == QDateTime(QDate(2001, 1, 1), QTime(12, 0));
}

class PlanFileTest : public PlanTest {
protected:
    void SetUp() override {
        PlanTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("planer.kx"));
    }
    // A second table on the same file, as the next program start would open it.
    std::unique_ptr<TClientDataSet> reopen() {
        auto ds = std::make_unique<TClientDataSet>();
        definePlanFields(*ds);
        // The Nr index sorts the text keys, which is why the reopened table reads "1,100" although
        // "100" was added first.
        ds->SetIndexFieldNames(QStringLiteral("Nr"));
        ds->SetFileName(file);
        ds->Open();
        return ds;
    }
    QTemporaryDir dir;
    QString file;
};

// The first Close creates the file even with no change. A table opened and closed unchanged leaves
// both content and time stamp alone. A Delete counts as a change, so the following Close writes
// the file again.
TEST_F(PlanFileTest, CloseWritesOnlyWhenChangedOrWhenTheFileIsMissing) {
    plan->SetFileName(file);
    plan->Close();
    EXPECT_TRUE(QFileInfo::exists(file)) << "a first close creates the file even without a change";

    plan->Open();
    fill({QStringLiteral("100"), QStringLiteral("1")});
    plan->Close();
    ageFile(file);

    auto second = reopen();
    EXPECT_EQ(column(*second), "1,100");
    const QByteArray before = readFile(file);
    second->Close();
    EXPECT_TRUE(untouchedSinceAged(file)) << "an unchanged table is not written back";
    EXPECT_EQ(readFile(file), before);

    second->Open();
    second->Last();
    second->Delete();
    second->Close();
    EXPECT_FALSE(untouchedSinceAged(file));
    EXPECT_EQ(column(*reopen()), "1");
}

// Loading a file with the same field names and types into the open table keeps the field pointers
// and the bookmarks, and brings back the deleted record. A fresh dataset with no definitions takes
// its four fields from the .xml file, and without an index it shows the stored order 2,1,3.
TEST_F(PlanFileTest, LoadKeepsFieldObjectsAndBookmarks) {
    plan->SetIndexFieldNames(QStringLiteral("Nr"));
    fill({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")});
    ASSERT_TRUE(plan->Locate(QStringLiteral("Nr"), QStringLiteral("2")));
    const TBookmark two = plan->GetBookmark();
    TField* nr = plan->FieldByName(QStringLiteral("Nr"));
    plan->SaveToFile(file);
    plan->Delete();
    plan->LoadFromFile(file);
    EXPECT_TRUE(plan->Active());
    EXPECT_EQ(plan->FieldByName(QStringLiteral("Nr")), nr) << "same names and types keep the field objects";
    EXPECT_EQ(column(*plan), "1,2,3");
    plan->GotoBookmark(two);
    EXPECT_EQ(current(*plan), "2");
    EXPECT_EQ(plan->State(), dsBrowse);
    EXPECT_EQ(plan->FieldByName(QStringLiteral("Anzahl"))->AsInteger(), 0) << "a heading has no count";

    const QString xml = dir.filePath(QStringLiteral("plan.xml"));
    plan->SaveToFile(xml);
    auto other = std::make_unique<TClientDataSet>();
    other->LoadFromFile(xml);
    EXPECT_EQ(other->FieldCount(), 4);
    EXPECT_EQ(column(*other), "2,1,3") << "a table without index shows the stored order";
}

// The file holds a single integer field "Nr". Loading it replaces the field set and drops the
// index and filter, since they name a field the file lacks. A TField pointer kept from before the
// load then reads null and throws when written.
TEST_F(PlanFileTest, LoadingOtherFieldsRetiresTheOldFieldObjects) {
    TClientDataSet other;
    other.FieldDefs().Add(QStringLiteral("Nr"), ftInteger);
    other.CreateDataSet();
    other.Append();
    other.Fields(0)->SetAsInteger(7);
    other.Post();
    other.SaveToFile(file);

    fill({QStringLiteral("100")});
    TField* oldText = plan->FieldByName(QStringLiteral("Bezeichnung"));
    plan->SetIndexFieldNames(QStringLiteral("Bezeichnung"));
    plan->SetFilter(QStringLiteral("[Bezeichnung] <> 'x'"));
    plan->SetFiltered(true);
    plan->LoadFromFile(file);
    EXPECT_TRUE(plan->Active()) << "an index and a filter on fields the file lacks are dropped";
    EXPECT_FALSE(plan->Filtered());
    EXPECT_EQ(str(plan->IndexFieldNames()), "");
    EXPECT_EQ(plan->FieldCount(), 1);
    EXPECT_EQ(plan->Fields(0)->AsInteger(), 7);
    // A pointer kept from before reads nothing and cannot write.
    EXPECT_TRUE(oldText->IsNull());
    EXPECT_EQ(str(oldText->AsString()), "");
    plan->Edit();
    EXPECT_THROW(oldText->SetAsString(QStringLiteral("x")), EDatabaseError);
    plan->Cancel();
}

TEST_F(PlanFileTest, TableWhoseLoadFailedIsNeverWrittenBack) {
    fill({QStringLiteral("100")});
    plan->SaveToFile(file);
    QByteArray damaged = readFile(file);
    // Cutting the last seven bytes off a valid file makes it unreadable, so the next load must
    // fail.
    damaged.chop(7);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
    }
    ageFile(file);

    plan->SetFileName(file);
    EXPECT_THROW(plan->LoadFromFile(), EDatabaseError);
    EXPECT_FALSE(plan->Active());
    // The old rows are still there: opening shows them, but they never replace the damaged file.
    plan->Open();
    addLine(*plan, QStringLiteral("200"));
    plan->Close();
    plan.reset();
    EXPECT_TRUE(untouchedSinceAged(file));
    EXPECT_EQ(readFile(file), damaged);
}

TEST_F(PlanFileTest, DestroyingAChangedTableWritesItsFile) {
    plan->SetFileName(file);
    fill({QStringLiteral("1")});
    // Destroying the table writes its changed rows, so no explicit Close is needed.
    plan.reset();
    EXPECT_EQ(column(*reopen()), "1");
}

// EmptyDataSet removes every row but keeps the table open with Bof and Eof both true, and new rows
// can be added straight away.
TEST_F(PlanTest, EmptyDataSetDropsRowsAndStaysOpen) {
    fill({QStringLiteral("10"), QStringLiteral("20")});
    plan->EmptyDataSet();
    EXPECT_TRUE(plan->Active());
    EXPECT_EQ(plan->RecordCount(), 0);
    EXPECT_TRUE(plan->Bof() && plan->Eof());
    fill({QStringLiteral("30")});
    EXPECT_EQ(column(*plan), "30");
}

} // namespace

// Without an index the records show in the order they were put in, Insert placing one before the
// current record; that order, the record ids and so the bookmarks survive saving and loading,
// whether the file is written by SaveToFile or by Close, in either form.
TEST_F(PlanFileTest, InsertedRecordsKeepTheirPlaceThroughSaveAndLoad) {
    // The two names give the two file forms, and each pass starts from an emptied table.
    for (const char* name : {"planer.kx", "planer.xml"}) {
        SCOPED_TRACE(name);
        const QString target = dir.filePath(QString::fromLatin1(name));
        plan->EmptyDataSet();
        fill({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
        ASSERT_TRUE(plan->Locate(QStringLiteral("Nr"), QStringLiteral("20")));
        // Insert places "15" before the current "20", and the later Insert on the first record
        // places "5" before "10", so the stored order is insert order, not key order.
        plan->Insert();
        plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("15"));
        plan->Post();
        const TBookmark inserted = plan->GetBookmark();
        plan->First();
        plan->Insert();
        plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("5"));
        plan->Post();
        ASSERT_TRUE(plan->Locate(QStringLiteral("Nr"), QStringLiteral("30")));
        const TBookmark deleted = plan->GetBookmark();
        plan->Delete();
        ASSERT_EQ(column(*plan), "5,10,15,20");
        std::vector<std::pair<TBookmark, std::string>> marks;
        for (plan->First(); !plan->Eof(); plan->Next())
            marks.emplace_back(plan->GetBookmark(), current(*plan));
        plan->SaveToFile(target);

        // Bookmarks taken before the save still find their records in the loaded table. A record
        // appended there gets an id that none of the old bookmarks has, and the deleted record's
        // bookmark throws.
        TClientDataSet loaded;
        loaded.LoadFromFile(target);
        EXPECT_EQ(column(loaded), "5,10,15,20");
        loaded.GotoBookmark(inserted);
        EXPECT_EQ(current(loaded), "15");
        loaded.Append();
        loaded.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("40"));
        loaded.Post();
        EXPECT_EQ(column(loaded), "5,10,15,20,40");
        EXPECT_FALSE(loaded.GetBookmark() == inserted) << "a new record takes a fresh id";
        marks.emplace_back(loaded.GetBookmark(), "40");
        for (const auto& [mark, nr] : marks) {
            loaded.GotoBookmark(mark);
            EXPECT_EQ(current(loaded), nr);
        }
        EXPECT_THROW(loaded.GotoBookmark(deleted), EDatabaseError);

        // The save on close keeps the order too, and an index only changes what is shown.
        loaded.SetFileName(target);
        loaded.Close();
        TClientDataSet again;
        again.SetIndexFieldNames(QStringLiteral("Nr"));
        again.LoadFromFile(target);
        // The Nr index compares plain text, so "5" sorts after "40"; clearing the index brings
        // back the stored order, which shows that the write on Close kept it.
        EXPECT_EQ(column(again), "10,15,20,40,5");
        again.SetIndexFieldNames(QString());
        EXPECT_EQ(column(again), "5,10,15,20,40");
    }
}
