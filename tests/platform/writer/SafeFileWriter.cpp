// Saves a text over a file through SafeFile, as a process of its own that a test may kill.
//   safefile_writer FILE TEXT STOP_AT UNTOLD
// STOP_AT > 0: the writer stops itself (SIGSTOP) before its STOP_AT-th change to a file, so
// that the test kills it there. UNTOLD = 1: the system will not tell any file's access list,
// which has the file written over in place. Writes are taken a page at a time, so that a
// write in place has many moments. Exit 0 when saved; otherwise the reason on stdout, exit 1.

#include "platform/SafeFile.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
long gStopAt = 0;
long gChanges = 0;
bool gUntold = false;
constexpr size_t kPage = 4096;

void change()
{
    if (++gChanges == gStopAt)
        ::raise(SIGSTOP);
}

template <typename F> F real(const char* Name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, Name)); }
}   // namespace

extern "C" {
ssize_t write(int Fd, const void* Data, size_t Size)
{
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    change();
    return next(Fd, Data, std::min(Size, kPage));
}

ssize_t pwrite(int Fd, const void* Data, size_t Size, off_t Offset)
{
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    change();
    return next(Fd, Data, std::min(Size, kPage), Offset);
}

int fsync(int Fd)
{
    static const auto next = real<int (*)(int)>("fsync");
    change();
    return next(Fd);
}

int ftruncate(int Fd, off_t Size)
{
    static const auto next = real<int (*)(int, off_t)>("ftruncate");
    change();
    return next(Fd, Size);
}

int posix_fallocate(int Fd, off_t Offset, off_t Size)
{
    static const auto next = real<int (*)(int, off_t, off_t)>("posix_fallocate");
    change();
    return next(Fd, Offset, Size);
}

int rename(const char* From, const char* To)
{
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    change();
    return next(From, To);
}

int renameat2(int FromDir, const char* From, int ToDir, const char* To, unsigned Flags)
{
    static const auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    change();
    return next(FromDir, From, ToDir, To, Flags);
}

int link(const char* From, const char* To)
{
    static const auto next = real<int (*)(const char*, const char*)>("link");
    change();
    return next(From, To);
}

int linkat(int FromDir, const char* From, int ToDir, const char* To, int Flags)
{
    static const auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    change();
    return next(FromDir, From, ToDir, To, Flags);
}

int unlink(const char* Name)
{
    static const auto next = real<int (*)(const char*)>("unlink");
    change();
    return next(Name);
}

ssize_t getxattr(const char* Path, const char* Name, void* Value, size_t Size)
{
    static const auto next = real<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr");
    if (gUntold) {
        errno = EIO;
        return -1;
    }
    return next(Path, Name, Value, Size);
}
}

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    gStopAt = std::atol(argv[3]);
    gUntold = argv[4][0] == '1';
    QString failure;
    if (SaveBytesToFile(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]), FileAccess::OwnerOnly, &failure))
        return 0;
    const QByteArray text = failure.toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 1;
}
