/*
 * Tests TDBFrame, a grid over a dataset with a navigator, memo area, side panels and a context
 * menu, using a fixture that shows a three-line plan in editing mode. exec builds the grid's
 * columns from a field selection. LoadPos and SavePos reconcile those columns with a "name:width"
 * text stored under the frame's name, and ShowPanel and setTitle drive the panels around the grid.
 * Header clicks, double clicks and menu entries either reach the host as toolPageRequested signals
 * or act on the dataset directly. The globals AltRowColor and CurField are reset around every
 * test, and any dialog the script did not expect fails the test in TearDown.
 */
#include "common/settings.h"
#include "dataset/datasetmodel.h"
#include "dataset/datasource.h"
#include "support/folderfixture.h"
#include "support/planfixture.h"
#include "support/scripteddialogs.h"
#include "views/dbframe.h"
#include "views/dbnavi.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <tuple>

namespace {

using Column = TDBGrid::Column;

// The columns as "name:width" in display order; a width equal to the column's default shows as
// "name:D", so a case reads without knowing the font.
std::string layoutOf(const TDBGrid& grid) {
    QStringList out;
    const QList<Column> columns = grid.columns();
    for (int v = 0; v < columns.size(); ++v) {
        // v is the display position, and defaultWidth is asked with that same position that
        // indexes columns().
        const int w = columns[v].width;
        out << columns[v].fieldName + QLatin1Char(':') +
                   (w == grid.defaultWidth(v) ? QStringLiteral("D") : QString::number(w));
    }
    return str(out.join(QLatin1Char(',')));
}

// Gives the names alone, in display order, for cases whose widths would depend on the font.
std::string namesOf(const TDBGrid& grid) {
    QStringList out;
    for (const Column& c : grid.columns())
        out << c.fieldName;
    return str(out.join(QLatin1Char(',')));
}

// A plan table of three lines behind a frame in editing mode, shown off screen, with the key store
// in a private folder and the dialog seam scripted.
class FrameTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // AltRowColor and CurField are globals; zeroing them before the plan is built keeps a
        // value left by an earlier test out of this one.
        AltRowColor = 0;
        CurField = nullptr;
        definePlan(plan);
        // The display format makes Betrag's shown text differ from its value, which the copy test
        // relies on.
        plan.FieldByName(QStringLiteral("Betrag"))->DisplayFormat = QStringLiteral("#0.00");
        // The plan comes out ordered by Nr, so row 0 is 100, row 1 is 104 and row 2 is 200, as the
        // cell comments in the tests below assume.
        addLine(plan, QStringLiteral("200"), QStringLiteral("Miete"), 12, -1350);
        addLine(plan, QStringLiteral("100"), QStringLiteral("Lohn"), 13, 4500);
        addLine(plan, QStringLiteral("104"), QStringLiteral("Sonstiges"), 1, 500);
        plan.First();
        frame = std::make_unique<TDBFrame>();
        frame->resize(700, 300);
        // GridMut(true) is the editing mode; GridMut(false) is the row-select mode that later
        // tests switch to.
        frame->GridMut(true);
        // An empty selection gives the default columns: all four fields in table order.
        frame->exec(&plan, QString());
        // The tester is built after exec so it watches the model the grid really uses; Fatal mode
        // aborts the test on the first broken model rule.
        tester = std::make_unique<QAbstractItemModelTester>(
            frame->DBGrid->dataModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Showing the frame and flushing events lets layout and painting run before any test
        // measures sizes or grabs pixels.
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The tester goes first, while the model it watches still exists, and the frame follows.
        tester.reset();
        frame.reset();
        AltRowColor = 0;
        CurField = nullptr;
        // Any dialog the script had no answer for is reported here, once the frame is gone.
        EXPECT_TRUE(dialogs.unexpected().isEmpty()) << str(dialogs.unexpected().join(QLatin1Char('\n')));
        SettingsFixture::TearDown();
    }
    TDBGrid* grid() const { return frame->DBGrid; }
    // Maps a field to its model column through columnOf, so the index stays right after columns
    // are reordered or dropped.
    QModelIndex cell(int row, const char* field) const {
        TDataSetModel* model = grid()->dataModel();
        return model->index(row, model->columnOf(plan.FieldByName(QLatin1String(field))));
    }
    std::string visibleNrs() { return column(plan); }

