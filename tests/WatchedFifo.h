#pragma once
// A FIFO and a thread that frees whoever opens it to read: each time a reader waits there it
// opens the FIFO to write, counts it and closes it again, so the reader reads nothing and goes
// on. A test whose code would wait on the FIFO for ever fails instead of hanging.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class WatchedFifo {
public:
    explicit WatchedFifo(const QString& Name) : m_name(QFile::encodeName(Name))
    {
        m_made = ::mkfifo(m_name.constData(), 0600) == 0;
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Opening to write without waiting succeeds only while a reader has it open.
                const int fd = ::open(m_name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    // Counted before the reader can see the end of what it reads.
                    ++m_opened;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~WatchedFifo()
    {
        m_stop = true;
        m_thread.join();
        ::unlink(m_name.constData());
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool Made() const { return m_made; }
    // How many times a reader opened it so far.
    int Opened() const { return m_opened; }

private:
    QByteArray m_name;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::thread m_thread;
};
