/*
 * Takes, waits for and releases a whole-file fcntl lock, on a caller's descriptor or on one it
 * opens itself. The try and waiting forms meet in acquire(), which polls until a deadline; the
 * path forms open the file first and then go through it too. m_fd is set only while a lock is
 * held, and m_ownsFd tells unlock() whether to close it as well.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {
using Clock = std::chrono::steady_clock;

int setLock(int fd, short type, int command)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;   // to the end of the file, however long it grows
    return ::fcntl(fd, command, &fl);
}

bool isBusy(int error) { return error == EAGAIN || error == EACCES; }
}

FileLock::~FileLock() { unlock(); }

// The source is left with -1, so its destructor neither unlocks nor closes what has moved here.
FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_ownsFd(std::exchange(other.m_ownsFd, false)), m_error(other.m_error)
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = std::exchange(other.m_fd, -1);
        m_ownsFd = std::exchange(other.m_ownsFd, false);
        m_error = other.m_error;
    }
    return *this;
}

bool FileLock::tryLock(int fd, Mode mode) { return acquire(fd, mode, {}, {}); }

bool FileLock::lock(int fd, Mode mode, std::chrono::milliseconds timeout, std::chrono::milliseconds interval)
{
    return acquire(fd, mode, timeout, interval);
}

bool FileLock::tryLockPath(const QString& path, Mode mode, bool create)
{
    return acquirePath(path, mode, create, {}, {});
}

bool FileLock::lockPath(const QString& path, Mode mode, std::chrono::milliseconds timeout,
                        std::chrono::milliseconds interval, bool create)
{
    return acquirePath(path, mode, create, timeout, interval);
}

bool FileLock::acquire(int fd, Mode mode, std::chrono::milliseconds timeout, std::chrono::milliseconds interval)
{
    // Any lock already held is given up first, even if the new one then fails.
    unlock();
    if (fd < 0) {
        m_error = EBADF;
        return false;
    }
    const short type = mode == Mode::Exclusive ? F_WRLCK : F_RDLCK;
    const auto deadline = Clock::now() + timeout;
    // At least a millisecond, so that a zero interval does not spin.
    const auto pause = std::max(interval, std::chrono::milliseconds(1));
    for (;;) {
        if (setLock(fd, type, F_SETLK) == 0) {
            m_fd = fd;
            m_error = 0;
            return true;
        }
        m_error = errno;
        if (m_error == EINTR)
            continue;
        if (!isBusy(m_error))
            return false;
        const auto now = Clock::now();
        // Tested after an attempt, so a zero timeout still tries once. The last sleep is cut to
        // the deadline: 250 ms at 100 ms intervals tries at about 0, 100, 200 and 250.
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    }
}

bool FileLock::acquirePath(const QString& path, Mode mode, bool create, std::chrono::milliseconds timeout,
                           std::chrono::milliseconds interval)
{
    unlock();
    const int flags = (mode == Mode::Exclusive ? O_RDWR : O_RDONLY) | (create ? O_CREAT : 0);
    const int fd = OpenNamedFile(path, m_opened, flags);
    if (fd < 0) {
        // Stays 0 when the name is a folder or another special file; opened() then holds the
        // reason.
        m_error = m_opened.error;
        return false;
    }
    if (!acquire(fd, mode, timeout, interval)) {
        const int error = m_error;
        ::close(fd);
        m_error = error;
        return false;
    }
    // Set only after acquire(), so a failed attempt leaves nothing for unlock() to close.
    m_ownsFd = true;
    return true;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    // A caller's descriptor stays open, so the lock must be dropped explicitly and not left to
    // close().
    setLock(m_fd, F_UNLCK, F_SETLK);
    if (m_ownsFd)
        ::close(m_fd);
    m_fd = -1;
    m_ownsFd = false;
}