    // Members are destroyed in reverse order, so tester, frame and plan go before the guard that
    // routes dialogs to the script.
    TScriptedDialogs dialogs;
    TDialogsGuard guard{&dialogs};
    TClientDataSet plan;
    std::unique_ptr<TDBFrame> frame;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

struct ExecCase {
    const char* felder;
    const char* columns;
};

TEST_F(FrameTest, ExecBuildsTheColumnsFromAFieldSelection) {
    const ExecCase cases[] = {
        {"", "Nr,Bezeichnung,Anzahl,Betrag"},
        {"Betrag,Nr", "Betrag,Nr"},
        {"*,-Bezeichnung", "Nr,Anzahl,Betrag"},
        {"*", "Nr,Bezeichnung,Anzahl,Betrag"},
    };
    // The cases share one frame, and each exec replaces the columns the previous case left.
    for (const ExecCase& c : cases) {
        SCOPED_TRACE(c.felder);
        // CurField is set before each exec to show that exec clears it.
        CurField = plan.FieldByName(QStringLiteral("Nr"));
        frame->exec(QString::fromUtf8(c.felder));
        EXPECT_EQ(namesOf(*grid()), c.columns);
        EXPECT_EQ(CurField, nullptr);
        // Only an empty selection or "*" counts as the default columns, and only then is the field
        // box empty. Otherwise the box lists the resulting columns one per line, so
        // "*,-Bezeichnung" shows Nr, Anzahl and Betrag.
        const bool defaults = std::string(c.felder).empty() || std::string(c.felder) == "*";
        EXPECT_EQ(grid()->defaultColumns(), defaults);
        EXPECT_EQ(str(frame->mFeld->toPlainText()),
                  defaults ? ""
                           : str(QString::fromUtf8(c.columns).replace(QLatin1Char(','), QLatin1Char('\n'))));
        // No column is wider than 160, whatever the selection.
        for (const Column& col : grid()->columns())
            EXPECT_LE(col.width, 160) << str(col.fieldName);
    }
    // The 255 characters of Bezeichnung make it the one column that needs the cap.
    EXPECT_EQ(grid()->columns().at(1).width, 160);
    // The final "*" case is still in force, so position 0 is Nr, which stays below the cap.
    EXPECT_LT(grid()->columns().at(0).width, 160);
}

TEST_F(FrameTest, ExecWithHashKeepsTheColumnsButRebindsAndClearsCurField) {
    frame->exec(QStringLiteral("Betrag,Nr"));
    // The width 90 given to Betrag at position 0 must survive the rebinding.
    grid()->setColumnWidthAt(0, 90);
    TClientDataSet other;
    definePlan(other);
    addLine(other, QStringLiteral("9"), QStringLiteral("Andere"));
    // The dataset is swapped under the navigator's dbx, not through the frame; exec("#") must pick
    // it up from there.
    frame->DBNavi->dbx->SetDataSet(&other);
    CurField = plan.FieldByName(QStringLiteral("Nr"));

    frame->exec(QStringLiteral("#"));
    EXPECT_EQ(grid()->dataSet(), &other);
    EXPECT_EQ(frame->memoSource(), frame->DBNavi->dbx);
    EXPECT_EQ(CurField, nullptr);
    EXPECT_EQ(layoutOf(*grid()), "Betrag:90,Nr:D");
    // other holds one line, so the model now has one row.
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    // Unbinding before other goes out of scope leaves the navigator, which lives until TearDown,
    // without a pointer to it.
    frame->DBNavi->dbx->SetDataSet(nullptr);
}

TEST_F(FrameTest, ExecOnAClosedDatasetTakesTheNamesLiterallyAndTheColumnsWaitForTheFields) {
    TClientDataSet closed;
    definePlanFields(closed);
    // On a closed dataset the names are not checked against fields, so "Gone" is kept, and a
    // column without a field gets width 64.
    frame->exec(&closed, QStringLiteral("Betrag,Gone,Nr"));
    EXPECT_EQ(str(frame->mFeld->toPlainText()), "Betrag\nGone\nNr");
    EXPECT_EQ(grid()->dataModel()->fieldAt(2), nullptr);
    EXPECT_EQ(grid()->columns().at(2).width, 64);

    // Creating the dataset and adding a line gives Nr its field; Nr then trades its placeholder
    // width for its default, while Gone keeps 64.
    closed.CreateDataSet();
    addLine(closed, QStringLiteral("1"));
    EXPECT_EQ(namesOf(*grid()), "Betrag,Gone,Nr");
    ASSERT_NE(grid()->dataModel()->fieldAt(2), nullptr);
    EXPECT_EQ(grid()->columns().at(2).width, grid()->defaultWidth(2))
        << "a field that arrives takes its default";
    EXPECT_NE(grid()->columns().at(2).width, 64);
    EXPECT_EQ(grid()->columns().at(1).width, 64);
    frame->DBNavi->dbx->SetDataSet(nullptr);
}

// One LoadPos case: the columns exec builds, the text stored under DBFrame1, and the layoutOf
// result expected after loading.
struct LoadCase {
    const char* name;
    const char* columns; // exec before loading
    const char* stored;  // empty: nothing stored
    const char* layout;  // after LoadPos
};

TEST_F(FrameTest, LoadPosReconcilesTheStoredLayoutWithTheColumns) {
    // Stored names set order and width, and columns that were not stored follow with default
    // width, so Nr:40,Betrag:80 over Nr,Bezeichnung,Betrag ends with Bezeichnung:D. Stored names
    // without a column are dropped, a trailing unit such as px is ignored, an empty or absent
    // width means default, and "nr" does not match Nr.
    const LoadCase cases[] = {
        {"stored order and widths, a missing column appended", "Nr,Bezeichnung,Betrag", "Nr:40,Betrag:80",
         "Nr:40,Betrag:80,Bezeichnung:D"},
        {"only fields that no longer exist", "Nr,Betrag", "A:50,B:70", "Nr:D,Betrag:D"},
        {"widths read leniently, bare items", "Nr,Anzahl,Betrag", "Betrag:70px,Anzahl:,Nr",
         "Betrag:70,Anzahl:D,Nr:D"},
        {"letter case counts", "Nr,Betrag", "nr:40,Betrag:30", "Betrag:30,Nr:D"},
        {"nothing stored", "Betrag,Nr", "", "Betrag:D,Nr:D"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // DBFrame1 is the frame's name under the #t\\Grid key that SavePos writes; each case
        // overwrites the previous case's value.
        regWrite(QStringLiteral("#t\\Grid"), QStringLiteral("DBFrame1"), QString::fromUtf8(c.stored));
        // exec rebuilds the columns at default widths before each load, so no case sees another's
        // layout.
        frame->exec(QString::fromUtf8(c.columns));
        frame->LoadPos();
        EXPECT_EQ(layoutOf(*grid()), c.layout);
        for (const Column& col : grid()->columns())
            EXPECT_LE(col.width, 160);
    }
}

TEST_F(FrameTest, LoadPosIntoAGridWithoutColumnsAppliesTheTextAsStored) {
    TClientDataSet unopened;
    definePlanFields(unopened); // no fields before the first Open: no default columns
    frame->exec(&unopened, QString());
    ASSERT_EQ(grid()->columns().size(), 0);
    regWrite(QStringLiteral("#t\\Grid"), QStringLiteral("DBFrame1"), QStringLiteral("Nr:40,Gone:30"));
    // With no columns to reconcile, each stored item becomes a column, Gone included, even though
    // it has no field.
    frame->LoadPos();
    EXPECT_EQ(layoutOf(*grid()), "Nr:40,Gone:30");
    unopened.CreateDataSet();
    EXPECT_EQ(layoutOf(*grid()), "Nr:40,Gone:30") << "the widths outlive the fields' arrival";
    frame->DBNavi->dbx->SetDataSet(nullptr);
}

TEST_F(FrameTest, SavePosAndLoadPosKeepTheUsersOrderAndWidthsUnderTheFramesName) {
    // 44 goes to Nr at position 0; once Betrag is moved to the front, position 0 is Betrag and
    // takes 77.
    grid()->setColumnWidthAt(0, 44);
    grid()->horizontalHeader()->moveSection(3, 0); // the user drags Betrag to the front
    grid()->setColumnWidthAt(0, 77);
    // SavePos writes in display order; Bezeichnung sits at its 160 cap, and Anzahl's width is read
    // back because it depends on the font.
    frame->SavePos();
    EXPECT_EQ(str(regRead(QStringLiteral("#t\\Grid"), QStringLiteral("DBFrame1"))),
              "Betrag:77,Nr:44,Bezeichnung:160,Anzahl:" + std::to_string(grid()->columns().at(3).width));
    // The value is written to the ini file under the fixture's root folder.
    EXPECT_TRUE(readFile(root + "config/Harvok/registry.ini").contains("DBFrame1=Betrag:77"));
    // A suffix stores a separate value named DBFrame1_x.
    frame->SavePos(QStringLiteral("x"));
    EXPECT_FALSE(regRead(QStringLiteral("#t\\Grid"), QStringLiteral("DBFrame1_x")).isEmpty());

    // A filter resets the model; the layout stays.
    plan.SetFilter(QStringLiteral("[Anzahl] > 1"));
    plan.SetFiltered(true);
    // Bezeichnung's 160 now shows as D, because the cap is also its default width.
    const std::string saved = layoutOf(*grid());
    EXPECT_EQ(saved, "Betrag:77,Nr:44,Bezeichnung:D,Anzahl:D");

    // A second frame, built with default columns, takes the same layout from the stored value.
    TDBFrame second;
    second.exec(&plan, QString());
    EXPECT_EQ(namesOf(*second.DBGrid), "Nr,Bezeichnung,Anzahl,Betrag");
    second.LoadPos();
    EXPECT_EQ(layoutOf(*second.DBGrid), saved);

    // A closed dataset stores nothing: the earlier layout is kept.
    grid()->setColumnWidthAt(0, 12);
    // Width 12 was set first, so a stored value still starting with Betrag:77 shows that nothing
    // was written.
    plan.Close();
    frame->SavePos();
    EXPECT_EQ(str(regRead(QStringLiteral("#t\\Grid"), QStringLiteral("DBFrame1"))).substr(0, 10),
              "Betrag:77,");
}

TEST_F(FrameTest, ShowPanelShowsHidesSizesAndFillsThePanels) {
    // "l" is the left panel and "s" its splitter; the number is the panel's width.
    frame->ShowPanel(QStringLiteral("ls"), 30);
    EXPECT_TRUE(frame->PanelLeft->isVisible());
    EXPECT_TRUE(frame->SplitterLeft->isVisible());
    EXPECT_EQ(frame->PanelLeft->width(), 30);

    // Dragging the splitter away from its panel widens the panel.
    const QPoint grip(1, 10);
    // Raw events go to the splitter: a press at grip, then a move 25 pixels right with the button
    // held, so the width of 30 becomes 55.
    for (const auto& [type, at, buttons] :
         {std::tuple{QEvent::MouseButtonPress, grip, Qt::LeftButton},
          std::tuple{QEvent::MouseMove, grip + QPoint(25, 3), Qt::LeftButton}}) {
        QMouseEvent event(type, at, frame->SplitterLeft->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(frame->SplitterLeft, &event);
    }
    EXPECT_EQ(frame->PanelLeft->width(), 55);

    // A size of -1 hides the panel and its splitter.
    frame->ShowPanel(QStringLiteral("ls"), -1);
    EXPECT_FALSE(frame->PanelLeft->isVisible());
    EXPECT_FALSE(frame->SplitterLeft->isVisible());

    frame->ShowPanel(QStringLiteral("l"), 200);
    QApplication::processEvents();
    EXPECT_TRUE(frame->PanelLeft->isVisible());
    EXPECT_EQ(frame->PanelLeft->width(), 200);
    EXPECT_FALSE(frame->SplitterLeft->isVisible()) << "the splitter stays as it was";

    auto* control = new QFrame;
    control->resize(120, 37);
    // Given a control, the bottom panel takes the control's height of 37 rather than the 1 passed,
    // and the control is reparented into the panel.
    frame->ShowPanel(QStringLiteral("b"), 1, control);
    QApplication::processEvents();
    EXPECT_EQ(control->parentWidget(), frame->PanelBottom);
    EXPECT_TRUE(frame->PanelBottom->isVisible());
    EXPECT_EQ(frame->PanelBottom->height(), 37);
    EXPECT_EQ(control->geometry(), frame->PanelBottom->rect()) << "the control fills the panel";

    // Several letters: the control ends in the last panel in the order l, r, t, b.
    auto* other = new QFrame;
    frame->ShowPanel(QStringLiteral("trs"), 50, other);
    EXPECT_EQ(other->parentWidget(), frame->PanelTop);
    // r and t both get the size 50, and s shows the right splitter.
    EXPECT_TRUE(frame->SplitterRight->isVisible());
    EXPECT_EQ(frame->PanelRight->width(), 50);
    EXPECT_EQ(frame->PanelTop->height(), 50);
    EXPECT_TRUE(other->isVisible());
}

TEST_F(FrameTest, SetTitleShowsTheStripExactlyWithAText) {
    // A non-empty title shows the top panel as a 22 pixel strip; an empty title hides it.
    frame->setTitle(QStringLiteral("Kontenplan"));
    EXPECT_TRUE(frame->PanelTop->isVisible());
    EXPECT_EQ(frame->PanelTop->height(), 22);
    EXPECT_EQ(str(frame->PanelTop->caption()), "Kontenplan");
    frame->setTitle(QString());
    EXPECT_FALSE(frame->PanelTop->isVisible());
}

TEST_F(FrameTest, ATitleClickRightAfterAColumnDragIsIgnored) {
    // Title clicks ask the host for a tool page through this signal.
    QSignalSpy pages(frame.get(), &TDBFrame::toolPageRequested);
    QHeaderView* header = grid()->horizontalHeader();
    QWidget* titles = header->viewport();
    const int y = header->height() / 2;
    // Clicks the title at a visual position, found through logicalIndex, 5 pixels inside its left
    // edge.
    auto clickTitle = [&](int visual) {
        const int x = header->sectionViewportPosition(header->logicalIndex(visual)) + 5;
        QTest::mouseClick(titles, Qt::LeftButton, {}, QPoint(x, y));
        QApplication::processEvents();
    };
    // Sends raw events to the header's viewport, so a move can carry a held button the way a drag
    // does.
    auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), titles->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(titles, &event);
    };

    // The user drags Nr behind Anzahl with the mouse.
    const int from = header->sectionViewportPosition(0) + 5;
    const int to = header->sectionViewportPosition(2) + header->sectionSize(2) - 3;
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int x = from; x < to; x += 10)
        mouse(QEvent::MouseMove, x, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(namesOf(*grid()), "Bezeichnung,Anzahl,Nr,Betrag");
    EXPECT_EQ(pages.count(), 0) << "ending a drag is no title click";
    clickTitle(0);
    ASSERT_EQ(pages.count(), 1) << "the next click is one";

    // A column moved without the mouse: the next click only ends the move.
    header->moveSection(2, 0);
    // Tag 1 marks a move that no click has ended yet.
    EXPECT_EQ(grid()->Tag, 1);
    clickTitle(1);
    EXPECT_EQ(pages.count(), 1);
    EXPECT_EQ(grid()->Tag, 0);

    // After moveSection(2, 0) the order is Nr,Bezeichnung,Anzahl,Betrag, so visual 1 is
    // Bezeichnung.
    clickTitle(1);
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(pages.at(1).at(0).value<TDBFrame::ToolPage>(), TDBFrame::ToolPage::SearchFilter);
    EXPECT_EQ(str(pages.at(1).at(1).toString()), "Bezeichnung");

    frame->DBNavi->setFunc(QStringLiteral("fil")); // the host allows no filtering: a plain search
    // Visual 2 is Anzahl, and with filtering off the page asked for is Search.
    clickTitle(2);
    ASSERT_EQ(pages.count(), 3);
    EXPECT_EQ(pages.at(2).at(0).value<TDBFrame::ToolPage>(), TDBFrame::ToolPage::Search);
    EXPECT_EQ(str(pages.at(2).at(1).toString()), "Anzahl");
}

// The background painted at the right end of a cell (its text sits at the left).
QColor backgroundAt(TDBGrid* grid, const QModelIndex& index) {
    // Grabs the viewport as painted and samples 3 pixels in from the cell's right edge, at mid
    // height.
    const QImage image = grid->viewport()->grab().toImage();
    const QRect r = grid->visualRect(index);
    return image.pixelColor(r.right() - 3, r.center().y());
}

TEST_F(FrameTest, OddRecordsArePaintedInTheStripeColourExceptTheSelectedCell) {
    // altRowQColor must turn the stored value into stripe, and the assert pins that before any
    // pixel is compared.
    AltRowColor = 0x00FEF1D8;
    const QColor stripe(216, 241, 254);
    ASSERT_EQ(altRowQColor(), stripe);
    // Last makes record 3, in row 2, current, so its Nr cell is the selected one.
    plan.Last();
    grid()->update();
    // Rows 0 and 2 hold records 1 and 3 and get the stripe; row 1 does not.
    EXPECT_EQ(backgroundAt(grid(), cell(0, "Bezeichnung")), stripe) << "record 1";
    EXPECT_NE(backgroundAt(grid(), cell(1, "Bezeichnung")), stripe) << "record 2";
    EXPECT_EQ(backgroundAt(grid(), cell(2, "Bezeichnung")), stripe) << "record 3, not the current cell";
    EXPECT_NE(backgroundAt(grid(), cell(2, "Nr")), stripe) << "the selected cell";

    // In row-select mode the whole current row is drawn as selected, so no cell of row 2 shows the
    // stripe.
    frame->GridMut(false);
    EXPECT_NE(backgroundAt(grid(), cell(2, "Bezeichnung")), stripe) << "the selected row";
    // A value of 0 turns the stripe off.
    AltRowColor = 0;
    EXPECT_NE(backgroundAt(grid(), cell(0, "Bezeichnung")), stripe);
}

TEST_F(FrameTest, GridModesSetEditingSelectionAndTheContextMenu) {
    // In the fixture's editing mode the grid selects cells, has edit triggers and pops up its menu
    // automatically.
    EXPECT_FALSE(grid()->rowSelect());
    EXPECT_NE(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_TRUE(frame->autoPopup());

    // ReadOnly switches grid, memo and navigator together.
    frame->ReadOnly(true);
    EXPECT_TRUE(grid()->rowSelect());
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(frame->DBMemo->isReadOnly());
    EXPECT_FALSE(frame->DBNavi->wantedVisible(frame->DBNavi->btPost)) << "the navigator went read-only";
    EXPECT_TRUE(frame->autoPopup()) << "the popup mode is fixed at exec";
    // exec("#") recomputes the popup mode under read-only, which turns it off, and ReadOnly(false)
    // afterwards does not bring it back.
    frame->exec(QStringLiteral("#"));
    EXPECT_FALSE(frame->autoPopup());

    frame->ReadOnly(false);
    EXPECT_FALSE(grid()->rowSelect());
    EXPECT_FALSE(frame->DBMemo->isReadOnly());
    EXPECT_FALSE(frame->autoPopup());
}

struct PopupCase {
    const char* name;
    const char* navi;  // function string of the navigator; empty: as built
    const char* field; // the current column
    bool rowSelect;
    const char* shown; // mCopy, mInsert, mFilter, mImage, mBlob as 0/1
    bool curField;     // CurField became the field
};

TEST_F(FrameTest, TheContextMenuShowsTheEntriesThatFitTheCell) {
    // A table with a memo field beside the plan's fields.
    TClientDataSet notes;
    // Nr is a text field and Notiz a memo, giving one cell of each kind.
    notes.FieldDefs().Add(QStringLiteral("Nr"), ftString, 6);
    notes.FieldDefs().Add(QStringLiteral("Notiz"), ftMemo);
    notes.CreateDataSet();
    notes.Append();
    notes.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("1"));
    notes.FieldByName(QStringLiteral("Notiz"))->SetAsString(QStringLiteral("lang"));
    notes.Post();

    const PopupCase cases[] = {
        {"a text cell", "", "Nr", false, "11100", true},
        {"a memo cell: no filter, the editors wait for the tool dialog", "", "Notiz", false, "11000", true},
        {"no post button", "-post", "Nr", false, "10100", true},
        {"no filter button", "-fil", "Nr", false, "11000", true},
        {"row select hides the cell entries", "", "Nr", true, "00000", false},
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The navigator is reset to the editable preset each time, then modified by the case's
        // string; "-post", for example, hides the post button and mInsert with it.
        frame->DBNavi->setFunc(QStringLiteral("w"));
        if (*c.navi)
            frame->DBNavi->setFunc(QString::fromUtf8(c.navi));
        frame->GridMut(!c.rowSelect);
        frame->exec(&notes, QString());
        // All five entries are forced visible, so each case shows what mPopPopup hides rather than
        // what an earlier case left.
        for (QAction* a : {frame->mCopy, frame->mInsert, frame->mFilter, frame->mImage, frame->mBlob})
            a->setVisible(true);
        TDataSetModel* model = grid()->dataModel();
        grid()->setCurrentIndex(model->index(0, model->columnOf(notes.FieldByName(QLatin1String(c.field)))));
        // mPopPopup sets the entries for the current cell; mImage and mBlob end up hidden in every
        // case.
        frame->mPopPopup();
        std::string shown;
        for (QAction* a : {frame->mCopy, frame->mInsert, frame->mFilter, frame->mImage, frame->mBlob})
            shown += a->isVisible() ? '1' : '0';
        EXPECT_EQ(shown, c.shown);
        // CurField becomes the current cell's field in cell mode and stays null in row-select
        // mode.
        EXPECT_EQ(CurField, c.curField ? notes.FieldByName(QLatin1String(c.field)) : nullptr);
        EXPECT_FALSE(frame->mMemo->isVisible());
        EXPECT_TRUE(frame->mnFilter->isVisible()); // the tool dialog's field filter
    }

    // A double click on a memo asks for the memo editor; on a text nothing.
    QSignalSpy pages(frame.get(), &TDBFrame::toolPageRequested);
    frame->GridMut(true);
    // Nr comes first, then Notiz; only the memo emits, giving one signal that carries the Memo
    // page and the field name.
    for (const char* field : {"Nr", "Notiz"}) {
        TDataSetModel* model = grid()->dataModel();
        const QModelIndex at = model->index(0, model->columnOf(notes.FieldByName(QLatin1String(field))));
        grid()->setCurrentIndex(at);
        Q_EMIT grid()->doubleClicked(at);
    }
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).value<TDBFrame::ToolPage>(), TDBFrame::ToolPage::Memo);
    EXPECT_EQ(str(pages.at(0).at(1).toString()), "Notiz");
    frame->DBNavi->dbx->SetDataSet(nullptr);
}

