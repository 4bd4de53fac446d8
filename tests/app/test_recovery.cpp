// The recovery copy of the plan: written within a second of a posted change, removed at a clean
// close, offered after a program that was killed, set aside when damaged, and never written by a
// start without edits or by the second copy of the program.
#include "app/dbm.h"
#include "app/recovery.h"
#include "common/atomicfile.h"
#include "dataset/clientdataset.h"
#include "dataset/dberror.h"
#include "dataset/field.h"
#include "support/folderfixture.h"
#include "support/scripteddialogs.h"
#include "ui/application.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

const QString questionMark = QStringLiteral("ungespeicherte Änderungen am Plan");

class RecoveryTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(dataDir));
        planFile = dataDir + "kalvex.kx";
        copyFile = planFile + ".recover";
    }
    void TearDown() override {
        QFile::setPermissions(dataDir,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(dialogs.unexpected().isEmpty()) << dialogs.unexpected().join('\n').toStdString();
        SettingsFixture::TearDown();
    }

    std::unique_ptr<Tdbm> start() { return std::unique_ptr<Tdbm>(createDbm()); }

    // The plan file of the default lines, two days old, so that every later write is newer.
    void writePlan() {
        {
            auto m = start();
            m->close();
        }
        setTime(planFile, QDateTime::currentDateTime().addDays(-2));
    }
    static void setTime(const QString& file, const QDateTime& when) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    static QDateTime mtime(const QString& file) {
        return QFileInfo(file).fileTime(QFileDevice::FileModificationTime);
    }

    static void setAmount(Tdbm& m, const char* nr, int units) {
        ASSERT_TRUE(m.aKalvex->Locate("Nr", nr));
        m.aKalvex->Edit();
        m.aKalvexBetrag->SetAsCurrency(TCurrency::fromInt(units));
        m.aKalvex->Post();
    }
    static void deleteLine(Tdbm& m, const char* nr) {
        ASSERT_TRUE(m.aKalvex->Locate("Nr", nr));
        m.aKalvex->Delete();
    }
    // The amount of line nr in a table file, or none when the file lacks the line.
    static std::optional<qint64> amountIn(const QString& file, const char* nr) {
        TClientDataSet t;
        t.LoadFromFile(file);
        if (!t.Locate("Nr", nr))
            return std::nullopt;
        return t.FieldByName("Betrag")->AsCurrency().raw();
    }
    static qint64 units(int n) { return TCurrency::fromInt(n).raw(); }

    // A session whose program is killed after its copy was written: the plan file stays as it was
    // (or absent), the copy stays behind.
    void killedSession(const std::function<void(Tdbm&)>& edit) {
        auto m = start();
        ASSERT_TRUE(m->recovery());
        edit(*m);
        m->recovery()->flush();
        const QByteArray copy = readFile(copyFile);
        ASSERT_FALSE(copy.isEmpty());
        m->aKalvex->SetFileName(QString());
        m.reset();
        writeFile(copyFile, copy);
    }

    TScriptedDialogs dialogs;
    TDialogsGuard guard{&dialogs};
    QString planFile;
    QString copyFile;
};

