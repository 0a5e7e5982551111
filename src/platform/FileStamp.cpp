/*
 * Fills a FileStamp from one stat() call, which follows symbolic links, so a link is stamped as
 * its target.
 */
#include "platform/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileStamp> StampOfFile(const QString& Path)
{
    struct stat st = {};
    if (Path.isEmpty() || ::stat(QFile::encodeName(Path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.Size = qint64(st.st_size);
    // Seconds and nanoseconds join in one 64-bit count: 2 s and 5 ns give 2000000005.
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.Inode = quint64(st.st_ino);
    stamp.Device = quint64(st.st_dev);
    return stamp;
}
