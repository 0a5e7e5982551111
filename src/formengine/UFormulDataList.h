#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <utility>

#include "formengine/USubSymbolList.h"
#include "foundation/TStringList.h"

class TFormulData;

// The documents attached to a document, keyed by their aliases (sorted, letter
// case ignored, duplicates accepted); not owned.
class TSubDatas : public TStringList {
public:
    TSubDatas();
    TFormulData* GetData(int I) const;
    int IndexOfData(const TFormulData* Document) const;
};

// The documents linked to a document as equals, keyed by their aliases; not owned.
class TLinkedDatas : public TSubDatas {};

// IDs of main and linked documents as read from saved data.
class TMainDataIDs : public TStringList {};
class TLinkedDataIDs : public TStringList {};

// A document and one of its main documents.
struct TMainLink {
    TFormulData* Document = nullptr;
    TFormulData* Main = nullptr;
};

// Documents, each at most once, in the order added; not owned.
class TTempFormulList {
public:
    // -1 when Document is already there or nullptr, else its new index.
    int AddOnce(TFormulData* Document);
    void Clear();
    int Count() const { return int(m_items.size()); }
    TFormulData* GetData(int I) const { return m_items.value(I); }
    bool Contains(const TFormulData* Document) const;

private:
    QList<TFormulData*> m_items;
    QSet<const TFormulData*> m_index;
};

// The documents of one set by ID (sorted, letter case ignored, one document per
// ID); not owned. Each document knows its set; whichever of the two goes first
// leaves the other without a dangling pointer.
class TFormulDataList : public TStringList {
public:
    TFormulDataList();
    ~TFormulDataList() override;

    // -1 for nullptr or when another document holds the ID; the list becomes the
    // document's set.
    int AddData(TFormulData* Document);
    // The document leaves the set when it is the one filed under its ID.
    void RemoveData(TFormulData* Document);

    TFormulData* FindByID(const QString& ID) const;
    // Given with "~" and the first number from 2 that no document of the set holds. The
    // numbers found held are not searched again, so that a set read with one ID many times
    // over costs what its size says.
    QString FreeID(const QString& Given) const;
    // A document leaving the set frees its number of FreeID.
    void Delete(int Index) override;
    void Clear() override;
    // The first document whose alias (else form symbol) is Alias, letter case ignored.
    TFormulData* FindByAlias(const QString& Alias) const;
    TFormulData* FindBySymbol(const QString& Symbol) const;
    TFormulData* FindBySymbolAndAlias(const QString& Symbol, const QString& Alias) const;
    TFormulData* GetData(int I) const;
    int IndexOfData(const TFormulData* Document) const;

    // After a whole set is loaded: every document without main documents gets the
    // main documents named by its saved IDs; every document its linked ones. Main
    // documents that lead round back to the document that named them are not linked
    // (MainCycles tells which), so each document of such a circle stands alone. An ID
    // that more than one document was read with (TakenIDVariable) names none of them:
    // which one was meant cannot be told, so nothing is linked through it.
    void ResolveDataIDs();
    // The circles the last ResolveDataIDs left unlinked, in the order of the set, each as
    // its links in the order they go round (a document naming itself is a circle of one
    // link); a document gone from the set since takes its links with it.
    QList<QList<TMainLink>> MainCycles() const;

    // The number of opened documents without main documents: counted at each call, or
    // once while frozen, for a pass over every document that changes no link (which
    // would otherwise count the whole set for each document). Freezing nests: the count
    // thaws when the outermost pass ends.
    int TopLevelCount() const;
    void FreezeTopLevelCount(bool Frozen);

private:
    // The main documents of a circle as IDs (document, main): a document may go first.
    QList<QList<std::pair<QString, QString>>> m_MainCycles;
    int m_FrozenTopLevel = -1;
    int m_FreezeDepth = 0;
    // Per given ID (case folded): every number below it is held.
    mutable QHash<QString, int> m_FreeFrom;
};

// The variable of a document read with an ID that another document of its set already
// held, so that it was given another: the ID it was read with.
QString TakenIDVariable();

// Document has at least one alias name in its definition.
bool HasAliases(const TFormulData* Document);

// Main's definition takes Attachment where it stands: one of Main's aliases is Attachment's
// alias and stands for Attachment's form. A main without aliases takes any.
bool TakesAttachment(const TFormulData& Main, const TFormulData& Attachment);
