#include "common/localefmt.h"
#include "dataset/clientdataset.h"
#include "planfixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.FieldDefs().Add(QStringLiteral("Id"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("Datum"), ftDate);
        ds.FieldDefs().Add(QStringLiteral("Bild"), ftBlob);
        ds.FieldDefs().Add(QStringLiteral("Notiz"), ftMemo);
        ds.FieldDefs().Add(QStringLiteral("Aktiv"), ftBoolean);
        ds.CreateDataSet();
    }
    void add(int id, const QString& date, bool active) {
        ds.Append();
        ds.Fields(0)->SetAsInteger(id);
        ds.Fields(1)->SetAsString(date);
        ds.Fields(4)->SetAsBoolean(active);
        ds.Post();
    }
    TFormatSettingsScope locale{germanFormatSettings()};
    TClientDataSet ds;
};

TEST_F(FieldsTest, BlobAndMemoContentGoesThroughStreamsAndFiles) {
    QTemporaryDir dir;
    const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\xff", 10);
    add(1, QString(), true);
    ds.Edit();
    auto* bild = static_cast<TBlobField*>(ds.Fields(2));
    auto* notiz = static_cast<TBlobField*>(ds.Fields(3));
    ASSERT_TRUE(bild->IsBlob() && notiz->IsBlob());
    QBuffer in;
    in.setData(bytes);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    bild->LoadFromStream(in);
    notiz->SetAsString(QStringLiteral("Grüße\nZeile 2"));
    ds.Post();
    EXPECT_EQ(bild->BlobSize(), 10);
    EXPECT_EQ(bild->AsBytes(), bytes);

    const QString file = dir.filePath(QStringLiteral("bild.png"));
    bild->SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    notiz->SaveToFile(dir.filePath(QStringLiteral("notiz.txt")));

    add(2, QString(), false);
    ds.Edit();
    bild->LoadFromFile(file);
    notiz->LoadFromFile(dir.filePath(QStringLiteral("notiz.txt")));
    ds.Post();
    EXPECT_EQ(bild->AsBytes(), bytes);
    EXPECT_EQ(str(notiz->AsString()), "Grüße\nZeile 2");

    ds.Edit();
    EXPECT_THROW(bild->LoadFromFile(dir.filePath(QStringLiteral("fehlt.png"))), EDatabaseError);
    EXPECT_EQ(bild->AsBytes(), bytes) << "a failed load leaves the content";
    EXPECT_THROW(bild->SaveToFile(dir.filePath(QStringLiteral("kein/ordner/bild.png"))), EDatabaseError);
}

TEST_F(FieldsTest, DateAndBooleanFiltersReadTheLocalesForms) {
    add(1, QStringLiteral("31.12.2023"), true);
    add(2, QStringLiteral("15.01.2024"), false);
    add(3, QStringLiteral("01.03.2024"), true);
    add(4, QString(), true);
    EXPECT_EQ(str(ds.Fields(1)->AsString()), "");
    ds.First();
    EXPECT_EQ(str(ds.Fields(1)->AsString()), "31.12.2023");
    EXPECT_EQ(ds.Fields(1)->Value().toDateTime().date(), QDate(2023, 12, 31));

    const struct {
        const char* filter;
        const char* ids;
    } cases[] = {
        {"[Datum] >= '15.01.2024'", "2,3"},
        {"[Datum] < '2024-01-15'", "1"},
        {"[Aktiv] = -1 and not [Datum] is null", "1,3"},
        {"[Aktiv] = false or [Datum] is null", "2,4"},
    };
    ds.SetFiltered(true);
    for (const auto& c : cases) {
        ds.SetFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(column(ds, QStringLiteral("Id")), c.ids) << c.filter;
    }
}

TEST_F(FieldsTest, RefreshReappliesTheFilterAndKeepsTheCurrentRecord) {
    for (int id = 1; id <= 4; ++id)
        add(id, QString(), true);
    int limit = 10;
    ds.OnFilterRecord = [&limit](TDataSet* d) { return d->Fields(0)->AsInteger() <= limit; };
    ds.SetFiltered(true);
    ds.SetRecNo(2);
    limit = 3;
    EXPECT_EQ(ds.RecordCount(), 4) << "the filter is applied again only on Refresh";
    ds.Refresh();
    EXPECT_EQ(column(ds, QStringLiteral("Id")), "1,2,3");
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 2);
    limit = 1;
    ds.Refresh();
    EXPECT_EQ(column(ds, QStringLiteral("Id")), "1");
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 1);
}

} // namespace
