#pragma once
// A program a test runs as another user must be reachable by that user, while the build
// folder may lie under one only its owner may enter (a clone in a private temporary
// folder). The program is linked, or else copied, into a folder anyone may enter.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

struct TProgramForOtherUsers {
    QTemporaryDir Dir;
    QString Path;   // empty when it could not be placed

    explicit TProgramForOtherUsers(const QString& Program)
    {
        if (!Dir.isValid() || ::chmod(QFile::encodeName(Dir.path()).constData(), 0755) != 0)
            return;
        const QString target = Dir.filePath(QFileInfo(Program).fileName());
        if (::link(QFile::encodeName(Program).constData(), QFile::encodeName(target).constData()) == 0
            || QFile::copy(Program, target))
            Path = target;
    }
};
