#include "formengine/UFieldBuilder.h"

#include "formengine/UAliases.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/USourceElements.h"
#include "formengine/USubSymbolList.h"
#include "foundation/UQORUtils.h"

#include <memory>

using namespace Qt::StringLiterals;

QString MakeFullSymbol(const QString& Symbol, const QString& SubSymbol)
{
    return SubSymbol.isEmpty() ? Symbol : Symbol + u'/' + SubSymbol;
}

bool SplitFullSymbol(const QString& Text, QString& Symbol, QString& SubSymbol)
{
    const qsizetype p = Text.indexOf(u'/');
    Symbol = p < 0 ? Text : Text.left(p);
    SubSymbol = p < 0 ? QString() : Text.mid(p + 1);
    return !Symbol.isEmpty();
}

// --- Parameter tables ------------------------------------------------------------------

bool TParamsRec::GetParam(int I, TParamRec& Rec) const
{
    if (I < 0 || I >= m_params.size())
        return false;
    Rec = m_params[I];
    return true;
}

TParamsFields::TParamsFields()
{
    m_list.SetSorted(true);
    m_list.SetOwnsObjects(true);
}

int TParamsFields::AddParams(const QString& Symbol, const QString& SubSymbol, const TParamRecs& Params)
{
    const QString key = MakeFullSymbol(Symbol, SubSymbol);
    int i = 0;
    if (!m_list.Find(key, i))
        i = m_list.AddObject(key, new TParamsRec);
    static_cast<TParamsRec*>(m_list.Objects(i))->SetParams(Params);
    return i;
}

TParamsRec* TParamsFields::GetParams(int I) const { return static_cast<TParamsRec*>(m_list.Objects(I)); }

TParamsRec* TParamsFields::FindParams(const QString& Symbol, const QString& SubSymbol) const
{
    int i = 0;
    return m_list.Find(MakeFullSymbol(Symbol, SubSymbol), i) ? GetParams(i) : nullptr;
}

namespace {
TDefFields* g_defFields = nullptr;
}

TDefFields::TDefFields()
{
    m_forms.SetSorted(true);
    m_forms.SetOwnsObjects(true);
}

TDefFields::~TDefFields()
{
    if (g_defFields == this)
        g_defFields = nullptr;
}

void TDefFields::AddFieldParams(const QString& FormSymbol, const QString& Symbol, const QString& SubSymbol,
                                const TParamRecs& Params)
{
    TParamsFields* form = FindForm(FormSymbol);
    if (!form) {
        form = new TParamsFields;
        m_forms.AddObject(FormSymbol, form);
    }
    form->AddParams(Symbol, SubSymbol, Params);
}

TParamsFields* TDefFields::FindForm(const QString& FormSymbol) const
{
    int i = 0;
    return m_forms.Find(FormSymbol, i) ? static_cast<TParamsFields*>(m_forms.Objects(i)) : nullptr;
}

TDefFields& DefFields()
{
    if (!g_defFields) {
        g_defFields = new TDefFields;
        AddToAutoFreeList(g_defFields);
    }
    return *g_defFields;
}

// --- Applying parameters ------------------------------------------------------------------

void ApplyFieldParams(TFormulField* Field, const TParamsRec* Params)
{
    if (!Field || !Params)
        return;
    // The element changes for the field's document only: the definition is shared.
    const TSourceElement* element = Field->SourceElement();
    TFormulData* data = element ? Field->FormulData() : nullptr;
    for (const TParamRec& p : Params->Params()) {
        if (p.Name == u"DATATYPE"_s) {
            const auto kind = std::uint8_t(p.Value.toInt());
            Field->SetKind(kind);
            if (data)
                data->SetElementDataType(*element, kind);
        } else if (p.Name == u"DECIMAL"_s) {
            const auto decimals = std::uint8_t(p.Value.toInt());
            Field->SetDecimals(decimals);
            if (data)
                data->SetElementDecimals(*element, decimals);
        } else if (p.Name == u"ROUND"_s) {
            const double unit = p.Value.toDouble();
            Field->SetRoundUnit(unit);
            if (data)
                data->SetElementRoundUnit(*element, unit);
        }
    }
}

// --- Building ---------------------------------------------------------------------------------

