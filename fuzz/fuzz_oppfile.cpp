// Arbitrary bytes as the OPP side file beside the program: its records (split at form
// feeds, the first named LISTA_OPP) in a container, or the bytes as the file itself.
// The list is taken from it or from the program, its pages are built, a filter narrows
// it, and no text of the file reaches a page as markup.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/UF3I.h"
#include "platform/QORError.h"
#include "returns/UOPPList.h"
#include "FuzzSupport.h"

namespace {
QTemporaryDir* g_root = nullptr;

void writeSideFile(const QByteArray& Bytes, bool Records)
{
    const QString path = g_root->filePath(QStringLiteral("zefo2007OPPEx.f3i"));
    QFile::remove(path);
    if (!Records) {
        writeRawFile(path, Bytes);
        return;
    }
    TF3IFile file(path, true);
    int n = 0;
    for (const QByteArray& record : Bytes.split('\f')) {
        // The first record is the list, the others the texts its lines name.
        const QString name = n == 0 ? QStringLiteral("LISTA_OPP") : QStringLiteral("TEKST%1").arg(n);
        file.WriteRecord(record, true, QString(), false, name);
        ++n;
    }
    require(file.SaveToDisk(), "the side file is not saved");
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_root = new QTemporaryDir();
    SetOPPProgramFileName(g_root->filePath(QStringLiteral("zefo2007")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    writeSideFile(bytes, !(data[0] & 1));
    TSpisOPP list;
    const int pages = list.PageCount();
    require(pages >= 0, "a negative page count");
    for (int page = 0; page < pages && page < 4; ++page) {
        const QString html = list.BuildPage(page, data[0] & 2);
        require(!html.contains(QStringLiteral("<script"), Qt::CaseInsensitive), "markup of the file on a page");
    }
    for (int i = 0; i < list.CurrentList().size() && i < 20; ++i) {
        (void)list.GetKRS(i);
        (void)list.GetName(i);
    }
    const QString filter = QString::fromUtf8(bytes.left(8));
    list.SetFilter(filter);
    (void)list.BuildPage(0, false);
    (void)list.Resource(QStringLiteral("TEKST1"));
    return 0;
}