TEST_F(RecoveryTest, PostedChangesReachTheCopyWithinASecondAndACleanCloseWritesThePlanAndRemovesIt) {
    writePlan();
    const QDateTime planTime = mtime(planFile);
    auto m = start();
    TRecovery* rec = m->recovery();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->fileName(), copyFile);
    EXPECT_FALSE(rec->timer()->isActive());

    // The post itself writes nothing; the single-shot timer writes within a second.
    setAmount(*m, "200", -1400);
    EXPECT_FALSE(QFileInfo::exists(copyFile));
    EXPECT_TRUE(rec->timer()->isActive());
    EXPECT_TRUE(rec->timer()->isSingleShot());
    EXPECT_LE(rec->timer()->interval(), 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(copyFile); }, 5000));
    EXPECT_FALSE(rec->pending());
    EXPECT_EQ(amountIn(copyFile, "200"), units(-1400));

    // While a line is being typed the write waits, and the line stays in editing.
    deleteLine(*m, "911");
    ASSERT_TRUE(m->aKalvex->Locate("Nr", "300"));
    m->aKalvex->Edit();
    m->aKalvexBetrag->SetAsCurrency(TCurrency::fromInt(-999));
    rec->flush();
    EXPECT_EQ(m->aKalvex->State(), dsEdit);
    EXPECT_TRUE(rec->pending());
    EXPECT_TRUE(rec->timer()->isActive());
    EXPECT_TRUE(amountIn(copyFile, "911").has_value());
    m->aKalvex->Post();
    rec->flush();
    EXPECT_FALSE(amountIn(copyFile, "911").has_value());
    EXPECT_EQ(amountIn(copyFile, "300"), units(-999));

    // The plan file waits for the close; then the copy goes.
    EXPECT_EQ(mtime(planFile), planTime);
    m->close();
    EXPECT_FALSE(QFileInfo::exists(copyFile));
    EXPECT_EQ(amountIn(planFile, "200"), units(-1400));
    EXPECT_EQ(amountIn(planFile, "300"), units(-999));
    EXPECT_FALSE(amountIn(planFile, "911").has_value());
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(RecoveryTest, CopyOfAKilledProgramIsOfferedYesRestoresItNoRemovesIt) {
    struct Case {
        bool planExists;
        TModalResult answer;
    };
    for (const Case& c : {Case{true, mrYes}, Case{true, mrNo}, Case{false, mrYes}}) {
        SCOPED_TRACE(testing::Message() << "plan " << c.planExists << " answer " << c.answer);
        QFile::remove(planFile);
        QFile::remove(copyFile);
        dialogs.clear();
        if (c.planExists)
            writePlan();
        const QByteArray planBefore = readFile(planFile);
        const QDateTime planTime = mtime(planFile);
        killedSession([](Tdbm& m) {
            setAmount(m, "200", -1400);
            deleteLine(m, "911");
        });
        ASSERT_EQ(QFileInfo::exists(planFile), c.planExists);
        ASSERT_TRUE(QFileInfo::exists(copyFile));
        const QDateTime made = mtime(copyFile);

        dialogs.answerMessage(c.answer);
        auto m = start();
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(dialogs.last().type, TMsgType::Confirmation);
        EXPECT_TRUE(dialogs.last().text.contains(questionMark));
        EXPECT_TRUE(dialogs.last().text.contains(made.toString("dd.MM.yyyy")));
        EXPECT_TRUE(dialogs.last().text.contains(made.toString("HH:mm")));
        ASSERT_TRUE(m->aKalvex->Active());

        if (c.answer == mrYes) {
            EXPECT_EQ(m->aKalvex->RecordCount(), 31);
            ASSERT_TRUE(m->aKalvex->Locate("Nr", "200"));
            EXPECT_EQ(m->aKalvexBetrag->AsCurrency().raw(), units(-1400));
            EXPECT_FALSE(m->aKalvex->Locate("Nr", "911"));
            // Until the plan file holds the changes at close, the copy keeps them.
            EXPECT_TRUE(QFileInfo::exists(copyFile));
            EXPECT_EQ(QFileInfo::exists(planFile), c.planExists);
            EXPECT_EQ(mtime(planFile), planTime);
            m->close();
            EXPECT_FALSE(QFileInfo::exists(copyFile));
            EXPECT_EQ(amountIn(planFile, "200"), units(-1400));
            EXPECT_FALSE(amountIn(planFile, "911").has_value());
        } else {
            EXPECT_FALSE(QFileInfo::exists(copyFile));
            EXPECT_EQ(m->aKalvex->RecordCount(), 32);
            ASSERT_TRUE(m->aKalvex->Locate("Nr", "200"));
            EXPECT_EQ(m->aKalvexBetrag->AsCurrency().raw(), units(-1350));
            m->close();
            EXPECT_EQ(readFile(planFile), planBefore);
            EXPECT_EQ(mtime(planFile), planTime);
        }
        m.reset();
        auto again = start();
        EXPECT_EQ(dialogs.calls().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(copyFile));
    }
}

TEST_F(RecoveryTest, DamagedCopyIsReportedAndSetAsideAndThePlanLoadsAsSaved) {
    writePlan();
    const QDateTime planTime = mtime(planFile);
    // A table file with other fields is no copy of this plan either.
    const QString foreign = dataDir + "fremd.kx";
    {
        TClientDataSet t;
        t.FieldDefs().Add("Name", ftString, 10);
        t.CreateDataSet();
        t.Append();
        t.FieldByName("Name")->SetAsString("x");
        t.Post();
        t.SaveToFile(foreign);
    }
    const QByteArray garbage("kein Plan, nur Text\n");
    const QByteArray wrongFields = readFile(foreign);
    const QByteArray truncated = [&] {
        killedSession([](Tdbm& m) { setAmount(m, "200", -1400); });
        const QByteArray whole = readFile(copyFile);
        return whole.left(whole.size() / 2);
    }();
    QFile::remove(copyFile);

    const struct {
        QByteArray bytes;
        const char* asideName;
    } cases[] = {{garbage, "kalvex.kx.recover.damaged"},
                 {wrongFields, "kalvex.kx.recover.damaged-2"},
                 {truncated, "kalvex.kx.recover.damaged-3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asideName);
        dialogs.clear();
        writeFile(copyFile, c.bytes);
        dialogs.answerMessage(mrOk);
        auto m = start();
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(dialogs.last().type, TMsgType::Error);
        EXPECT_TRUE(dialogs.last().text.contains("beschädigt"));
        EXPECT_TRUE(dialogs.last().text.contains(QString::fromLatin1(c.asideName)));
        EXPECT_FALSE(QFileInfo::exists(copyFile));
        EXPECT_EQ(readFile(dataDir + c.asideName), c.bytes);

        // The plan as it was saved, whole, and not rewritten at close.
        ASSERT_TRUE(m->aKalvex->Active());
        EXPECT_EQ(m->aKalvex->RecordCount(), 32);
        ASSERT_TRUE(m->aKalvex->Locate("Nr", "200"));
        EXPECT_EQ(m->aKalvexBetrag->AsCurrency().raw(), units(-1350));
        m->close();
        EXPECT_EQ(mtime(planFile), planTime);
    }
}

TEST_F(RecoveryTest, StartAndCloseWithoutEditsWriteNoCopyAndLeaveThePlanFileAlone) {
    writePlan();
    const QByteArray planBefore = readFile(planFile);
    const QDateTime planTime = mtime(planFile);
    // A copy older than the plan file is what a clean close left: removed without a question and
    // without being read.
    writeFile(copyFile, "alt");
    setTime(copyFile, planTime.addSecs(-60));

    auto m = start();
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copyFile));
    TRecovery* rec = m->recovery();
    ASSERT_TRUE(rec);
    TClientDataSet& t = *m->aKalvex;
    t.Last();
    t.First();
    t.Edit();
    m->aKalvexBezeichnung->SetAsString("verworfen");
    t.Cancel();
    t.Append();
    t.Cancel();
    EXPECT_FALSE(rec->pending());
    EXPECT_FALSE(rec->timer()->isActive());
    m->close();
    m.reset();
    EXPECT_FALSE(QFileInfo::exists(copyFile));
    EXPECT_EQ(readFile(planFile), planBefore);
    EXPECT_EQ(mtime(planFile), planTime);
}

