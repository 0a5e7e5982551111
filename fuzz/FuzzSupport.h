#pragma once
// Small helpers the fuzz targets share.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/TStringList.h"
#include "foundation/UF3I.h"
#include "platform/Questions.h"

// A broken promise ends the run with what was broken.
inline void require(bool Condition, const char* What = "")
{
    if (!Condition) {
        std::fprintf(stderr, "broken: %s\n", What);
        std::abort();
    }
}

// The bytes' records, split at form feeds, written as a container of text records.
inline void writeRecordsFile(const QString& Path, const QByteArray& Bytes, bool Compress)
{
    QFile::remove(Path);
    TF3IFile file(Path, true);
    for (const QByteArray& record : Bytes.split('\f')) {
        TStringList lines;
        lines.LoadFromBytes(record);
        file.WriteStrings(lines.ToStringList(), Compress, QString(), false);
    }
    require(file.SaveToDisk(), "the container is not saved");
}

// The bytes as they are in a file.
inline void writeRawFile(const QString& Path, const QByteArray& Bytes)
{
    QFile f(Path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file is not written");
    f.write(Bytes);
}

// Questions are answered by a script, so nothing waits for a person.
inline void answerQuestionsByScript()
{
    auto answers = std::make_shared<Questions::ScriptedAnswerer>();
    answers->setRecording(false);
    Questions::setAnswerer(answers);
}
