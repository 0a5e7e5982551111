/*
 * Keeps the layers a form document offers, the layers chosen from them, and the correction
 * variants that name layers. TLayerList walks the document's elements at each Rebuild and keeps a
 * table of names with numbers, which FindLayer then searches. TActiveLayers holds bare numbers,
 * and TLayersCorrects reads its variants from text lines, so LoadFromStrings has to run before a
 * caption or a number list is asked for.
 */
#include "formengine/ULayers.h"

#include "formengine/UFormulData.h"
#include "formengine/USourceElements.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {
class TLayerNumber : public TObject {
public:
    explicit TLayerNumber(int N) : Number(N) {}
    int Number;
};
}   // namespace

// --- Layer list --------------------------------------------------------------------------

TLayerList::TLayerList(const TFormulData* Document)
{
    // The list options come first because binding the document fills the list at once.
    SetSorted(true);
    SetDuplicates(TDuplicates::dupIgnore);
    SetOwnsObjects(true);
    SetFormulData(Document);
}

void TLayerList::SetFormulData(const TFormulData* Document)
{
    // Binding the same document again does not re-read it; after its elements change, call
    // Rebuild.
    if (Document == m_document)
        return;
    m_document = Document;
    Rebuild();
}

void TLayerList::Rebuild()
{
    Clear();
    if (!m_document)
        return;
    // Most elements name a layer already listed: those make no number to throw away.
    // Elements come in runs of one layer: a name just met is listed without a search.
    int known = 0;
    QString last;
    for (const TSourceElement* e : m_document->Elements()) {
        if (e->LayerNumber == lnNone || e->LayerName.isEmpty() || e->LayerName == last)
            continue;
        // With elements named A, A, B, A, the second A is skipped by the comparison with last and
        // the final A is found here, so just two number objects are made.
        if (!Find(e->LayerName, known))
            AddObject(e->LayerName, new TLayerNumber(e->LayerNumber));
        last = e->LayerName;
    }
}

int TLayerList::FindLayer(const QString& Name) const
{
    int i = 0;
    return Find(Name, i) ? GetLayerNumber(i) : lnNone;
}

int TLayerList::GetLayerNumber(int I) const { return static_cast<const TLayerNumber*>(Objects(I))->Number; }

// --- Active layers -------------------------------------------------------------------------

TActiveLayers::TActiveLayers() { SetDuplicates(TDuplicates::dupIgnore); }

bool TActiveLayers::ContainsLayer(int N) const
{
    int i = 0;
    return Find(N, i);
}

void TActiveLayers::RemoveLayer(int N)
{
    int i = 0;
    if (Find(N, i))
        Delete(i);
}

// --- Correction variants ---------------------------------------------------------------------

TLayersCorrects::TLayersCorrects() = default;

void TLayersCorrects::LoadFromStrings(const TStringList& Lines)
{
    SetStrings(Lines);
    ReadSections(Sections);
}

QString TLayersCorrects::GetCaption(int I) const
{
    const QString caption = ReadString(GetName(I), u"caption"_s, QString());
    return caption.isEmpty() ? ReadString(GetName(I), u"nazwa"_s, QString()) : caption;
}

const TIntegerList& TLayersCorrects::GetLayerIDs(int I)
{
    // One member list serves every variant, so a reference kept from an earlier call shows the
    // newest variant's numbers.
    LayerIDs.Clear();
    try {
        LayerIDs.SetCommaText(ReadString(GetName(I), u"IdLayers"_s, u"2"_s));
    } catch (const EQORError&) {
        // Drops whatever was read before the failure, so a bad value never yields part of a list.
        LayerIDs.Clear();
    }
    return LayerIDs;
}