namespace {

void takeDocumentSettings(TFormulData* Data, const TSourceElement* E)
{
    Data->SetFormSymbol(E->FormSymbol);
    Data->SetTest(E->Test);
    Data->SetTitle(E->Title);
    Data->SetShortTitle(E->ShortTitle);
    Data->SetShortTitle2(E->ShortTitle2);
    Data->AddAliases(E->Aliases.get());
    Data->SetCharset(E->Charset);
    Data->SetHelpFileName(E->HelpFileName);
    Data->SetHelpIndexPage(E->HelpIndexPage);
    Data->SetHelpDefaultTab(E->HelpDefaultTab);
    Data->SetHelpIndex(E->HelpIndex.get());
    Data->SetDateFormat(E->DateLayout);
    Data->SetDateSeparator(E->DateSeparator);
    Data->SetTimeFormat(E->TimeFormat);
    Data->SetTimeSeparator(E->TimeSeparator);
    Data->SetThousandSeparator(E->ThousandSeparator);
    Data->SetDecimalSeparator(E->DecimalSeparator);
    Data->SetCurrencyFormat(E->CurrencyFormat);
    Data->SetNegCurrFormat(E->NegCurrFormat);
    if (E->StrikeEmpty)
        Data->SetStrikeOut(4);
    Data->SetCorrections(E->Corrections.get());
}

// The texts the plan gives the next field of List; nullptr once the plan no longer fits.
class TPlanCursor {
public:
    TPlanCursor(const TFieldBuildPlan* Plan, const TFormulFieldList* List) : m_plan(Plan), m_list(List) {}
    const TFieldDefinitionPtr* Next() const
    {
        if (!m_plan || m_list->Count() >= m_plan->Fields.size())
            return nullptr;
        return &m_plan->Fields[m_list->Count()];
    }
    // A field whose symbols differ from the plan's ends its use.
    bool Fits(const TFieldDefinitionPtr* Def, const QString& Symbol, const QString& SubSymbol)
    {
        if (Def && (*Def)->Symbol == Symbol && (*Def)->SubSymbol == SubSymbol)
            return true;
        m_plan = nullptr;
        return false;
    }
    bool Followed() const { return m_plan && m_list->Count() == m_plan->Fields.size(); }

private:
    const TFieldBuildPlan* m_plan;
    const TFormulFieldList* m_list;
};

// A field of element E; Shared, when given, holds its texts.
std::unique_ptr<TFormulField> makeField(TFormulData* Data, const TSourceElement* E, const TFieldDefinitionPtr* Shared)
{
    auto owned = std::make_unique<TFormulField>();
    TFormulField* f = owned.get();
    f->SetFormulData(Data);
    if (Shared) {
        f->ShareDefinition(*Shared);
    } else {
        f->SetSymbol(E->Symbol);
        f->SetSubSymbol(E->SubSymbol);
        f->SetNumberText(E->NumberText);
    }
    f->SetPositionNumber(E->PositionNumber);
    f->SetSwitchNumber(E->SwitchNumber);
    f->SetPage(E->Page);
    f->SetOnChange([Data](TFormulField* Sender) { Data->FieldChanged(Sender); });
    f->SetSourceElement(E);
    f->SetKind(E->DataType);
    f->SetExclusive(E->Exclusive != 0);
    f->SetDecimals(E->Decimals);
    f->SetTruncate(E->Truncate != 0);
    f->SetRoundUnit(E->RoundUnit);
    f->SetReadOnly(E->ReadOnly != 0);
    if (!Shared) {
        f->SetDateLayout(E->DateLayout);
        f->SetDateFormat(E->DateFormat);
    }
    f->SetShowZero(E->ShowZero != 0);
    f->SetShowZeroInteger(E->ShowZeroInteger != 0);
    f->SetHidden(E->Hidden != 0);
    if (!Shared) {
        f->SetSymbolList(E->SymbolList);
        f->SetSection(E->Section);
        f->SetVariantNumber(E->VariantNumber);
    }
    f->SetVariantType(E->VariantType);
    f->SetStrikeOutType(1);
    f->SetStrikeOut(Data->StrikeOut());
    f->SetStrikeOutType(Data->StrikeOutType());
    f->SetCheckChar(u'X');
    return owned;
}

TFormulField* newField(TFormulData* Data, TFormulFieldList* List, const TSourceElement* E, TPlanCursor& Plan)
{
    const TFieldDefinitionPtr* planned = Plan.Next();
    const bool shared = Plan.Fits(planned, E->Symbol, E->SubSymbol);
    auto owned = makeField(Data, E, shared ? planned : nullptr);
    TFormulField* f = owned.get();
    if (List->Add(f) >= 0)
        owned.release();
    return f;
}

// The hidden group that holds the switches of Switch's symbol.
std::unique_ptr<TFormulField> makeGroup(TFormulData* Data, const TFormulField* Switch, const TFieldDefinitionPtr* Shared)
{
    auto owned = std::make_unique<TFormulField>();
    TFormulField* group = owned.get();
    group->SetFormulData(Data);
    group->SetKind(fkSwitchGroup);
    if (Shared)
        group->ShareDefinition(*Shared);
    else
        group->SetSymbol(Switch->Symbol());
    group->SetNoTabStop(true);
    group->SetReadOnly(true);
    group->SetHidden(true);
    if (!Shared && Switch->GetNumberText() != Switch->Symbol() + u'\\' + Switch->SubSymbol())
        group->SetNumberText(Switch->NumberText());
    return owned;
}

void joinGroup(TFormulData* Data, TFormulFieldList* List, TFormulField* Switch, TPlanCursor& Plan)
{
    TFormulField* group = List->FindField(Switch->Symbol(), QString(), false, false, true);
    if (!group) {
        const TFieldDefinitionPtr* planned = Plan.Next();
        const bool shared = Plan.Fits(planned, Switch->Symbol(), QString());
        auto owned = makeGroup(Data, Switch, shared ? planned : nullptr);
        group = owned.get();
        if (List->Add(group) >= 0)
            owned.release();
    }
    Switch->SetGroupField(group);
    Switch->SetInGroup(true);
}

// Takes the document's settings and hands each field element to Build in turn;
// false once a Build gives false, which ends the walk.
template <class Fn> bool forFieldElements(TFormulData* Data, Fn&& Build)
{
    for (const TSourceElement* e : Data->Elements()) {
        if (e->Is<TSourceData>()) {
            takeDocumentSettings(Data, e);
            continue;
        }
        if (e->Symbol.isEmpty() || !(e->Is<TSourceField>() || e->Is<TSourceCheckBox>()))
            continue;
        if (!Build(e))
            return false;
    }
    return true;
}

// The fields as the plan's first document made them, each element in turn, and that
// document's indexes copied: no field is looked up or sorted in. False, with no field
// made, when the elements do not give the plan's fields.
bool buildFromPrototype(TFormulData* Data, TFormulFieldList* List, const TFieldBuildPlan& Plan)
{
    std::vector<std::unique_ptr<TFormulField>> owned;
    owned.reserve(std::size_t(Plan.Fields.size()));
    QList<TFormulField*> made;
    made.reserve(Plan.Fields.size());
    auto fits = [&](qsizetype I, const QString& Symbol, const QString& SubSymbol) {
        return I < Plan.Fields.size() && Plan.Fields[I]->Symbol == Symbol && Plan.Fields[I]->SubSymbol == SubSymbol;
    };
    const bool built = forFieldElements(Data, [&](const TSourceElement* e) {
        const qsizetype i = made.size();
        if (!fits(i, e->Symbol, e->SubSymbol))
            return false;
        owned.push_back(makeField(Data, e, &Plan.Fields[i]));
        TFormulField* f = owned.back().get();
        made.append(f);
        if (f->Kind() != fkSwitch)
            return true;
        const int g = Plan.GroupOf.value(i, -1);
        if (g < 0 || g > made.size())
            return false;
        if (g == made.size()) {
            if (!fits(g, f->Symbol(), QString()))
                return false;
            owned.push_back(makeGroup(Data, f, &Plan.Fields[g]));
            made.append(owned.back().get());
        }
        f->SetGroupField(made[g]);
        f->SetInGroup(true);
        return true;
    });
    if (!built)
        return false;
    if (!List->AdoptPrototype(*Plan.Prototype, made))
        return false;
    for (auto& f : owned)
        f.release();
    return true;
}

// The field itself and, for a group, each of its switches.
template <class Fn> void forFieldAndSwitches(TFormulField* F, Fn&& Apply)
{
    Apply(F);
    if (F->Kind() != fkSwitchGroup)
        return;
    for (int i = 0; i < F->SwitchCount(); ++i)
        Apply(F->GetSwitch(i));
}

void applyDefaultParams(TFormulData* Data, TFormulFieldList* List)
{
    if (const TParamsFields* params = DefFields().FindForm(Data->FormSymbol())) {
        for (int i = 0; i < params->Count(); ++i)
            if (TFormulField* f = List->FindByFullSymbol(params->GetKey(i)))
                ApplyFieldParams(f, params->GetParams(i));
    }
}

}   // namespace

