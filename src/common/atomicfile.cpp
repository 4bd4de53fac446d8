#include "common/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    if (!m_failed) {
        m_failed = true;
        m_error = QStringLiteral("Die Datei \"%1\" kann nicht gespeichert werden: %2.")
                      .arg(m_fileName, causeText(err));
    }
    discard();
    return false;
}

bool TAtomicFile::open() {
    if (m_failed)
        return false;
    if (m_fd >= 0)
        return true;
    QFileInfo info(m_fileName);
    if (m_fileName.isEmpty())
        return fail(ENOENT);
    // Renaming over a link would replace the link itself; the user means the file behind it.
    QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    if (QFileInfo(target).isDir())
        return fail(EISDIR);
    m_target = QFile::encodeName(target);
    const QFileInfo targetInfo(target);
    QByteArray pattern = QFile::encodeName(targetInfo.absolutePath() + QLatin1String("/.") +
                                           targetInfo.fileName() + ".tmp-XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    m_fd = fd;
    m_temp = pattern;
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
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    if (g_faults.failRename)
        return fail(EIO);
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temp.clear();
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
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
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
