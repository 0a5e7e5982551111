#pragma once
// The environment for the program started from a test as a batch run: no display, and,
// given a folder, settings of its own so nothing of this machine's setup takes part.

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment BatchEnvironment(const QString& Home = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (!Home.isEmpty()) {
        env.insert(QStringLiteral("HOME"), Home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Home + QStringLiteral("/data"));
    }
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}
