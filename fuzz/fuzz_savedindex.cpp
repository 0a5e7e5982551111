// Arbitrary bytes as the saved-forms index, and as a data file whose records the index
// takes its entries from. Every name the index holds reads back as the text that was
// encoded, a path read from it stays the folder plus the decoded parts, and the entries
// the writer makes from a file read back as keys and names of their own.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "formengine/UFormUtils.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UFastMemIniFile.h"
#include "foundation/UFolders.h"
#include "platform/QORError.h"
#include "platform/SettingsStore.h"
#include "savedforms/USavedFormsIndex.h"
#include "FuzzSupport.h"

namespace {
QTemporaryDir* g_root = nullptr;
int g_round = 0;

void requireRoundTrip(const QString& Decoded)
{
    const QString encoded = EncodeIndexText(Decoded);
    require(DecodeIndexText(encoded) == Decoded, "a name that does not read back");
    require(!encoded.contains(u'=') && !encoded.contains(u'[') && !encoded.contains(u'\n') && !encoded.contains(u'\r'),
            "an encoded name that breaks a line");
}

void readIndex(const TFastMemIniFile& Index, const QString& Folder)
{
    for (const TIndexLine& taxpayer : ReadIndexSection(Index, QString::fromLatin1(kTaxpayersSection))) {
        requireRoundTrip(taxpayer.Name);
        requireRoundTrip(taxpayer.Value);
        for (const TIndexLine& file : ReadIndexSection(Index, SavedFormsFileSection(taxpayer.RawName))) {
            requireRoundTrip(file.Value);
            const QString path = SavedFormsStoredPathToFile(file.RawName, Folder);
            require(path.startsWith(Folder), "a stored path outside the folder's text");
        }
    }
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    g_root = new QTemporaryDir();
    SettingsStore::setRootFolder(g_root->filePath(QStringLiteral("reg")));
    RedirectSpecialFolders(g_root->filePath(QStringLiteral("folders")));
    ApliParams()->WriteSectionValue(QStringLiteral("UserFolders"), QStringLiteral("DocumentsDir_def"),
                                    g_root->filePath(QStringLiteral("dokumenty")) + u'/');
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folder = ReadDocumentsDir(true);
    require(!folder.isEmpty() && QDir().mkpath(folder), "no documents folder");
    // A file of its own each round: the index files of one name share what was parsed.
    const QString indexName = g_root->filePath(QStringLiteral("index%1.index").arg(++g_round));
    writeRawFile(indexName, bytes);
    {
        TFastMemIniFile index(indexName);
        readIndex(index, folder);
    }
    QFile::remove(indexName);

    // The bytes' records as a data file of the documents folder, entered into an empty index.
    const QString dataFile = QDir(folder).filePath(QStringLiteral("zestaw.ZEFO2007NG"));
    writeRecordsFile(dataFile, bytes, false);
    const QString written = g_root->filePath(QStringLiteral("written%1.index").arg(g_round));
    {
        TFastMemIniFile index(written);
        TStringList seen;
        try {
            AddFileToSavedFormsIndex(index, dataFile, QString(), &seen);
        } catch (const EQORError&) {
            return 0;
        }
        index.UpdateFile();
    }
    {
        TFastMemIniFile index(written);
        readIndex(index, folder);
        for (const TIndexLine& taxpayer : ReadIndexSection(index, QString::fromLatin1(kTaxpayersSection)))
            for (const TIndexLine& file : ReadIndexSection(index, SavedFormsFileSection(taxpayer.RawName)))
                require(QDir::cleanPath(SavedFormsStoredPathToFile(file.RawName, folder)) == QDir::cleanPath(dataFile),
                        qPrintable(file.RawName + QStringLiteral(" does not lead back to ") + dataFile));
    }
    QFile::remove(written);
    return 0;
}
