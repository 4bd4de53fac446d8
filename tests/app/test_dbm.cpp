// The plan data module: first filling from the default lines, loading and writing the plan file,
// the record rules, and the failures of a damaged file and of a failed write at program end.
#include "app/dbm.h"
#include "common/atomicfile.h"
#include "data/dbfunc.h"
#include "dataset/clientdataset.h"
#include "dataset/datasource.h"
#include "dataset/dberror.h"
#include "dataset/field.h"
#include "support/folderfixture.h"
#include "support/scripteddialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct PlanLine {
    const char* nr;
    const char* text;
    std::optional<int> count;
    std::optional<double> amount;
};

// The default lines as the plan table must hold them after the first filling: in Nr order, the
// headings without count and amount.
const PlanLine defaultPlan[] = {
    {"1", "Einnahmen", {}, {}},
    {"100", "Lohn Mann", 13, 4500.00},
    {"104", "Sonstige Einnahmen", 1, 500.00},
    {"2", "Wohnen", {}, {}},
    {"200", "Wohnungsmiete", 12, -1350.00},
    {"3", "Haushalt", {}, {}},
    {"300", "Nahrungsmittel", 12, -1000.00},
    {"301", "Telefon/ Radio", 12, -120.00},
    {"302", "Putzmittel", 12, -10.00},
    {"304", "Energie", 12, -70.00},
    {"4", "Versicherungen", {}, {}},
    {"400", "Krankenkasse", 12, -180.00},
    {"401", "Hausrat", 1, -190.00},
    {"402", "Privat-Haftpflicht", 1, -120.00},
    {"6", "Fahrzeuge", {}, {}},
    {"600", "Autosteuern", 1, -1200.00},
    {"601", "Autoversicherung", 1, -350.00},
    {"602", "Benzin", 52, -10.00},
    {"7", "Persönliche Auslagen", {}, {}},
    {"701", "Kleider", 12, -20.00},
    {"702", "Freizeit/ Ausgang", 12, -100.00},
    {"703", "Taschengeld", 12, -50.00},
    {"8", "Steuern", {}, {}},
    {"800", "Gemeindesteuern", 3, -3000.00},
    {"801", "Bundessteuer", 3, -1000.00},
    {"9", "Verschiedenes", {}, {}},
    {"900", "Zeitungen", 12, -10.00},
    {"901", "Ausbildung", 12, -20.00},
    {"902", "Sport", 12, -20.00},
    {"909", "Ferien", 12, -100.00},
    {"910", "Sparen", 12, -200.00},
    {"911", "Unvorhergesehenes", 12, -100.00},
};

// Every row of the plan table against the default lines, in order.
void expectDefaultPlan(Tdbm& m) {
    TClientDataSet& t = *m.aKalvex;
    ASSERT_TRUE(t.Active());
    ASSERT_EQ(t.RecordCount(), int(std::size(defaultPlan)));
    int i = 0;
    for (t.First(); !t.Eof(); t.Next(), ++i) {
        const PlanLine& want = defaultPlan[i];
        SCOPED_TRACE(want.nr);
        EXPECT_EQ(m.aKalvexNr->AsString(), QString::fromUtf8(want.nr));
        EXPECT_EQ(m.aKalvexBezeichnung->AsString(), QString::fromUtf8(want.text));
        EXPECT_EQ(m.aKalvexAnzahl->IsNull(), !want.count.has_value());
        if (want.count) {
            EXPECT_EQ(m.aKalvexAnzahl->AsInteger(), *want.count);
        }
        EXPECT_EQ(m.aKalvexBetrag->IsNull(), !want.amount.has_value());
        if (want.amount) {
            EXPECT_EQ(m.aKalvexBetrag->AsCurrency().raw(), TCurrency::fromDouble(*want.amount).raw());
        }
    }
}

class DbmTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(dataDir));
        planFile = dataDir + "kalvex.kx";
    }
    void TearDown() override {
        setWriteFaults({});
        SettingsFixture::TearDown();
    }

    // One program start: the module created as at start-up, errors shown through the seam.
    std::unique_ptr<Tdbm> start() {
        std::unique_ptr<Tdbm> m(createDbm());
        EXPECT_EQ(dbm, m.get());
        return m;
    }

    // A start without a plan file, closed again, so that the file of the default lines exists.
    void writeDefaultPlanFile() {
        auto m = start();
        m->close();
        ASSERT_TRUE(QFileInfo::exists(planFile));
    }

    // Puts the file's modification time into the past, so a rewrite shows in the time too.
    void ageFile() {
        QFile f(planFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }
    QDateTime mtime() const { return QFileInfo(planFile).fileTime(QFileDevice::FileModificationTime); }

    TScriptedDialogs dialogs;
    TDialogsGuard guard{&dialogs};
    QString planFile;
};

