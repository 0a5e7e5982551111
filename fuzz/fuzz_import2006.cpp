// Arbitrary bytes as last year's data file: the bytes' records (split at form feeds)
// written as a container, or the bytes as the file itself. The import reads it or says
// why not; what it takes is payer data of "who_name=value" lines and documents of this
// year's forms, each linked only to documents of the same import.
#include <QApplication>
#include <QCheckBox>
#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UFolders.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "imports/UImport2007.h"
#include "FuzzSupport.h"

namespace {
QTemporaryDir* g_root = nullptr;

QString writeSource(const QByteArray& Bytes, bool Records, bool Compress)
{
    const QString path = g_root->filePath(QStringLiteral("zeszloroczny.ZEFO2006NG"));
    if (Records)
        writeRecordsFile(path, Bytes, Compress);
    else
        writeRawFile(path, Bytes);
    return path;
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    g_root = new QTemporaryDir();
    SettingsStore::setRootFolder(g_root->filePath(QStringLiteral("reg")));
    RedirectSpecialFolders(g_root->filePath(QStringLiteral("folders")));
    ApliParams();
    answerQuestionsByScript();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: bit 0 records or raw bytes, bit 1 compressed records, bit 2 a new set.
    const uint8_t options = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TForm_Import2006 imp;
    imp.c_NewFormul->setChecked(options & 4);
    imp.FFileName = writeSource(bytes, !(options & 1), options & 2);
    bool read = false;
    try {
        read = imp.ReadSource();
    } catch (const EQORError&) {
        return 0;
    }
    if (!read)
        return 0;
    for (const QString& line : std::as_const(imp.FPayerData)) {
        const qsizetype eq = line.indexOf(u'=');
        require(eq > 2 && (line.startsWith(QStringLiteral("1_")) || line.startsWith(QStringLiteral("2_"))),
                "a payer line that is not who_name=value");
    }
    if (!imp.FDocs)
        return 0;
    QSet<QString> ids;
    for (int i = 0; i < imp.FDocs->Count(); ++i)
        ids.insert(imp.FDocs->GetDoc(i)->Id);
    for (int i = 0; i < imp.FDocs->Count(); ++i) {
        const TDoc* d = imp.FDocs->GetDoc(i);
        require(IsSafeProjectSymbol(d->ProjectSymbol), "a document of an unsafe symbol");
        for (const QString& id : d->MainIds)
            require(ids.contains(id), "a link to a document the import did not make");
        for (const QString& id : d->LinkedIds)
            require(ids.contains(id), "a link to a document the import did not make");
    }
    return 0;
}
