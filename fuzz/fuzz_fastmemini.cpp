#include "foundation/UFastMemIniFile.h"
#include "platform/Codec1250.h"

#include <cstdint>
#include <cstdlib>

// Arbitrary bytes as INI text: every section must be found by its own name,
// and what the writer makes of the parsed content must read back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFastStringList sections;
    TFastMemIniFile::ParseStrings(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const int found = sections.IndexOf(sections.Strings(i));
        if (found < 0 || found > i || sections.Strings(found).compare(sections.Strings(i), Qt::CaseInsensitive) != 0)
            std::abort();
        const TFastStringList* lines = sections.Objects(i);
        for (int j = 0; j < lines->Count(); ++j) {
            const QString& line = lines->Strings(j);
            if (line.contains(QLatin1Char('=')) && lines->IndexOfName(TFastStringList::GetName(line)) > j)
                std::abort();
        }
    }
    const QByteArray written = Codec1250::fromUnicode(TFastMemIniFile::IniText(sections));
    TFastStringList again;
    TFastMemIniFile::ParseStrings(written, again);
    if (Codec1250::fromUnicode(TFastMemIniFile::IniText(again)) != written)
        std::abort();
    return 0;
}