TEST_F(DbmTest, FirstStartFillsTheDefaultLinesAndWritesThePlanFileAtClose) {
    ASSERT_FALSE(QFileInfo::exists(planFile));
    auto m = start();
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(m->aKalvex->RecNo(), 1) << "the plan opens at its first line";
    expectDefaultPlan(*m);
    EXPECT_EQ(m->aKalvex->FileName(), planFile);
    EXPECT_EQ(m->aKalvex->IndexFieldNames(), QStringLiteral("Nr"));
    EXPECT_EQ(m->dbKalvex->DataSet(), m->aKalvex);
    // The template stays as built, headings with their count 0.
    EXPECT_EQ(m->aKalvexx->RecordCount(), int(std::size(defaultPlan)));
    m->aKalvexx->First();
    EXPECT_EQ(m->aKalvexx->FieldByName("Anzahl")->AsInteger(), 0);
    EXPECT_FALSE(m->aKalvexx->FieldByName("Anzahl")->IsNull());

    // The table is written at close although nothing was edited, and nothing before.
    EXPECT_FALSE(QFileInfo::exists(planFile));
    m->close();
    EXPECT_FALSE(m->aKalvex->Active());
    EXPECT_TRUE(QFileInfo::exists(planFile));
    m.reset();

    // The next start reads the same lines back.
    auto again = start();
    EXPECT_TRUE(dialogs.calls().isEmpty());
    expectDefaultPlan(*again);
}

TEST_F(DbmTest, StartWithoutEditLeavesThePlanFileUnwrittenAndAnEditIsWritten) {
    writeDefaultPlanFile();
    ageFile();
    const QByteArray before = readFile(planFile);
    const QDateTime written = mtime();
    {
        auto m = start();
        m->aKalvex->First();
        m->close();
    }
    EXPECT_EQ(readFile(planFile), before);
    EXPECT_EQ(mtime(), written);

    {
        auto m = start();
        ASSERT_TRUE(m->aKalvex->Locate("Nr", "200"));
        m->aKalvex->Edit();
        m->aKalvexBetrag->SetAsCurrency(TCurrency::fromInt(-1400));
        m->aKalvex->Post();
        m->close();
    }
    EXPECT_NE(readFile(planFile), before);
    auto m = start();
    ASSERT_TRUE(m->aKalvex->Locate("Nr", "200"));
    EXPECT_EQ(m->aKalvexBetrag->AsCurrency().raw(), TCurrency::fromInt(-1400).raw());
}

TEST_F(DbmTest, NewLinesStartWithCountTwelveInBothTables) {
    auto m = start();
    for (TClientDataSet* ds : {m->aKalvex, m->aKalvexx}) {
        SCOPED_TRACE(ds->Name().toStdString());
        ds->Append();
        EXPECT_EQ(ds->FieldByName("Anzahl")->AsInteger(), 12);
        EXPECT_TRUE(ds->FieldByName("Nr")->IsNull());
        EXPECT_TRUE(ds->FieldByName("Bezeichnung")->IsNull());
        EXPECT_TRUE(ds->FieldByName("Betrag")->IsNull());
        ds->Cancel();
    }
}

TEST_F(DbmTest, PostRefusesAnEmptyNumberAndClearsCountAndAmountOfAHeading) {
    auto m = start();
    TClientDataSet& t = *m->aKalvex;

    t.Append();
    m->aKalvexBezeichnung->SetAsString("ohne Nummer");
    try {
        t.Post();
        FAIL() << "an empty Nr was posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nummer fehlt!"));
    }
    EXPECT_EQ(t.State(), dsInsert);
    // The silent post verb reports the refusal and keeps the line in editing.
    EXPECT_FALSE(dbFunc(&t, "post", 0));
    EXPECT_EQ(lastError, QStringLiteral("Nummer fehlt!"));
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), int(std::size(defaultPlan)));

    // A line that becomes a heading loses count and amount; a longer number does not bring them back.
    ASSERT_TRUE(t.Locate("Nr", "602"));
    t.Edit();
    m->aKalvexNr->SetAsString("5");
    t.Post();
    ASSERT_TRUE(t.Locate("Nr", "5"));
    EXPECT_TRUE(m->aKalvexAnzahl->IsNull());
    EXPECT_TRUE(m->aKalvexBetrag->IsNull());
    EXPECT_EQ(m->aKalvexBezeichnung->AsString(), QStringLiteral("Benzin"));
    t.Edit();
    m->aKalvexNr->SetAsString("50");
    t.Post();
    ASSERT_TRUE(t.Locate("Nr", "50"));
    EXPECT_TRUE(m->aKalvexAnzahl->IsNull());
    EXPECT_TRUE(m->aKalvexBetrag->IsNull());

    // A line with a longer number keeps what it holds.
    ASSERT_TRUE(t.Locate("Nr", "401"));
    t.Edit();
    m->aKalvexNr->SetAsString("41");
    t.Post();
    ASSERT_TRUE(t.Locate("Nr", "41"));
    EXPECT_EQ(m->aKalvexAnzahl->AsInteger(), 1);
    EXPECT_EQ(m->aKalvexBetrag->AsCurrency().raw(), TCurrency::fromInt(-190).raw());
}

