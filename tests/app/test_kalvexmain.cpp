// The main window driven headless as the program runs it: created before the data module, shown,
// closed, with the plan file, the ini file and the key store in private folders.
#include "app/dbm.h"
#include "app/kalvexmain.h"
#include "app/skin.h"
#include "common/datetime.h"
#include "common/localefmt.h"
#include "common/settings.h"
#include "dataset/clientdataset.h"
#include "dataset/field.h"
#include "support/folderfixture.h"
#include "support/scripteddialogs.h"
#include "ui/formutil.h"
#include "views/dbedit.h"
#include "views/dbframe.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// A fixture that runs whole program starts and ends in a private settings folder. It keeps the
// plan file's path so tests can check when and how the plan is written.
class KalvexMainTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(dataDir));
        planFile = dataDir + "kalvex.kx";
        savedFormat = formatSettings();
        setFormatSettings(germanFormatSettings());
    }
    void TearDown() override {
        // stop() resets win, so a test that ended with stop() is not stopped a second time.
        if (win)
            stop();
        setFormatSettings(savedFormat);
        SettingsFixture::TearDown();
    }

    // One program start in the entry's order: main window, data module, colour dialog; then shown.
    void start() {
        win = std::make_unique<TKalvexMain>();
        module.reset(createDbm());
        skin = std::make_unique<TSkin>();
        win->show();
        QCoreApplication::processEvents();
    }
    // Program end: the window closes, then the data module writes the plan.
    void stop() {
        win->close();
        // The module is closed after the window. Per the fixture's comment, this is the step that
        // writes the plan file.
        module->close();
        module.reset();
        skin.reset();
        win.reset();
    }

    TClientDataSet* plan() const { return module->aKalvex; }
    QTableView* grid() const { return win->DBFrame1->DBGrid; }
    QAbstractItemModel* model() const { return grid()->model(); }
    // Finds a column by its header text and returns -1 when none matches. cell() then uses an
    // invalid index, which in Qt gives an empty string.
    int column(const QString& name) const {
        for (int c = 0; c < model()->columnCount(); ++c)
            if (model()->headerData(c, Qt::Horizontal).toString() == name)
                return c;
        return -1;
    }
    QString cell(int row, const QString& name) const {
        return model()->index(row, column(name)).data().toString();
    }
    QDateTime mtime() const { return QFileInfo(planFile).fileTime(QFileDevice::FileModificationTime); }

    TScriptedDialogs dialogs;
    TDialogsGuard guard{&dialogs};
    QString planFile;
    TFormatSettings savedFormat;
    std::unique_ptr<TKalvexMain> win;
    std::unique_ptr<Tdbm> module;
    std::unique_ptr<TSkin> skin;
};

