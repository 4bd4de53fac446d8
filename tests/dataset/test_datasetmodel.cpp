/*
 * Exercises TDataSetModel, a Qt item model over a TClientDataSet reached through a TDataSource,
 * using the plan dataset from PlanTest filled with three lines in SetUp. ModelTest installs a
 * message handler and a QAbstractItemModelTester, so any Qt warning fails the test. It then checks
 * columns, rows, record numbers, the current row, edits and error reporting directly on the model.
 * GridTest puts a scrolled QTableView over the same model, and the parameterized PlaceTest cases
 * check that dataset edits, inserts, deletes and moves keep the current cell, selection and scroll
 * position without a model reset, with and without the view's selection model bound. A seeded
 * random walk compares the model after each step with a freshly built model on the same source.
 */
#include "dataset/datasetmodel.h"
#include "dataset/datasource.h"
#include "planfixture.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <stdexcept>
#include <tuple>

namespace {

// Messages gathered by collectWarnings for the running test; SetUp clears it and TearDown requires
// it to be empty.
QStringList g_warnings;

// Installed as the Qt message handler during each ModelTest: debug and info messages are dropped,
// and every other type, the model tester's reports included, is kept for TearDown.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

// The plan table behind a model that a QAbstractItemModelTester watches; every warning the tester
// (or Qt) writes fails the test.
class ModelTest : public PlanTest {
protected:
    // The order matters: g_warnings is cleared and the handler installed before the model is
    // attached and the tester created, so the tester's first checks on the filled model are caught
    // while messages from filling the table are not.
    void SetUp() override {
        PlanTest::SetUp();
        // Rows follow the Nr index, so the three lines show as 100, 104, 200 although they are
        // added as 200, 100, 104.
        plan->SetIndexFieldNames(QStringLiteral("Nr"));
        // With this format the display role reads 4500.00, 500.00 and -1350.00, while the edit
        // role keeps the plain number, as the first test checks.
        plan->FieldByName(QStringLiteral("Betrag"))->DisplayFormat = QStringLiteral("#0.00");
        addLine(*plan, QStringLiteral("200"), QStringLiteral("Miete"), 12, -1350);
        addLine(*plan, QStringLiteral("100"), QStringLiteral("Lohn"), 13, 4500);
        addLine(*plan, QStringLiteral("104"), QStringLiteral("Sonstiges"), 1, 500);
        // The dataset starts on 100, the first record in index order, which the current-row tests
        // take as row 0.
        plan->First();
        g_warnings.clear();
        m_previous = qInstallMessageHandler(collectWarnings);
        source.SetDataSet(plan.get());
        model.setDataSource(&source);
        // Warning mode makes the tester report a broken model contract as a Qt warning instead of
        // aborting, and the handler turns that warning into a failure.
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // The tester is destroyed first so it stops watching before the old handler is restored; any
    // gathered warnings are printed, joined by line breaks, with the failure.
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
    // Declared before model, so the model is destroyed before the source it is attached to.
    TDataSource source;
    TDataSetModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // The handler that was active before SetUp, put back in TearDown.
    QtMessageHandler m_previous = nullptr;
};

// Default columns are the visible fields in field order; rows follow the active index and filter
// and are read again when the dataset closes and opens.
TEST_F(ModelTest, ColumnsAreVisibleFieldsAndRowsFollowIndexAndFilter) {
    EXPECT_EQ(rows(), "100|Lohn|13|4500.00,104|Sonstiges|1|500.00,200|Miete|12|-1350.00");
    EXPECT_EQ(str(model.headerData(1, Qt::Horizontal).toString()), "Bezeichnung");
    EXPECT_EQ(model.data(model.index(0, 3), Qt::EditRole), QVariant(4500.0));

    plan->FieldByName(QStringLiteral("Bezeichnung"))->SetVisible(false);
    plan->FieldByName(QStringLiteral("Betrag"))->SetDisplayLabel(QStringLiteral("Betrag CHF"));
    // Anzahl > 1 drops 104 (Anzahl 1) and leaves 100 and 200; with Bezeichnung hidden each row has
    // three cells and Betrag moves to column 2.
    plan->SetFilter(QStringLiteral("[Anzahl] > 1"));
    plan->SetFiltered(true);
    EXPECT_EQ(rows(), "100|13|4500.00,200|12|-1350.00");
    EXPECT_EQ(str(model.headerData(2, Qt::Horizontal).toString()), "Betrag CHF");

    // Reindexing on Anzahl puts 200 (Anzahl 12) before 100 (Anzahl 13).
    plan->SetIndexFieldNames(QStringLiteral("Anzahl"));
    EXPECT_EQ(rows(), "200|12|-1350.00,100|13|4500.00");
    // A closed dataset shows no rows; reopening keeps the filter, so the same two rows return.
    plan->Close();
    EXPECT_EQ(model.rowCount(), 0);
    plan->Open();
    EXPECT_EQ(model.rowCount(), 2);
}

// An explicit column list replaces the visible-field columns: names match fields regardless of
// case, a name without a field gives an empty, read-only column headed by the name, and a repeated
// name gives a second column of the same field.
TEST_F(ModelTest, AnExplicitColumnListNamesTheColumnsAndOutlivesCloseAndVisibility) {
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setColumns(
        {QStringLiteral("betrag"), QStringLiteral("Nr"), QStringLiteral("Gone"), QStringLiteral("Nr")});
    // Setting the list resets the model once.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows(), "4500.00|100||100,500.00|104||104,-1350.00|200||200");
    EXPECT_EQ(str(model.columnName(0)), "betrag");
    // Gone has no field, so fieldAt answers null and its cells stay empty.
    EXPECT_EQ(model.fieldAt(2), nullptr);
    EXPECT_EQ(str(model.headerData(2, Qt::Horizontal).toString()), "Gone");
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    // With Nr in columns 1 and 3, columnOf answers the first, 1.
    EXPECT_EQ(model.columnOf(plan->FieldByName(QStringLiteral("Nr"))), 1);

    // Visibility belongs to the default columns; a label reaches every column of its field.
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    plan->FieldByName(QStringLiteral("Nr"))->SetVisible(false);
    plan->FieldByName(QStringLiteral("Nr"))->SetDisplayLabel(QStringLiteral("Konto"));
    // Neither change resets the model or shrinks the explicit list: hiding Nr leaves its two
    // columns, and the new label shows in column 3 as well as column 1.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(str(model.headerData(3, Qt::Horizontal).toString()), "Konto");
    EXPECT_EQ(headers.count(), 4);

    // The list is kept by name across close and open, so the same four columns come back.
    plan->Close();
    plan->Open();
    EXPECT_EQ(rows(), "4500.00|100||100,500.00|104||104,-1350.00|200||200");

    // An empty list restores the default columns; Nr is still hidden, so three remain, starting
    // with Bezeichnung.
    model.setColumns({});
    EXPECT_EQ(model.columnCount(), 3) << "the default columns are the visible fields again";
    EXPECT_EQ(str(model.columnName(0)), "Bezeichnung");
}

// recordNumber maps a row to the record's 1-based number among the records that pass the filter;
// the pending inserted row and rows past the end answer 0.
TEST_F(ModelTest, RecordNumbersCountThePassingRecordsAndSkipTheOneBeingInserted) {
    EXPECT_EQ(model.recordNumber(0), 1);
    EXPECT_EQ(model.recordNumber(2), 3);
    plan->Last();
    // Insert after Last places the pending record at row 2, before 200, so 200 moves to row 3 yet
    // keeps number 3.
    plan->Insert();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.recordNumber(1), 2);
    EXPECT_EQ(model.recordNumber(2), 0) << "the new record stands before the last one";
    EXPECT_EQ(model.recordNumber(3), 3);
    // Row 4 lies past the last row, 3.
    EXPECT_EQ(model.recordNumber(4), 0);
    plan->Cancel();
}

// currentRow tracks the dataset's record, and setCurrentRow moves the dataset; a move in either
// direction emits currentRowChanged once.
TEST_F(ModelTest, CurrentRowFollowsTheDatasetAndBack) {
    QSignalSpy moved(&model, &TDataSetModel::currentRowChanged);
    EXPECT_EQ(model.currentRow(), 0);
    plan->Next();
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.takeFirst().at(0).toInt(), 1);
    // Row 2 is record 200; this move made through the model is also signalled once, after
    // takeFirst emptied the spy.
    EXPECT_TRUE(model.setCurrentRow(2));
    EXPECT_EQ(current(*plan), "200");
    EXPECT_EQ(moved.count(), 1);
    // There is no row 3: the call fails and the dataset stays on RecNo 3, which is row 2 counted
    // from 1.
    EXPECT_FALSE(model.setCurrentRow(3));
    EXPECT_EQ(plan->RecNo(), 3);
}

