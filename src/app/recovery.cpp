/*
 * Keeps a crash copy of the plan table beside the plan file and offers it back at the next start.
 * At start-up, offerRestore compares the copy's age with the plan file, checks it through
 * checkCopy and asks the user. watch then hooks the table's post and delete handlers, so changed
 * arms a single-shot timer whose flush saves the whole table to the copy. At the end, prepareClose
 * writes any waiting change before the table closes, and finish deletes the copy once the plan
 * file is written.
 */
#include "app/recovery.h"

#include "common/dialogs.h"
#include "common/messages.h"
#include "common/msgquote.h"
#include "dataset/clientdataset.h"
#include "dataset/dberror.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <exception>

namespace {

QString shownName(const QString& file) {
    return msgEscape(QFileInfo(file).fileName());
}

} // namespace

TRecovery::TRecovery(TClientDataSet* table, const QString& planFile, QObject* parent)
    : QObject(parent), m_table(table), m_planFile(planFile), m_copyFile(copyFileName(planFile)) {
    setObjectName(QStringLiteral("recovery"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("recoveryTimer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(delayMs);
    connect(m_timer, &QTimer::timeout, this, &TRecovery::flush);
}

QString TRecovery::copyFileName(const QString& planFile) {
    return planFile + QStringLiteral(".recover");
}

bool TRecovery::offerRestore() {
    const QFileInfo copy(m_copyFile);
    // m_table is a QPointer, so a destroyed table reads as null here and nothing is offered.
    if (!copy.exists() || !m_table)
        return false;
    const QFileInfo plan(m_planFile);
    // The plan file is only written at a clean close, which holds every change the copy has.
    if (plan.exists() && copy.lastModified() <= plan.lastModified()) {
        removeCopy();
        return false;
    }
    // The copy is checked before the user is asked, so a copy that would fail to load is never
    // offered.
    const QString problem = checkCopy();
    if (!problem.isEmpty()) {
        setAside(problem);
        return false;
    }
    const QDateTime made = copy.lastModified();
    const bool restore =
        askYes(QStringLiteral("Kalvex wurde zuletzt nicht ordnungsgemäß beendet. Es gibt ungespeicherte "
                              "Änderungen am Plan vom %1 um %2 Uhr.\n\n"
                              "Sollen diese Änderungen wiederhergestellt werden?\n"
                              "Nein verwirft sie.")
                   .arg(made.toString(QStringLiteral("dd.MM.yyyy")), made.toString(QStringLiteral("HH:mm"))));
    if (!restore) {
        removeCopy();
        return false;
    }
    // Without its file name the table is not written while it closes for the load: a plan file
    // that does not exist yet would otherwise be created empty, newer than the copy.
    const QString planName = m_table->FileName();
    m_table->SetFileName(QString());
    try {
        m_table->LoadFromFile(m_copyFile);
    } catch (...) {
        // The file name is put back before the exception is rethrown, so the later close still
        // writes the plan file.
        m_table->SetFileName(planName);
        throw;
    }
    m_table->SetFileName(planName);
    // Marked changed so the close writes the restored lines into the plan file even if nobody
    // edits them.
    m_table->MarkChanged();
    return true;
}

QString TRecovery::checkCopy() const {
    try {
        // The copy is loaded into a separate dataset, so a bad copy never touches the table. The
        // fields must match in count, order, type and name, with names compared without case. A
        // copy with one field more fails on the count alone.
        TClientDataSet probe;
        probe.LoadFromFile(m_copyFile);
        const TFieldDefs& want = m_table->FieldDefs();
        const TFieldDefs& got = probe.FieldDefs();
        bool fits = want.Count() == got.Count();
        for (int i = 0; fits && i < want.Count(); ++i)
            fits = want[i].Name.compare(got[i].Name, Qt::CaseInsensitive) == 0 &&
                   want[i].DataType == got[i].DataType;
        if (!fits)
            return QStringLiteral("Ihre Felder passen nicht zum Plan.");
        return QString();
    } catch (const EDatabaseError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

void TRecovery::setAside(const QString& problem) {
    QString aside = m_copyFile + QStringLiteral(".damaged");
    // The first free name wins: with ".damaged" and ".damaged-2" taken, the copy becomes
    // ".damaged-3".
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_copyFile + QStringLiteral(".damaged-%1").arg(n);
    const bool moved = QFile::rename(m_copyFile, aside);
    QString text = QStringLiteral("Die Sicherungskopie ungespeicherter Änderungen \"%1\" ist beschädigt "
                                  "und wird nicht geladen:\n%2\n\n")
                       .arg(shownName(m_copyFile), problem);
    text += moved ? QStringLiteral("Sie wurde als \"%1\" beiseitegelegt. ").arg(shownName(aside))
                  : QStringLiteral("Sie konnte nicht umbenannt werden und bleibt liegen. ");
    text += QStringLiteral("Der Plan wird so geladen, wie er zuletzt gespeichert wurde.");
    // Shown as it stands: the load error may name a path, and "/n" in a path is no line break.
    dialogs()->messageBox(TMsgType::Error, msgCaption(TMsgType::Error), text, btnOk);
}

void TRecovery::removeCopy() {
    // A copy that cannot be deleted is only logged; if it is newer than the plan file, the next
    // start offers it again.
    if (QFileInfo::exists(m_copyFile) && !QFile::remove(m_copyFile))
        qWarning("Die Sicherungskopie %s kann nicht gelöscht werden", qPrintable(m_copyFile));
}

void TRecovery::watch() {
    if (!m_table)
        return;
    // The handlers may outlive this object; once it is gone, the QPointer turns the recovery call
    // into a no-op, while the previously set handler still runs first.
    QPointer<TRecovery> self(this);
    auto chain = [self](TClientDataSet::TDataSetNotifyEvent previous) {
        return [self, previous](TDataSet* ds) {
            if (previous)
                previous(ds);
            if (self)
                self->changed();
        };
    };
    m_table->AfterPost = chain(m_table->AfterPost);
    m_table->AfterDelete = chain(m_table->AfterDelete);
}

void TRecovery::changed() {
    if (m_finished)
        return;
    m_pending = true;
    // A running timer is not restarted, so a burst of posts is written one second after the first
    // of them, not the last.
    if (!m_timer->isActive())
        m_timer->start();
}

void TRecovery::flush() {
    if (!m_pending || m_finished || !m_table)
        return;
    if (!m_table->Active()) {
        // An inactive table has nothing to save, so the waiting change is dropped.
        m_pending = false;
        return;
    }
    if (m_table->State() == dsEdit || m_table->State() == dsInsert) {
        // While a line is open the timer is re-armed instead of saving, so the copy holds only
        // posted lines.
        m_timer->start();
        return;
    }
    // Runs from the event loop: nothing may escape to Qt.
    try {
        m_table->SaveToFile(m_copyFile);
        // m_pending is cleared only after a successful save; a failed save keeps the change
        // waiting for the next timer run or for prepareClose.
        m_pending = false;
    } catch (const EDatabaseError& e) {
        qWarning("%s", qPrintable(e.message()));
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void TRecovery::prepareClose() {
    m_timer->stop();
    if (!m_pending || !m_table || !m_table->Active())
        return;
    // The open line is cancelled first so the copy matches what the close keeps; flush is called
    // directly because the timer was just stopped.
    if (m_table->State() == dsEdit || m_table->State() == dsInsert)
        m_table->Cancel();
    flush();
}

void TRecovery::finish() {
    m_timer->stop();
    // Set before the copy is removed, so changed and flush do nothing afterwards and cannot
    // recreate it.
    m_finished = true;
    m_pending = false;
    removeCopy();
}
