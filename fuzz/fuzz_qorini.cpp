// Arbitrary INI text read from a string list, then every section and key read back.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/QORIni.h"
#include "foundation/TStringList.h"
#include "platform/Codec1250.h"

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TStringList source;
    source.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TQORIniFile ini(source);

    // Sections named as the reader names them: a "[" line without its first and last characters.
    QStringList sections{QString()};
    for (int i = 0; i < source.Count(); ++i) {
        const QString& line = source[i];
        if (line.startsWith(QLatin1Char('[')))
            sections.append(line.size() >= 2 ? line.mid(1, line.size() - 2) : QString());
    }
    for (const QString& section : sections) {
        TStringList names;
        ini.ReadSection(section, names);
        for (int i = 0; i < names.Count(); ++i) {
            (void)ini.ReadString(section, names[i], QString());
            require(!ini.File().KeyMissing());
            (void)ini.ReadInteger(section, names[i], 0);
            (void)ini.ReadFloat(section, names[i], 0);
        }
        (void)ini.SectionExists(section);
        TStringList values;
        ini.ReadSectionValues(section, values);
    }

    // The written form read again gives the same written form. A character the code page
    // lacks is written as "?", which can move its section among the others once: from then
    // on the written form stays as it is.
    bool encodable = true;
    for (int i = 0; i < source.Count() && encodable; ++i)
        encodable = Codec1250::encodable(source[i]);
    const QByteArray written = ini.File().SaveText();
    TStringList again;
    again.LoadFromBytes(written);
    TQORIniFile reread(again);
    const QByteArray text = reread.File().SaveText();
    require(!encodable || text == written);
    TStringList third;
    third.LoadFromBytes(text);
    TQORIniFile rereadAgain(third);
    require(rereadAgain.File().SaveText() == text);

    // A write is read back as written.
    if (!sections.isEmpty()) {
        const QString section = sections.last();
        ini.WriteString(section, QStringLiteral("Fuzz"), QStringLiteral("1 234,5"));
        require(ini.ReadString(section, QStringLiteral("fuzz"), QString()) == QStringLiteral("1 234,5"));
        require(ini.ReadFloat(section, QStringLiteral("FUZZ"), 0) == 1234.5L);
    }
    return 0;
}