TEST_F(KalvexMainTest, FirstStartShowsTheDefaultPlanAndOnlyAnEditRewritesThePlanFile) {
    start();
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Kalvex"));
    EXPECT_EQ(win->PageControl1->currentWidget(), win->TabKalvex);
    // The default plan has 32 lines, and the grid lists them in ascending string order of their
    // numbers.
    ASSERT_EQ(model()->rowCount(), 32);
    ASSERT_GE(column("Nr"), 0);
    QStringList numbers;
    for (int r = 0; r < 32; ++r)
        numbers << cell(r, "Nr");
    QStringList sorted = numbers;
    sorted.sort();
    EXPECT_EQ(numbers, sorted);
    EXPECT_EQ(numbers.first(), QStringLiteral("1"));
    EXPECT_EQ(cell(0, "Bezeichnung"), QStringLiteral("Einnahmen"));
    EXPECT_EQ(cell(0, "Anzahl"), QString());
    EXPECT_EQ(cell(0, "Betrag"), QString());
    EXPECT_EQ(cell(1, "Anzahl"), QStringLiteral("13"));
    // A stored amount shows with two decimals and a decimal comma in the grid.
    EXPECT_EQ(cell(1, "Betrag"), QStringLiteral("4500,00"));
    // The edit strip shows the current line.
    EXPECT_FALSE(win->edNr->text().isEmpty());
    EXPECT_EQ(win->edNr->text(), module->aKalvexNr->AsString());
    EXPECT_EQ(win->edBezeichnung->text(), module->aKalvexBezeichnung->AsString());
    // No plan file exists until the first end of the program writes one.
    EXPECT_FALSE(QFileInfo::exists(planFile));
    stop();
    ASSERT_TRUE(QFileInfo::exists(planFile));

    QFile f(planFile);
    // QFile::setFileTime needs the file open, so it is opened here only to move its time back two
    // days; a rewrite would then show as a new modification time.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    f.close();
    const QByteArray bytes = readFile(planFile);
    const QDateTime written = mtime();
    start();
    // Only moves the cursor to another row. The file must keep both its bytes and its time, so
    // browsing alone does not write the plan.
    grid()->setCurrentIndex(model()->index(5, 0));
    stop();
    EXPECT_EQ(readFile(planFile), bytes);
    EXPECT_EQ(mtime(), written);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(KalvexMainTest, MenuEntriesAndButtonsCarryTheirTextsHintsAndState) {
    start();
    struct Entry {
        QAction* action;
        const char* text;
        const char* hint;
        bool enabled;
    };
    // Each listed action must be visible and enabled and have this exact text and status hint; an
    // empty hint means no status tip is set.
    const Entry entries[] = {
        {win->Vorschau1, "Vorschau...", "Druck-Vorschau", true},
        {win->Drucken1, "Drucken...", "Buchungen drucken", true},
        {win->Druckersetup, "&Drucker einrichten...", "", true},
        {win->Farbewhlen1, "Farbe wählen...", "", true},
        {win->FileExitItem, "&Beenden", "Diese Anwendung beenden", true},
        {win->Homepage1, "Home&page", "", true},
        {win->Support1, "&Support", "", true},
        {win->OnlineShop1, "Online-&Shop", "", true},
        {win->Updateberprfen1, "Update überprüfen...", "", true},
        {win->HelpAboutItem, "&Info...", "Programminformationen anzeigen", true},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.text);
        EXPECT_EQ(e.action->text(), QString::fromUtf8(e.text));
        EXPECT_EQ(e.action->statusTip(), QString::fromUtf8(e.hint));
        EXPECT_TRUE(e.action->isVisible());
        EXPECT_EQ(e.action->isEnabled(), e.enabled);
    }
    // These file actions exist but must stay hidden.
    for (QAction* hidden :
         {win->FileNewItem, win->FileOpenItem, win->FileSaveItem, win->FileSaveAsItem, win->Export1})
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
    EXPECT_EQ(win->mnDatei->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(win->mnHilfe->title(), QStringLiteral("&Hilfe"));

    QStringList tools;
    for (QToolButton* b : {win->btNeu, win->btDupli, win->btDel, win->btCancel, win->btPost}) {
        tools << b->text();
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_EQ(tools, QStringList({"Einfügen", "Duplikat", "Löschen", "Abbruch", "Ok"}));
    EXPECT_TRUE(win->btPrint->isEnabled());
    EXPECT_TRUE(win->btVorschau->isEnabled());

    // Tab order of the edit strip.
    EXPECT_EQ(win->edNr->nextInFocusChain(), win->edBezeichnung);
    EXPECT_EQ(win->edBezeichnung->nextInFocusChain(), win->edAnzahl);
    EXPECT_EQ(win->edAnzahl->nextInFocusChain(), win->edBetrag);

    // "Beenden" closes the window.
    win->FileExitItem->trigger();
    // The window closes without any question, because nothing is being edited.
    EXPECT_FALSE(win->isVisible());
}

TEST_F(KalvexMainTest, InsertPresetsTheCountFocusesTheNumberAndAHeadingLosesCountAndAmount) {
    start();
    QTest::mouseClick(win->btNeu, Qt::LeftButton);
    // A new line starts with a count of 12 and focus in the number field, and the grid already
    // shows it as a 33rd row.
    EXPECT_EQ(plan()->State(), dsInsert);
    EXPECT_EQ(module->aKalvexAnzahl->AsInteger(), 12);
    EXPECT_EQ(win->edAnzahl->text(), QStringLiteral("12"));
    EXPECT_EQ(win->focusWidget(), win->edNr);
    EXPECT_EQ(model()->rowCount(), 33);

    // Typed into the strip and confirmed with "Ok"; the heading keeps neither count nor amount.
    win->edNr->setFocus();
    QTest::keyClicks(win->edNr, "5");
    QTest::keyClicks(win->edBezeichnung, "Sparen");
    QTest::keyClicks(win->edBetrag, "-40");
    QTest::mouseClick(win->btPost, Qt::LeftButton);
    EXPECT_EQ(plan()->State(), dsBrowse);
    ASSERT_TRUE(plan()->Locate("Nr", "5"));
    EXPECT_EQ(module->aKalvexBezeichnung->AsString(), QStringLiteral("Sparen"));
    // The line with number 5 is taken as a heading. Its count and amount are null after posting,
    // even though 12 was preset and -40 was typed.
    EXPECT_TRUE(module->aKalvexAnzahl->IsNull());
    EXPECT_TRUE(module->aKalvexBetrag->IsNull());

    // "Einfügen" with a typed number posts that line before it appends the next one.
    QTest::mouseClick(win->btNeu, Qt::LeftButton);
    QTest::keyClicks(win->edNr, "555");
    QTest::mouseClick(win->btNeu, Qt::LeftButton);
    EXPECT_EQ(plan()->State(), dsInsert);
    // RecordCount reads 34 while the next line is pending, the same as the grid after Cancel: 32
    // default lines plus 5 and 555.
    EXPECT_EQ(plan()->RecordCount(), 34);
    QTest::mouseClick(win->btCancel, Qt::LeftButton);
    EXPECT_EQ(plan()->State(), dsBrowse);
    EXPECT_EQ(model()->rowCount(), 34);
    EXPECT_TRUE(plan()->Locate("Nr", "555"));
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(KalvexMainTest, AnEmptyNumberIsRefusedSilentlyByOkAndWithAMessageByMovingOn) {
    start();
    QTest::mouseClick(win->btNeu, Qt::LeftButton);
    QTest::keyClicks(win->edBezeichnung, "Ohne Nummer");
    // Ok with an empty number neither posts nor shows a message; the line stays in insert state
    // with its typing kept.
    QTest::mouseClick(win->btPost, Qt::LeftButton);
    EXPECT_EQ(plan()->State(), dsInsert);
    EXPECT_EQ(module->aKalvexBezeichnung->AsString(), QStringLiteral("Ohne Nummer"));
    EXPECT_TRUE(dialogs.calls().isEmpty());

    grid()->setCurrentIndex(model()->index(3, 0));
    // Lets queued events run, so the refusal's message has been shown before the checks.
    QTest::qWait(0);
    ASSERT_FALSE(dialogs.calls().isEmpty());
    EXPECT_EQ(dialogs.last().type, TMsgType::Error);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Nummer fehlt!"));
    EXPECT_EQ(plan()->State(), dsInsert);
    QTest::mouseClick(win->btCancel, Qt::LeftButton);
    // Cancel drops the refused line and brings the plan back to its 32 lines.
    EXPECT_EQ(plan()->RecordCount(), 32);
}

TEST_F(KalvexMainTest, ClosingWithALineInProgressKeepsWhatWasTyped) {
    start();
    // A line typed but not confirmed is posted by the closing and lands in the plan file.
    QTest::mouseClick(win->btNeu, Qt::LeftButton);
    QTest::keyClicks(win->edNr, "306");
    QTest::keyClicks(win->edBezeichnung, "Internet");
    // No Ok was clicked, so stop() itself posts the typing and writes it to the plan file read by
    // the next start.
    stop();
    start();
    EXPECT_TRUE(plan()->Locate("Nr", "306"));
    EXPECT_EQ(module->aKalvexBezeichnung->AsString(), QStringLiteral("Internet"));

    // A new line nobody typed into is dropped without a question.
    QTest::mouseClick(win->btNeu, Qt::LeftButton);
    EXPECT_TRUE(win->close());
    EXPECT_EQ(plan()->State(), dsBrowse);
    EXPECT_EQ(plan()->RecordCount(), 33);
    EXPECT_TRUE(dialogs.calls().isEmpty());

    // A line that cannot be posted: No keeps the window open with the typing, Yes drops it.
    win->show();
    QTest::mouseClick(win->btNeu, Qt::LeftButton);
    QTest::keyClicks(win->edBezeichnung, "Ohne Nummer");
    dialogs.answerMessage(mrNo);
    // close() returns false while the question is answered No, and the unposted typing stays in
    // place.
    EXPECT_FALSE(win->close());
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().type, TMsgType::Confirmation);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("Nummer fehlt!")))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(plan()->State(), dsInsert);
    EXPECT_EQ(module->aKalvexBezeichnung->AsString(), QStringLiteral("Ohne Nummer"));
    dialogs.answerMessage(mrYes);
    // Answered Yes, the close goes through and the unposted line is dropped, leaving 33 lines.
    EXPECT_TRUE(win->close());
    EXPECT_EQ(plan()->State(), dsBrowse);
    EXPECT_EQ(plan()->RecordCount(), 33);
}

