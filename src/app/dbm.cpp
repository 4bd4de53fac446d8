#include "app/dbm.h"
#include "app/recovery.h"

#include "common/dialogs.h"
#include "common/folders.h"
#include "common/messages.h"
#include "common/msgquote.h"
#include "data/dbcopy.h"
#include "data/dbfunc.h"
#include "dataset/clientdataset.h"
#include "dataset/datasource.h"
#include "dataset/dberror.h"
#include "dataset/field.h"
#include "ui/application.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QTextStream>
#include <cmath>

// The resource lives in a static library; nothing else would pull its initialiser into the program.
static void initPlanResources() {
    Q_INIT_RESOURCE(kalvex);
}

Tdbm* dbm = nullptr;

namespace {

const QString nrName = QStringLiteral("Nr");
const QString textName = QStringLiteral("Bezeichnung");
const QString countName = QStringLiteral("Anzahl");
const QString amountName = QStringLiteral("Betrag");

void definePlanTable(TClientDataSet* ds) {
    ds->FieldDefs().Add(nrName, ftString, 6);
    ds->FieldDefs().Add(textName, ftString, 255);
    ds->FieldDefs().Add(countName, ftInteger);
    ds->FieldDefs().Add(amountName, ftCurrency);
    ds->SetIndexFieldNames(nrName);
    ds->FilterOptions = foCaseInsensitive;
}

// The default lines: one "Nr;Bezeichnung;Anzahl;Betrag" line each after a heading line; an empty
// Anzahl or Betrag stays null, amounts are written with a decimal point.
void fillTemplate(TClientDataSet* ds) {
    initPlanResources();
    QFile file(QStringLiteral(":/defaultplan.csv"));
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Vorlage des Plans fehlt"));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    in.readLine();
    const QLocale c = QLocale::c();
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        const QStringList cells = line.split(QLatin1Char(';'));
        if (cells.size() != 4)
            throw EDatabaseError(QStringLiteral("Vorlage des Plans beschädigt: %1").arg(line));
        ds->Append();
        ds->FieldByName(nrName)->SetAsString(cells[0]);
        ds->FieldByName(textName)->SetAsString(cells[1]);
        if (cells[2].isEmpty())
            ds->FieldByName(countName)->Clear();
        else
            ds->FieldByName(countName)->SetAsInteger(c.toInt(cells[2]));
        if (cells[3].isEmpty())
            ds->FieldByName(amountName)->Clear();
        else
            ds->FieldByName(amountName)
                ->SetAsCurrency(TCurrency::fromRaw(std::llround(c.toDouble(cells[3]) * TCurrency::Scale)));
        ds->Post();
    }
    ds->First();
}

} // namespace

Tdbm::Tdbm(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("dbm"));
    aKalvex = new TClientDataSet(this);
    aKalvex->SetName(QStringLiteral("aKalvex"));
    aKalvexx = new TClientDataSet(this);
    aKalvexx->SetName(QStringLiteral("aKalvexx"));
    definePlanTable(aKalvex);
    definePlanTable(aKalvexx);
    aKalvex->OnNewRecord = [this](TDataSet* ds) { aKalvexNewRecord(ds); };
    aKalvex->BeforePost = [this](TDataSet* ds) { aKalvexBeforePost(ds); };
    aKalvexx->OnNewRecord = [this](TDataSet* ds) { aKalvexNewRecord(ds); };

    // The plan table starts empty and closed, as built; the file comes with DataModuleCreate.
    aKalvex->CreateDataSet();
    aKalvex->Close();
    bindFields();
    aKalvexx->CreateDataSet();
    fillTemplate(aKalvexx);

    dbKalvex = new TDataSource(this);
    dbKalvex->setObjectName(QStringLiteral("dbKalvex"));
    dbKalvex->SetDataSet(aKalvex);
}