TEST_F(FrameTest, FilterByValueAndWithoutValueKeepTheNavigatorsCondition) {
    grid()->setCurrentIndex(cell(1, "Nr")); // 104
    frame->mPopPopup();
    // Keeps only the records whose Nr equals the current 104.
    frame->mnFilVal->trigger();
    EXPECT_EQ(visibleNrs(), "104");

    // Removing the filter brings back all three records.
    frame->mnFilterDel->trigger();
    EXPECT_EQ(visibleNrs(), "100,104,200");

    grid()->setCurrentIndex(cell(2, "Anzahl")); // 200, Anzahl 12
    frame->mPopPopup();
    // Hides the records with the current value, Anzahl 12, which drops 200.
    frame->mnFilNoVal->trigger();
    EXPECT_EQ(visibleNrs(), "100,104");

    // With a navigator condition, FilterDel leaves that condition in force; 104 has Anzahl 1, so
    // it is hidden.
    frame->DBNavi->Filter = QStringLiteral("[Anzahl] > 1");
    frame->mnFilterDel->trigger();
    EXPECT_EQ(visibleNrs(), "100,200");
    grid()->setCurrentIndex(cell(1, "Anzahl")); // 200
    frame->mPopPopup();
    // Excluding Anzahl 12 removes 200 on top of the navigator's condition.
    frame->mnFilNoVal->trigger();
    EXPECT_EQ(visibleNrs(), "100") << "the navigator's condition stays in force";
    EXPECT_TRUE(plan.Filter().contains(QStringLiteral("[Anzahl] > 1")));
}

