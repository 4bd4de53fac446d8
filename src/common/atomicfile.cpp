#include "common/atomicfile.h"

#include "common/msgquote.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TWriteFaults g_faults;

QString causeText(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Datenträger voll");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert");
    case EROFS:
        return QStringLiteral("Datenträger schreibgeschützt");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Ordner nicht gefunden");
    case EISDIR:
        return QStringLiteral("ist ein Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("Name zu lang");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

// The file that a save replaces: renaming over a link would replace the link itself, and the user
// means the file behind it.
QString resolvedTarget(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

constexpr char tempMark[] = ".tmp-";
constexpr int tempLetters = 6; // the X's of mkostemp

QByteArray tempPrefix(const QString& target) {
    return QFile::encodeName(QLatin1Char('.') + QFileInfo(target).fileName()) + tempMark;
}

bool isTempName(const char* name, const QByteArray& prefix) {
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    const char* rest = name + prefix.size();
    int n = 0;
    for (; rest[n]; ++n) {
        const char c = rest[n];
        if (n == tempLetters || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return n == tempLetters;
}

mode_t currentUmask() {
    // umask can only be read by setting it; the program has a single thread that touches files.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

void setWriteFaults(const TWriteFaults& faults) {
    g_faults = faults;
}

TWriteFaults writeFaults() {
    return g_faults;
}

TAtomicFile::TAtomicFile(const QString& fileName) : m_fileName(fileName) {}

TAtomicFile::~TAtomicFile() {
    discard();
}

bool TAtomicFile::fail(int err) {
    return failWith(causeText(err));
}

bool TAtomicFile::failWith(const QString& cause) {
    if (!m_failed) {
        m_failed = true;
        m_error = QStringLiteral("Die Datei \"%1\" kann nicht gespeichert werden: %2.")
                      .arg(msgEscape(m_fileName), cause);
    }
    discard();
    return false;
}

bool TAtomicFile::checkWritable() {
    struct stat st;
    if (::stat(m_target.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    // The mode bits decide for root too, whom access() lets write anything.
    if ((st.st_mode & 0222) == 0 || (::access(m_target.constData(), W_OK) != 0 && errno == EACCES))
        return failWith(QStringLiteral("die Datei ist schreibgeschützt"));
    return true;
}

bool TAtomicFile::open() {
    if (m_failed)
        return false;
    if (m_fd >= 0)
        return true;
    if (m_fileName.isEmpty())
        return fail(ENOENT);
    const QString target = resolvedTarget(m_fileName);
    if (QFileInfo(target).isDir())
        return fail(EISDIR);
    m_target = QFile::encodeName(target);
    if (!checkWritable())
        return false;
    removeStaleTemporaries(target);
    const QString folder = QFileInfo(target).absolutePath();
    QByteArray pattern =
        QFile::encodeName(folder + QLatin1Char('/')) + tempPrefix(target) + QByteArray(tempLetters, 'X');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM)
            return failWith(QStringLiteral("Zugriff verweigert, der Ordner \"%1\" ist nicht beschreibbar")
                                .arg(msgEscape(folder)));
        return fail(err);
    }
    m_fd = fd;
    m_temp = pattern;
    // The lock tells removeStaleTemporaries of other writers that this file is in use; it goes
    // with the process, so the file of a writer that died is free to remove.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    m_writeCalls = 0;
    m_written = 0;
    m_started = 0;
    struct stat st;
    const mode_t mode =
        ::stat(m_target.constData(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(m_fd, mode) != 0)
        return fail(errno);
    return true;
}

bool TAtomicFile::write(const char* data, qsizetype size) {
    if (m_failed || (m_fd < 0 && !open()))
        return false;
    ++m_writeCalls;
    if (g_faults.failWriteAt > 0 && m_writeCalls == g_faults.failWriteAt)
        return fail(ENOSPC);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            return fail(ENOSPC);
        data += n;
        size -= n;
        m_written += n;
    }
    // Starting the write-back of what is written so far, without waiting for it, lets the disk
    // work while the caller produces the rest; the fsync in commit() then waits only for the tail.
    // A failure here is no loss: fsync reports any error of these pages.
    constexpr qint64 writeBackStep = qint64(4) << 20;
    if (m_written - m_started >= writeBackStep) {
        ::sync_file_range(m_fd, m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
        m_started = m_written;
    }
    return true;
}

bool TAtomicFile::commit() {
    if (m_failed || (m_fd < 0 && !open()))
        return false;
    if (g_faults.failFlush)
        return fail(EIO);
    if (::fsync(m_fd) != 0)
        return fail(errno);
    if (g_faults.failRename)
        return fail(EIO);
    if (!checkWritable())
        return false;
    // Renamed while still open, so that the lock guards the file up to its last moment under the
    // temporary name. The content is on the disk (fsync above): closing can no longer lose it.
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temp.clear();
    ::close(m_fd);
    m_fd = -1;
    // The rename is only durable once the folder's entry is on the disk. A failure here leaves the
    // new file complete and in place; at worst a crash brings back the old, equally whole file.
    const int slash = m_target.lastIndexOf('/');
    const QByteArray dir = slash > 0 ? m_target.left(slash) : QByteArray("/");
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void TAtomicFile::discard() {
    // Removed before the close gives up the lock, so no other writer takes it for a leftover.
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void removeStaleTemporaries(const QString& fileName) {
    if (fileName.isEmpty())
        return;
    const QString target = resolvedTarget(fileName);
    const QByteArray prefix = tempPrefix(target);
    DIR* dir = ::opendir(QFile::encodeName(QFileInfo(target).absolutePath()).constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTempName(entry->d_name, prefix))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // A live writer holds its lock until it has renamed or removed the file. A writer caught
        // between creating its file and taking the lock loses its file; its commit then fails
        // and leaves the old file whole.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool writeFileAtomic(const QString& fileName, const QByteArray& content, QString* error) {
    TAtomicFile file(fileName);
    // Several calls so that the test seam's failWriteAt can hit a later part of a large content.
    constexpr qsizetype chunk = qsizetype(1) << 20;
    bool ok = file.open();
    for (qsizetype at = 0; ok && at < content.size(); at += chunk)
        ok = file.write(content.constData() + at, qMin(chunk, content.size() - at));
    ok = ok && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}