TEST_F(RecoveryTest, SecondCopyOfTheProgramWritesNoCopyAndLeavesTheFirstOnesAlone) {
    writePlan();
    auto first = start();
    setAmount(*first, "200", -1400);
    first->recovery()->flush();
    const QByteArray firstCopy = readFile(copyFile);
    ASSERT_FALSE(firstCopy.isEmpty());

    // The second copy is asked about the lock only, not about the first one's copy.
    dialogs.answerMessage(mrYes);
    {
        auto second = start();
        ASSERT_FALSE(second->planWritable());
        EXPECT_EQ(second->recovery(), nullptr);
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_FALSE(dialogs.last().text.contains(questionMark));
        setAmount(*second, "300", -1);
        deleteLine(*second, "911");
        QCoreApplication::processEvents();
        second->close();
    }
    EXPECT_EQ(readFile(copyFile), firstCopy);

    first->close();
    EXPECT_FALSE(QFileInfo::exists(copyFile));
    EXPECT_EQ(amountIn(planFile, "200"), units(-1400));
    EXPECT_EQ(amountIn(planFile, "300"), units(-1000));
}

TEST_F(RecoveryTest, ReadOnlyPlanAtCloseShowsAnErrorKeepsTheOldFileAndTheCopyForTheNextStart) {
    enum class Protect { File, Folder };
    for (Protect p : {Protect::File, Protect::Folder}) {
        SCOPED_TRACE(p == Protect::File ? "write-protected file" : "read-only folder");
        // The owner of every file, root, is not kept out of a folder by its mode.
        if (p == Protect::Folder && geteuid() == 0)
            continue;
        QFile::remove(planFile);
        dialogs.clear();
        writePlan();
        const QByteArray planBefore = readFile(planFile);

        auto m = start();
        setAmount(*m, "200", -1400);
        m->recovery()->flush();
        ASSERT_TRUE(QFileInfo::exists(copyFile));
        setAmount(*m, "300", -999); // still waits for the timer when the program ends
        const QString protectedPath = p == Protect::File ? planFile : dataDir;
        const QFileDevice::Permissions before = QFile::permissions(protectedPath);
        ASSERT_TRUE(QFile::setPermissions(protectedPath,
                                          before & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                     QFileDevice::WriteGroup | QFileDevice::WriteOther)));

        // At program end a failed write is shown.
        dialogs.answerMessage(mrOk);
        try {
            m->close();
            ADD_FAILURE() << "the write-protected plan was written";
        } catch (...) {
            TApplication::showException(std::current_exception());
        }
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(dialogs.last().type, TMsgType::Error);
        EXPECT_TRUE(dialogs.last().text.contains("kalvex.kx"));
        EXPECT_TRUE(dialogs.last().text.contains("kann nicht gespeichert werden"));
        m.reset();
        EXPECT_EQ(readFile(planFile), planBefore);
        ASSERT_TRUE(QFile::setPermissions(protectedPath, before));
        // The read-only folder kept the lock file; the next program takes over a dead one's lock.
        QFile::remove(planFile + ".lock");

        // The next start offers what the plan file lacks.
        dialogs.answerMessage(mrYes);
        m = start();
        ASSERT_EQ(dialogs.calls().size(), 2);
        EXPECT_TRUE(dialogs.last().text.contains(questionMark));
        ASSERT_TRUE(m->aKalvex->Locate("Nr", "200"));
        EXPECT_EQ(m->aKalvexBetrag->AsCurrency().raw(), units(-1400));
        if (p == Protect::File) {
            // The change that waited at the end was written to the copy before the plan file.
            ASSERT_TRUE(m->aKalvex->Locate("Nr", "300"));
            EXPECT_EQ(m->aKalvexBetrag->AsCurrency().raw(), units(-999));
        }
        m->close();
        EXPECT_EQ(amountIn(planFile, "200"), units(-1400));
    }
}

} // namespace
