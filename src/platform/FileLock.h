#pragma once
#include "platform/FileRead.h"

#include <QString>

#include <chrono>

// An advisory whole-file lock (fcntl record lock) that other processes honour when they
// lock the same file the same way. Released when the object goes.
//
// fcntl locks belong to the process, not to the object: a second lock taken by the same
// process on the same file always succeeds (it only changes the mode), and closing ANY
// descriptor of that file in the process drops every lock the process holds on it.
// Callers within one process therefore coordinate among themselves; this class only
// keeps processes apart.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // A descriptor the caller opened and keeps open for as long as the lock is wanted
    // (an exclusive lock needs it open for writing, a shared one for reading).
    bool tryLock(int fd, Mode mode);
    bool lock(int fd, Mode mode, std::chrono::milliseconds timeout,
              std::chrono::milliseconds interval = std::chrono::milliseconds(100));

    // Opens the file itself as the one reader opens a file (for reading and writing when
    // exclusive, else for reading; created when create is set) and keeps it open until unlock.
    // A name that is no regular file is never opened: opened() tells it.
    bool tryLockPath(const QString& path, Mode mode, bool create = false);
    bool lockPath(const QString& path, Mode mode, std::chrono::milliseconds timeout,
                  std::chrono::milliseconds interval = std::chrono::milliseconds(100), bool create = false);

    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // The locked descriptor, -1 when none.
    int fd() const { return m_fd; }
    // errno of the last failure; EAGAIN or EACCES mean another process holds the file.
    int lastError() const { return m_error; }
    // What the last lock by a path found under it.
    const FileReadResult& opened() const { return m_opened; }

private:
    bool acquire(int fd, Mode mode, std::chrono::milliseconds timeout, std::chrono::milliseconds interval);
    bool acquirePath(const QString& path, Mode mode, bool create, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds interval);

    int m_fd = -1;
    bool m_ownsFd = false;
    int m_error = 0;
    FileReadResult m_opened;
};
