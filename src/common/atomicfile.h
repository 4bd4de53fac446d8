// Atomic replacement of a file: the new content becomes visible all at once or not at all.
#pragma once

#include <QByteArray>
#include <QString>

// Writes go to a temporary file in the target's folder, named ".<file name>.tmp-" and six letters
// or digits; commit() flushes it to the disk, renames it over the target and syncs the folder, so
// that a crash, a full disk or an I/O error at any point leaves either the old file or the new
// one, whole. A failed write, and an object destroyed without commit(), removes its temporary file
// and closes it, and leaves the old file untouched. open() first removes the temporary files that
// earlier writes of the same target left behind when their process died (see
// removeStaleTemporaries). The new file keeps the old file's permission bits; a file that did not
// exist gets 0666 without the bits of the umask, as an ordinary new file. A symbolic link as
// target is followed: the file it points to is replaced and the link stays.
//
// A target that is write-protected is refused, as the desktop refuses it, although the rename
// could replace it: no write permission for this user, or no write bit at all in its mode (which
// also binds root). Both open() and commit() check it.
//
// Every failure returns false and sets errorString() to a German message naming the file and the
// cause ("Die Datei \"...\" kann nicht gespeichert werden: Datenträger voll."); a folder that
// refuses the temporary file is named as well. Once a call has failed, the object stays failed.
class TAtomicFile {
public:
    explicit TAtomicFile(const QString& fileName);
    ~TAtomicFile(); // discards the write unless commit() succeeded
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    bool open();
    // One write of the operating system per call (repeated for partial writes); callers buffer.
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    bool commit();
    void discard();

    QString fileName() const { return m_fileName; }
    QString errorString() const { return m_error; }

private:
    bool fail(int err);
    bool failWith(const QString& cause);
    bool checkWritable();

    QString m_fileName;
    QByteArray m_target; // encoded path of the file that is replaced
    QByteArray m_temp;   // encoded path of the temporary file; empty when none exists
    int m_fd = -1;
    int m_writeCalls = 0;
    qint64 m_written = 0; // bytes in the temporary file
    qint64 m_started = 0; // bytes whose write-back to the disk has been started
    bool m_failed = false;
    QString m_error;
};

// Removes the temporary files of fileName's atomic writes ('.<file name>.tmp-' and six letters or
// digits, in the folder of the file a link points to) that no live writer holds: such a file is
// what remains of a write whose process died before its commit. Other files, also those of
// similar names, stay. Errors are ignored: the files are only clutter.
void removeStaleTemporaries(const QString& fileName);

// Writes content to fileName through TAtomicFile. On failure returns false and, when error is
// given, stores the message there.
bool writeFileAtomic(const QString& fileName, const QByteArray& content, QString* error = nullptr);

// Test seam: faults that every TAtomicFile of the process injects while set. Only tests set it,
// and they reset it with setWriteFaults({}) when done.
struct TWriteFaults {
    int failWriteAt = 0;     // the n-th write() of one file (1-based) fails with "disk full"; 0 = never
    bool failFlush = false;  // the flush to the disk in commit() fails with an I/O error
    bool failRename = false; // renaming the temporary file over the target fails with an I/O error
};
void setWriteFaults(const TWriteFaults& faults);
TWriteFaults writeFaults();
