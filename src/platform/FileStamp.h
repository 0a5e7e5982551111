#pragma once
#include <QString>
#include <QtGlobal>

#include <optional>

// How a file stands, without reading it: its size, its times to the nanosecond and its
// identity on its disk. A file written again, even to the same size within the same
// second, or replaced by another, stands differently.
struct FileStamp {
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;
    quint64 Inode = 0;
    quint64 Device = 0;
    bool operator==(const FileStamp&) const = default;
};

// Nothing for a path that is no regular file.
std::optional<FileStamp> StampOfFile(const QString& Path);
