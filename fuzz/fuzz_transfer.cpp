// Arbitrary text read as "[BEGINDATA]" blocks and as a ".PIT" set-transfer text.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formengine/UDataTransfer.h"
#include "formengine/USetTransferIni.h"
#include "foundation/TStringList.h"
#include "foundation/ULoadBudget.h"

using namespace Qt::StringLiterals;

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isSection(const QString& line, const char* name)
{
    return line.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Block by block as the loader takes them: the names check of the block at the front, then
// the field lines of the block as a document whose texts are read back and set again. The
// names are the block's own, as the loader reads them: a later block's are its own business.
void readBeginDataBlocks(const TStringList& source)
{
    for (int from = 0; from < source.Count();) {
        // Up to and with its "[ENDDATA]" line, as the reader counts it.
        TStringList block;
        while (from < source.Count()) {
            const QString& line = source[from++];
            block.Add(line);
            if (line.startsWith(u'[') && isSection(line.trimmed(), "[ENDDATA]"))
                break;
        }
        require(DataBlockLineCount(block) == block.Count());

        const QString symbol = DataBlockValue(block, QStringLiteral("ProjectSymbol"));
        if (CheckDataBlockNames(block).isEmpty()) {
            require(IsSafeProjectSymbol(symbol));
            // A definition named by a path is looked up by its bare file name alone.
            const QString bare = DefinitionFileNamePart(DataBlockValue(block, QStringLiteral("ProjectFileName")));
            require(!bare.contains(u'/') && !bare.contains(u'\\') && !bare.contains(u':') && !bare.contains(u".."_s));
        }

        TDoc doc;
        doc.SetProjectSymbol(symbol);
        bool inFields = false;
        for (int i = 0; i < block.Count(); ++i) {
            const QString& line = block[i];
            if (line.startsWith(u'[')) {
                inFields = isSection(line, "[FormulData]");
                continue;
            }
            if (inFields)
                doc.Add(line);
        }
        for (int i = 0; i < doc.Count(); ++i) {
            bool ok = false;
            const uint number = doc.Names(i).toUInt(&ok);
            if (!ok || number > 0xFFFF)
                continue;
            const quint16 fieldNo = quint16(number);
            const QString text = ReadDocText(doc, fieldNo);
            (void)ReadDocMoney(doc, fieldNo);
            TDoc again;
            again.SetQuotedText(fieldNo, text);
            require(again.Count() == 1);
            require(ReadDocText(again, fieldNo) == text);
        }
        TStringList written;
        doc.WriteBlock(written);
        require(CheckDataBlockNames(written).isEmpty() == IsSafeProjectSymbol(doc.ProjectSymbol));
    }
}

// The blocks made from a transfer text are whole, and every field value is one quoted item.
// A file whose blocks cost more than its load is refused, leaving the blocks as they were.
void readSetTransfer(const TStringList& source, qint64 sizeOnDisk)
{
    TStringList blocks;
    TLoadBudget load(QStringLiteral("zestaw.PIT"), sizeOnDisk);
    int result = 0;
    try {
        result = FormSetsToDataBlocks(&source, &blocks, true, true, load);
    } catch (const ELoadTooCostly&) {
        require(blocks.Count() == 0);
        return;
    }
    require(result == 1 || result == -1);
    require(result == 1 || blocks.Count() == 0);
    int open = 0;
    bool inFields = false;
    for (int i = 0; i < blocks.Count(); ++i) {
        const QString& line = blocks[i];
        if (line == QLatin1String("[BEGINDATA]")) {
            require(open == 0);
            open = 1;
            inFields = false;
        } else if (line == QLatin1String("[ENDDATA]")) {
            require(open == 1);
            open = 0;
        } else if (line == QLatin1String("[FormulData]")) {
            inFields = true;
        } else if (inFields) {
            require(!line.startsWith(u'['));
            const QString value = line.mid(line.indexOf(u'=') + 1);
            TStringList items;
            items.SetCommaText(value);
            require(items.Count() == 1);
            require(QuoteTransferText(items[0]) == value);
        }
    }
    require(open == 0);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TStringList source;
    source.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    readSetTransfer(source, qint64(size));
    readBeginDataBlocks(source);
    return 0;
}
