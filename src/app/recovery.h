// The recovery copy of the plan table. The plan file is written only when the program ends, so
// every posted change is also kept in a copy next to it until then; after a crash the next start
// offers to take the changes back.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class TClientDataSet;

// Keeps "<plan file>.recover" up to date with the posted state of the plan table: every post and
// delete arms a single-shot timer of one second, and when it runs out the whole table is written
// to the copy in the dataset's own file form, atomically. Changes within that second share one
// write. While a line is in edit or insert state the write waits another second, so typing is
// never interrupted and a half-typed line is never posted by it. A failed write is only logged and
// tried again with the next change: the plan file's write at close reports a folder that refuses.
class TRecovery : public QObject {
    Q_OBJECT
public:
    static constexpr int delayMs = 1000;

    // table is the plan table, planFile the file it is written to at close; the copy lies beside it.
    TRecovery(TClientDataSet* table, const QString& planFile, QObject* parent = nullptr);

    static QString copyFileName(const QString& planFile); // "<plan file>.recover"
    QString fileName() const { return m_copyFile; }

    // At start-up, once the plan file is loaded (or found missing) and before the table is watched.
    // A copy that is not newer than the plan file is what a clean close left behind and is removed
    // silently. A copy that cannot be read whole, or whose fields are not the table's, is reported
    // in an error box and renamed to "<copy>.damaged" (numbered when that exists); the table stays
    // as it is. Otherwise the user is asked whether to restore the changes of that time: Yes loads
    // the copy into the table, counted as changed so the plan file is written at close, and keeps
    // the copy until then; No removes it. Returns true when the copy was loaded. Raises only when
    // the load into the table fails after the copy was read whole.
    bool offerRestore();

    // From now on, every post and delete of the table arms the timer. The table's AfterPost and
    // AfterDelete handlers that are set already keep running first.
    void watch();
    // A change waits for the copy.
    bool pending() const { return m_pending; }
    QTimer* timer() const { return m_timer; }
    // What the timer does when it runs out: writes the copy when a change waits, the table is
    // active and no line is being edited; while one is, the timer is armed again.
    void flush();

    // At program end, before the table is closed: stops the timer and writes a change that still
    // waits (a line in editing is cancelled first, as the close does), so the copy is complete
    // should the plan file's write fail.
    void prepareClose();
    // After the plan file was written at close: removes the copy. Nothing is written any more.
    void finish();

private:
    void changed();
    QString checkCopy() const; // empty when the copy reads whole and fits the table
    void setAside(const QString& problem);
    void removeCopy();

    QPointer<TClientDataSet> m_table;
    QString m_planFile;
    QString m_copyFile;
    QTimer* m_timer = nullptr;
    bool m_pending = false;
    bool m_finished = false;
};
