#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"

class TCalcQueue;
class TFormulData;
class TFormulField;
class TFormulFieldList;
struct TFieldRange;
struct TPlanSteps;
struct TRTabPodpol;

// Symbol, or Symbol + "/" + SubSymbol.
QString MakeFullSymbol(const QString& Symbol, const QString& SubSymbol);
// Split at the first "/"; True when Symbol is not empty.
bool SplitFullSymbol(const QString& Text, QString& Symbol, QString& SubSymbol);

// One default parameter of a field: "DATATYPE", "DECIMAL" or "ROUND".
struct TParamRec {
    QString Name;
    QVariant Value;
};
using TParamRecs = QList<TParamRec>;

// The default parameters of one field.
class TParamsRec : public TObject {
public:
    int Count() const { return int(m_params.size()); }
    // False for an index out of range.
    bool GetParam(int I, TParamRec& Rec) const;
    void SetParams(const TParamRecs& Params) { m_params = Params; }
    const TParamRecs& Params() const { return m_params; }

private:
    TParamRecs m_params;
};

// The default field parameters of one form, keyed by full symbol.
class TParamsFields : public TObject {
public:
    TParamsFields();

    // Replaces the parameters of the field; returns the key's index.
    int AddParams(const QString& Symbol, const QString& SubSymbol, const TParamRecs& Params);
    int Count() const { return m_list.Count(); }
    QString GetKey(int I) const { return m_list[I]; }
    TParamsRec* GetParams(int I) const;
    TParamsRec* FindParams(const QString& Symbol, const QString& SubSymbol) const;

private:
    TStringList m_list;
};

// The process-wide table of default field parameters by form symbol, which the
// calculation modules fill when they start.
class TDefFields : public TObject {
public:
    TDefFields();
    ~TDefFields() override;

    void AddFieldParams(const QString& FormSymbol, const QString& Symbol, const QString& SubSymbol,
                        const TParamRecs& Params);
    TParamsFields* FindForm(const QString& FormSymbol) const;
    // Changes whenever parameters are added: what was built with the earlier ones
    // is not what a document gets now.
    std::uint32_t Generation() const { return m_generation; }

private:
    TStringList m_forms;
    std::uint32_t m_generation = 0;
};

// Made on first use and freed with the program's auto-free list.
TDefFields& DefFields();

// The texts of the fields every document of a definition builds alike: those
// BuildFormulFields makes, in the order it makes them, and the copies of fields
// made later (by symbol and sub-symbol), so that documents share them.
// The entry orders the documents were given are kept too, for the same reason.
struct TFieldBuildPlan {
    QList<TFieldDefinitionPtr> Fields;
    // The first document's list of those fields, and for each switch the position of
    // its group (-1 for others): the later documents copy them.
    std::shared_ptr<const TFieldListPrototype> Prototype;
    QList<int> GroupOf;
    QHash<QString, TFieldDefinitionPtr> Copies;
    QList<TTabsQueue> TabsQueues;
    // The first document's help index, made from this element of the definition.
    std::shared_ptr<const THelpIndex> HelpIndex;
    const TSourceElement* HelpIndexOf = nullptr;
    // The default parameters the prototype was built with.
    std::uint32_t ParamsGeneration = 0;
    // What the first document standing as a prototype made of each setup step (its
    // sub-field table, entry order, calculation order), for the others to copy.
    std::shared_ptr<TPlanSteps> Steps;
};

// Queue, or an equal entry order another document of Data's shared definition holds.
TTabsQueue SharedTabsQueue(const TFormulData* Data, const TTabsQueue& Queue);

// Field takes the texts of an equal field of another document of its shared
// definition; the first such field is kept for the others.
void ShareFieldDefinition(TFormulData* Data, TFormulField* Field);

// Makes the linked copies a sub-field table names (sub-field number, its parent's
// number, number text and name). A document standing as a prototype another document
// stood as when it took the same table gets the copies that one got, without a look-up.
void ApplyLinkedCopyTable(TFormulData* Data, std::span<const TRTabPodpol> Table);

// Make adds fields of a module's own to the end of the document's list. The first
// document standing as a prototype keeps the list they make as a prototype of its own;
// a document that makes the same fields from the same one stands as it after, so what
// follows (the linked copies, the orders) is taken as for the definition's own fields.
void MakeFieldsAsStage(TFormulData* Data, const std::function<void(TFormulData*)>& Make);

// The entry order a document standing as the same prototype got from the same field
// numbers; nullptr when there is none kept.
const TTabsQueue* StageTabsQueue(const TFormulData* Data, std::span<const std::uint16_t> FieldNos,
                                 bool ExpandLinkedFields);
// Keeps the document's entry order, just made from FieldNos, for the others.
void KeepStageTabsQueue(const TFormulData* Data, std::span<const std::uint16_t> FieldNos, bool ExpandLinkedFields);

// Queue becomes the calculation order a document standing as the same prototype got
// from the same ranges; false, and Queue as it was, when there is none kept.
bool TakeStageCalcOrder(const TFormulData* Data, std::span<const TFieldRange> Ranges, TCalcQueue& Queue);
// Keeps Queue, just made from Ranges for the document, for the others.
void KeepStageCalcOrder(const TFormulData* Data, std::span<const TFieldRange> Ranges, const TCalcQueue& Queue);

// The link lines (full symbol, links) a document standing as the same prototype
// registered for the same field numbers and group, when the fields it read then
// still have the same texts; nullptr when there are none kept.
using TLinkLines = QList<std::pair<QString, QString>>;
const TLinkLines* StageFieldLinks(const TFormulData* Data, const QList<int>& FieldNos, const QString& Group);
// Keeps the lines just registered, made of the texts of Read, for the others.
void KeepStageFieldLinks(const TFormulData* Data, const QList<int>& FieldNos, const QString& Group,
                         const TLinkLines& Lines, const QList<const TFormulField*>& Read);

void ApplyFieldParams(TFormulField* Field, const TParamsRec* Params);
// Turns the document's elements into its settings and fields.
void BuildFormulFields(TFormulData* Data, TFormulFieldList* List);