// setData makes the edited row's record current, puts the dataset in edit state and writes through
// the field; a value the dataset refuses makes setData return false and is reported through
// errorOccurred.
TEST_F(ModelTest, EditsGoThroughTheDatasetStatesAndRules) {
    QSignalSpy errors(&model, &TDataSetModel::errorOccurred);
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("Bonus")));
    EXPECT_EQ(current(*plan), "104") << "the edited row's record became current";
    EXPECT_EQ(plan->State(), dsEdit);
    EXPECT_TRUE(plan->Modified());
    EXPECT_EQ(str(model.data(model.index(1, 1)).toString()), "Bonus");

    // Changing the key and moving on posts the record at its new place in the index.
    ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("300")));
    // Moving to row 0 posts the pending edit; the record, now Nr 300, sorts after 200 and keeps
    // Bonus and its other values.
    ASSERT_TRUE(model.setCurrentRow(0));
    EXPECT_EQ(plan->State(), dsBrowse);
    EXPECT_EQ(rows(), "100|Lohn|13|4500.00,200|Miete|12|-1350.00,300|Bonus|1|500.00");

    // Seven digits are refused for Nr; the error names the field and the stored value stays 100.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("1234567")));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.takeFirst().at(0).toString().contains(QStringLiteral("'Nr'")));
    EXPECT_EQ(str(plan->FieldByName(QStringLiteral("Nr"))->AsString()), "100");

    // A double reaches the currency field: 12.5 is held as raw 125000, that is, scaled by 10000.
    ASSERT_TRUE(model.setData(model.index(0, 3), 12.5));
    EXPECT_EQ(plan->FieldByName(QStringLiteral("Betrag"))->AsCurrency().raw(), 125000);
    plan->Cancel();

    // A read-only field makes only its own column non-editable, and setData on it fails; a
    // read-only dataset makes every column non-editable.
    plan->FieldByName(QStringLiteral("Anzahl"))->SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 2), 5));
    plan->ReadOnly = true;
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
}

