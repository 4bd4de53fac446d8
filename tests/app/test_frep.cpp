// The report data of the plan: the defined rounding, the run that fills the report table from the
// plan, and the main window's print, preview and printer set-up commands.
#include "app/dbm.h"
#include "app/fpr.h"
#include "app/frep.h"
#include "app/kalvexmain.h"
#include "app/rounding.h"
#include "app/skin.h"
#include "common/localefmt.h"
#include "dataset/clientdataset.h"
#include "dataset/field.h"
#include "report/report.h"
#include "support/folderfixture.h"
#include "support/planfixture.h"
#include "support/scripteddialogs.h"
#include "ui/printer.h"
#include "views/dbedit.h"

#include <QAction>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <limits>
#include <memory>

namespace {

// Converts a double through TCurrency to its raw integer, so each expectation compares exact
// stored units and not doubles that may differ in the last bit.
qint64 cents(double amount) {
    return TCurrency::fromDouble(amount).raw();
}

// lineAmounts gives the year as count times amount and the month from that year, both rounded to
// cents. For example, Lohn Mann is 13 x 4500.00 = 58500.00 and 58500 / 12 = 4875.00; Sonstige
// Einnahmen gives 500 / 12 = 41.666… and so 41.67; Benzin is 52 x -10.00 = -520.00, which gives
// -43.33 a month; and a count of 0 gives 0.00 for both.
TEST(Rounding, LineAmountsFollowTheBinaryRoundingOfTheExtendedFormat) {
    struct Case {
        const char* name;
        int anzahl;
        double betrag;
        double jahr;
        double mon;
    };
    // The first five cases sit at or near a half cent, so they pin the tie behaviour, including
    // the negative mirror image and round-half-to-even at 0.005.
    const Case cases[] = {
        {"0.125 lies below the tie", 1, 0.125, 0.12, 0.01},
        {"0.135 lies above the tie", 1, 0.135, 0.14, 0.01},
        {"negative values are symmetric", 1, -0.125, -0.12, -0.01},
        {"0.005 is an exact tie, to even", 1, 0.005, 0.00, 0.00},
        {"0.015", 1, 0.015, 0.01, 0.00},
        {"Lohn Mann", 13, 4500.00, 58500.00, 4875.00},
        {"Sonstige Einnahmen", 1, 500.00, 500.00, 41.67},
        {"Benzin", 52, -10.00, -520.00, -43.33},
        {"no count", 0, 25.00, 0.00, 0.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The amount goes through TCurrency::fromDouble first, so each case sees the same
        // conversion that the plan's values go through.
        const TLineAmounts line = lineAmounts(c.anzahl, TCurrency::fromDouble(c.betrag));
        EXPECT_EQ(line.jahr.raw(), cents(c.jahr));
        EXPECT_EQ(line.mon.raw(), cents(c.mon));
    }

    // The month comes from the rounded year: 0.06 / 12 = 0.005 is an exact binary tie.
    const std::pair<double, double> months[] = {{0.06, 0.00}, {0.18, 0.01}, {100.00, 8.33}, {-0.18, -0.01}};
    // 0.18 / 12 = 0.015 comes out as 0.01, and 100.00 / 12 = 8.333… comes out as 8.33; the
    // negative year rounds the same way with its sign kept.
    for (const auto& [jahr, mon] : months) {
        SCOPED_TRACE(jahr);
        EXPECT_EQ(monthOf(TCurrency::fromDouble(jahr)).raw(), cents(mon));
    }
    // A step of 0 is expected to round like a step of 0.01, and a step of 0.05 is expected to move
    // 1.26 to 1.25.
    EXPECT_EQ(roundTo(0.125, 0), roundTo(0.125, 0.01));
    EXPECT_EQ(roundTo(1.26, 0.05), 1.25);
}

TEST(Rounding, AmountsBeyondTheCurrencyRangeRaiseInsteadOfWrapping) {
    // 10 x 10^14 passes roundTo but is no currency; 10^5 x 10^14 already leaves roundTo's range.
    const TCurrency big = TCurrency::fromInt(100000000000000LL);
    // Counts of 10 and 100000, each with either sign, times 10^14 must each raise EInvalidOp and
    // not give a wrapped or clipped amount.
    for (const int anzahl : {10, -10, 100000, -100000}) {
        SCOPED_TRACE(anzahl);
        EXPECT_THROW(lineAmounts(anzahl, big), EInvalidOp);
    }
    // Nine times 10^14 still fits, and the month is 9 x 10^14 / 12 = 7.5 x 10^13; both are
    // compared in raw units, so they are multiplied by TCurrency::Scale.
    const TLineAmounts inside = lineAmounts(9, big);
    EXPECT_EQ(inside.jahr.raw(), 900000000000000LL * TCurrency::Scale);
    EXPECT_EQ(inside.mon.raw(), 75000000000000LL * TCurrency::Scale);
    // A NaN must raise as well, and not become some currency value.
    EXPECT_THROW(currencyOf(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
}

// A fixture for one program start per test. German format settings are in force while it runs,
// which is why the expected report texts use a decimal comma, as in "41,67".
class FrepTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(dataDir));
        // Saves the format settings in force, so TearDown can put them back and later tests keep
        // their own format.
        savedFormat = formatSettings();
        setFormatSettings(germanFormatSettings());
    }
    void TearDown() override {
        // Closes the window before the data module, in the same order the program ends, and only
        // then releases the objects.
        if (win)
            win->close();
        if (module)
            module->close();
        report.reset();
        preview.reset();
        module.reset();
        skin.reset();
        win.reset();
        setFormatSettings(savedFormat);
        SettingsFixture::TearDown();
    }

    // The entry's order: main window (optional), data module, colour dialog, preview, report data.
    void start(bool withWindow) {
        // Some tests need only the data module and the report, so the main window is left out
        // unless asked for.
        if (withWindow)
            win = std::make_unique<TKalvexMain>();
        module.reset(createDbm());
        skin = std::make_unique<TSkin>();
        preview = std::make_unique<TFPr>();
        report = std::make_unique<Tfrep>();
        if (win) {
            win->show();
            // Lets the events queued by show() run, so the window's start-up handling is done
            // before the test acts on it.
            QCoreApplication::processEvents();
        }
    }

    TClientDataSet* plan() const { return module->aKalvex; }

    // The report row of a plan line: "Nr|Bezeichnung|Anzahl|Betrag|Mon|Jahr".
    QString reportRow(const QString& nr) const {
        // Locate moves the report's cursor to the line with that number. The joined text shows
        // empty fields as nothing between the separators, and "(missing)" makes an absent line
        // easy to read in a failure.
        TDataSet* rep = report->aRep;
        if (!rep->Locate("Nr", nr))
            return QStringLiteral("(missing)");
        QStringList cells;
        for (int i = 0; i < rep->FieldCount(); ++i)
            cells << rep->Fields(i)->AsString();
        return cells.join(QLatin1Char('|'));
    }
    QString nrOfText(const QString& text) const {
        // Moves the plan's cursor as it scans. It returns an empty string when no line matches,
        // which the callers check with ASSERT_FALSE.
        for (plan()->First(); !plan()->Eof(); plan()->Next())
            if (plan()->FieldByName("Bezeichnung")->AsString() == text)
                return plan()->FieldByName("Nr")->AsString();
        return QString();
    }
    qint64 sum(const char* field) const {
        qint64 total = 0;
        // Reads every report row by field index and adds its raw cents. A null value turns into 0,
        // so lines without amounts add nothing.
        for (int row = 0; row < report->aRep->RecordCount(); ++row)
            total += TCurrency::fromDouble(
                         report->aRep->ValueAt(row, report->aRep->FieldByName(field)->Index()).toDouble())
                         .raw();
        return total;
    }

    // The guard routes the program's dialogs to the script for the fixture's lifetime. Members are
    // destroyed in reverse order of declaration, so both outlive the window and the module.
    TScriptedDialogs dialogs;
    TDialogsGuard guard{&dialogs};
    TFormatSettings savedFormat;
    std::unique_ptr<TKalvexMain> win;
    std::unique_ptr<Tdbm> module;
    std::unique_ptr<TSkin> skin;
    std::unique_ptr<TFPr> preview;
    std::unique_ptr<Tfrep> report;
};

TEST_F(FrepTest, PrFillsTheReportFromTheWholePlanAndDropsThePlanFilter) {
    start(false);
    const QString lohn = nrOfText("Lohn Mann");
    const QString sonstige = nrOfText("Sonstige Einnahmen");
    const QString benzin = nrOfText("Benzin");
    ASSERT_FALSE(lohn.isEmpty());
    ASSERT_FALSE(benzin.isEmpty());
    // A line with no amount, added to check that a missing amount gives zero amounts in the
    // report.
    addLine(*plan(), "99", "Ohne Betrag", std::nullopt);
    const int lines = plan()->RecordCount();
    // Narrows the plan to numbers starting with 1, so the test can check that Pr works on the
    // whole plan and leaves the filter off.
    plan()->SetFilter("Nr = '1*'");
    plan()->SetFiltered(true);
    ASSERT_LT(plan()->RecordCount(), lines);

    // With "v" the run ends with the preview shown, which the test checks further down.
    report->Pr("v");

    EXPECT_FALSE(plan()->Filtered());
    EXPECT_EQ(plan()->RecordCount(), lines);
    EXPECT_EQ(report->aRep->RecordCount(), lines);
    EXPECT_EQ(reportRow(lohn), QStringLiteral("%1|Lohn Mann|13|4500|4875|58500").arg(lohn));
    // The fifth and sixth fields are Mon and Jahr, formatted with the German decimal comma.
    EXPECT_EQ(reportRow(sonstige).section('|', 4), QStringLiteral("41,67|500"));
    EXPECT_EQ(reportRow(benzin).section('|', 4), QStringLiteral("-43,33|-520"));
    EXPECT_EQ(reportRow("1"), QStringLiteral("1|Einnahmen||||"));
    EXPECT_EQ(reportRow("99"), QStringLiteral("99|Ohne Betrag|||0|0"));
    // The monthly balance adds the rounded months, not the year divided by twelve.
    EXPECT_EQ(sum("Mon"), cents(368.34));
    // 4420.00 / 12 would be 368.33, while the report's months add up to 368.34.
    EXPECT_EQ(sum("Jahr"), cents(4420.00));
    EXPECT_TRUE(preview->isVisible());
    // The streamed text lists any dialog the script did not expect, so a failure shows what popped
    // up.
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.unexpected().join('\n').toStdString();
}

TEST_F(FrepTest, AFailingRunShowsNothingOfTheReport) {
    struct Case {
        const char* name;
        std::function<void(TClientDataSet*)> spoil;
        const char* message;
    };
    // The first case leaves an appended line without a number pending, and the run must fail with
    // the post rule's message. The second posts 10 x 10^14, which must raise EInvalidOp.
    const Case cases[] = {
        {"a pending line without number",
         [](TClientDataSet* p) {
             p->Append();
             p->FieldByName("Bezeichnung")->SetAsString("ohne Nummer");
         },
         "Nummer fehlt!"},
        {"a yearly amount beyond currency",
         [](TClientDataSet* p) { addLine(*p, "77", "Zu viel", 10, 100000000000000.0); }, nullptr},
    };
    start(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the preview before each case, so the visibility check belongs to that case alone.
        preview->hide();
        c.spoil(plan());
        try {
            report->Pr("v");
            ADD_FAILURE() << "the run went on";
        } catch (const std::exception& e) {
            if (c.message)
                EXPECT_STREQ(e.what(), c.message);
            else
                EXPECT_NE(dynamic_cast<const EInvalidOp*>(&e), nullptr);
        }
        EXPECT_FALSE(preview->isVisible());
        // Drops whatever the case left pending, so the next case starts from browse state.
        plan()->Cancel();
    }
    // The line out of range keeps empty amounts rather than a wrapped value.
    EXPECT_EQ(reportRow("77").section('|', 4), QStringLiteral("|"));
}

TEST_F(FrepTest, TheVariableSourceAnswersOnlyTitel) {
    start(false);
    const std::pair<const char*, QVariant> cases[] = {
        {"Titel", QStringLiteral("Kalvex")}, {"titel", QVariant(7)}, {"Datum", QVariant(7)}};
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        // Seeds the value with 7, so a name the source does not answer is seen to leave the value
        // untouched.
        QVariant value(7);
        report->dbVarGetValue(QString::fromLatin1(name), value);
        EXPECT_EQ(value, expected);
    }
    // The report's variable dataset answers Titel as well, and the report is bound to the report
    // table aRep.
    report->dbVar->first();
    EXPECT_EQ(report->dbVar->value("Titel"), QVariant(QStringLiteral("Kalvex")));
    EXPECT_EQ(report->dbVar->userName(), QStringLiteral("dbVar"));
    EXPECT_EQ(report->dbReport->fullName(), QStringLiteral("frep.dbReport"));
    EXPECT_EQ(report->dbReport->dataSet(), report->aRep);
}