TEST_F(FrameTest, BookmarkEntriesUseTheNavigatorsBookmark) {
    // Selecting the cell moves the dataset to 104 before the bookmark is set; Last then moves
    // away, and GoBook returns.
    grid()->setCurrentIndex(cell(1, "Nr"));
    frame->mnSetBook->trigger();
    plan.Last();
    frame->mnGoBook->trigger();
    EXPECT_EQ(current(plan), "104");
}

TEST_F(FrameTest, CopyTakesTheValueAndInsertTypesTheClipboardIntoTheCell) {
    // Row 0 is 100, whose Betrag of 4500 shows as 4500.00 under the fixture's display format.
    grid()->setCurrentIndex(cell(0, "Betrag"));
    frame->mPopPopup();
    frame->mCopy->trigger();
    EXPECT_EQ(str(QGuiApplication::clipboard()->text()), "4500") << "the value, not its display text";

    // The trailing carriage return is typed as Return, which commits the cell; the stored text has
    // no carriage return.
    QGuiApplication::clipboard()->setText(QStringLiteral("Bonus\r"));
    grid()->setCurrentIndex(cell(2, "Bezeichnung"));
    frame->mPopPopup();
    frame->mInsert->trigger();
    QApplication::processEvents(); // the editor hands its text over once Return was handled
    // The record stays in edit state, holding the new text, and is still 200; Post ends the edit
    // before TearDown.
    EXPECT_EQ(plan.State(), dsEdit);
    EXPECT_EQ(str(plan.FieldByName(QStringLiteral("Bezeichnung"))->AsString()), "Bonus");
    EXPECT_EQ(current(plan), "200");
    plan.Post();
}