Tdbm::~Tdbm() {
    try {
        close();
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
    if (dbm == this)
        dbm = nullptr;
}

void Tdbm::bindFields() {
    aKalvexNr = aKalvex->FindField(nrName);
    aKalvexBezeichnung = aKalvex->FindField(textName);
    aKalvexAnzahl = aKalvex->FindField(countName);
    aKalvexBetrag = aKalvex->FindField(amountName);
    if (aKalvexBetrag)
        aKalvexBetrag->DisplayFormat = QStringLiteral("#0.00");
}

void Tdbm::DataModuleCreate() {
    if (!dbFunc(aKalvex, QStringLiteral("open"), 0))
        errMsg(QStringLiteral("DB nicht aktiv!"));
    const QString planFile = getFileName(QStringLiteral(".kx"));
    if (!lockPlan(planFile)) {
        aKalvex->Close(); // has no file name yet: nothing is written
        return;
    }
    // Without the lock the plan is read but never written: the copy holding it writes at its end.
    if (m_planWritable)
        aKalvex->SetFileName(planFile);
    const bool planExists = QFileInfo::exists(planFile);
    if (planExists) {
        try {
            aKalvex->LoadFromFile(planFile);
        } catch (...) {
            bindFields();
            throw;
        }
        bindFields();
    }
    // A recovery copy is offered only over a plan that loaded: a damaged plan file keeps the copy
    // for a later start.
    bool restored = false;
    if (m_planWritable) {
        m_recovery = new TRecovery(aKalvex, planFile, this);
        try {
            restored = m_recovery->offerRestore();
        } catch (...) {
            bindFields();
            throw;
        }
        bindFields();
    }
    if (!planExists && !restored) {
        dbCopy(aKalvexx, aKalvex);
        // The copy leaves the last line current; the plan opens at its top, as a loaded one does.
        dbFunc(aKalvex, QStringLiteral("first"), 0);
    }
    aKalvex->Open();
    if (m_recovery)
        m_recovery->watch();
}

bool Tdbm::lockPlan(const QString& planFile) {
    m_lock = std::make_unique<QLockFile>(planFile + QStringLiteral(".lock"));
    // Only a lock whose program is gone counts as stale; a long session keeps its lock.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    // Asked through the seam directly: the message routines read "/n" as a line break, and a
    // path such as "/home/nina/..." holds one.
    const QString question =
        QStringLiteral("Der Plan \"%1\" ist bereits in einem anderen Kalvex-Fenster geöffnet.\n\n"
                       "Trotzdem weiterarbeiten? Änderungen werden dann beim Beenden nicht gespeichert.\n"
                       "Nein beendet Kalvex.")
            .arg(msgEscape(planFile));
    const bool goOn = dialogs()->messageBox(TMsgType::Confirmation, msgCaption(TMsgType::Confirmation),
                                            question, btnYes | btnNo) == mrYes;
    if (!goOn) {
        m_quitRequested = true;
        return false;
    }
    m_planWritable = false;
    return true;
}

void Tdbm::close() {
    if (!aKalvex || !aKalvex->Active())
        return;
    if (m_recovery)
        m_recovery->prepareClose();
    try {
        aKalvex->Close();
        if (m_recovery)
            m_recovery->finish();
    } catch (const EDatabaseError&) {
        // The write failed and left the table open: close it without its file, so the program end
        // does not write again over the whole previous file.
        const QString planFile = aKalvex->FileName();
        aKalvex->SetFileName(QString());
        aKalvex->Close();
        aKalvex->SetFileName(planFile);
        throw;
    }
}

void Tdbm::aKalvexBeforePost(TDataSet* dataSet) {
    const QString nr = dataSet->FieldByName(nrName)->AsString();
    if (nr.isEmpty())
        throw EDatabaseError(QStringLiteral("Nummer fehlt!"));
    if (nr.size() == 1) {
        dataSet->FieldByName(countName)->Clear();
        dataSet->FieldByName(amountName)->Clear();
    }
}

void Tdbm::aKalvexNewRecord(TDataSet* dataSet) {
    dataSet->FieldByName(countName)->SetAsInteger(12);
}

Tdbm* createDbm(QObject* parent) {
    dbm = new Tdbm(parent);
    try {
        dbm->DataModuleCreate();
    } catch (...) {
        TApplication::showException(std::current_exception());
    }
    return dbm;
}
