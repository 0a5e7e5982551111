#pragma once
// What this process holds, read from the kernel, for the benchmarks' memory counters.
#include <QByteArray>
#include <QFile>
#include <QString>

// The process's peak memory from here on: the kernel's mark is set back to what is held now.
inline void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A line of the process's status in MB: "VmHWM:" its peak, "VmRSS:" what it holds now.
inline double statusMB(const QByteArray& Key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(Key))
            return line.mid(Key.size()).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

inline double peakMemoryMB() { return statusMB("VmHWM:"); }