void BuildFormulFields(TFormulData* Data, TFormulFieldList* List)
{
    if (!Data || !List)
        return;
    // Fields of a shared definition, built from nothing, are built alike for every
    // document: the first keeps their texts for the others.
    const TFormDefinition* shared =
        Data->SharesDefinition() && List == &Data->Fields() && List->Count() == 0 ? Data->Definition().get() : nullptr;
    const TFieldBuildPlan* planned = shared ? shared->BuildPlan() : nullptr;
    if (planned && planned->Prototype && buildFromPrototype(Data, List, *planned)) {
        applyDefaultParams(Data, List);
        return;
    }
    TPlanCursor plan(planned, List);
    forFieldElements(Data, [&](const TSourceElement* e) {
        TFormulField* f = newField(Data, List, e, plan);
        if (f->Kind() == fkSwitch)
            joinGroup(Data, List, f, plan);
        return true;
    });
    const bool planFollowed = plan.Followed();
    applyDefaultParams(Data, List);

    // The plan's texts hold the help topics and hints already.
    if (planFollowed)
        return;

    const THelpIndex& help = Data->HelpIndex();
    for (int i = 0; i < help.Count(); ++i) {
        const QString& line = help[i];
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        TFormulField* f = List->FindByFullSymbol(line.left(eq));
        if (!f)
            continue;
        const QString page = line.mid(eq + 1);
        f->SetHelpTopic(page);
        forFieldAndSwitches(f, [&page](TFormulField* s) {
            if (s->HelpTopic().isEmpty())
                s->SetHelpTopic(page);
        });
    }

    for (const TSourceElement* e : Data->Elements()) {
        if (e->Caption.isEmpty())
            continue;
        for (const QString& key : std::as_const(e->HintFields)) {
            if (TFormulField* f = List->FindByFullSymbol(key)) {
                forFieldAndSwitches(f, [e](TFormulField* s) {
                    s->AddHintLine(e->Caption, e->Paragraph, e->IsDescription != 0, e->HintGroup);
                });
            }
        }
    }

    if (shared && !shared->BuildPlan()) {
        auto made = std::make_shared<TFieldBuildPlan>();
        made->Fields.reserve(List->Count());
        QHash<const TFormulField*, int> positions;
        for (TFormulField* f : *List) {
            TFieldDefinition* def = f->m_Def.data();
            def->PairKey = TSubSymbolList::MakeKey(f->Symbol(), f->SubSymbol());
            def->NumberKey = f->GetNumberText();
            positions.insert(f, int(made->Fields.size()));
            made->Fields.append(f->m_Def);
        }
        for (TFormulField* f : *List)
            made->GroupOf.append(f->GroupField() ? positions.value(f->GroupField(), -1) : -1);
        made->Prototype = List->MakePrototype();
        shared->SetBuildPlan(std::move(made));
    }
}

