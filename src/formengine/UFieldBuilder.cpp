/*
 * Builds a document's fields from the source elements of its definition, and lets documents that
 * share a definition reuse what the first of them worked out. A full build in BuildFormulFields
 * leaves a plan with field texts, groups and list indexes; later builds copy it when their
 * elements fit. The prototype a field list stands as is its stage. Later steps, from linked copies
 * to calculation order, look for a result kept under that stage with the same inputs. Recorded
 * copies, calculation orders and link inputs name fields by list position, since each document has
 * its own field objects.
 */
#include "formengine/UFieldBuilder.h"

#include <QScopeGuard>
#include <QSet>

#include "formengine/UAliases.h"
#include "formengine/UCalcQueue.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/UFormulModule.h"
#include "formengine/USourceElements.h"
#include "formengine/USubSymbolList.h"
#include "foundation/UQORUtils.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Symbol "12" with sub-symbol "3" gives "12/3"; an empty sub-symbol gives plain "12" without the
// slash. The parameter tables use this form as their key.
QString MakeFullSymbol(const QString& Symbol, const QString& SubSymbol)
{
    return SubSymbol.isEmpty() ? Symbol : Symbol + u'/' + SubSymbol;
}

bool SplitFullSymbol(const QString& Text, QString& Symbol, QString& SubSymbol)
{
    // Splits at the first slash only: "12/3/4" gives "12" and "3/4". For "/3" both outputs are
    // written too, but the result is false because the symbol is empty.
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
    // One record per key: a second call for the same field reuses the record and hands it the new
    // parameters.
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
    // Moves on every call, also when a known field gets new parameters. Plans and copy steps store
    // the number and compare it later to see whether the tables have changed since.
    ++m_generation;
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
    // A field without a source element still takes the parameters; only the document's own element
    // settings are then left alone.
    TFormulData* data = element ? Field->FormulData() : nullptr;
    for (const TParamRec& p : Params->Params()) {
        if (p.Name == u"DATATYPE"_s) {
            // Text that is not a number converts to 0, and the cast keeps the low eight bits only,
            // so 258 would become 2.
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

void takeDocumentSettings(TFormulData* Data, const TSourceElement* E, const TFieldBuildPlan* Plan)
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
    // The plan's help index was made from one particular data element. Another data element has to
    // set its own, or the document would show the wrong topics until the right element came along.
    if (Plan && Plan->HelpIndex && Plan->HelpIndexOf == E)
        Data->ShareHelpIndex(Plan->HelpIndex);
    else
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
    TPlanCursor(const TFieldBuildPlan* Plan, const TFormulFieldList* List)
        : m_plan(Plan), m_list(List), m_made(List->Count())
    {
    }
    // The plan's entry for the next field made; fields made count before they join the list.
    const TFieldDefinitionPtr* Next()
    {
        // Counts on even when the plan has no entry. The count starts at the size of the list, so
        // it equals the position the next field will get there.
        const qsizetype at = m_made++;
        if (!m_plan || at >= m_plan->Fields.size())
            return nullptr;
        return &m_plan->Fields[at];
    }
    // A field whose symbols differ from the plan's ends its use.
    bool Fits(const TFieldDefinitionPtr* Def, const QString& Symbol, const QString& SubSymbol)
    {
        if (Def && (*Def)->Symbol == Symbol && (*Def)->SubSymbol == SubSymbol)
            return true;
        // Dropping the plan for good matters: after one misfit the positions no longer correspond,
        // and a later entry that happened to match could carry the texts of another field. A null
        // Def ends up here as well.
        m_plan = nullptr;
        return false;
    }
    // Compares the size too, because a document that made only the first part of the plan's fields
    // would never have met a misfit. It is meaningful only once all fields have joined the list.
    bool Followed() const { return m_plan && m_list->Count() == m_plan->Fields.size(); }

private:
    const TFieldBuildPlan* m_plan;
    const TFormulFieldList* m_list;
    qsizetype m_made;
};

// A field of element E; Shared, when given, holds its texts.
std::unique_ptr<TFormulField> makeField(TFormulData* Data, const TSourceElement* E, const TFieldDefinitionPtr* Shared)
{
    auto owned = std::make_unique<TFormulField>();
    TFormulField* f = owned.get();
    // The field joins its document once its definition is set, so that each setter does
    // not mark the document; joining marks it, and the list's own stamp moves when the
    // field is added. Strike changes still tell the document, as before.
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
    f->SetTellsDocument(true);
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
    f->SetFormulData(Data);
    f->SetStrikeOutType(1);
    f->SetStrikeOut(Data->StrikeOut());
    f->SetStrikeOutType(Data->StrikeOutType());
    f->SetCheckChar(u'X');
    return owned;
}

std::unique_ptr<TFormulField> newField(TFormulData* Data, const TSourceElement* E, TPlanCursor& Plan)
{
    // Next() must run exactly once for each field made, shared or not, to keep the cursor on the
    // field's position.
    const TFieldDefinitionPtr* planned = Plan.Next();
    const bool shared = Plan.Fits(planned, E->Symbol, E->SubSymbol);
    return makeField(Data, E, shared ? planned : nullptr);
}

// The hidden group that holds the switches of Switch's symbol.
std::unique_ptr<TFormulField> makeGroup(TFormulData* Data, const TFormulField* Switch, const TFieldDefinitionPtr* Shared)
{
    auto owned = std::make_unique<TFormulField>();
    TFormulField* group = owned.get();
    group->SetKind(fkSwitchGroup);
    if (Shared)
        group->ShareDefinition(*Shared);
    else
        group->SetSymbol(Switch->Symbol());
    group->SetNoTabStop(true);
    group->SetReadOnly(true);
    group->SetHidden(true);
    // For symbol "7" and sub-symbol "1", a number text equal to "7\1" is merely the pair of
    // symbols and is not given to the group; any other text is. A shared definition holds the
    // number text already.
    if (!Shared && Switch->GetNumberText() != Switch->Symbol() + u'\\' + Switch->SubSymbol())
        group->SetNumberText(Switch->NumberText());
    group->SetFormulData(Data);
    return owned;
}

void joinGroup(TFormulData* Data, TFormulFieldList* List, TFormulField* Switch, TPlanCursor& Plan)
{
    TFormulField* group = List->FindField(Switch->Symbol(), QString(), false, false, true);
    if (!group) {
        // The group asks for the plan entry right after its switch, the same order in which the
        // two are added to the list.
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
template <class Fn> bool forFieldElements(TFormulData* Data, const TFieldBuildPlan* Plan, Fn&& Build)
{
    // Elements are handled in definition order, so a data element's settings reach the document
    // before the fields that follow it are made. makeField relies on this when it reads the
    // strike-out settings from the document.
    for (const TSourceElement* e : Data->Elements()) {
        if (e->Is<TSourceData>()) {
            takeDocumentSettings(Data, e, Plan);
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
    // Holds the new fields until the list has adopted them. Each early return destroys them, which
    // leaves the list untouched for the full build that the caller then runs.
    std::vector<std::unique_ptr<TFormulField>> owned;
    owned.reserve(std::size_t(Plan.Fields.size()));
    QList<TFormulField*> made;
    made.reserve(Plan.Fields.size());
    auto fits = [&](qsizetype I, const QString& Symbol, const QString& SubSymbol) {
        return I < Plan.Fields.size() && Plan.Fields[I]->Symbol == Symbol && Plan.Fields[I]->SubSymbol == SubSymbol;
    };
    const bool built = forFieldElements(Data, &Plan, [&](const TSourceElement* e) {
        const qsizetype i = made.size();
        // The next element must give exactly the field the plan has at this position; a plan that
        // is too short fails here too.
        if (!fits(i, e->Symbol, e->SubSymbol))
            return false;
        owned.push_back(makeField(Data, e, &Plan.Fields[i]));
        TFormulField* f = owned.back().get();
        made.append(f);
        if (f->Kind() != fkSwitch)
            return true;
        // The plan position of the switch's group. Say the first switch of a symbol stands at 4:
        // made then holds 5 fields and g is 5, so the group is made next. A second switch at 6
        // also has g 5, finds 7 fields made and takes the group already there. A g beyond
        // made.size() means the plan does not fit.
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
    // The list can still refuse the prototype, so ownership is given up only after this call.
    if (!List->AdoptPrototype(Plan.Prototype, made))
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
        // The tables may name fields the form does not have; such keys are skipped.
        for (int i = 0; i < params->Count(); ++i)
            if (TFormulField* f = List->FindByFullSymbol(params->GetKey(i)))
                ApplyFieldParams(f, params->GetParams(i));
    }
}

// The states of the plan's first follower, taken by the others that made the same.
void shareElementStates(TFormulData* Data);

}   // namespace

void BuildFormulFields(TFormulData* Data, TFormulFieldList* List)
{
    if (!Data || !List)
        return;
    // Fields of a shared definition, built from nothing, are built alike for every
    // document: the first keeps their texts for the others.
    const TFormDefinition* shared =
        Data->SharesDefinition() && List == &Data->Fields() && List->Count() == 0 ? Data->Definition().get() : nullptr;
    // Null for the first document of a definition, and also for a list that is not the document's
    // own or already holds fields. The build then works without a plan.
    const TFieldBuildPlan* planned = shared ? shared->BuildPlan() : nullptr;
    if (planned && planned->Prototype && buildFromPrototype(Data, List, *planned)) {
        applyDefaultParams(Data, List);
        // Parameters registered after the plan was made can leave these fields different from the
        // prototype's. The stage is then not set here, so steps recorded for the prototype are not
        // replayed on fields they do not fit.
        if (planned->ParamsGeneration == DefFields().Generation()) {
            List->SetStage(planned->Prototype.get());
            shareElementStates(Data);
        }
        return;
    }
    TPlanCursor plan(planned, List);
    // Fields join the list together: sorted in one by one, each would move half the
    // indexes. A switch looks its group up, so what was made before it joins first.
    std::vector<std::unique_ptr<TFormulField>> made;
    auto join = [&] {
        QList<TFormulField*> fields;
        fields.reserve(qsizetype(made.size()));
        for (const auto& f : made)
            fields.append(f.get());
        List->AddMany(fields);
        // Ownership passes field by field: those the list holds are released to it, and clear()
        // destroys the rest.
        for (auto& f : made)
            if (List->Contains(f.get()))
                f.release();
        made.clear();
    };
    forFieldElements(Data, planned, [&](const TSourceElement* e) {
        made.push_back(newField(Data, e, plan));
        if (made.back()->Kind() == fkSwitch) {
            // The pointer is taken before join(), which empties made.
            TFormulField* f = made.back().get();
            join();
            joinGroup(Data, List, f, plan);
        }
        return true;
    });
    // Adds the fields made after the last switch. It has to come before Followed(), which counts
    // the list, and before the parameters, which are looked up in the list.
    join();
    const bool planFollowed = plan.Followed();
    applyDefaultParams(Data, List);

    // The plan's texts hold the help topics and hints already.
    if (planFollowed)
        return;

    const THelpIndex& help = Data->HelpIndex();
    for (int i = 0; i < help.Count(); ++i) {
        const QString& line = help[i];
        // A line "12/3=45" gives page "45" to the field 12/3. The key ends at the first equals
        // sign; a line without one is passed over.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        TFormulField* f = List->FindByFullSymbol(line.left(eq));
        if (!f)
            continue;
        const QString page = line.mid(eq + 1);
        // The named field takes the page in any case, while the switches of a group take it only
        // when they have no topic yet. A switch's own line therefore wins, whichever of the two
        // lines comes first.
        f->SetHelpTopic(page);
        forFieldAndSwitches(f, [&page](TFormulField* s) {
            if (s->HelpTopic().isEmpty())
                s->SetHelpTopic(page);
        });
    }

    for (const TSourceElement* e : Data->Elements()) {
        if (e->Caption.isEmpty())
            continue;
        // A caption can serve several fields, and each gets it as a hint line; keys that name no
        // field are ignored.
        for (const QString& key : std::as_const(e->HintFields)) {
            if (TFormulField* f = List->FindByFullSymbol(key)) {
                forFieldAndSwitches(f, [e](TFormulField* s) {
                    s->AddHintLine(e->Caption, e->Paragraph, e->IsDescription != 0, e->HintGroup);
                });
            }
        }
    }

    // Runs last because the kept texts must already contain help topics and hints: a document that
    // follows the plan skips both loops above. A plan that exists is not replaced by a document
    // that strayed from it.
    if (shared && !shared->BuildPlan()) {
        auto made = std::make_shared<TFieldBuildPlan>();
        made->Fields.reserve(List->Count());
        QHash<const TFormulField*, int> positions;
        for (TFormulField* f : *List) {
            TFieldDefinition* def = f->m_Def.data();
            // Both keys are worked out once here and travel with the shared texts.
            def->PairKey = TSubSymbolList::MakeKey(f->Symbol(), f->SubSymbol());
            def->NumberKey = f->GetNumberText();
            positions.insert(f, int(made->Fields.size()));
            made->Fields.append(f->m_Def);
        }
        // Needs a pass of its own: a group stands after its first switch, so its position is not
        // known until the first loop has seen the whole list. Fields without a group get -1.
        for (TFormulField* f : *List)
            made->GroupOf.append(f->GroupField() ? positions.value(f->GroupField(), -1) : -1);
        // The last data element wins, since its help index is the one in force in the document
        // when the walk over the elements is over.
        for (const TSourceElement* e : Data->Elements())
            if (e->Is<TSourceData>())
                made->HelpIndexOf = e;
        made->HelpIndex = Data->SharedHelpIndex();
        made->Prototype = List->MakePrototype();
        made->ParamsGeneration = DefFields().Generation();
        // The first document stands as the prototype too. Without this its later steps would find
        // no stage and nothing would be recorded for the documents after it. The plan owns the
        // prototype, so the stage is set before made is moved away.
        List->SetStage(made->Prototype.get());
        shared->SetBuildPlan(std::move(made));
    }
}

TTabsQueue SharedTabsQueue(const TFormulData* Data, const TTabsQueue& Queue)
{
    TFieldBuildPlan* plan = Data && Data->SharesDefinition() ? Data->Definition()->BuildPlan() : nullptr;
    // Without a shared definition or a plan there is nowhere to keep a queue, and the caller gets
    // its own back.
    if (!plan)
        return Queue;
    for (const TTabsQueue& kept : std::as_const(plan->TabsQueues))
        if (kept == Queue)
            return kept;
    // A form has a few orders (one a filing variant), not one a document.
    constexpr qsizetype kKeptOrders = 8;
    // When the places are used up a new order is simply not kept; the caller still gets an equal
    // queue, only not one held in common.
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
    // The separator keeps the pairs apart: without it symbol "1" with sub-symbol "23" and symbol
    // "12" with "3" would make the same key.
    const QString key = Field->Symbol() + u'\x01' + Field->SubSymbol();
    // The first field with these symbols sets the pattern. A later one gives up its texts only
    // when they are another object with equal contents; texts that differ stay as they are.
    auto it = plan->Copies.find(key);
    if (it == plan->Copies.end())
        plan->Copies.insert(key, Field->SharedDefinition());
    else if (it->constData() != Field->SharedDefinition().constData() && *it->constData() == *Field->SharedDefinition().constData())
        Field->ShareDefinition(*it);
}

// --- Setup steps copied from the first document of a prototype ---------------------------

namespace {

// Enough for the few variants of a form's orders; a document that strays gets its own.
constexpr std::size_t kKeptSteps = 8;

// One sub-field table applied to a document standing as From; its rows in table order.
struct TCopyStep {
    struct TRow {
        // None is a row without a parent field and does nothing on replay. Self means the result
        // was the parent itself, Existing a field known before the row, New one the row added at
        // the end of the list.
        enum TKind : std::uint8_t { None, Self, Existing, New };
        TKind Kind = None;
        // Positions in the list, where copies count as well: with 10 fields before the table, the
        // first copy is 10 and can be the parent of a later row.
        int Parent = -1;
        int Result = -1;
        // New: the texts the copy ended with, the parameters it took and its master's
        // switch number, which keys the copy in the entry-order index.
        TFieldDefinitionPtr CopyDef;
        const TParamsRec* Params = nullptr;
        int MasterSwitch = 0;
    };
    // Compared by address with the document's stage and not followed, as in the other steps.
    const TFieldListPrototype* From = nullptr;
    std::shared_ptr<const TFieldListPrototype> To;
    std::vector<TRTabPodpol> Table;
    QString FormSymbol;
    std::uint32_t ParamsGeneration = 0;
    std::vector<TRow> Rows;
    // The texts of every field of the document the rows read, as they were before the
    // first row: what the copies are made of.
    std::vector<std::pair<int, TFieldDefinitionPtr>> Read;
};

struct TTabStep {
    // The queue depends on the stage, the flag and the field numbers in their order, so all three
    // have to be equal for it to be taken again.
    const TFieldListPrototype* From = nullptr;
    bool ExpandLinkedFields = false;
    std::vector<std::uint16_t> FieldNos;
    TTabsQueue Queue;
};

struct TCalcOrderStep {
    const TFieldListPrototype* From = nullptr;
    std::vector<TFieldRange> Ranges;
    // Objects are list positions plus one, 0 for none: every queue taken shares it.
    std::shared_ptr<TStringList> Queue;
};

// Fields a module made of its own on a document standing as From, at the end of its list.
// What the list's indexes take of a field: two fields alike in it stand at the same
// place of every index.
struct TMadeKey {
    QString Symbol, SubSymbol, NumberText;
    int PositionNumber = 0, SwitchNumber = 0;
    std::uint8_t Kind = 0;
    bool Hidden = false, MadeAhead = false;
    bool operator==(const TMadeKey&) const = default;
};

struct TMadeStep {
    const TFieldListPrototype* From = nullptr;
    std::vector<TMadeKey> Made;   // each made field, in list order
    std::shared_ptr<const TFieldListPrototype> To;
};

struct TLinkStep {
    const TFieldListPrototype* From = nullptr;
    QList<int> FieldNos;
    QString Group;
    TLinkLines Lines;
    // The fields the lines were worked out from, with their texts at that time; a document whose
    // texts differ at one of these positions cannot take the lines.
    std::vector<std::pair<int, TFieldDefinitionPtr>> Read;
};

}   // namespace

struct TPlanSteps {
    // Each vector is searched from the front and the first step that fits is used. They stop
    // growing at a fixed size, so documents with many variants neither fill memory nor make the
    // search long.
    std::vector<TCopyStep> Copies;
    std::vector<TTabStep> Tabs;
    std::vector<TCalcOrderStep> CalcOrders;
    std::vector<TLinkStep> Links;
    std::vector<TMadeStep> Made;
    // The element states of the first document that took the plan's fields, for the others.
    std::optional<TFormulData::TElementStates> ElementStates;
};

namespace {

// The plan's steps, with the prototype the document stands as; nullptr when it stands as none.
TPlanSteps* stepsOf(const TFormulData* Data, const TFieldListPrototype*& Stage)
{
    // No stage means no steps, so each caller falls back to doing the work in full. Stage is
    // written in either case and is of use only when the result is not null.
    Stage = Data && Data->SharesDefinition() ? Data->Fields().Stage() : nullptr;
    TFieldBuildPlan* plan = Stage ? Data->Definition()->BuildPlan() : nullptr;
    if (!plan)
        return nullptr;
    if (!plan->Steps)
        plan->Steps = std::make_shared<TPlanSteps>();
    return plan->Steps.get();
}

void shareElementStates(TFormulData* Data)
{
    const TFieldListPrototype* stage = nullptr;
    TPlanSteps* steps = stepsOf(Data, stage);
    if (!steps)
        return;
    // The first caller leaves its states here and takes nothing; those after it share them.
    if (steps->ElementStates)
        Data->ShareElementStates(*steps->ElementStates);
    else
        steps->ElementStates = Data->ElementStates();
}

QHash<const TObject*, int> positionsOf(const TFormulFieldList& List)
{
    QHash<const TObject*, int> positions;
    positions.reserve(List.Count());
    for (int i = 0; i < List.Count(); ++i)
        positions.insert(List[i], i);
    return positions;
}

// Each field at its position has the texts it had.
bool sameTexts(const TFormulFieldList& List, const std::vector<std::pair<int, TFieldDefinitionPtr>>& Read)
{
    // Compares the definition objects and not their contents, which is quick and strict: equal
    // texts held in a separate object count as different. A position past the end of the list is a
    // misfit.
    for (const auto& [position, def] : Read)
        if (position >= List.Count() || List[position]->SharedDefinition().constData() != def.constData())
            return false;
    return true;
}

bool sameTable(std::span<const TRTabPodpol> A, const std::vector<TRTabPodpol>& B)
{
    // Rows must agree in order as well as in content, because a row may take a copy made by an
    // earlier one as its parent. Tables of different length are unequal.
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const TRTabPodpol& X, const TRTabPodpol& Y) {
        return X.ParentNo == Y.ParentNo && X.SubNo == Y.SubNo && X.NumberText == Y.NumberText
            && X.LinkName == Y.LinkName;
    });
}

bool sameRanges(std::span<const TFieldRange> A, const std::vector<TFieldRange>& B)
{
    return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                      [](const TFieldRange& X, const TFieldRange& Y) { return X.First == Y.First && X.Last == Y.Last; });
}

// The document reads as the step's did before its first row.
bool fitsCopyStep(const TFormulData* Data, const TCopyStep& Step, std::span<const TRTabPodpol> Table)
{
    // The comparisons that need no look at the fields come first. The generation also covers the
    // parameter records the rows point to.
    if (Step.FormSymbol != Data->FormSymbol() || Step.ParamsGeneration != DefFields().Generation()
        || !sameTable(Table, Step.Table))
        return false;
    const TFormulFieldList& list = Data->Fields();
    if (!sameTexts(list, Step.Read))
        return false;
    // A parent at or past the end of the list is a copy this step has yet to make, so there is
    // nothing to compare for it here.
    for (const TCopyStep::TRow& row : Step.Rows)
        if (row.Kind == TCopyStep::TRow::New && row.Parent < list.Count()
            && list[row.Parent]->SwitchNumber() != row.MasterSwitch)
            return false;
    return true;
}

// A copy of Master as the step's document made it, not yet in the list.
std::unique_ptr<TFormulField> makeCopy(TFormulData* Data, TFormulField* Master, const TCopyStep::TRow& Row)
{
    auto owned = std::make_unique<TFormulField>();
    TFormulField* f = owned.get();
    // Master's texts first: taking its formats then copies nothing.
    f->ShareDefinition(Master->SharedDefinition());
    f->AssignDefinition(*Master);
    f->SetFormulData(Data);
    f->SetTellsDocument(true);
    ApplyFieldParams(f, Row.Params);
    // Comes after the parameters on purpose: these are the texts the recorded copy ended with, and
    // they replace both the master's and whatever the parameters wrote.
    f->ShareDefinition(Row.CopyDef);
    f->SetReadOnly(false);
    f->SetNoTabStop(false);
    f->SetLinkedTo(Master);
    f->SetPositionNumber(Master->PositionNumber());
    return owned;
}

void replayCopyStep(TFormulData* Data, const TCopyStep& Step, std::span<const TRTabPodpol> Table)
{
    TFormulFieldList& list = Data->Fields();
    const int base = list.Count();
    std::vector<std::unique_ptr<TFormulField>> owned;
    QList<TFormulField*> added;
    // Turns a recorded position into a field of this document. With 10 fields at the start, 3 is
    // the list's fourth field and 11 the second copy made here, although the copies have not
    // joined the list yet.
    auto at = [&](int I) { return I < base ? list[I] : added[I - base]; };
    for (std::size_t i = 0; i < Step.Rows.size(); ++i) {
        const TCopyStep::TRow& row = Step.Rows[i];
        if (row.Kind == TCopyStep::TRow::None)
            continue;
        TFormulField* master = at(row.Parent);
        if (row.Kind == TCopyStep::TRow::New) {
            owned.push_back(makeCopy(Data, master, row));
            added.append(owned.back().get());
        } else {
            // The field exists already and only has to be linked again, with the number text and
            // link name from the table.
            Data->LinkCopy(at(row.Result), master, Table[i].NumberText, Table[i].LinkName);
        }
    }
    // When the list cannot take over the recorded indexes, the copies are added one by one, in the
    // same order, so their positions still match the step.
    if (!list.ExtendToPrototype(Step.To, added)) {
        for (TFormulField* f : std::as_const(added))
            list.Add(f);
    }
    for (auto& f : owned)
        f.release();
    list.SetStage(Step.To.get());
}

}   // namespace

void ApplyLinkedCopyTable(TFormulData* Data, std::span<const TRTabPodpol> Table)
{
    if (!Data)
        return;
    const TFieldListPrototype* stage = nullptr;
    TPlanSteps* steps = stepsOf(Data, stage);
    if (steps) {
        // A recorded step replaces the whole table only if stage, table, parameters and the texts
        // it read all agree; otherwise the rows are carried out one after another below.
        for (const TCopyStep& step : steps->Copies) {
            if (step.From == stage && fitsCopyStep(Data, step, Table)) {
                replayCopyStep(Data, step, Table);
                return;
            }
        }
    }
    TFormulFieldList& list = Data->Fields();
    // Recording needs a stage to file the step under and a free place. The table is applied to the
    // document either way.
    bool record = steps && steps->Copies.size() < kKeptSteps;
    TCopyStep step;
    QHash<const TFormulField*, int> positions;
    QList<TFieldDefinitionPtr> before;
    QSet<int> read;
    const int base = list.Count();
    if (record) {
        positions.reserve(base);
        before.reserve(base);
        // Texts are noted before the first row runs, since the rows may change them. Noted
        // afterwards, they would describe a finished document and no fresh one would match them.
        for (int i = 0; i < base; ++i) {
            positions.insert(list[i], i);
            before.append(list[i]->SharedDefinition());
        }
        step.Rows.reserve(Table.size());
    }
    const TParamsFields* params = DefFields().FindForm(Data->FormSymbol());
    for (const TRTabPodpol& rec : Table) {
        TFormulField* parent = Data->FindOrCreateField(QString::number(rec.ParentNo), QString(), nullptr, false);
        const QString symbol = QString::number(rec.SubNo);
        TFormulField* result = Data->CreateLinkedCopy(symbol, QString(), parent, rec.NumberText, rec.LinkName);
        // When recording has been given up, the remaining rows are still applied and only the
        // notes end.
        if (!record)
            continue;
        TCopyStep::TRow row;
        if (parent) {
            // A field not at a known position gives -1, for instance a parent that this very row
            // brought into being. The check below then ends the recording.
            row.Parent = positions.value(parent, -1);
            row.Result = positions.value(result, -1);
            if (result == parent) {
                row.Kind = TCopyStep::TRow::Self;
            } else if (row.Result >= 0) {
                row.Kind = TCopyStep::TRow::Existing;
            } else if (result && list.Count() > 0 && list[list.Count() - 1] == result) {
                row.Kind = TCopyStep::TRow::New;
                row.Result = list.Count() - 1;
                // Makes the copy known to later rows, which can name it as their parent or get it
                // back as an existing field.
                positions.insert(result, row.Result);
                row.CopyDef = result->SharedDefinition();
                row.Params = params ? params->FindParams(symbol, QString()) : nullptr;
                row.MasterSwitch = parent->SwitchNumber();
            }
            // A copy made some other way is not one to repeat.
            if (row.Parent < 0 || row.Result < 0)
                record = false;
            // Only fields that were there before the table count as read; the texts of copies made
            // on the way follow from them. The set keeps a field used by many rows once.
            for (const int p : {row.Parent, row.Result})
                if (p >= 0 && p < base)
                    read.insert(p);
        }
        step.Rows.push_back(std::move(row));
    }
    // Only a document whose new fields all joined its list at the end is a pattern.
    if (!record || list.Count() != base + int(std::count_if(step.Rows.begin(), step.Rows.end(), [](const auto& R) {
                                               return R.Kind == TCopyStep::TRow::New;
                                           })))
        return;
    // A QSet has no fixed order, so the positions are sorted to give the step a definite one.
    QList<int> sorted(read.cbegin(), read.cend());
    std::sort(sorted.begin(), sorted.end());
    for (const int p : std::as_const(sorted))
        step.Read.emplace_back(p, before[p]);
    // The stage was read before the first row ran, so it names the state the table started from
    // and not the one it led to.
    step.From = stage;
    step.Table.assign(Table.begin(), Table.end());
    step.FormSymbol = Data->FormSymbol();
    step.ParamsGeneration = DefFields().Generation();
    step.To = list.MakePrototype();
    list.SetStage(step.To.get());
    steps->Copies.push_back(std::move(step));
}

namespace {

// The values must stand in the order the members of TMadeKey are declared in.
TMadeKey madeKey(const TFormulField& Field)
{
    return {Field.Symbol(),         Field.SubSymbol(),    Field.GetNumberText(), Field.PositionNumber(),
            Field.SwitchNumber(),   Field.Kind(),         Field.Hidden(),        Field.MadeAhead()};
}

}   // namespace

void MakeFieldsAsStage(TFormulData* Data, const std::function<void(TFormulData*)>& Make)
{
    if (!Data || !Make)
        return;
    const TFieldListPrototype* from = nullptr;
    TPlanSteps* steps = stepsOf(Data, from);
    TFormulFieldList& list = Data->Fields();
    const int base = list.Count();
    // A document after the first makes its fields outside the indexes it shares: when they
    // are the fields the first one made, it takes the indexes that document's list gave.
    const bool known = steps && std::any_of(steps->Made.cbegin(), steps->Made.cend(),
                                            [from](const TMadeStep& Step) { return Step.From == from; });
    // Adds are deferred only if some step was recorded from this stage. The first document needs
    // its indexes kept up as it goes, since the prototype is made from them.
    list.SetDeferAdds(known);
    {
        // The guard ends the deferring also when Make throws; otherwise the list would go on
        // leaving new fields out of its indexes. It goes out of scope before the list is compared
        // below.
        const auto stopDeferring = qScopeGuard([&list] { list.SetDeferAdds(false); });
        Make(Data);
    }
    // Nothing to share when Make added no field. A list that has a stage at this point is left as
    // it stands.
    if (!steps || list.Count() <= base || list.Stage())
        return;
    std::vector<TMadeKey> made;
    // Make's fields stand at the end of the list: with 120 before and 123 after, the keys are
    // taken from positions 120 to 122.
    made.reserve(std::size_t(list.Count() - base));
    for (int i = base; i < list.Count(); ++i)
        made.push_back(madeKey(*list[i]));
    // The whole list must have the recorded length and each new field the recorded key, in the
    // same order; then the indexes of that prototype hold for this list too.
    for (const TMadeStep& step : steps->Made)
        if (step.From == from && step.Made == made && step.To->Count == list.Count()) {
            list.ShareDeferred(step.To);
            list.SetStage(step.To.get());
            return;
        }
    // With no place left the document remains without a stage, so the steps that follow find
    // nothing kept and work in full.
    if (steps->Made.size() >= kKeptSteps)
        return;
    TMadeStep step{from, std::move(made), list.MakePrototype()};
    list.SetStage(step.To.get());
    steps->Made.push_back(std::move(step));
}

const TTabsQueue* StageTabsQueue(const TFormulData* Data, std::span<const std::uint16_t> FieldNos,
                                 bool ExpandLinkedFields)
{
    // The result points into the plan's vector and stays valid only until another queue is kept
    // there, so the caller should copy it and not hold on to it.
    const TFieldListPrototype* stage = nullptr;
    const TPlanSteps* steps = stepsOf(Data, stage);
    if (!steps)
        return nullptr;
    for (const TTabStep& step : steps->Tabs)
        if (step.From == stage && step.ExpandLinkedFields == ExpandLinkedFields
            && std::equal(FieldNos.begin(), FieldNos.end(), step.FieldNos.begin(), step.FieldNos.end()))
            return &step.Queue;
    return nullptr;
}

void KeepStageTabsQueue(const TFormulData* Data, std::span<const std::uint16_t> FieldNos, bool ExpandLinkedFields)
{
    const TFieldListPrototype* stage = nullptr;
    TPlanSteps* steps = stepsOf(Data, stage);
    // An order kept already for the same inputs is not stored again, which would use up one of the
    // few places.
    if (!steps || steps->Tabs.size() >= kKeptSteps || StageTabsQueue(Data, FieldNos, ExpandLinkedFields))
        return;
    // Takes the queue the document has now, so this must be called after the queue was built from
    // these very field numbers and this flag.
    steps->Tabs.push_back({stage, ExpandLinkedFields, {FieldNos.begin(), FieldNos.end()}, Data->TabsQueue()});
}

bool TakeStageCalcOrder(const TFormulData* Data, std::span<const TFieldRange> Ranges, TCalcQueue& Queue)
{
    const TFieldListPrototype* stage = nullptr;
    const TPlanSteps* steps = stepsOf(Data, stage);
    if (!steps)
        return false;
    for (const TCalcOrderStep& step : steps->CalcOrders) {
        if (step.From != stage || !sameRanges(Ranges, step.Ranges))
            continue;
        // The kept queue holds positions; the document's own list is passed along so that they can
        // be turned into its fields.
        Queue.TakeStage(*step.Queue, Data->Fields());
        return true;
    }
    return false;
}

void KeepStageCalcOrder(const TFormulData* Data, std::span<const TFieldRange> Ranges, const TCalcQueue& Queue)
{
    const TFieldListPrototype* stage = nullptr;
    TPlanSteps* steps = stepsOf(Data, stage);
    if (!steps || steps->CalcOrders.size() >= kKeptSteps)
        return;
    const TFormulFieldList& list = Data->Fields();
    // Made once for the whole queue, so that finding each field's position does not mean a walk
    // through the list.
    const QHash<const TObject*, int> positions = positionsOf(list);
    TCalcOrderStep step;
    step.From = stage;
    step.Ranges.assign(Ranges.begin(), Ranges.end());
    QList<TObject*> items;
    items.reserve(Queue.Count());
    for (int i = 0; i < Queue.Count(); ++i) {
        const TObject* f = Queue.Field(i);
        const int at = f ? positions.value(f, -1) : -1;
        // A field of another list cannot be kept by position.
        if (f && at < 0)
            return;
        // The number is stored in place of a pointer and must never be followed. A field at
        // position 0 becomes 1, one at position 4 becomes 5, and an entry without a field stays 0,
        // that is null.
        items.append(reinterpret_cast<TObject*>(quintptr(at + 1)));
    }
    step.Queue = std::make_shared<TStringList>();
    step.Queue->SetItems(Queue.ToStringList(), items);
    steps->CalcOrders.push_back(std::move(step));
}

const TLinkLines* StageFieldLinks(const TFormulData* Data, const QList<int>& FieldNos, const QString& Group)
{
    const TFieldListPrototype* stage = nullptr;
    const TPlanSteps* steps = stepsOf(Data, stage);
    if (!steps)
        return nullptr;
    // Stage, group and numbers are compared first; the texts are looked at last, and only for a
    // step that could fit.
    for (const TLinkStep& step : steps->Links)
        if (step.From == stage && step.Group == Group && step.FieldNos == FieldNos
            && sameTexts(Data->Fields(), step.Read))
            return &step.Lines;
    return nullptr;
}

void KeepStageFieldLinks(const TFormulData* Data, const QList<int>& FieldNos, const QString& Group,
                         const TLinkLines& Lines, const QList<const TFormulField*>& Read)
{
    // The joint and the single return, each for the taxpayer and the spouse.
    constexpr std::size_t kKeptLinks = 16;
    const TFieldListPrototype* stage = nullptr;
    TPlanSteps* steps = stepsOf(Data, stage);
    if (!steps || steps->Links.size() >= kKeptLinks || StageFieldLinks(Data, FieldNos, Group))
        return;
    const QHash<const TObject*, int> positions = positionsOf(Data->Fields());
    TLinkStep step{stage, FieldNos, Group, Lines, {}};
    for (const TFormulField* f : Read) {
        const int at = positions.value(f, -1);
        // One field outside the document's list is enough to keep nothing: later documents could
        // not check it by position and might take lines that do not hold for them.
        if (at < 0)
            return;
        step.Read.emplace_back(at, f->SharedDefinition());
    }
    steps->Links.push_back(std::move(step));
}
