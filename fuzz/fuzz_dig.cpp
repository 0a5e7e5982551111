#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "formengine/UDIG.h"
#include "formengine/USourceElements.h"
#include "platform/QORError.h"

// Any bytes as a definition text: it parses or raises the conversion error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TStringList lines;
    lines.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TSourceElementList elements;
    QStringList messages;
    TParseOptions options;
    options.Messages = &messages;
    options.AddHexPicture = [](const QString&, int, const QString&) {};
    try {
        ParseDefinitionText(&lines, &elements, 1, options);
    } catch (const EQORError&) {
    }
    elements.FreeElements();
    return 0;
}