TEST_F(DbmTest, DamagedPlanFileIsShownLeavesTheTableClosedAndTheFileUntouched) {
    const QByteArray damaged("kein Plan, nur Text\n");
    writeFile(planFile, damaged);
    ageFile();
    const QDateTime written = mtime();

    auto m = start();
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().type, TMsgType::Error);
    EXPECT_FALSE(dialogs.last().text.isEmpty());
    EXPECT_NE(dialogs.last().text, QStringLiteral("DB nicht aktiv!"));
    EXPECT_FALSE(m->aKalvex->Active());

    m->close();
    m.reset();
    EXPECT_EQ(readFile(planFile), damaged);
    EXPECT_EQ(mtime(), written);
    EXPECT_EQ(dialogs.calls().size(), 1);
}

TEST_F(DbmTest, FailedWriteAtCloseIsRaisedAndThePreviousFileStaysWhole) {
    writeDefaultPlanFile();
    const QByteArray before = readFile(planFile);

    const TWriteFaults faults[] = {{1, false, false}, {0, true, false}, {0, false, true}};
    for (const TWriteFaults& fault : faults) {
        SCOPED_TRACE(fault.failWriteAt * 100 + fault.failFlush * 10 + fault.failRename);
        auto m = start();
        ASSERT_TRUE(m->aKalvex->Locate("Nr", "911"));
        m->aKalvex->Delete();
        setWriteFaults(fault);
        EXPECT_THROW(m->close(), EDatabaseError);
        EXPECT_FALSE(m->aKalvex->Active());
        EXPECT_EQ(readFile(planFile), before);
        // No second attempt when the module goes.
        setWriteFaults({});
        m.reset();
        EXPECT_EQ(readFile(planFile), before);
    }
    QDir dir(dataDir);
    EXPECT_EQ(dir.entryList(QDir::Files), QStringList{QStringLiteral("kalvex.kx")});
}

} // namespace

TEST_F(DbmTest, SecondCopyOfThePlanAsksAndNeverWritesThePlanFile) {
    // A folder name after "/n" shows that the question names the path as it stands.
    dataDir += "nina/";
    ASSERT_TRUE(QDir().mkpath(dataDir));
    planFile = dataDir + "kalvex.kx";
    writeDefaultPlanFile();
    const QByteArray before = readFile(planFile);
    auto first = start();
    ASSERT_TRUE(first->planWritable());

    // No: the program is to end, the table stays closed.
    dialogs.answerMessage(mrNo);
    {
        auto second = start();
        EXPECT_TRUE(second->quitRequested());
        EXPECT_FALSE(second->aKalvex->Active());
        second->close();
    }
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.last().type, TMsgType::Confirmation);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("bereits in einem anderen Kalvex-Fenster")));
    EXPECT_TRUE(dialogs.last().text.contains(planFile)) << dialogs.last().text.toStdString();

    // Yes: the plan is shown, but this copy's edits do not overwrite the file at its end.
    dialogs.answerMessage(mrYes);
    {
        auto second = start();
        EXPECT_FALSE(second->quitRequested());
        EXPECT_FALSE(second->planWritable());
        ASSERT_TRUE(second->aKalvex->Active());
        EXPECT_EQ(second->aKalvex->RecordCount(), int(std::size(defaultPlan)));
        ASSERT_TRUE(second->aKalvex->Locate("Nr", "200"));
        second->aKalvex->Edit();
        second->aKalvexBetrag->SetAsCurrency(TCurrency::fromInt(-1));
        second->aKalvex->Post();
        second->close();
    }
    EXPECT_EQ(readFile(planFile), before);

    // The copy that holds the lock still writes its own edits.
    ASSERT_TRUE(first->aKalvex->Locate("Nr", "200"));
    first->aKalvex->Edit();
    first->aKalvexBetrag->SetAsCurrency(TCurrency::fromInt(-1400));
    first->aKalvex->Post();
    first->close();
    EXPECT_NE(readFile(planFile), before);
    EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join('\n').toStdString();
}

TEST_F(DbmTest, LockOfAProgramThatDiedIsTakenOverWithoutAQuestion) {
    writeDefaultPlanFile();
    // A process id that is certainly gone: a child that has ended and been waited for.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    QFile lock(planFile + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(qint64(child)) + "\nkalvex\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();

    auto m = start();
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_TRUE(m->planWritable());
    EXPECT_TRUE(m->aKalvex->Active());
}