TTabsQueue SharedTabsQueue(const TFormulData* Data, const TTabsQueue& Queue)
{
    TFieldBuildPlan* plan = Data && Data->SharesDefinition() ? Data->Definition()->BuildPlan() : nullptr;
    if (!plan)
        return Queue;
    for (const TTabsQueue& kept : std::as_const(plan->TabsQueues))
        if (kept == Queue)
            return kept;
    // A form has a few orders (one a filing variant), not one a document.
    constexpr qsizetype kKeptOrders = 8;
    if (plan->TabsQueues.size() < kKeptOrders)
        plan->TabsQueues.append(Queue);
    return Queue;
}

void ShareFieldDefinition(TFormulData* Data, TFormulField* Field)
{
    if (!Data || !Field || !Data->SharesDefinition())
        return;
    TFieldBuildPlan* plan = Data->Definition()->BuildPlan();
    if (!plan)
        return;
    const QString key = Field->Symbol() + u'\x01' + Field->SubSymbol();
    auto it = plan->Copies.find(key);
    if (it == plan->Copies.end())
        plan->Copies.insert(key, Field->SharedDefinition());
    else if (it->constData() != Field->SharedDefinition().constData() && *it->constData() == *Field->SharedDefinition().constData())
        Field->ShareDefinition(*it);
}
