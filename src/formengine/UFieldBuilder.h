#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"

class TFormulData;
class TFormulField;
class TFormulFieldList;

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

private:
    TStringList m_forms;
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
};

// Queue, or an equal entry order another document of Data's shared definition holds.
TTabsQueue SharedTabsQueue(const TFormulData* Data, const TTabsQueue& Queue);

// Field takes the texts of an equal field of another document of its shared
// definition; the first such field is kept for the others.
void ShareFieldDefinition(TFormulData* Data, TFormulField* Field);

void ApplyFieldParams(TFormulField* Field, const TParamsRec* Params);
// Turns the document's elements into its settings and fields.
void BuildFormulFields(TFormulData* Data, TFormulFieldList* List);