TEST_F(KalvexMainTest, DeleteAnsweredNoKeepsTheLineAndYesDeletesIt) {
    start();
    ASSERT_TRUE(plan()->Locate("Nr", "200"));
    dialogs.answerMessage(mrNo);
    QTest::mouseClick(win->btDel, Qt::LeftButton);
    // The delete asks first. Answered No, both the count and the current line stay unchanged.
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Datensatz löschen?"));
    EXPECT_EQ(plan()->RecordCount(), 32);
    EXPECT_EQ(module->aKalvexNr->AsString(), QStringLiteral("200"));

    dialogs.answerMessage(mrYes);
    QTest::mouseClick(win->btDel, Qt::LeftButton);
    EXPECT_EQ(plan()->RecordCount(), 31);
    EXPECT_FALSE(plan()->Locate("Nr", "200"));
    // No dialog came up that the script did not expect.
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

TEST_F(KalvexMainTest, DuplicateCopiesTheCurrentLineIntoANewUnpostedOne) {
    start();
    ASSERT_TRUE(plan()->Locate("Nr", "602"));
    QTest::mouseClick(win->btDupli, Qt::LeftButton);
    // The copy stays unposted in insert state, with number 602, Benzin and its count of 52 taken
    // over. It is not a second posted line, as the count of 32 after Cancel shows.
    EXPECT_EQ(plan()->State(), dsInsert);
    EXPECT_EQ(module->aKalvexNr->AsString(), QStringLiteral("602"));
    EXPECT_EQ(module->aKalvexBezeichnung->AsString(), QStringLiteral("Benzin"));
    EXPECT_EQ(module->aKalvexAnzahl->AsInteger(), 52);
    EXPECT_EQ(win->edBezeichnung->text(), QStringLiteral("Benzin"));
    EXPECT_EQ(win->focusWidget(), win->edNr);
    QTest::mouseClick(win->btCancel, Qt::LeftButton);
    EXPECT_EQ(plan()->RecordCount(), 32);
}

TEST_F(KalvexMainTest, ColumnLayoutAndSettingsPageSurviveARestart) {
    // Settings written to the ini before the start must show on the settings page, which is
    // present but hidden as a tab.
    iniWrite("", "Ort", "Bern");
    iniWrite("", "Zusatz", "Haushalt Muster");
    iniWrite("", "Waehrung", "CHF");
    iniWrite("", "Rund05", "1");
    iniWrite("", "Nr", "17");
    start();
    const int settings = win->PageControl1->indexOf(win->TabEinstellung);
    ASSERT_GE(settings, 0);
    EXPECT_FALSE(win->PageControl1->isTabVisible(settings));
    EXPECT_EQ(win->PageControl1->tabText(settings), QStringLiteral("Einstellung"));
    EXPECT_EQ(win->eOrt->text(), QStringLiteral("Bern"));
    EXPECT_EQ(win->eZusatz->text(), QStringLiteral("Haushalt Muster"));
    EXPECT_EQ(win->eWaehrung->text(), QStringLiteral("CHF"));
    EXPECT_TRUE(win->eRund05->isChecked());
    // The number field differs from the other settings fields and is empty until the page is
    // shown.
    EXPECT_EQ(win->eNr->text(), QString()); // loaded when the page is shown
    grid()->horizontalHeader()->resizeSection(column("Bezeichnung"), 222);
    stop();
    // The column width is stored under the grid's own name as "Bezeichnung:222" and restored at
    // the next start.
    EXPECT_TRUE(regRead("#t\\Grid", "DBFrame1").contains("Bezeichnung:222"));
    EXPECT_EQ(iniRead("", "Ort").toString(), QStringLiteral("Bern"));

    start();
    EXPECT_EQ(grid()->horizontalHeader()->sectionSize(column("Bezeichnung")), 222);
    // With the settings page active at the end, its values are stored.
    win->PageControl1->setCurrentWidget(win->TabEinstellung);
    EXPECT_EQ(win->eNr->text(), QStringLiteral("17"));
    win->eOrt->setText(QStringLiteral("Thun"));
    win->eRund05->setChecked(false);
    stop();
    // Changes on the settings page are stored at the end, and an unchecked box is written as "0".
    EXPECT_EQ(iniRead("", "Ort").toString(), QStringLiteral("Thun"));
    EXPECT_EQ(iniRead("", "Rund05").toString(), QStringLiteral("0"));
    start();
    EXPECT_EQ(win->eOrt->text(), QStringLiteral("Thun"));
    EXPECT_FALSE(win->eRund05->isChecked());
}

TEST_F(KalvexMainTest, StoredColourIsAppliedAtStartAndTheColourEntryShowsTheDialog) {
    start();
    // Without a stored colour the window uses clBtnFace.
    EXPECT_EQ(formColor(win.get()), clBtnFace);
    stop();
    iniWrite("", "FormColor", "16777215");
    start();
    // The stored FormColor is applied at start, both as the form colour and as the palette's
    // window colour.
    EXPECT_EQ(formColor(win.get()), clWhite);
    EXPECT_EQ(win->palette().color(QPalette::Window), QColor(Qt::white));

    // Scripts the colour dialog to be rejected. The call is recorded as a form dialog with the
    // caption "Skin".
    dialogs.answerForm([](QDialog* d) { d->reject(); });
    win->Farbewhlen1->trigger();
    ASSERT_FALSE(dialogs.calls().isEmpty());
    EXPECT_EQ(dialogs.last().kind, TScriptedDialogs::Kind::Form);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Skin"));
}

TEST_F(KalvexMainTest, ClockShowsDateAndTimeEverySecond) {
    start();
    EXPECT_EQ(win->Timer1->interval(), 1000);
    EXPECT_TRUE(win->Timer1->isActive());
    // Clears the panel first, so the text checked next was written by a tick during the wait.
    win->StatusPanel->clear();
    const QString before = dateTimeToStr(nowDateTime());
    QSignalSpy ticks(win->Timer1, &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(2000));
    const QString after = dateTimeToStr(nowDateTime());
    const QString shown = win->StatusPanel->text();
    // A second may pass between the reading and the tick, so either the time before the wait or
    // the time after it is accepted.
    EXPECT_TRUE(shown == before || shown == after) << shown.toStdString();
    // German short date and long time.
    EXPECT_TRUE(QRegularExpression("^\\d{2}\\.\\d{2}\\.\\d{4} \\d{2}:\\d{2}:\\d{2}$").match(shown).hasMatch())
        << shown.toStdString();
}

} // namespace
