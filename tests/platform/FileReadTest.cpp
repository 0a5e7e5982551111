#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/FileRead.h"

using namespace Qt::StringLiterals;

namespace {
bool writeFile(const QString& Name, const QByteArray& Bytes)
{
    QFile f(Name);
    return f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size();
}
}

// A file named from outside is read only when it is a regular file the user may read, of
// no more than the reader takes; anything else is named with what it is, never waited on.
TEST(FileRead, OnlyARegularFileWithinTheLimitIsRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"plik.ini"_s);
    const QString large = dir.filePath(u"duży.ini"_s);
    const QString fifo = dir.filePath(u"potok.ini"_s);
    const QString missing = dir.filePath(u"brak.ini"_s);
    ASSERT_TRUE(writeFile(file, "dane"));
    ASSERT_TRUE(writeFile(large, QByteArray(1025, 'x')));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notAFile = u"Pod nazwą \"%1\" jest %2, a nie zwykły plik: program go nie czyta."_s;
    const struct {
        QString name;
        ReadFault fault;
        QString text;
    } cases[] = {
        {file, ReadFault::None, QString()},
        {fifo, ReadFault::NotAFile, notAFile.arg(fifo, u"potok (FIFO)"_s)},
        {dir.path(), ReadFault::NotAFile, notAFile.arg(dir.path(), u"folder"_s)},
        {u"/dev/zero"_s, ReadFault::NotAFile, notAFile.arg(u"/dev/zero"_s, u"urządzenie"_s)},
        {large, ReadFault::TooLarge,
         u"Plik \"%1\" ma ponad 1 KB, więcej niż program z niego czyta, i nie został wczytany."_s.arg(large)},
        {missing, ReadFault::Missing, u"Nie znalazłem pliku: %1 !"_s.arg(missing)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const FileReadResult read = ReadNamedFile(c.name, 1024);
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.bytes.has_value(), c.fault == ReadFault::None);
        EXPECT_EQ(read.faultText(c.name), c.text);
        if (c.fault != ReadFault::TooLarge) {
            EXPECT_EQ(NamedFileFault(c.name), c.text);
        }
    }
    EXPECT_EQ(ReadNamedFile(file, 1024).bytes, QByteArray("dane"));
    // Cut rather than refused, a long file gives its beginning.
    EXPECT_EQ(ReadNamedFile(large, 3, PastLimit::Cut).bytes, QByteArray("xxx"));
    EXPECT_EQ(ReadNamedFile(large).bytes->size(), 1025);
}
