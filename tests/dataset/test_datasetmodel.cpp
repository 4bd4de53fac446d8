#include "dataset/datasetmodel.h"
#include "dataset/datasource.h"
#include "planfixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

// The plan table behind a model that a QAbstractItemModelTester watches; every warning the tester
// (or Qt) writes fails the test.
class ModelTest : public PlanTest {
protected:
    void SetUp() override {
        PlanTest::SetUp();
        plan->SetIndexFieldNames(QStringLiteral("Nr"));
        plan->FieldByName(QStringLiteral("Betrag"))->DisplayFormat = QStringLiteral("#0.00");
        addLine(*plan, QStringLiteral("200"), QStringLiteral("Miete"), 12, -1350);
        addLine(*plan, QStringLiteral("100"), QStringLiteral("Lohn"), 13, 4500);
        addLine(*plan, QStringLiteral("104"), QStringLiteral("Sonstiges"), 1, 500);
        plan->First();
        g_warnings.clear();
        m_previous = qInstallMessageHandler(collectWarnings);
        source.SetDataSet(plan.get());
        model.setDataSource(&source);
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override {
        tester.reset();
        qInstallMessageHandler(m_previous);
        EXPECT_TRUE(g_warnings.isEmpty()) << str(g_warnings.join(QLatin1Char('\n')));
        PlanTest::TearDown();
    }
    // The rows as the view shows them: display texts joined by "|", rows by ",".
    std::string rows() const {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c)
                cells << model.data(model.index(r, c)).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return str(out.join(QLatin1Char(',')));
    }
    TDataSource source;
    TDataSetModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(ModelTest, ColumnsAreVisibleFieldsAndRowsFollowIndexAndFilter) {
    EXPECT_EQ(rows(), "100|Lohn|13|4500.00,104|Sonstiges|1|500.00,200|Miete|12|-1350.00");
    EXPECT_EQ(str(model.headerData(1, Qt::Horizontal).toString()), "Bezeichnung");
    EXPECT_EQ(model.data(model.index(0, 3), Qt::EditRole), QVariant(4500.0));

    plan->FieldByName(QStringLiteral("Bezeichnung"))->SetVisible(false);
    plan->FieldByName(QStringLiteral("Betrag"))->SetDisplayLabel(QStringLiteral("Betrag CHF"));
    plan->SetFilter(QStringLiteral("[Anzahl] > 1"));
    plan->SetFiltered(true);
    EXPECT_EQ(rows(), "100|13|4500.00,200|12|-1350.00");
    EXPECT_EQ(str(model.headerData(2, Qt::Horizontal).toString()), "Betrag CHF");

    plan->SetIndexFieldNames(QStringLiteral("Anzahl"));
    EXPECT_EQ(rows(), "200|12|-1350.00,100|13|4500.00");
    plan->Close();
    EXPECT_EQ(model.rowCount(), 0);
    plan->Open();
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(ModelTest, CurrentRowFollowsTheDatasetAndBack) {
    QSignalSpy moved(&model, &TDataSetModel::currentRowChanged);
    EXPECT_EQ(model.currentRow(), 0);
    plan->Next();
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.takeFirst().at(0).toInt(), 1);
    EXPECT_TRUE(model.setCurrentRow(2));
    EXPECT_EQ(current(*plan), "200");
    EXPECT_EQ(moved.count(), 1);
    EXPECT_FALSE(model.setCurrentRow(3));
    EXPECT_EQ(plan->RecNo(), 3);
}

TEST_F(ModelTest, EditsGoThroughTheDatasetStatesAndRules) {
    QSignalSpy errors(&model, &TDataSetModel::errorOccurred);
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Bonus")));
    EXPECT_EQ(current(*plan), "104") << "the edited row's record became current";
    EXPECT_EQ(plan->State(), dsEdit);
    EXPECT_TRUE(plan->Modified());
    EXPECT_EQ(str(model.data(model.index(1, 1)).toString()), "Bonus");

    // Changing the key and moving on posts the record at its new place in the index.
    ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("300")));
    ASSERT_TRUE(model.setCurrentRow(0));
    EXPECT_EQ(plan->State(), dsBrowse);
    EXPECT_EQ(rows(), "100|Lohn|13|4500.00,200|Miete|12|-1350.00,300|Bonus|1|500.00");

    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("1234567")));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.takeFirst().at(0).toString().contains(QStringLiteral("'Nr'")));
    EXPECT_EQ(str(plan->FieldByName(QStringLiteral("Nr"))->AsString()), "100");

    ASSERT_TRUE(model.setData(model.index(0, 3), 12.5));
    EXPECT_EQ(plan->FieldByName(QStringLiteral("Betrag"))->AsCurrency().raw(), 125000);
    plan->Cancel();

    plan->FieldByName(QStringLiteral("Anzahl"))->SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 2), 5));
    plan->ReadOnly = true;
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
}

TEST_F(ModelTest, InsertedRecordShowsAsARowUntilPostedOrCancelled) {
    plan->Append();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.currentRow(), 3);
    EXPECT_EQ(str(model.data(model.index(3, 2)).toString()), "12") << "the new-record default shows at once";
    plan->Cancel();
    EXPECT_EQ(model.rowCount(), 3);

    plan->SetRecNo(2);
    plan->Insert();
    EXPECT_EQ(model.currentRow(), 1);
    ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("101")));
    EXPECT_EQ(rows(), "100|Lohn|13|4500.00,101||12|,104|Sonstiges|1|500.00,200|Miete|12|-1350.00");
    ASSERT_TRUE(model.setCurrentRow(3));
    EXPECT_EQ(current(*plan), "200");
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(plan->RecordCount(), 4);
}

TEST_F(ModelTest, RefusedImplicitPostKeepsTheRowAndReportsTheMessage) {
    QSignalSpy errors(&model, &TDataSetModel::errorOccurred);
    plan->Append();
    ASSERT_TRUE(model.setData(model.index(3, 1), QStringLiteral("ohne Nummer")));
    EXPECT_FALSE(model.setCurrentRow(0));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(str(errors.first().at(0).toString()), "Nummer fehlt!");
    EXPECT_EQ(plan->State(), dsInsert);
    EXPECT_EQ(model.currentRow(), 3);
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(ModelTest, DeleteLoadAndDisabledControlsReachTheView) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plan.kx"));
    plan->SaveToFile(file);
    plan->First();
    plan->Delete();
    EXPECT_EQ(rows(), "104|Sonstiges|1|500.00,200|Miete|12|-1350.00");

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    plan->DisableControls();
    plan->Last();
    plan->Delete();
    EXPECT_EQ(reset.count(), 0);
    plan->EnableControls();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(rows(), "104|Sonstiges|1|500.00");

    plan->LoadFromFile(file);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);
}

} // namespace
