#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "formengine/UDIG.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/USourceElements.h"
#include "platform/QORError.h"

// Any bytes as a definition text: it parses (or raises the conversion error),
// and whatever parsed is built into a document's fields.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TStringList lines;
    lines.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TFormulData document;
    QStringList messages;
    TParseOptions options;
    options.Messages = &messages;
    // Pictures are decoded as a definition's are, and given back with its elements.
    SetReleasePictureProc(ReleasePicture);
    options.AddHexPicture = AddHexPicture;
    try {
        ParseDefinitionText(&lines, &document.OwnElements(), 1, options);
        BuildFormulFields(&document, &document.Fields());
    } catch (const EQORError&) {
    }
    return 0;
}
