// Backup and restore of a table, and the re-reading helper TMyAdo.
#include "data/dbimport.h"
#include "planfixture.h"
#include "support/filecontent.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Fixture for the backup tests: each test gets a fresh temporary directory and a backup path
// inside it, on top of the plan table that PlanTest provides.
class BackupTest : public PlanTest {
protected:
    void SetUp() override {
        PlanTest::SetUp();
        // If the temporary directory could not be made, SetUp stops here, so no test goes on to
        // write its backup somewhere else.
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("plan.cds");
    }

    QTemporaryDir dir;
    QString file;
};

// Backup ignores the filter but leaves it in force: the file is expected to hold all four rows
// while the dataset still shows one. Restore appends rather than replaces, so a second restore
// gives 4 + 4 = 8 records, each original row appearing twice in a row.
TEST_F(BackupTest, BackupOfAFilteredDatasetHoldsAllRecordsAndRestoringTwiceDoubles) {
    const QStringList all = rowsOf(plan);
    plan.SetFilter("Anzahl = 13");
    plan.SetFiltered(true);
    ASSERT_EQ(plan.RecordCount(), 1);

    // Queues the answer for the confirmation message that the backup shows when its fourth
    // argument is true; the test then checks that message's text against the file path.
    dialogs.answerMessage(mrOk);
    ASSERT_TRUE(dbBackup(&plan, nullptr, file, true));
    EXPECT_EQ(dialogs.last().text, "Backup erstellt: " + file);
    EXPECT_TRUE(plan.Filtered());
    EXPECT_EQ(plan.RecordCount(), 1);

    TClientDataSet restored;
    definePlan(restored);
    // dbRestore is expected to return the number of records it added, 4 here and 4 again on the
    // second call.
    EXPECT_EQ(dbRestore(file, &restored), 4);
    EXPECT_EQ(rowsOf(restored), all);
    EXPECT_EQ(dbRestore(file, &restored), 4);
    EXPECT_EQ(restored.RecordCount(), 8);
    QStringList doubled;
    for (const QString& row : all)
        doubled << row << row;
    EXPECT_EQ(rowsOf(restored), doubled);
    EXPECT_TRUE(errorList.isEmpty()) << str(errorList.join('\n'));
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
}

TEST_F(BackupTest, BackupIntoAGivenTargetCopiesDefinitionsAndRecords) {
    TClientDataSet target;
    target.FieldDefs().Add("Alt", ftInteger);
    // With a target dataset and an empty file name, the backup copies into the target, whose own
    // "Alt" definition is replaced by the plan's definitions, and no dialog is shown.
    ASSERT_TRUE(dbBackup(&plan, &target, QString()));
    EXPECT_TRUE(target.FieldDefs() == plan.FieldDefs());
    EXPECT_EQ(rowsOf(target), rowsOf(plan));
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(BackupTest, AFailedOrAbortedBackupLeavesTheOldFileWhole) {
    writeAll(file, "alte Sicherung");
    // The trailing callable returns true, which makes the backup stop and return false; the file
    // that was already there must keep its old content byte for byte.
    EXPECT_FALSE(dbBackup(&plan, nullptr, file, true, [] { return true; }));
    EXPECT_EQ(readAll(file), QByteArray("alte Sicherung"));
    EXPECT_TRUE(dialogs.calls().isEmpty());

    // A folder of that name cannot be replaced by a file.
    const QString folder = dir.filePath("ordner");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner"));
    dialogs.answerMessage(mrOk);
    // Backing up onto a folder's path fails with an error dialog that names the path, and the
    // folder is still a folder afterwards.
    EXPECT_FALSE(dbBackup(&plan, nullptr, folder, false));
    EXPECT_EQ(dialogs.last().type, TMsgType::Error);
    EXPECT_EQ(dialogs.last().text, "Fehler Backup: " + folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(BackupTest, AnAbortedRestoreKeepsTheRecordsAddedSoFar) {
    ASSERT_TRUE(dbBackup(&plan, nullptr, file));
    int polls = 0;
    // The poll callback answers false twice and true from the third call on; the restore is
    // expected to report 2 added records, so 4 + 2 = 6 rows, with the dataset back in browse
    // state.
    EXPECT_EQ(dbRestore(file, &plan, [&polls] { return ++polls > 2; }), 2);
    EXPECT_EQ(plan.RecordCount(), 6);
    EXPECT_EQ(plan.State(), dsBrowse);
}

TEST_F(BackupTest, RestoreOfAMissingOrDamagedFile) {
    // A missing file yields -1 with no dialog; a file whose content is not a table yields 0, adds
    // one entry to errorList, and leaves the four rows alone.
    EXPECT_EQ(dbRestore(dir.filePath("fehlt.cds"), &plan), -1);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    writeAll(file, "keine Tabelle");
    EXPECT_EQ(dbRestore(file, &plan), 0);
    EXPECT_EQ(errorList.size(), 1);
    EXPECT_EQ(plan.RecordCount(), 4);
}

TEST_F(PlanTest, CopyFieldDefsReplacesTheTargetsDefinitions) {
    plan.FieldDefs()[3].Precision = 4;
    TClientDataSet target;
    target.FieldDefs().Add("Alt", ftString, 3);
    // copyFieldDefs replaces rather than merges: the target's "Alt" definition goes, and the
    // Precision of field 3 is carried over too.
    copyFieldDefs(&plan, &target);
    EXPECT_TRUE(target.FieldDefs() == plan.FieldDefs());
    EXPECT_EQ(target.FieldDefs()[3].Precision, 4);
}

// After Assign, a posted insert is expected to add "tPlan=0" to Data and to re-open the dataset
// once, with the cursor still on "105". A later Edit and Post neither re-opens it nor stops the
// AfterEdit handler set before Assign. An Append that is still pending shows as "tPlan=1".
TEST_F(PlanTest, MyAdoRereadsADatasetAfterAPostedInsertOnly) {
    plan.SetName("tPlan");
    int opens = 0;
    plan.AfterOpen = [&opens](TDataSet*) { ++opens; };
    bool ownEdit = false;
    plan.AfterEdit = [&ownEdit](TDataSet*) { ownEdit = true; };
    TMyAdo ado;
    ado.Assign(&plan);

    addLine(plan, "105", "Zinsen");
    EXPECT_EQ(ado.Data, QStringList({"tPlan=0"}));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(nrOf(plan), "105");

    plan.Edit();
    plan.FieldByName("Bezeichnung")->SetAsString("Zinsen neu");
    plan.Post();
    EXPECT_TRUE(ownEdit);
    EXPECT_EQ(opens, 1);

    plan.Append();
    EXPECT_EQ(ado.Data, QStringList({"tPlan=1"}));
    plan.Cancel();
}

} // namespace
