// The plan data module: the plan table of the yearly plan, its built-in default lines and the two
// record rules every new and posted line passes.
#pragma once

#include <QObject>
#include <memory>

class QLockFile;
class TClientDataSet;
class TDataSet;
class TDataSource;
class TField;
class TRecovery;

class Tdbm : public QObject {
    Q_OBJECT
public:
    // Builds both tables with their fields (Nr text 6, Bezeichnung text 255, Anzahl integer,
    // Betrag currency shown as "#0.00"), the index on Nr, case-insensitive filters and the record
    // handlers, and fills the template with the default lines. The plan table is closed and has
    // no file name until DataModuleCreate.
    explicit Tdbm(QObject* parent = nullptr);
    // Closes the plan table like close() does, but a failed write is only logged; call close()
    // first to see it.
    ~Tdbm() override;

    // Start-up: opens the plan table through dbFunc "open" ("DB nicht aktiv!" as error box on
    // failure, then goes on), sets the plan file (getFileName(".kx")), loads it when it exists or
    // copies every template line into the table with dbCopy, and makes the table active. Raises
    // when the plan file cannot be read; the table then stays closed and the file is never written.
    //
    // The plan file is locked ("<plan file>.lock") for as long as the module lives, so that two
    // running copies of the program cannot both write it at their end. When another running copy
    // holds the lock, the user is asked whether to work on without saving: Yes loads the plan but
    // never writes it (planWritable() false); No leaves the table closed and sets quitRequested().
    // The lock of a program that died is taken over.
    //
    // The copy that may write the plan also keeps a recovery copy of it (see TRecovery): a copy
    // left by a program that ended without closing is offered once the plan is loaded, and from
    // then on every post and delete of the plan table is written to it within a second. The plan
    // table's AfterPost and AfterDelete carry that write: add to them, do not replace them.
    void DataModuleCreate();
    bool planWritable() const { return m_planWritable; }
    bool quitRequested() const { return m_quitRequested; }
    // The recovery copy's keeper; null when the plan is not written by this copy of the program
    // or could not be loaded.
    TRecovery* recovery() const { return m_recovery; }

    // Closes the plan table at program end; the table writes its file when the content changed
    // since it was opened or loaded, or when the file does not exist yet. Raises EDatabaseError
    // when that write fails: the previous file is then whole, the recovery copy is kept for the
    // next start, and the table is closed without another attempt. After a good close the recovery
    // copy is removed.
    void close();

    // Before-post rule of the plan table: an empty Nr raises "Nummer fehlt!" (the line keeps its
    // state); a one-character Nr (a group heading) clears Anzahl and Betrag.
    void aKalvexBeforePost(TDataSet* dataSet);
    // New-record rule of both tables: Anzahl starts at 12.
    void aKalvexNewRecord(TDataSet* dataSet);

    TClientDataSet* aKalvex = nullptr;  // the plan table
    TClientDataSet* aKalvexx = nullptr; // the default lines, only ever read
    TDataSource* dbKalvex = nullptr;    // bound to aKalvex

    // The plan table's fields; rebound after a load, null when the loaded file lacks the field.
    TField* aKalvexNr = nullptr;
    TField* aKalvexBezeichnung = nullptr;
    TField* aKalvexAnzahl = nullptr;
    TField* aKalvexBetrag = nullptr;

private:
    void bindFields();
    bool lockPlan(const QString& planFile);

    std::unique_ptr<QLockFile> m_lock;
    bool m_planWritable = true;
    bool m_quitRequested = false;
    TRecovery* m_recovery = nullptr;
};

// The one module of the program; set by createDbm, cleared when that module goes.
extern Tdbm* dbm;

// Creates the module as dbm and runs DataModuleCreate. A failure of the create handler is shown
// in an error box through the dialog seam and start-up goes on with the module as it stands.
Tdbm* createDbm(QObject* parent = nullptr);
