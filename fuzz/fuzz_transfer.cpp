// Arbitrary text read as "[BEGINDATA]" blocks and as a ".PIT" set-transfer text.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formengine/UDataTransfer.h"
#include "formengine/USetTransferIni.h"
#include "foundation/TStringList.h"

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

// Block by block as the loader takes them: the names check on what is left, then the
// field lines of the block as a document whose texts are read back and set again.
void readBeginDataBlocks(TStringList& lines)
{
    while (lines.Count() > 0) {
        const QString message = CheckDataBlockNames(lines);
        if (message.isEmpty()) {
            const int s = lines.IndexOfName(QStringLiteral("ProjectSymbol"));
            const int f = lines.IndexOfName(QStringLiteral("ProjectFileName"));
            require(s < 0 || IsSafeProjectSymbol(lines.ValueFromIndex(s)));
            // A definition named by a path is looked up by its bare file name alone.
            if (f >= 0) {
                const QString bare = DefinitionFileNamePart(lines.ValueFromIndex(f));
                require(!bare.contains(u'/') && !bare.contains(u'\\') && !bare.contains(u':') && !bare.contains(u".."_s));
            }
        }

        TDoc doc;
        const int symbolLine = lines.IndexOfName(QStringLiteral("ProjectSymbol"));
        if (symbolLine >= 0)
            doc.SetProjectSymbol(lines.ValueFromIndex(symbolLine));
        bool inFields = false;
        int end = 0;
        for (; end < lines.Count(); ++end) {
            const QString& line = lines[end];
            if (isSection(line, "[ENDDATA]"))
                break;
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

        const int taken = end < lines.Count() ? end + 1 : lines.Count();
        for (int i = 0; i < taken; ++i)
            lines.Delete(0);
    }
}

// The blocks made from a transfer text are whole, and every field value is one quoted item.
void readSetTransfer(const TStringList& source)
{
    TStringList blocks;
    const int result = FormSetsToDataBlocks(&source, &blocks, true, true);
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
    readSetTransfer(source);
    readBeginDataBlocks(source);
    return 0;
}