// A pending Append or Insert shows as an extra row at the dataset's position; Cancel removes it
// again.
TEST_F(ModelTest, InsertedRecordShowsAsARowUntilPostedOrCancelled) {
    plan->Append();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.currentRow(), 3);
    EXPECT_EQ(str(model.data(model.index(3, 2)).toString()), "12") << "the new-record default shows at once";
    plan->Cancel();
    EXPECT_EQ(model.rowCount(), 3);

    // RecNo 2 is 104 at row 1, so the inserted record takes row 1 and 104 moves down to row 2.
    plan->SetRecNo(2);
    plan->Insert();
    EXPECT_EQ(model.currentRow(), 1);
    ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("101")));
    // The pending row shows Nr 101, an empty Bezeichnung, the default Anzahl 12 and an empty
    // Betrag.
    EXPECT_EQ(rows(), "100|Lohn|13|4500.00,101||12|,104|Sonstiges|1|500.00,200|Miete|12|-1350.00");
    // Moving to row 3 (200) posts the insert; 101 already stands at its place in the index, so
    // four rows and four records remain.
    ASSERT_TRUE(model.setCurrentRow(3));
    EXPECT_EQ(current(*plan), "200");
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(plan->RecordCount(), 4);
}

// multiData must give, role by role, exactly what data() gives for every cell, the pending
// inserted row included.
TEST_F(ModelTest, MultiDataAnswersEveryRoleAsDataDoes) {
    const int roles[] = {Qt::DisplayRole, Qt::EditRole,       Qt::TextAlignmentRole, Qt::DecorationRole,
                         Qt::FontRole,    Qt::ForegroundRole, Qt::BackgroundRole,    Qt::CheckStateRole,
                         Qt::ToolTipRole, Qt::UserRole};
    plan->SetRecNo(2);
    plan->Insert(); // a pending row between the stored ones
    plan->FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("101"));
    ASSERT_EQ(model.rowCount(), 4);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            // The span is filled in place; each entry is then compared with a separate data() call
            // for the same role.
            std::vector<QModelRoleData> data(std::begin(roles), std::end(roles));
            model.multiData(model.index(r, c), data);
            for (const QModelRoleData& d : data)
                EXPECT_EQ(d.data(), model.data(model.index(r, c), d.role())) << "role " << d.role();
        }

    // A failing text handler empties the answer and is reported once, later, like data().
    QSignalSpy errors(&model, &TDataSetModel::errorOccurred);
    plan->FieldByName(QStringLiteral("Bezeichnung"))->OnGetText = [](TField*, QString&, bool) {
        throw EDatabaseError(QStringLiteral("Text kaputt"));
    };
    QModelRoleData display(Qt::DisplayRole);
    // The handler's exception is caught inside multiData: the display value stays invalid and the
    // report is queued, so it arrives only when the event loop runs.
    EXPECT_NO_THROW(model.multiData(model.index(0, 1), QModelRoleDataSpan(display)));
    EXPECT_FALSE(display.data().isValid());
    EXPECT_EQ(errors.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.count(), 1);
    plan->FieldByName(QStringLiteral("Bezeichnung"))->OnGetText = nullptr;
    plan->Cancel();
}

// Leaving an unsaved appended row triggers an implicit post; when the post is refused, the move
// fails, the refusal's message is emitted and the dataset stays in insert state on the pending row
// 3.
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

// The file is saved while all three lines exist, so loading it later brings back three rows and
// all four visible columns.
TEST_F(ModelTest, DeleteLoadAndDisabledControlsReachTheView) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plan.kx"));
    plan->SaveToFile(file);
    plan->First();
    // With controls enabled the delete reaches the model at once, and row 100 is gone.
    plan->Delete();
    EXPECT_EQ(rows(), "104|Sonstiges|1|500.00,200|Miete|12|-1350.00");

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // With controls disabled the delete of 200 sends nothing; EnableControls then rebuilds the
    // model with a single reset.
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

// A disabled TDataSource passes no notices, so the delete of 100 and the added 300 go unseen until
// SetEnabled(true) makes the model start over with one reset.
TEST_F(ModelTest, ADisabledSourceTellsNothingAndStartsOverWhenEnabledAgain) {
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    source.SetEnabled(false);
    plan->First();
    plan->Delete();
    addLine(*plan, QStringLiteral("300"), QStringLiteral("Neu"), 2, 20);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(resets.count(), 0);
    source.SetEnabled(true);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows(), "104|Sonstiges|1|500.00,200|Miete|12|-1350.00,300|Neu|2|20.00");
}

