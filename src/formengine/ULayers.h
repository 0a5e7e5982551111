#pragma once
#include <QString>

#include "foundation/TStringList.h"
#include "foundation/UMemIniFile.h"
#include "foundation/UQORClasses2.h"

class TFormulData;

// Layers of definition elements.
enum : int { lnNone = 0, lnBackground = 1, lnData = 2, lnDrawing = 3 };

// The layers of one document: names (sorted, letter case ignored, one entry per
// name) with their numbers. Bound to the document that owns it.
class TLayerList : public TStringList {
public:
    explicit TLayerList(const TFormulData* Document = nullptr);

    void SetFormulData(const TFormulData* Document);
    const TFormulData* FormulData() const { return m_document; }
    // From the document's elements; the first element of a name decides its number.
    void Rebuild();
    // 0 for an unknown name.
    int FindLayer(const QString& Name) const;
    QString GetLayerName(int I) const { return Strings(I); }
    int GetLayerNumber(int I) const;

private:
    const TFormulData* m_document = nullptr;
};

// The layers chosen for showing or printing.
class TActiveLayers : public TIntegerList {
public:
    TActiveLayers();
    bool ContainsLayer(int N) const;
    void RemoveLayer(int N);
};

// The correction variants of a definition's [KOREKTY] lines: one section per
// variant with "nazwa", "caption" and "IdLayers".
class TLayersCorrects : public TAutoSaveMemIniFile {
public:
    TLayersCorrects();

    void LoadFromStrings(const TStringList& Lines);
    int Count() const { return Sections.Count(); }
    QString GetName(int I) const { return Sections[I]; }
    // "caption", else "nazwa", else empty.
    QString GetCaption(int I) const;
    int IndexOfName(const QString& Name) const { return Sections.IndexOf(Name); }
    // Layer numbers of variant I (default 2); empty for a value that is not a
    // list of numbers. The list is refilled by the next call.
    const TIntegerList& GetLayerIDs(int I);

    TStringList Sections;
    TIntegerList LayerIDs;
};
