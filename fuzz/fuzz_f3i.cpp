#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "foundation/UF3I.h"
#include "platform/QORError.h"

// Any bytes as a container: every record is read until the end or the first error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto f = TF3IFile::CreateFromStream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        QStringList lines;
        bool asText = false;
        while (!f->Eof()) {
            if (asText) {
                f->ReadStrings(lines);
            } else {
                QByteArray out;
                f->ReadRecord(out);
            }
            asText = !asText;
        }
    } catch (const EQORError&) {
    }
    return 0;
}
