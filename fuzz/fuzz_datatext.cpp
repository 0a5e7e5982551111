// Arbitrary bytes read as document data texts into documents of a small fixed form.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "formengine/UDIG.h"
#include "formengine/UDataText.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/UQORUtils.h"
#include "platform/SettingsStore.h"

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Every field kind, a field with its own number text, a hidden one and a switch group.
const char kDefinition[] = "[OPIS]\nSYMBOL=FZ_1\n"
                           "[POLE]\nNRP=10\n"
                           "[POLE]\nNRP=20\nTYPPOLA=1\nDOKL=2\n"
                           "[POLE]\nNRP=21\nTYPPOLA=2\nDOKL=3\n"
                           "[POLE]\nNRP=22\nTYPPOLA=3\n"
                           "[POLE]\nNRP=23\nTYPPOLA=4\n"
                           "[POLE]\nNRP=24\nNRTX=24a\n"
                           "[POLE]\nNRP=25\nUKRYTE=1\n"
                           "[PRZELACZNIK]\nNRP=30\nNRPRZEL=1\n"
                           "[PRZELACZNIK]\nNRP=30\nNRPRZEL=2\nTYP=2\n";

std::unique_ptr<TFormulData> newDocument()
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.LoadFromBytes(QByteArray(kDefinition));
    ParseDefinitionText(&lines, &doc->OwnElements(), 1);
    BuildFormulFields(doc.get(), &doc->Fields());
    return doc;
}

QString written(TFormulData& Doc)
{
    TStringList out;
    SaveAllDataToStrings(Doc, &out, true, false, true, true);
    return out.Text();
}

std::unique_ptr<TFormulData> reread(const QString& Text)
{
    auto doc = newDocument();
    TStringList lines;
    lines.SetText(Text);
    require(LoadDataFromStrings(*doc, &lines, false, false, false) == lines.Count());
    return doc;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Reading resets display settings from the program's parameters: keep them away from the user's.
    static QTemporaryDir root;
    SettingsStore::setRootFolder(root.filePath(QStringLiteral("reg")));
    RedirectSpecialFolders(root.filePath(QStringLiteral("folders")));
    // The parameters go before the stores they save into are torn down at exit.
    ApliParams();
    std::atexit(FreeAutoFreeList);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    TStringList lines;
    lines.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));

    // A set that already holds the ID "X", so that a text naming it gets a new one.
    TFormulDataList set;
    auto other = newDocument();
    other->SetID(QStringLiteral("X"));
    set.AddData(other.get());
    auto doc = newDocument();
    set.AddData(doc.get());
    doc->SetAcceptUndefinedField(options & 1);

    const int used = LoadDataFromStrings(*doc, &lines, options & 2, options & 4, options & 8);
    require(used >= 0 && used <= lines.Count());
    require(used == lines.Count() || lines[used - 1].trimmed().compare(QStringLiteral("[ENDDATA]"), Qt::CaseInsensitive) == 0);
    require(doc->ID() != QStringLiteral("X"));

    // Every value survives writing and reading. A field that the definition does not
    // describe keeps no kind 0 in the text, so the text itself is only stable from the
    // second writing on.
    const QString first = written(*doc);
    auto copy = reread(first);
    for (const TFormulField* f : doc->Fields()) {
        if (f->InGroup())
            continue;
        const TFormulField* g = copy->Fields().FindByNumberText(f->GetNumberText());
        require(g && g->GetValueText() == f->GetValueText());
    }
    const QString second = written(*copy);
    require(written(*reread(second)) == second);
    return 0;
}