// --- a grid over the model: the user's place survives the dataset's changes

// The plan table with 43 lines ("Zeile 110" .. "Zeile 149" between the fixture's three) in a
// QTableView small enough to scroll. Column 1 (Bezeichnung) names each record for good.
class GridTest : public ModelTest {
protected:
    // The extra lines are added with controls disabled, so they arrive as one reset from
    // EnableControls; the resets spy is created afterwards and counts only what each test does.
    void SetUp() override {
        ModelTest::SetUp();
        plan->DisableControls();
        // Each line's Anzahl is 1 + nr % 5, between 1 and 5, so every line passes Anzahl > 0;
        // Betrag equals Nr.
        for (int nr = 110; nr < 150; ++nr)
            addLine(*plan, QString::number(nr), QStringLiteral("Zeile %1").arg(nr), 1 + nr % 5, nr);
        plan->First();
        plan->EnableControls();
        view.setModel(&model);
        // The view is small enough that the scroll bar can be set to 10, which place() asserts.
        view.resize(420, 220);
        view.show();
        resets = std::make_unique<QSignalSpy>(&model, &QAbstractItemModel::modelReset);
    }
    // Searches column 1 for the name and answers -1 when no row shows it.
    int rowOf(const QString& name) const {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.data(model.index(r, 1)).toString() == name)
                return r;
        return -1;
    }
    // Names the record on the index's row by its Bezeichnung, whatever column the index is in.
    std::string nameAt(const QModelIndex& index) const {
        return str(model.data(model.index(index.row(), 1)).toString());
    }
    // Current cell on the record's row, that row and the next selected, scrolled to `scroll`.
    void place(const QString& name, int column, int scroll) {
        // In index order 100, 104, 110 .. 149, 200, Zeile 120 is row 12, and the selection covers
        // it and row 13.
        const int row = rowOf(name);
        ASSERT_GE(row, 0);
        view.setCurrentIndex(model.index(row, column));
        view.selectionModel()->select(QItemSelection(model.index(row, 0), model.index(row + 1, 3)),
                                      QItemSelectionModel::ClearAndSelect);
        view.verticalScrollBar()->setValue(scroll);
        ASSERT_EQ(view.verticalScrollBar()->value(), scroll);
    }
    // Sorted so the answer does not depend on the order of the selected rows.
    std::string selectedNames() const {
        QStringList names;
        for (const QModelIndex& i : view.selectionModel()->selectedRows())
            names << model.data(model.index(i.row(), 1)).toString();
        names.sort();
        return str(names.join(QLatin1Char(',')));
    }

public:
    // Moves the dataset to the record with this Nr; failing to find it fails the test.
    void locate(const char* nr) { ASSERT_TRUE(plan->Locate(QStringLiteral("Nr"), QString::fromLatin1(nr))); }
    void set(const char* field, const QString& value) {
        plan->FieldByName(QString::fromLatin1(field))->SetAsString(value);
    }

protected:
    QTableView view;
    std::unique_ptr<QSignalSpy> resets;
};

// One scripted dataset change for PlaceTest with the view's expected state afterwards; act gets
// the fixture for locate and set.
struct PlaceCase {
    const char* name;
    std::function<void(GridTest&, TClientDataSet&)> act;
    const char* current;  // the record under the current cell afterwards
    const char* selected; // the records of the selected rows afterwards
    int rowsAdded;        // to the 43 rows before
};

// Lets gtest print a parameter by its case name, prefixed with "bound: " when the view is bound.
void PrintTo(const std::tuple<bool, PlaceCase>& c, std::ostream* out) {
    *out << (std::get<0>(c) ? "bound: " : "") << std::get<1>(c).name;
}