TEST_F(FrepTest, MainWindowPreviewPostsFirstAndShowsTheRunsError) {
    start(true);
    EXPECT_EQ(preview->Title, QStringLiteral("Kalvex"));
    EXPECT_TRUE(win->btVorschau->isEnabled());

    // A new line with a number is posted before the run and appears in the report.
    QTest::mouseClick(win->btNeu, Qt::LeftButton);
    win->edNr->setFocus();
    QTest::keyClicks(win->edNr, "88");
    QTest::keyClicks(win->edBezeichnung, "Neu");
    QTest::keyClicks(win->edBetrag, "2");
    QTest::mouseClick(win->btVorschau, Qt::LeftButton);
    // The click posted the line itself; the test does not confirm it first.
    EXPECT_EQ(plan()->State(), dsBrowse);
    EXPECT_EQ(reportRow("88").section('|', 4), QStringLiteral("2|24"));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(dialogs.calls().isEmpty());
    preview->close();

    // Without a number the run ends with the post rule's error and nothing is shown.
    QTest::mouseClick(win->btNeu, Qt::LeftButton);
    QTest::keyClicks(win->edBezeichnung, "ohne Nummer");
    win->Vorschau1->trigger();
    // Exactly one dialog is expected, the error, and the window stays on the plan tab.
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().type, TMsgType::Error);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Nummer fehlt!"));
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(win->PageControl1->currentWidget(), win->TabKalvex);
    plan()->Cancel();
}