TEST_F(FrameTest, APostKeepsTheCurrentCellTheScrollPositionAndAnOpenEditor) {
    // Sixty lines, 300 to 359, make the grid scroll; the zero padding keeps them in Nr order.
    for (int i = 0; i < 60; ++i)
        addLine(plan, QStringLiteral("3%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Zeile"));
    // A small frame puts row 30 below the first page.
    frame->resize(400, 200);
    QApplication::processEvents();
    const QModelIndex at = cell(30, "Bezeichnung");
    grid()->setCurrentIndex(at);
    grid()->scrollTo(at, QAbstractItemView::PositionAtCenter);
    const int scroll = grid()->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    const std::string nr = current(plan);

    // An editor opens on another cell of the same row before the dataset itself is changed and
    // posted.
    grid()->edit(cell(30, "Anzahl"));
    QWidget* editor = grid()->cellEditor();
    ASSERT_NE(editor, nullptr);
    plan.Edit();
    plan.FieldByName(QStringLiteral("Bezeichnung"))->SetAsString(QStringLiteral("Neu"));
    plan.Post();

    // After Post, the record, current index, selection, scroll value and open editor are all as
    // before, and the cell shows the new text.
    EXPECT_EQ(current(plan), nr);
    EXPECT_EQ(grid()->currentIndex(), at);
    EXPECT_TRUE(grid()->selectionModel()->isSelected(at));
    EXPECT_EQ(grid()->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(grid()->cellEditor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(str(grid()->model()->data(at).toString()), "Neu");
}

TEST_F(FrameTest, TheMemoAreaClosesAndUnbinds) {
    frame->MemoPanel->show();
    frame->Splitter1->show();
    QApplication::processEvents();
    // A click on MemoPanelc closes the memo area, hides its splitter and unbinds the memo field.
    QTest::mouseClick(frame->MemoPanelc, Qt::LeftButton);
    EXPECT_FALSE(frame->MemoPanel->isVisible());
    EXPECT_FALSE(frame->Splitter1->isVisible());
    EXPECT_TRUE(frame->memoField().isEmpty());
    EXPECT_EQ(str(frame->MemoPanelEnd->caption()), "Memo schliessen");
}

} // namespace

namespace {

TEST_F(FrameTest, CtrlDelDeletesAfterAskingAndLeavingTheGridDropsAnUntouchedInsert) {
    grid()->setCurrentIndex(cell(1, "Nr")); // 104
    // The first answer is No, and nothing is deleted; the second is Yes, and 104 goes.
    dialogs.answerMessage(mrNo);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(visibleNrs(), "100,104,200");
    dialogs.answerMessage(mrYes);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(visibleNrs(), "100,200");
    ASSERT_EQ(dialogs.calls().size(), 2);
    // Both key presses asked the same question.
    EXPECT_EQ(str(dialogs.last().text), "Datensatz löschen?");
    // In row-select mode Ctrl+Del neither asks nor deletes.
    frame->GridMut(false);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs.calls().size(), 2) << "browse mode deletes nothing";

    // A line edit in the bottom panel gives the focus somewhere to go when it leaves the grid.
    auto* other = new QLineEdit;
    frame->ShowPanel(QStringLiteral("b"), 1, other);
    frame->GridMut(true);
    // An appended record left untouched is dropped when the grid loses focus; once Nr is typed,
    // the record stays in insert state.
    for (const bool typed : {false, true}) {
        grid()->setFocus();
        plan.Append();
        if (typed)
            plan.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("300"));
        other->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), other);
        EXPECT_EQ(plan.State(), typed ? dsInsert : dsBrowse);
    }
    // Cancel ends the typed insert left from the loop.
    plan.Cancel();

    // In row-select mode the insert belongs to the host's controls, which take the focus next.
    frame->GridMut(false);
    grid()->setFocus();
    plan.Append();
    other->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(plan.State(), dsInsert);
    plan.Cancel();
}

