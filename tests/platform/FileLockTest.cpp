/*
 * Tests file locking against a real second process, since the helper's fcntl lock belongs to the
 * process that took it. The helper forks a child, and two pipes keep both sides in step: the child
 * reports its attempt before a test goes on, and a byte back lets it exit. The tests then cover
 * refusal, waiting, sharing, moving and failed opens.
 */
#include <gtest/gtest.h>

#include "platform/FileLock.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// A second process that takes a lock with plain fcntl, reports "L" once it holds it, and
// keeps it until told to go (or, with holdFor, for that long). The child touches nothing
// but system calls: forking a threaded test program leaves it no safe allocator.
class Holder {
public:
    // The name is encoded before the fork because that allocates. The constructor returns only
    // after the child has reported, so locked() already tells whether the lock was got; a failed
    // pipe or fork leaves it false.
    Holder(const QString& path, short type, useconds_t holdFor = 0)
    {
        const std::string name = QFile::encodeName(path).toStdString();
        if (::pipe(m_toChild) != 0 || ::pipe(m_toParent) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(name.c_str(), O_RDWR);
            // With l_start and l_len zero the lock covers the whole file, however long it grows.
            // F_SETLK fails at once instead of waiting, so a refused child reports F.
            struct flock fl = {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            const bool locked = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0;
            const char report = locked ? 'L' : 'F';
            (void)!::write(m_toParent[1], &report, 1);
            // The child lives on even when refused. Its exit closes the descriptor and so drops
            // the lock; _exit skips the exit handlers and buffers copied from the parent.
            char go;
            if (holdFor)
                ::usleep(holdFor);
            else
                (void)!::read(m_toChild[0], &go, 1);
            ::_exit(0);
        }
        char report = 0;
        m_locked = m_pid > 0 && ::read(m_toParent[0], &report, 1) == 1 && report == 'L';
    }
    ~Holder() { release(); }

    bool locked() const { return m_locked; }
    void release()
    {
        if (m_pid <= 0)
            return;
        // The parent still holds the read end of this pipe, so the write cannot raise SIGPIPE even
        // if a timed child has already gone. Once waitpid returns, the child's lock is released
        // and a test may try for it directly.
        const char go = 'G';
        (void)!::write(m_toChild[1], &go, 1);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // Marks the child as reaped, so the destructor after an explicit release() does nothing.
        m_pid = -1;
        for (int fd : {m_toChild[0], m_toChild[1], m_toParent[0], m_toParent[1]})
            ::close(fd);
    }

private:
    pid_t m_pid = -1;
    int m_toChild[2] = {-1, -1};
    int m_toParent[2] = {-1, -1};
    bool m_locked = false;
};

class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("indeks.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[a]\n");
    }
    QTemporaryDir dir;
    QString path;
};
}

TEST_F(FileLockTest, ExclusiveLockOfAnotherProcessBlocksUntilReleased)
{
    Holder other(path, F_WRLCK);
    ASSERT_TRUE(other.locked());

    FileLock lock;
    EXPECT_FALSE(lock.tryLockPath(path, FileLock::Mode::Shared));
    EXPECT_FALSE(lock.tryLockPath(path, FileLock::Mode::Exclusive));
    // POSIX lets fcntl report a conflicting lock with either code.
    EXPECT_TRUE(lock.lastError() == EAGAIN || lock.lastError() == EACCES);
    EXPECT_FALSE(lock.lockPath(path, FileLock::Mode::Exclusive, 150ms, 20ms));
    EXPECT_FALSE(lock.isLocked());

    other.release();
    EXPECT_TRUE(lock.tryLockPath(path, FileLock::Mode::Exclusive));
    EXPECT_TRUE(lock.isLocked());

    // Our exclusive lock keeps the other process out in turn.
    Holder late(path, F_RDLCK);
    EXPECT_FALSE(late.locked());
    lock.unlock();
    Holder after(path, F_RDLCK);
    EXPECT_TRUE(after.locked());
}

TEST_F(FileLockTest, SharedLocksCoexistButKeepWritersOut)
{
    Holder reader(path, F_RDLCK);
    ASSERT_TRUE(reader.locked());

    // An exclusive fcntl lock needs a descriptor open for writing, so read-only would fail for the
    // wrong reason.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        FileLock lock;
        EXPECT_TRUE(lock.tryLock(fd, FileLock::Mode::Shared));
        EXPECT_EQ(lock.fd(), fd);
        FileLock writer;
        EXPECT_FALSE(writer.tryLock(fd, FileLock::Mode::Exclusive));
    }
    // Releasing a lock on the caller's descriptor leaves the descriptor open.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    ::close(fd);
}

TEST_F(FileLockTest, WaitingLockSucceedsOnceTheOtherProcessLetsGo)
{
    // The child holds the lock for 200000 microseconds, 0.2 s; the 30 s limit below leaves ample
    // room on a slow machine.
    Holder other(path, F_WRLCK, 200000);
    ASSERT_TRUE(other.locked());
    FileLock lock;
    EXPECT_TRUE(lock.lockPath(path, FileLock::Mode::Exclusive, 30s, 10ms));

    // Moving hands the lock over; the moved-from object holds nothing.
    FileLock moved = std::move(lock);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(moved.isLocked());
}

TEST_F(FileLockTest, MissingFileFailsUnlessCreated)
{
    const QString missing = dir.filePath(QStringLiteral("nowy.ini"));
    FileLock lock;
    EXPECT_FALSE(lock.tryLockPath(missing, FileLock::Mode::Exclusive));
    EXPECT_EQ(lock.lastError(), ENOENT);
    EXPECT_TRUE(lock.tryLockPath(missing, FileLock::Mode::Exclusive, true));
    EXPECT_TRUE(QFile::exists(missing));
    // The object still holds the lock on the new file here. A failed attempt with a bad descriptor
    // must leave it holding nothing, not the earlier lock.
    EXPECT_FALSE(lock.tryLock(-1, FileLock::Mode::Shared));
    EXPECT_FALSE(lock.isLocked());
}