// Cases for a view that is not bound: locate moves only the dataset, while the view's current cell
// stays on Zeile 120 at row 12 with Zeile 121 also selected.
const PlaceCase placeCases[] = {
    {"post an edit of another row",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("112");
         ds.Edit();
         t.set("Anzahl", QStringLiteral("9"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"post an edit of the current record",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("120");
         ds.Edit();
         t.set("Betrag", QStringLiteral("3.5"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"cancel an edit of another row",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("113");
         ds.Edit();
         t.set("Nr", QStringLiteral("999"));
         ds.Cancel();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"delete a row above",
     [](GridTest& t, TClientDataSet& ds) {
         // 111 lies above row 12; the rows shift up, but the current cell follows Zeile 120.
         t.locate("111");
         ds.Delete();
     },
     "Zeile 120", "Zeile 120,Zeile 121", -1},
    {"delete a row below",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("145");
         ds.Delete();
     },
     "Zeile 120", "Zeile 120,Zeile 121", -1},
    {"delete a selected row",
     [](GridTest& t, TClientDataSet& ds) {
         // Deleting Zeile 121 drops it from the selection, leaving only Zeile 120.
         t.locate("121");
         ds.Delete();
     },
     "Zeile 120", "Zeile 120", -1},
    {"append a record that sorts first",
     [](GridTest& t, TClientDataSet& ds) {
         ds.Append();
         // Nr 050 sorts before 100, adding a row above the view's place.
         t.set("Nr", QStringLiteral("050"));
         t.set("Bezeichnung", QStringLiteral("neu"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 1},
    {"append and cancel",
     [](GridTest&, TClientDataSet& ds) {
         ds.Append();
         ds.Cancel();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"insert before a row below and post",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("130");
         ds.Insert();
         t.set("Nr", QStringLiteral("131"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 1},
    {"insert above and cancel",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("115");
         ds.Insert();
         ds.Cancel();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"an edit moves a record from above to below",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("112");
         ds.Edit();
         t.set("Nr", QStringLiteral("199"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"an edit moves a record from below to above",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("140");
         ds.Edit();
         t.set("Nr", QStringLiteral("001"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"an edit moves the current record",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("120");
         ds.Edit();
         t.set("Nr", QStringLiteral("190"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"a posted edit leaves the filter",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("114");
         ds.Edit();
         // Anzahl 0 fails the filter, so the posted record leaves the rows, one fewer.
         t.set("Anzahl", QStringLiteral("0"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", -1},
    {"a posted insert fails the filter",
     [](GridTest& t, TClientDataSet& ds) {
         t.locate("116");
         ds.Insert();
         // The inserted record gets Anzahl 0, so after posting it does not pass the filter and the
         // count is back to 43.
         t.set("Nr", QStringLiteral("116"));
         t.set("Anzahl", QStringLiteral("0"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
};

// With the view bound to the dataset, the actions work on the record under the current cell.
const PlaceCase boundCases[] = {
    {"post an edit in place",
     [](GridTest& t, TClientDataSet& ds) {
         ds.Edit();
         t.set("Betrag", QStringLiteral("3.5"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"cancel an edit",
     [](GridTest& t, TClientDataSet& ds) {
         ds.Edit();
         t.set("Nr", QStringLiteral("999"));
         ds.Cancel();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"an edit moves the current record",
     [](GridTest& t, TClientDataSet& ds) {
         ds.Edit();
         t.set("Nr", QStringLiteral("190"));
         ds.Post();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"delete the current record", [](GridTest&, TClientDataSet& ds) { ds.Delete(); }, "Zeile 121",
     "Zeile 121", -1},
    {"insert and cancel",
     [](GridTest&, TClientDataSet& ds) {
         ds.Insert();
         ds.Cancel();
     },
     "Zeile 120", "Zeile 120,Zeile 121", 0},
    {"insert and post at another place",
     [](GridTest& t, TClientDataSet& ds) {
         // The new record gets Nr 125 and is posted at its index place; the bound view's current
         // cell follows the dataset onto it while the selection stays on Zeile 120 and 121.
         ds.Insert();
         t.set("Nr", QStringLiteral("125"));
         t.set("Bezeichnung", QStringLiteral("neu"));
         ds.Post();
     },
     "neu", "Zeile 120,Zeile 121", 1},
};

// The parameter says whether the view's selection model is bound to the model, and which case to
// run.
class PlaceTest : public GridTest, public ::testing::WithParamInterface<std::tuple<bool, PlaceCase>> {};

TEST_P(PlaceTest, CurrentCellSelectionAndScrollSurvive) {
    const bool bound = std::get<0>(GetParam());
    const PlaceCase& c = std::get<1>(GetParam());
    // When bound, the model moves the dataset whenever the view's current index changes, so
    // place() makes Zeile 120 the dataset's record.
    if (bound)
        model.setSelectionModel(view.selectionModel());
    // Every record passes; the cases decide who leaves.
    plan->SetFilter(QStringLiteral("[Anzahl] > 0"));
    plan->SetFiltered(true);
    place(QStringLiteral("Zeile 120"), 2, 10);
    if (bound) {
        ASSERT_EQ(current(*plan), "120");
    }
    // Only the case's own changes are counted.
    resets->clear();
    c.act(*this, *plan);
    EXPECT_EQ(resets->count(), 0);
    EXPECT_EQ(model.rowCount(), 43 + c.rowsAdded);
    EXPECT_EQ(model.rowCount(), plan->RecordCount());
    EXPECT_EQ(nameAt(view.currentIndex()), c.current);
    EXPECT_EQ(view.currentIndex().column(), 2);
    EXPECT_EQ(selectedNames(), c.selected);
    EXPECT_EQ(view.verticalScrollBar()->value(), 10);
}

// gtest test names take only letters, digits and underscores, so every other character becomes
// '_'; "delete a row above" becomes delete_a_row_above.
std::string caseName(const ::testing::TestParamInfo<std::tuple<bool, PlaceCase>>& info) {
    std::string name;
    for (const char* p = std::get<1>(info.param).name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Free, PlaceTest,
                         ::testing::Combine(::testing::Values(false), ::testing::ValuesIn(placeCases)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Bound, PlaceTest,
                         ::testing::Combine(::testing::Values(true), ::testing::ValuesIn(boundCases)),
                         caseName);

// With the selection model bound, a change of the view's current row posts a pending edit before
// moving, and moves of the dataset move the view's current index.
TEST_F(GridTest, TheViewsOwnRowChangePostsStepByStepAndTheViewFollowsTheDataset) {
    model.setSelectionModel(view.selectionModel());
    EXPECT_EQ(view.currentIndex().row(), 0) << "the view starts on the dataset's record";
    // Zeile 112 is row 4; moving the view there makes 112 the dataset's record.
    view.setCurrentIndex(model.index(rowOf(QStringLiteral("Zeile 112")), 0));
    EXPECT_EQ(current(*plan), "112");
    // Column 0 is Nr: 199 will sort after 149, but the edit stays pending until the next move.
    ASSERT_TRUE(model.setData(view.currentIndex(), QStringLiteral("199")));
    view.verticalScrollBar()->setValue(10);
    QSignalSpy moved(&model, &TDataSetModel::currentRowChanged);
    QSignalSpy rowsMoved(&model, &QAbstractItemModel::rowsMoved);

    // The user moves to "Zeile 120": the edited record is posted and moves below it.
    const int clicked = rowOf(QStringLiteral("Zeile 120"));
    view.setCurrentIndex(model.index(clicked, 1));
    EXPECT_EQ(resets->count(), 0);
    EXPECT_EQ(rowsMoved.count(), 1);
    EXPECT_EQ(plan->State(), dsBrowse);
    EXPECT_EQ(current(*plan), "120");
    EXPECT_EQ(nameAt(view.currentIndex()), "Zeile 120");
    // Zeile 112 left the rows above, so Zeile 120 is one row higher; the model moved the row
    // instead of resetting, which keeps the scroll position and current cell.
    EXPECT_EQ(view.currentIndex().row(), clicked - 1);
    ASSERT_EQ(moved.count(), 1) << "the row is told once, when the move is over";
    EXPECT_EQ(moved.first().at(0).toInt(), clicked - 1);
    EXPECT_EQ(view.verticalScrollBar()->value(), 10);

    // The dataset moves: the current index follows, in its column, the selection stays.
    view.selectionModel()->select(model.index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The dataset's next record is Zeile 121; the view's current index follows in column 1 while
    // the selection of row 0, Lohn, stays.
    plan->Next();
    EXPECT_EQ(nameAt(view.currentIndex()), "Zeile 121");
    EXPECT_EQ(view.currentIndex().column(), 1);
    EXPECT_EQ(selectedNames(), "Lohn");

    // A move the dataset refuses: the view goes back to the pending record afterwards.
    QSignalSpy errors(&model, &TDataSetModel::errorOccurred);
    // Insert places the pending row at the dataset's current row, and the bound view's current
    // index goes with it.
    plan->Insert();
    const int pending = view.currentIndex().row();
    EXPECT_EQ(pending, plan->CurrentRow());
    ASSERT_TRUE(model.setData(model.index(pending, 1), QStringLiteral("ohne Nummer")));
    // Clicking row 2 tries to post the record without Nr, which is refused.
    view.setCurrentIndex(model.index(2, 1));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(str(errors.first().at(0).toString()), "Nummer fehlt!");
    QCoreApplication::processEvents();
    EXPECT_EQ(view.currentIndex().row(), pending);
    EXPECT_EQ(plan->State(), dsInsert);
    // Cancel drops the pending row, the dataset returns to Zeile 121, and the view follows.
    plan->Cancel();
    EXPECT_EQ(nameAt(view.currentIndex()), "Zeile 121");

    // A reset that a handler asks for on the way waits until the view's row change is over; then
    // the view is put back on the dataset's record.
    plan->AfterPost = [](TDataSet* ds) { ds->Refresh(); };
    ASSERT_TRUE(model.setData(view.currentIndex(), QStringLiteral("Zeile 121 neu")));
    // The click posts the edited Bezeichnung, AfterPost refreshes, and the dataset lands on 130
    // while the reset is held back until the event loop runs.
    view.setCurrentIndex(model.index(rowOf(QStringLiteral("Zeile 130")), 1));
    EXPECT_EQ(resets->count(), 0);
    EXPECT_EQ(current(*plan), "130");
    QCoreApplication::processEvents();
    EXPECT_EQ(resets->count(), 1);
    EXPECT_EQ(nameAt(view.currentIndex()), "Zeile 130");
    EXPECT_EQ(view.currentIndex().column(), 0) << "a reset forgets the column";
    EXPECT_GE(rowOf(QStringLiteral("Zeile 121 neu")), 0);
}

// Changes to a field's label, width, alignment, read-only flag and visibility reach the model as
// header, data and column notices that keep the current cell and scroll position; the one reset
// comes from EnableControls after controls were disabled.
TEST_F(GridTest, FieldDisplayPropertiesReachTheViewWithoutAReset) {
    place(QStringLiteral("Zeile 120"), 3, 10);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    QSignalSpy values(&model, &QAbstractItemModel::dataChanged);
    TField* text = plan->FieldByName(QStringLiteral("Bezeichnung"));

    // Label and width each give one headerDataChanged.
    text->SetDisplayLabel(QStringLiteral("Text"));
    text->SetDisplayWidth(30);
    EXPECT_EQ(headers.count(), 2);
    EXPECT_EQ(str(view.model()->headerData(1, Qt::Horizontal).toString()), "Text");

    // Without a set alignment, Bezeichnung aligns left and the currency field Betrag aligns right.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    values.clear();
    // Centring the text field gives one dataChanged starting in its column 1, and every row then
    // answers centred.
    text->SetAlignment(taCenter);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.first().at(0).toModelIndex().column(), 1);
    EXPECT_EQ(model.data(model.index(5, 1), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignHCenter | Qt::AlignVCenter));
    // A read-only change also comes as dataChanged and turns off ItemIsEditable.
    text->SetReadOnly(true);
    EXPECT_EQ(values.count(), 2);
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));

    QSignalSpy removed(&model, &QAbstractItemModel::columnsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::columnsInserted);
    // Hiding Bezeichnung removes column 1; the current cell on Betrag shifts from column 3 to 2.
    text->SetVisible(false);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().at(1).toInt(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(view.currentIndex().column(), 2) << "the current cell stays on Betrag";
    // Hiding and showing Anzahl gives the first of the two insertions; the second, for
    // Bezeichnung, lands at column 1 again and moves the current cell back to 3.
    plan->FieldByName(QStringLiteral("Anzahl"))->SetVisible(false);
    plan->FieldByName(QStringLiteral("Anzahl"))->SetVisible(true);
    text->SetVisible(true);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.last().at(1).toInt(), 1);
    EXPECT_EQ(str(model.headerData(1, Qt::Horizontal).toString()), "Text");
    EXPECT_EQ(view.currentIndex().column(), 3);
    EXPECT_EQ(nameAt(view.currentIndex()), "Zeile 120");
    EXPECT_EQ(view.verticalScrollBar()->value(), 10);
    EXPECT_EQ(resets->count(), 0);

    // While controls are disabled nothing is told; enabling them again reads everything.
    plan->DisableControls();
    text->SetVisible(false);
    EXPECT_EQ(model.columnCount(), 4);
    plan->EnableControls();
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(resets->count(), 1);
}

// A random walk of edits, inserts, cancels, deletes and moves under a filter, half of the moves
// made through a bound selection model: after each step the model shows what a model built afresh
// shows, every persistent index still points at its own record (or is gone with it), and the
// selection model's current row is the dataset's, all without a reset.
TEST_F(ModelTest, RandomChangesKeepRowsAndPersistentIndexesInStep) {
    // Anzahl > 2 hides 104, and new records get Anzahl 0 .. 9, so a post can also make a row
    // disappear.
    plan->SetFilter(QStringLiteral("[Anzahl] > 2"));
    plan->SetFiltered(true);
    QItemSelectionModel selection(&model);
    model.setSelectionModel(&selection);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // A fixed seed makes every run take the same walk, so a failing step can be replayed.
    std::mt19937 rng(4711);
    // pick(n) lies in 0 .. n-1 and needs n > 0; number() gives Nr values 100 .. 999, so records
    // often move within the index.
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    auto number = [&pick]() { return QString::number(100 + pick(900)); };
    int made = 0;
    for (int step = 0; step < 600; ++step) {
        // Before each step, a persistent index and the Bezeichnung of every row are kept so the
        // step can be checked against them.
        QList<QPersistentModelIndex> kept;
        QStringList names;
        for (int r = 0; r < model.rowCount(); ++r) {
            kept << QPersistentModelIndex(model.index(r, 1));
            names << model.data(model.index(r, 1)).toString();
        }
        // Nine operations: 0 and 1 append or insert a record named r<n>, 2 posts, 3 cancels, 4
        // moves, 5 edits Nr and Anzahl, 6 deletes one time in three, 7 writes Nr through setData,
        // and 8 jumps to a random record number.
        const int op = pick(9);
        try {
            switch (op) {
            case 0:
            case 1:
                op == 0 ? plan->Append() : plan->Insert();
                plan->FieldByName(QStringLiteral("Nr"))->SetAsString(number());
                plan->FieldByName(QStringLiteral("Bezeichnung"))
                    ->SetAsString(QStringLiteral("r%1").arg(++made));
                plan->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(pick(10));
                break;
            case 2:
                plan->Post();
                break;
            case 3:
                plan->Cancel();
                break;
            case 4:
                // Half the moves go through setCurrentRow and half through the bound selection
                // model's current index.
                if (model.rowCount() > 0 && pick(2) == 0)
                    model.setCurrentRow(pick(model.rowCount()));
                else if (model.rowCount() > 0)
                    selection.setCurrentIndex(model.index(pick(model.rowCount()), 1),
                                              QItemSelectionModel::NoUpdate);
                break;
            case 5:
                if (!plan->IsEmpty()) {
                    plan->Edit();
                    plan->FieldByName(QStringLiteral("Nr"))->SetAsString(number());
                    plan->FieldByName(QStringLiteral("Anzahl"))->SetAsInteger(pick(10));
                }
                break;
            case 6:
                if (!plan->IsEmpty() && pick(3) == 0)
                    plan->Delete();
                break;
            case 7:
                if (model.rowCount() > 0)
                    model.setData(model.index(pick(model.rowCount()), 0), number());
                break;
            case 8:
                // max keeps pick's argument at least 1 when the dataset is empty.
                plan->SetRecNo(1 + pick(std::max(plan->RecordCount(), 1)));
                break;
            }
        } catch (const EDatabaseError&) {
            // an Edit or Delete on an empty dataset: nothing changed
        }
        QCoreApplication::processEvents(); // a refused move puts the view back from the event loop
        // A model built now on the same source is the reference for the row count and the cell
        // texts.
        TDataSetModel fresh;
        fresh.setDataSource(&source);
        SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(op));
        // The check is skipped when the dataset reports no current row.
        if (plan->CurrentRow() >= 0) {
            ASSERT_EQ(selection.currentIndex().row(), plan->CurrentRow());
        }
        ASSERT_EQ(model.rowCount(), fresh.rowCount());
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                ASSERT_EQ(model.data(model.index(r, c)), fresh.data(fresh.index(r, c))) << r << "," << c;
        QStringList now;
        for (int r = 0; r < fresh.rowCount(); ++r)
            now << fresh.data(fresh.index(r, 1)).toString();
        // A valid kept index must still show its own name; an invalid one is allowed only for a
        // record that no longer appears.
        for (int i = 0; i < kept.size(); ++i) {
            if (kept[i].isValid())
                ASSERT_EQ(str(kept[i].data().toString()), str(names[i]));
            else
                ASSERT_FALSE(now.contains(names[i])) << str(names[i]) << " is still there";
        }
    }
    EXPECT_EQ(resets.count(), 0);
    // Two operations in nine create records, about 133 in 600 steps, so more than 100 shows that
    // the walk really inserted.
    EXPECT_GT(made, 100);
}

// One way to fail: raise throws, and message is the text errorOccurred must carry.
struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    const char* message;
};

// Each kind of exception is driven through three paths: a failing OnGetText in data(), a failing
// OnSetText in setData, and a failing BeforePost during setCurrentRow's implicit post, and none
// may escape the model.
TEST_F(ModelTest, NoFailureLeavesTheModelAndEachIsReportedOneWay) {
    const std::vector<ThrowCase> cases = {
        {"dataset error", [] { throw EDatabaseError(QStringLiteral("Text kaputt")); }, "Text kaputt"},
        {"standard exception", [] { throw std::runtime_error("Laufzeit"); }, "Laufzeit"},
        {"anything else", [] { throw 7; }, "Unbekannter Fehler"},
    };
    QSignalSpy errors(&model, &TDataSetModel::errorOccurred);
    TField* text = plan->FieldByName(QStringLiteral("Bezeichnung"));
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // data() catches the failure and gives an invalid value; two failing cells with the same
        // message still give one report, queued until the event loop runs.
        text->OnGetText = [&c](TField*, QString&, bool) { c.raise(); };
        QVariant shown;
        EXPECT_NO_THROW(shown = model.data(model.index(0, 1)));
        EXPECT_FALSE(shown.isValid());
        EXPECT_NO_THROW(model.data(model.index(2, 1)));
        EXPECT_EQ(str(model.data(model.index(0, 0)).toString()), "100") << "other columns still show";
        EXPECT_EQ(errors.count(), 0) << "no message box while the view paints";
        QCoreApplication::processEvents();
        ASSERT_EQ(errors.count(), 1) << "one report per message";
        EXPECT_EQ(str(errors.first().at(0).toString()), c.message);
        text->OnGetText = nullptr;

        errors.clear();
        // In setData the report is immediate, and lastError keeps the same message.
        text->OnSetText = [&c](TField*, const QString&) { c.raise(); };
        bool ok = true;
        EXPECT_NO_THROW(ok = model.setData(model.index(0, 1), QStringLiteral("x")));
        EXPECT_FALSE(ok);
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(str(model.lastError()), c.message);
        text->OnSetText = nullptr;
        plan->Cancel();

        errors.clear();
        // setData on row 1 starts an edit that setCurrentRow must post; BeforePost throws, so the
        // move fails and the current row stays 1.
        plan->BeforePost = [&c](TDataSet*) { c.raise(); };
        ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("y")));
        EXPECT_NO_THROW(ok = model.setCurrentRow(2));
        EXPECT_FALSE(ok);
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(str(errors.first().at(0).toString()), c.message);
        EXPECT_EQ(model.currentRow(), 1);
        plan->BeforePost = nullptr;
        // Cancel ends the edit so the next case starts in browse state.
        plan->Cancel();
    }
}

} // namespace