TEST_F(FrameTest, APostThatMovesTheCurrentRecordScrollsTheGridToItsNewPlace) {
    // Ordering by Nr makes an edited Nr move the record.
    plan.SetIndexFieldNames(QStringLiteral("Nr"));
    for (int i = 0; i < 60; ++i)
        addLine(plan, QStringLiteral("3%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Zeile"));
    frame->resize(400, 200);
    plan.First();
    QApplication::processEvents();
    ASSERT_EQ(grid()->verticalScrollBar()->value(), 0);

    plan.Edit();
    // Changing 100 to 999 moves the current record from the top to the last row.
    plan.FieldByName(QStringLiteral("Nr"))->SetAsString(QStringLiteral("999"));
    plan.Post();
    QApplication::processEvents();

    EXPECT_EQ(current(plan), "999");
    const QModelIndex now = grid()->currentIndex();
    ASSERT_EQ(now.row(), plan.RecordCount() - 1);
    // The grid has scrolled so that the moved row's centre lies inside the viewport.
    EXPECT_TRUE(grid()->viewport()->rect().contains(grid()->visualRect(now).center()));
}

TEST_F(FrameTest, RowsAreOneLineOfTheGridsFontHigh) {
    // The row height follows the font: at least one line high and at most 8 pixels more.
    const int line = grid()->fontMetrics().height();
    EXPECT_GE(grid()->rowHeight(0), line);
    EXPECT_LE(grid()->rowHeight(0), line + 8);
}

} // namespace
