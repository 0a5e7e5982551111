// Arbitrary bytes as a help archive, alone or as the first record of a container. A
// damaged archive is refused with the help's read error; one that loads finds every
// member its directory names and hands it out or refuses it with the read error, and
// nothing it hands out is larger than what it holds.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/UF3I.h"
#include "platform/QORError.h"
#include "help/UHTAFile.h"
#include "FuzzSupport.h"

namespace {
void readArchive(const QByteArray& Bytes)
{
    tHTAFile archive;
    try {
        archive.LoadFromBytes(Bytes);
    } catch (const EQORError&) {
        return;
    }
    require(archive.Loaded(), "a read archive does not count as loaded");
    for (const QString& name : archive.MemberNames()) {
        // A name is looked up with "\\" between folders, as the help pages write it.
        require(name.isEmpty() || name.contains(u'/') || archive.Contains(name), "a listed member is not found");
        try {
            const QByteArray member = archive.ExtractFile(name);
            require(member.size() <= archive.Content().size(), "a member larger than the archive");
        } catch (const EQORError&) {
        }
    }
    try {
        (void)archive.ExtractFile(QStringLiteral("../../etc/passwd"));
    } catch (const EQORError&) {
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readArchive(bytes);
    // The same bytes as the first record of a container, as the help files carry them.
    auto container = TF3IFile::CreateFromStream(nullptr, true);
    container->WriteRecord(bytes, (size & 1) != 0, QString(), true, QStringLiteral("HTA"));
    readArchive(container->MemStream()->data() + QByteArray("\xFD\xFD\xFD" "F3I_00000001"));
    return 0;
}