TEST_F(FrepTest, DruckenPrintsAtOnceOnTheCurrentPrinter) {
    const QString pdf = root + QStringLiteral("druck.pdf");
    // Points the shared printer at a PDF file, so printing leaves a file the test can check for
    // the PDF header.
    currentPrinter().setOutputFormat(QPrinter::PdfFormat);
    currentPrinter().setOutputFileName(pdf);
    start(true);
    QTest::mouseClick(win->btPrint, Qt::LeftButton);
    // Clears the output file name again, so the shared printer does not keep writing into this
    // test's folder.
    currentPrinter().setOutputFileName(QString());
    EXPECT_TRUE(readFile(pdf).startsWith("%PDF-"));
    EXPECT_FALSE(preview->isVisible());
    // Printing fills the report table with every plan line, but it does not show the preview.
    EXPECT_EQ(report->aRep->RecordCount(), plan()->RecordCount());
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(FrepTest, PrinterSetupGoesThroughTheDialogSeam) {
    start(true);
    // Scripts the printer set-up dialog as accepted. Exactly one recorded call, and none
    // unexpected, shows that the command went through the script alone.
    dialogs.answerPrint(true);
    win->Druckersetup->trigger();
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().kind, TScriptedDialogs::Kind::PrinterSetup);
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

} // namespace
