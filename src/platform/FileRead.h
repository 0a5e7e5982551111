#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

// Every file named from outside the program (by its settings, the recent-file list, the
// command line) is read here. A folder, a FIFO, a socket or a device is never opened: a
// FIFO would wait for a writer for ever, a device could act on being opened.

enum class ReadFault {
    None,
    Missing,
    NotAFile,   // a folder, a FIFO, a socket or a device
    Denied,     // the user may not read it
    TooLarge,   // more than the reader takes
    Failed,     // the system would not open or read it
};

struct FileReadResult {
    std::optional<QByteArray> bytes;   // only when nothing failed
    ReadFault fault = ReadFault::None;
    mode_t kind = 0;    // what the name is, once looked at
    int error = 0;      // the system's error of Denied and Failed
    qint64 limit = -1;  // of TooLarge

    // Polish: why Name was not read, naming it ("" when it was).
    QString faultText(const QString& Name) const;
};

// What a reader does with bytes past its limit.
enum class PastLimit { Refuse, Cut };

// The whole content of Name, or with MaxBytes >= 0 at most MaxBytes of it: a longer file is
// refused as TooLarge, or cut to its first MaxBytes bytes. SizeKnown hears the file's size
// once it is open, before anything is read, and may throw to stop the read.
FileReadResult ReadNamedFile(const QString& Name, qint64 MaxBytes = -1, PastLimit Past = PastLimit::Refuse,
                             const std::function<void(qint64 Size)>& SizeKnown = {});

// Name opened as the reader opens it, only when it is a regular file; Flags are open()'s
// access flags, with O_CREAT making a missing one. The descriptor, which the caller closes, or
// -1 with Result telling why not. For a reader that must hold the file open (to lock it).
int OpenNamedFile(const QString& Name, FileReadResult& Result, int Flags = O_RDONLY);

// What is left of Fd, a regular file open for reading, read with ReadNamedFile's limits.
FileReadResult ReadOpenFile(int Fd, qint64 MaxBytes = -1, PastLimit Past = PastLimit::Refuse,
                            const std::function<void(qint64 Size)>& SizeKnown = {});

// Name open for reading, as the reader opens it, for a reader that streams it; null with
// Result telling why not (TooLarge when it holds more than MaxBytes >= 0).
std::unique_ptr<QFile> OpenNamedFileDevice(const QString& Name, FileReadResult& Result, qint64 MaxBytes = -1);

// Polish: why Name cannot be read, found by opening it as the reader does and reading
// nothing; "" when it can.
QString NamedFileFault(const QString& Name);

// Polish: a name for what is not a regular file ("folder", "potok (FIFO)"...).
QString FileKindName(mode_t Kind);
