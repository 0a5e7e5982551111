/*
 * Holds one form document in memory: it builds fields from a form definition, tells attached data
 * links about changes and keeps the document's relations to main, sub- and linked documents.
 * Loading clears the old definition, takes or parses the new one, then builds fields and layers,
 * all between BeginUpdate and EndUpdate. A definition may be shared between documents, so
 * per-document changes to its elements are kept beside it. Relations are stored on both sides in
 * lists filed by alias, and the walks and searches remember the documents they entered so that
 * circles end. Two program-wide counters number changes of relations and of data.
 */
#include "formengine/UFormulData.h"

#include <atomic>

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

#include "formengine/UAliases.h"
#include "formengine/UDIG.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"
#include "formengine/ULayers.h"
#include "formengine/USourceElements.h"
#include "foundation/UQORClasses2.h"
#include "foundation/UQORUtils.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace {

// The line-break escape of line texts (byte 255).
constexpr QChar kLineBreakEscape = QChar(0x02D9);

// Joined after a caption when the document is attached to other documents.
const QString kCaptionTo = u"do"_s;

// Sets Flag for the lifetime of the guard.
class TReentryGuard {
public:
    explicit TReentryGuard(bool& Flag) : m_flag(Flag) { m_flag = true; }
    // Clears the flag rather than restoring an earlier value, so callers test the flag before they
    // make a guard. A second guard on the same flag would clear it while the first still stands.
    ~TReentryGuard() { m_flag = false; }
    TReentryGuard(const TReentryGuard&) = delete;
    TReentryGuard& operator=(const TReentryGuard&) = delete;

private:
    bool& m_flag;
};

// One stamp for the whole program, not one per document: a relation or alias change in any
// document moves it. Relaxed order keeps the number itself correct but does not order the relation
// data for other threads.
std::atomic<std::uint64_t> g_RelationStamp{0};

void relationsChanged() { g_RelationStamp.fetch_add(1, std::memory_order_relaxed); }

// Shared by all documents, so two documents never receive the same revision number.
std::atomic<std::uint64_t> g_DataRevision{0};

// fetch_add returns the old value, hence the + 1: the first revision handed out is 1.
std::uint64_t nextDataRevision() { return g_DataRevision.fetch_add(1, std::memory_order_relaxed) + 1; }

// Removes Document from List; true when it was there.
template <class TList> bool deleteData(std::unique_ptr<TList>& List, const TFormulData* Document)
{
    if (!List)
        return false;
    const int i = List->IndexOfData(Document);
    if (i < 0)
        return false;
    // The stamp moves only once the document is known to be in the list; a removal that finds
    // nothing leaves it alone.
    relationsChanged();
    List->Delete(i);
    // An emptied list is destroyed, so a caller must not hold on to the list across a removal, and
    // code that adds an entry has to be ready to make the list again.
    if (List->Count() == 0)
        List.reset();
    return true;
}

template <class TList> int countOf(const std::unique_ptr<TList>& List) { return List ? List->Count() : 0; }

// Any index outside the list, or a list that was never made, gives null, so callers can walk by
// count without testing the list itself.
template <class TList> TFormulData* dataAt(const std::unique_ptr<TList>& List, int I)
{
    return List && I >= 0 && I < List->Count() ? List->GetData(I) : nullptr;
}

template <class TList> QString stringAt(const std::unique_ptr<TList>& List, int I)
{
    return List && I >= 0 && I < List->Count() ? List->Strings(I) : QString();
}

}   // namespace

// --- Data links ---------------------------------------------------------------------

TDataLink::~TDataLink()
{
    // Works on a copy because RemoveDataLink takes the document out of m_documents while the loop
    // runs.
    const auto documents = m_documents;
    for (const QPointer<TFormulData>& d : documents)
        if (d)
            d->RemoveDataLink(this);
}

void TDataLink::NotifyActive(bool Active)
{
    if (Active) {
        if (OnActivate)
            OnActivate(this);
    } else if (OnDeactivate) {
        OnDeactivate(this);
    }
}

void TDataLink::NotifyChange()
{
    if (OnChange)
        OnChange(this);
}

// --- Lifetime ------------------------------------------------------------------------

TFormulData::TFormulData(QObject* Owner)
    : QObject(Owner),
      m_ID(MakeUniqueName()),
      m_Variables(std::make_unique<TVariantList>()),
      m_HelpIndex(std::make_shared<THelpIndex>()),
      m_TimeSeparator(u':'),
      m_TimeFormat(u"hh:mm:ss"_s),
      m_DateSeparator(u'-'),
      m_DateFormat(u"dd-MM-yyyy"_s),
      m_DecimalSeparator(u','),
      m_ThousandSeparator(u' '),
      m_Corrections(std::make_unique<TCorrectList>()),
      m_Errors(std::make_unique<TErrorList>())
{
    // Drawn from the shared counter instead of starting at zero, so a new document cannot be
    // mistaken for another one by its revision.
    m_DataRevision = nextDataRevision();
    m_Layers = std::make_unique<TLayerList>(this);
}

TFormulData::~TFormulData()
{
    relationsChanged();
    // While this is set, RemoveSubData and RemoveLinkedData on this document return at once, so a
    // call coming back from a partner cannot shrink the lists that are walked below.
    m_Destroying = true;
    if (m_MemFileNames)
        for (int i = 0; i < m_MemFileNames->Count(); ++i)
            ReleaseMemFile(m_MemFileNames->Strings(i));
    // Fields, layers and corrections are cleared while the members they depend on still exist and
    // before the relations are taken down.
    ClearDefinition();
    // Data links are not owned here. They only forget this document, and no OnDeactivate is sent.
    // The QPointers still compare equal to this, since QObject clears them in its own destructor,
    // which runs later.
    for (TDataLink* link : std::as_const(m_DataLinks))
        link->m_documents.removeAll(this);
    m_DataLinks.clear();

    // The three loops use the one-sided removals, which change the partner's list and never call
    // back. This document's own lists stay whole during the loops and are dropped together
    // afterwards.
    for (int i = MainDataCount() - 1; i >= 0; --i)
        m_MainDatas->GetData(i)->DeleteSubData(this);
    for (int i = LinkedDataCount() - 1; i >= 0; --i)
        m_LinkedDatas->GetData(i)->DeleteLinkedData(this);
    for (int i = SubDataCount() - 1; i >= 0; --i)
        m_SubDatas->GetData(i)->RemoveMainData(this);
    m_MainDatas.reset();
    m_SubDatas.reset();
    m_LinkedDatas.reset();
    m_Destroying = false;
    SetDataList(nullptr);
}

void TFormulData::Assign(const TFormulData* Source)
{
    if (!Source)
        ClearDefinition();
}

void TFormulData::Loaded()
{
    // Has to be cleared first: while m_Loading is set, SetActive only records the wish and would
    // not activate anything.
    m_Loading = false;
    SetActive(m_ActiveWhileLoading);
}

// --- Identity ---------------------------------------------------------------------------

void TFormulData::SetID(const QString& Value)
{
    if (Value == m_ID)
        return;
    TFormulDataList* list = m_DataList;
    // The document leaves its list under the old ID and enters it again under the new one, so the
    // list sees the change as a removal and an addition.
    if (list)
        list->RemoveData(this);
    m_ID = Value;
    if (list)
        list->AddData(this);
    // The documents attached to this one and those linked with it name it by its ID.
    MarkDataChanged();
    for (int i = 0; i < SubDataCount(); ++i)
        GetSubData(i)->MarkDataChanged();
    for (int i = 0; i < LinkedDataCount(); ++i)
        GetLinkedData(i)->MarkDataChanged();
}

void TFormulData::SetDataList(TFormulDataList* List)
{
    if (List == m_DataList)
        return;
    // The old list is left before the new one is entered, so the document does not stand in two
    // lists at once. A null List only takes it out.
    if (m_DataList)
        m_DataList->RemoveData(this);
    if (List)
        List->AddData(this);
}

// Relation lists file documents under this value, so a document without an alias of its own is
// found there by its form symbol.
QString TFormulData::GetAlias() const { return m_Alias.isEmpty() ? m_FormSymbol : m_Alias; }

void TFormulData::SetAlias(const QString& Value)
{
    // Compares with the stored alias, not with GetAlias. Giving a document its own form symbol as
    // alias therefore still counts as a change.
    if (Value == m_Alias)
        return;
    relationsChanged();
    MarkDataChanged();
    // Both keyed lists hold this document under its alias: file it anew in each.
    QList<TFormulData*> mains, linked;
    for (int i = 0; i < MainDataCount(); ++i)
        mains.append(GetMainData(i));
    for (int i = 0; i < LinkedDataCount(); ++i)
        linked.append(GetLinkedData(i));
    // The removals come before the new alias is set, while the partners still hold this document
    // under the old key. Only the partners' lists change; the main and linked lists of this
    // document stay as they are.
    for (TFormulData* m : std::as_const(mains))
        m->DeleteSubData(this);
    for (TFormulData* l : std::as_const(linked))
        l->DeleteLinkedData(this);
    m_Alias = Value;
    // AddSubData files the document under the alias it has now. It accepts it because the entry
    // was removed above; otherwise it would return at once as a duplicate.
    for (TFormulData* m : std::as_const(mains))
        m->AddSubData(this);
    for (TFormulData* l : std::as_const(linked)) {
        // A partner linked with this document alone went from one entry to none above, and
        // deleteData then dropped its list, so it is made again here.
        if (!l->m_LinkedDatas)
            l->m_LinkedDatas = std::make_unique<TLinkedDatas>();
        l->m_LinkedDatas->AddObject(GetAlias(), this);
    }
}

// --- Activation and data links ------------------------------------------------------------

void TFormulData::SetActive(bool Value)
{
    if (m_Loading) {
        // Only the last wish made during loading survives; Loaded carries it out.
        m_ActiveWhileLoading = Value;
        return;
    }
    if (Value == m_Active)
        return;
    // Set before anyone is told, so a link that calls SetActive with the same value from its
    // handler returns at once instead of starting a second round.
    m_Active = Value;
    // A link may leave while it is told; it is then not told again.
    const QList<TDataLink*> links = m_DataLinks;
    auto tell = [&](TDataLink* link) {
        if (m_DataLinks.contains(link))
            link->NotifyActive(Value);
    };
    // Deactivation runs in the opposite order: links added as A, B, C are activated A, B, C and
    // deactivated C, B, A.
    if (Value)
        std::for_each(links.begin(), links.end(), tell);
    else
        std::for_each(links.rbegin(), links.rend(), tell);
    const TNotifyEvent& after = Value ? OnAfterActivate : OnAfterDeactivate;
    if (after)
        after(this);
}

void TFormulData::AddDataLink(TDataLink* Link)
{
    // A link is entered once per document; adding it again is ignored and sends no second notice.
    if (!Link || m_DataLinks.contains(Link))
        return;
    m_DataLinks.append(Link);
    Link->m_documents.append(this);
    // A new link hears the present state at once, so on an inactive document its OnDeactivate runs
    // right away.
    Link->NotifyActive(m_Active);
}

void TFormulData::RemoveDataLink(TDataLink* Link)
{
    if (!Link)
        return;
    // Both sides are cut, and the link gets no closing notice. The notifying loops test
    // m_DataLinks before each call, so a link may leave from inside a handler.
    m_DataLinks.removeAll(Link);
    Link->m_documents.removeAll(this);
}

// --- Field changes ------------------------------------------------------------------

void TFormulData::FieldChanged(TFormulField* Field)
{
    // A null field still tells the links, but the field remembered from before is kept.
    if (Field)
        m_LastChangedField = Field;
    NotifyDataLinks();
}

TFormulField* TFormulData::LastChangedField() const
{
    // The remembered pointer may belong to a field that has been freed since. It is looked up by
    // address in the list first, so a field that is no longer there gives null.
    return m_Fields.Contains(m_LastChangedField) ? m_LastChangedField : nullptr;
}

namespace {
// Field changes reach fields of other documents through their links: the scope holds for all.
thread_local int sameDataScopes = 0;
}   // namespace

// A count rather than a flag, so scopes can nest. While one is open on this thread, field changes
// still reach the data links, but NotifyDataLinks does not mark any document as changed.
TFormulData::TSameDataScope::TSameDataScope()
{
    ++sameDataScopes;
}

TFormulData::TSameDataScope::~TSameDataScope()
{
    --sameDataScopes;
}

void TFormulData::NotifyDataLinks()
{
    // Inside an update the call is dropped entirely: m_Changed is not set either, so a field
    // change alone does not lead to a notice when the update ends.
    if (m_UpdateCount > 0)
        return;
    if (sameDataScopes == 0)
        SetChanged(true);
    // A handler may add or remove links, so the loop runs over a copy and skips links that have
    // left in the meantime. Links added during the loop are not told this time.
    const QList<TDataLink*> links = m_DataLinks;
    for (TDataLink* link : links)
        if (m_DataLinks.contains(link))
            link->NotifyChange();
}

void TFormulData::EndUpdate()
{
    // An end without a matching begin is ignored, so the count cannot fall below zero.
    if (m_UpdateCount == 0)
        return;
    // Only the end of the outermost update sends a notice, and only when m_Changed is set at that
    // moment, as SetNote does.
    if (--m_UpdateCount == 0 && m_Changed)
        NotifyDataLinks();
    SetChanged(false);
}

// Moves the revision and nothing else: it neither sets m_Changed nor tells a data link.
void TFormulData::MarkDataChanged() { m_DataRevision = nextDataRevision(); }

void TFormulData::SetChanged(bool Value)
{
    // Field changes inside an update never mark the document, yet their marks
    // must go when the update ends.
    if (!Value)
        m_Fields.ResetChangeFlags();
    m_Changed = Value;
}

// --- Definition -----------------------------------------------------------------------

namespace {
const TSourceElementList& noElements()
{
    // One empty list for the whole program lets Elements return a reference even when no
    // definition is loaded.
    static const TSourceElementList none;
    return none;
}

TFormDefinitionPtr parseFormDefinition(const TStringList* Lines, int PageNo, TLoadBudget* Budget)
{
    // Pictures of the definition live in the program's picture manager, counted
    // by use; an element that goes gives its use back.
    SetReleasePictureProc(ReleasePicture);
    TParseOptions options;
    options.AddHexPicture = AddHexPicture;
    options.Budget = Budget;
    auto definition = std::make_shared<TFormDefinition>();
    ParseDefinitionText(Lines, &definition->Elements(), PageNo, options);
    // What the parser kept for itself is of no use to the documents.
    definition->Elements().FreeParseData();
    return definition;
}
}   // namespace

// The parsed definition belongs to no document yet. It can be handed to several through
// LoadDefinition, and the parser gets the caller's Budget to work against.
TFormDefinitionPtr ParseFormDefinition(const TStringList* Lines, int PageNo, TLoadBudget& Budget)
{
    return parseFormDefinition(Lines, PageNo, &Budget);
}

// The same parse without a budget.
TFormDefinitionPtr ParseFormDefinition(const TStringList* Lines, int PageNo)
{
    return parseFormDefinition(Lines, PageNo, nullptr);
}

const TSourceElementList& TFormulData::Elements() const
{
    return m_Definition ? m_Definition->Elements() : noElements();
}

TSourceElementList& TFormulData::OwnElements()
{
    // Gives the document a definition it may change. A shared one is let go first, together with
    // the fields built from it, so other documents do not see the changes. A second call returns
    // the same elements, which lets text be parsed in after what is there.
    if (!m_OwnDefinition) {
        ClearDefinition();
        m_OwnDefinition = std::make_shared<TFormDefinition>();
        // Both pointers hold the same object: reading goes through m_Definition, while
        // m_OwnDefinition marks it as belonging to this document.
        m_Definition = m_OwnDefinition;
    }
    return m_OwnDefinition->Elements();
}

void TFormulData::LoadDefinitionFromStream(QIODevice* Stream, int Mode, int PageNo)
{
    TStringList lines;
    // Without a stream the lines stay empty, so the load still clears the old definition.
    if (Stream)
        lines.LoadFromBytes(Stream->readAll());
    LoadDefinition(&lines, Mode, PageNo);
}

void TFormulData::LoadDefinition(const TStringList* Lines, int Mode, int PageNo)
{
    MarkDataChanged();
    BeginUpdate();
    // The guard ends the update on every way out, also when parsing throws; otherwise the document
    // would stay silent for good.
    const auto done = qScopeGuard([this] { EndUpdate(); });
    ClearDefinition();
    ParseDefinition(Lines, Mode, PageNo);
}

void TFormulData::LoadDefinition(TFormDefinitionPtr Definition)
{
    MarkDataChanged();
    BeginUpdate();
    const auto done = qScopeGuard([this] { EndUpdate(); });
    // Definition was passed by value and keeps its own reference, so clearing cannot free it even
    // when it is the one already loaded.
    ClearDefinition();
    m_Definition = std::move(Definition);
    // A null definition leaves the document empty, without fields. Otherwise the elements are
    // shared and not copied, while the fields are built for this document alone.
    if (m_Definition)
        BuildFormulFields(this, &m_Fields);
    RefreshLayers();
}

void TFormulData::ParseDefinition(const TStringList* Lines, int Mode, int PageNo)
{
    MarkDataChanged();
    // Text is parsed for mode 2 only. With another mode the elements stay as they are and just the
    // layers are rebuilt.
    if (Mode == 2) {
        // The document's own elements, parsed after any it already has.
        SetReleasePictureProc(ReleasePicture);
        TParseOptions options;
        options.AddHexPicture = AddHexPicture;
        ParseDefinitionText(Lines, &OwnElements(), PageNo, options);
        BuildFormulFields(this, &m_Fields);
    }
    RefreshLayers();
}

void TFormulData::ClearDefinition()
{
    MarkDataChanged();
    // Forgotten before the fields are freed, so the pointer does not outlive the field it names.
    m_LastChangedField = nullptr;
    // Fields point at the elements: they go first.
    m_Fields.FreeFields();
    // These states are keyed by element index, which means nothing in another definition; kept,
    // they would attach to unrelated elements.
    m_ElementStates.clear();
    // Dropping the pointers gives up this document's hold only. A shared definition lives on while
    // another holder has it.
    m_OwnDefinition.reset();
    m_Definition.reset();
    if (m_Layers)
        m_Layers->Clear();
    m_Corrections->Clear();
}

// Finds or creates this document's own state for an element. An element of another definition
// gives null, since its index could match one here by chance.
TFormulData::TElementState* TFormulData::elementState(const TSourceElement& E)
{
    if (!m_Definition || !m_Definition->Holds(&E))
        return nullptr;
    return &m_ElementStates[E.Index];
}

// A value set for this document wins over the one in the definition. The Holds test matters
// because states are found by index: with a value set for element 5 here, element 5 of another
// definition would otherwise receive it too.
std::uint8_t TFormulData::ElementDataType(const TSourceElement& E) const
{
    const auto it = m_ElementStates.constFind(E.Index);
    return it != m_ElementStates.cend() && it->DataType && m_Definition && m_Definition->Holds(&E) ? *it->DataType
                                                                                                   : E.DataType;
}

std::uint8_t TFormulData::ElementDecimals(const TSourceElement& E) const
{
    const auto it = m_ElementStates.constFind(E.Index);
    return it != m_ElementStates.cend() && it->Decimals && m_Definition && m_Definition->Holds(&E) ? *it->Decimals
                                                                                                   : E.Decimals;
}

double TFormulData::ElementRoundUnit(const TSourceElement& E) const
{
    const auto it = m_ElementStates.constFind(E.Index);
    return it != m_ElementStates.cend() && it->RoundUnit && m_Definition && m_Definition->Holds(&E) ? *it->RoundUnit
                                                                                                    : E.RoundUnit;
}

// Writes beside the definition, so other documents sharing it keep their type. An element that is
// not in this document's definition is ignored and the revision stays put.
void TFormulData::SetElementDataType(const TSourceElement& E, std::uint8_t Value)
{
    if (TElementState* state = elementState(E)) {
        state->DataType = Value;
        MarkDataChanged();
    }
}

void TFormulData::SetElementDecimals(const TSourceElement& E, std::uint8_t Value)
{
    if (TElementState* state = elementState(E)) {
        state->Decimals = Value;
        MarkDataChanged();
    }
}

// Kept per document in the same way as type and decimals; the element's own RoundUnit is left
// untouched.
void TFormulData::SetElementRoundUnit(const TSourceElement& E, double Value)
{
    if (TElementState* state = elementState(E)) {
        state->RoundUnit = Value;
        MarkDataChanged();
    }
}

int TFormulData::GetPageCount() const { return Elements().MaxPage(); }

QString TFormulData::GetPageListText() const
{
    QStringList pages;
    // Pages are counted from 1: a highest page of 3 gives 1,2,3 and a highest page of 0 gives an
    // empty text.
    for (int p = 1; p <= GetPageCount(); ++p)
        pages.append(QString::number(p));
    return pages.join(u',');
}

void TFormulData::RefreshLayers() { m_Layers->Rebuild(); }

// --- Fields -------------------------------------------------------------------------------

QVariant TFormulData::GetFieldValue(const QString& Symbol, const QString& SubSymbol) const
{
    const TFormulField* f = FindField(Symbol, SubSymbol);
    // A missing field reads as an empty string, not as an invalid QVariant.
    return f ? f->GetValue() : QVariant(QString());
}

void TFormulData::SetFieldValue(const QString& Symbol, const QString& SubSymbol, const QVariant& Value)
{
    TFormulField* f = FindField(Symbol, SubSymbol);
    // A field made here is bare: unlike one from newField, it gets no template, form parameters or
    // help topic in this method.
    if (!f) {
        auto owned = std::make_unique<TFormulField>();
        f = owned.get();
        f->SetFormulData(this);
        f->SetSymbol(Symbol);
        f->SetSubSymbol(SubSymbol);
        if (m_Fields.Add(f) >= 0)
            owned.release();
    }
    f->SetValue(Value);
}

TFormulField* TFormulData::newField(const QString& Symbol, const QString& SubSymbol, const TFormulField* Template,
                                    int PositionNumber, const std::function<void(TFormulField*)>& Prepare)
{
    auto owned = std::make_unique<TFormulField>();
    TFormulField* f = owned.get();
    // Copied first, so the document, symbols and position set below replace whatever came with the
    // template.
    if (Template)
        f->AssignDefinition(*Template);   // flags (hidden, read-only, no tab stop) included
    f->SetFormulData(this);
    f->SetSymbol(Symbol);
    f->SetSubSymbol(SubSymbol);
    f->SetPositionNumber(PositionNumber);
    f->SetTellsDocument(true);
    // Runs before the field joins m_Fields, so values that affect its place in the list, such as
    // the number text of a copy, are already there when it is added.
    if (Prepare)
        Prepare(f);
    // Applied after the template and Prepare, so whatever the form's parameters set replaces their
    // values.
    if (const TParamsFields* form = DefFields().FindForm(m_FormSymbol))
        ApplyFieldParams(f, form->FindParams(Symbol, SubSymbol));
    const QString topic = m_HelpIndex->Topic(MakeFullSymbol(Symbol, SubSymbol));
    // Without a topic in the index, the field keeps the help topic it may already have.
    if (!topic.isEmpty())
        f->SetHelpTopic(topic);
    m_Fields.Add(f);
    return owned.release();
}

TFormulField* TFormulData::FindOrCreateFieldEx(const QString& Symbol, const QString& SubSymbol,
                                               const TFormulField* Template, bool Create, int PositionNumber)
{
    TFormulField* f = m_Fields.FindField(Symbol, SubSymbol, false, false, true);
    // A field that exists is returned untouched: Template and PositionNumber count only for a new
    // one.
    if (f || !Create)
        return f;
    return newField(Symbol, SubSymbol, Template, PositionNumber, {});
}

TFormulField* TFormulData::FindOrCreateField(const QString& Symbol, const QString& SubSymbol,
                                             const TFormulField* Template, bool Create)
{
    return FindOrCreateFieldEx(Symbol, SubSymbol, Template, Create, 0);
}

TFormulField* TFormulData::FindOrCreateValueField(const QString& Symbol, const QString& SubSymbol, bool Create,
                                                  std::uint8_t Kind, int PositionNumber)
{
    TFormulField* f = m_Fields.FindField(Symbol, SubSymbol, false, false, true);
    if (f || !Create)
        return f;
    // A new value field starts with ten decimals, no truncation and no rounding unit. Those are
    // set in Prepare, so the form's own parameters can still change them.
    return newField(Symbol, SubSymbol, nullptr, PositionNumber, [Kind](TFormulField* n) {
        n->SetKind(Kind);
        n->SetDecimals(10);
        n->SetTruncate(false);
        n->SetRoundUnit(0);
    });
}

TFormulField* TFormulData::CreateLinkedCopy(const QString& Symbol, const QString& SubSymbol, TFormulField* Master,
                                            const QString& NumberText, const QString& LinkName)
{
    if (!Master)
        return nullptr;
    // A field that already exists under these symbols is not replaced but turned into a copy by
    // LinkCopy.
    TFormulField* f = m_Fields.FindField(Symbol, SubSymbol, false, false, true);
    // A new copy joins the list under its own number text, not re-keyed after.
    if (!f)
        f = newField(Symbol, SubSymbol, Master, 0, [&NumberText](TFormulField* Copy) { Copy->SetNumberText(NumberText); });
    return LinkCopy(f, Master, NumberText, LinkName);
}

TFormulField* TFormulData::LinkCopy(TFormulField* Field, TFormulField* Master, const QString& NumberText,
                                    const QString& LinkName)
{
    if (!Field || !Master)
        return Field;
    // The pair of the master itself: a field is never its own copy, but it
    // stands in its own list, as the last row under its sub-fields' rows.
    if (Field == Master) {
        Master->AddLinkedField(Master);
        // An empty name leaves the master's present link name alone, whereas a true copy further
        // down takes over an empty name as well.
        if (!LinkName.isEmpty()) {
            QString name = LinkName;
            Master->SetLinkName(name.replace(kLineBreakEscape, u'\n'));
            ShareFieldDefinition(this, Master);
        }
        return Field;
    }
    // A copy made from the master as template took over its read-only and no-tab-stop flags; both
    // are lifted here so that the copy can be filled in.
    Field->SetReadOnly(false);
    Field->SetNoTabStop(false);
    Field->SetLinkedTo(Master);
    // A copy made by CreateLinkedCopy has this text already; a field that existed before gets it
    // only now.
    Field->SetNumberText(NumberText);
    Field->SetPositionNumber(Master->PositionNumber());
    QString name = LinkName;
    // replace works in place, so it is done on a local copy. A name of A, the escape and B becomes
    // A and B on two lines.
    Field->SetLinkName(name.replace(kLineBreakEscape, u'\n'));
    // Every document of the form makes the same copies.
    ShareFieldDefinition(this, Field);
    return Field;
}

void TFormulData::RevalidateFields()
{
    for (TFormulField* f : m_Fields)
        f->Revalidate();
}

void TFormulData::GetFieldNames(TStringList& List) const
{
    List.Clear();
    QList<TFormulField*> fields;
    QStringList names;
    qsizetype width = 0;
    for (TFormulField* f : m_Fields) {
        // Lists only fields the user can fill in as such: read-only, hidden and linked copies are
        // left out.
        if (f->ReadOnly() || f->Hidden() || f->LinkedTo())
            continue;
        QString name = f->NumberText().isEmpty() ? f->Symbol() : f->NumberText();
        if (f->Kind() == fkSwitch && !f->SubSymbol().isEmpty())
            name += u'\\' + f->SubSymbol();
        // The greatest length has to be known before sorting, since the comparison pads every name
        // to it.
        width = std::max(width, name.size());
        fields.append(f);
        names.append(name);
    }
    // Positions are sorted instead of the names, so a name and its field stay paired.
    QList<int> order(fields.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Padding on the left lines numbers up by their last digit. With a width of 2, 9 is
        // compared as a space followed by 9 and so comes before 10, where plain text order would
        // put it after. Equal names keep their field order.
        return List.CompareStrings(names[a].rightJustified(width), names[b].rightJustified(width)) < 0;
    });
    // The padding served the comparison only; the list receives the plain names with their fields
    // attached.
    for (const int i : std::as_const(order))
        List.AddObject(names[i], fields[i]);
}

// --- Entry order -----------------------------------------------------------------------

TFormulField* TFormulData::FindField(const QString& Symbol, const QString& SubSymbol) const
{
    return m_Fields.FindField(Symbol, SubSymbol);
}

int TFormulData::IndexInTabsQueue(const QString& Symbol, const QString& SubSymbol) const
{
    // Both parts must match, without regard to case. The first match counts when an entry occurs
    // twice.
    for (int i = 0; i < m_TabsQueue.size(); ++i) {
        const TTabsQueueItem& item = m_TabsQueue[i];
        if (item.Symbol.compare(Symbol, Qt::CaseInsensitive) == 0
            && item.SubSymbol.compare(SubSymbol, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

enum class TDirection { Next, Prior };

TFormulField* step(const TFormulFieldList& List, const TFormulField* From, TDirection Dir)
{
    return Dir == TDirection::Next ? List.NextField(From) : List.PriorField(From);
}

// Finds the neighbour of a field along the entry order in direction Dir. The start is located in
// the queue first, then entries are tried one by one. A start that the queue does not know gives
// null.
TFormulField* findInQueue(const TFormulData& Data, const QString& Symbol, const QString& SubSymbol, bool Wrap,
                          const QList<TFormulField*>& Exclude, bool SkipReadOnly, bool SkipNoTabStop,
                          TDirection Dir)
{
    const TFormulFieldList& fields = Data.Fields();
    int i = Data.IndexInTabsQueue(Symbol, SubSymbol);
    if (!SubSymbol.isEmpty() && i < 0) {
        // A switch inside a group that the queue lists by its symbol alone.
        TFormulFieldList group;
        fields.CollectFields(Symbol, QString(), &group);
        if (const TFormulField* self = group.FindField(Symbol, SubSymbol, false, false, true))
            if (TFormulField* f = step(group, self, Dir))
                return f;
        // The group has no further switch in this direction, so the walk goes on from the group's
        // own entry in the queue.
        i = Data.IndexInTabsQueue(Symbol, QString());
    }
    if (i < 0)
        return nullptr;

    const int n = Data.TabsQueueCount();
    // Read-only fields and fields without a tab stop are refused only when the caller asks for it.
    // Fields on page 0 and those in Exclude are always refused.
    auto accepted = [&](const TFormulField* f) {
        return !(f->ReadOnly() && SkipReadOnly) && !(f->NoTabStop() && SkipNoTabStop) && f->GetPage() != 0
            && !Exclude.contains(f);
    };
    auto candidate = [&](int k) -> TFormulField* {
        const TTabsQueueItem& item = Data.TabsQueue()[k];
        TFormulFieldList entry;
        fields.CollectFields(item.Symbol, item.SubSymbol, &entry);
        // Takes one field from the entry, and if that one is refused the whole entry is passed
        // over.
        TFormulField* f = step(entry, nullptr, Dir);
        return f && accepted(f) ? f : nullptr;
    };
    const int delta = Dir == TDirection::Next ? 1 : -1;
    const int first = Dir == TDirection::Next ? 0 : n - 1;
    auto inRange = [n](int k) { return k >= 0 && k < n; };

    // With three entries and Next from entry 2, start becomes 3, which is out of range; with Wrap
    // the walk then begins at 0, without it there is no next field.
    int start = i + delta;
    if (!inRange(start)) {
        if (!Wrap)
            return nullptr;
        start = first;
    }
    for (int k = start; inRange(k); k += delta)
        if (TFormulField* f = candidate(k))
            return f;
    // The second round covers the whole queue, the starting entry included. In a queue of four,
    // Next from entry 1 tries 2 and 3, then 0, 1, 2 and 3. The starting field itself can thus be
    // the result unless Exclude names it.
    if (Wrap)
        for (int k = first; inRange(k); k += delta)
            if (TFormulField* f = candidate(k))
                return f;
    return nullptr;
}

TFormulField* findInList(const TFormulFieldList& Fields, const QString& Symbol, const QString& SubSymbol,
                         bool SkipReadOnly, bool SkipNoTabStop, TDirection Dir)
{
    const TFormulField* f = Fields.FindField(Symbol, SubSymbol);
    if (!f)
        return nullptr;
    // The loop continues from each refused field until one is accepted or the list ends; it does
    // not start over at the other end.
    for (TFormulField* g = step(Fields, f, Dir); g; g = step(Fields, g, Dir))
        if (!(SkipReadOnly && g->ReadOnly()) && !(SkipNoTabStop && g->NoTabStop()))
            return g;
    return nullptr;
}

}   // namespace

TFormulField* TFormulData::FindNextField(const QString& Symbol, const QString& SubSymbol, bool Wrap,
                                         const QList<TFormulField*>& Exclude, bool SkipReadOnly,
                                         bool SkipNoTabStop) const
{
    // Without an entry order the field list itself gives the sequence. Wrap and Exclude play no
    // part there.
    if (m_TabsQueue.isEmpty())
        return findInList(m_Fields, Symbol, SubSymbol, SkipReadOnly, SkipNoTabStop, TDirection::Next);
    return findInQueue(*this, Symbol, SubSymbol, Wrap, Exclude, SkipReadOnly, SkipNoTabStop, TDirection::Next);
}

TFormulField* TFormulData::FindPriorField(const QString& Symbol, const QString& SubSymbol, bool Wrap,
                                          const QList<TFormulField*>& Exclude, bool SkipReadOnly,
                                          bool SkipNoTabStop) const
{
    if (m_TabsQueue.isEmpty())
        return findInList(m_Fields, Symbol, SubSymbol, SkipReadOnly, SkipNoTabStop, TDirection::Prior);
    return findInQueue(*this, Symbol, SubSymbol, Wrap, Exclude, SkipReadOnly, SkipNoTabStop, TDirection::Prior);
}

// --- Messages and calculation marks ---------------------------------------------------------

void TFormulData::ClearErrors(const QString& Source)
{
    // The const overload is asked first, and the changing one is used only on fields that do have
    // messages.
    for (TFormulField* f : m_Fields)
        if (std::as_const(*f).Errors().Count() > 0)
            f->Errors().Clear();
    // Source matters only for the document's own list; messages on the fields went above whatever
    // their source.
    m_Errors->Clear(Source);
}

void TFormulData::ResetCheckState(bool Deep, bool KeepCalcAssigned, const QString& Source, bool KeepErrorKinds)
{
    // A call that comes back to this document while it is being reset does nothing.
    if (m_ResetGuard)
        return;
    if (Deep) {
        ResetCheckState(false, KeepCalcAssigned, Source, KeepErrorKinds);
        // The walk already reaches the whole set, so each document resets itself without Deep.
        // Returning false keeps the walk going to the end.
        ForEachRelated(rMain | rSub | rLinked, [&](TFormulData* D) {
            D->ResetCheckState(false, KeepCalcAssigned, Source, KeepErrorKinds);
            return false;
        });
        return;
    }
    const TReentryGuard guard(m_ResetGuard);
    if (!KeepErrorKinds)
        for (TFormulField* f : m_Fields)
            f->SetErrorKind(ekNone);
    ClearErrors(Source);
    for (TFormulField* f : m_Fields) {
        f->SetCalcDone(false);
        f->SetEntryCalcDone(false);
        if (!KeepCalcAssigned)
            f->SetCalcAssigned(false);
    }
}

// --- Settings ----------------------------------------------------------------------------

TAliases& TFormulData::GetAliases()
{
    // Made on first use, so a document that never needed aliases has none; captionAt tests for
    // that.
    if (!m_Aliases)
        m_Aliases = std::make_unique<TAliases>();
    return *m_Aliases;
}

void TFormulData::AddAliases(const TAliases* Aliases)
{
    if (Aliases)
        GetAliases().Assign(Aliases);
}

void TFormulData::SetHelpIndex(const TStringList* List)
{
    // Builds a new index instead of changing the present one, which other documents may hold
    // through ShareHelpIndex.
    auto made = std::make_shared<THelpIndex>();
    // An index is taken over as such, other lists by their strings. A null list leaves the new
    // index empty, while ShareHelpIndex ignores null.
    if (const auto* index = dynamic_cast<const THelpIndex*>(List))
        made->AssignIndex(*index);
    else if (List)
        made->AddStrings(*List);
    m_HelpIndex = std::move(made);
}

void TFormulData::ShareHelpIndex(std::shared_ptr<const THelpIndex> Index)
{
    if (Index)
        m_HelpIndex = std::move(Index);
}

void TFormulData::SetCorrections(const TStringList* List)
{
    MarkDataChanged();
    m_Corrections->Clear();
    if (List)
        m_Corrections->AddStrings(*List);
}

void TFormulData::SetStrikeOut(std::uint8_t Mode)
{
    if (Mode == m_StrikeOut)
        return;
    m_StrikeOut = Mode;
    MarkDataChanged();
    for (TFormulField* f : m_Fields)
        f->SetStrikeOut(Mode);
}

void TFormulData::SetStrikeOutType(std::uint8_t Type)
{
    if (Type == m_StrikeOutType)
        return;
    m_StrikeOutType = Type;
    MarkDataChanged();
    for (TFormulField* f : m_Fields)
        f->SetStrikeOutType(Type);
}

QString TFormulData::GetDescription(bool Full) const
{
    return Full && !m_UserCaption.isEmpty() ? m_UserCaption : m_Title;
}

void TFormulData::SetNote(const QString& V)
{
    if (V == m_Note)
        return;
    m_Note = V;
    MarkDataChanged();
    // Marks the document but tells no data link. Within an update, this mark is what lets
    // EndUpdate send the notice.
    SetChanged(true);
}

void TFormulData::SetKeptText(const QStringList& Lines, const QString& Symbol)
{
    // Stores the text as given and marks the document as unopened; definition and fields are not
    // touched.
    m_Unopened = true;
    m_KeptText = Lines;
    m_KeptSymbol = Symbol;
    MarkDataChanged();
}

void TFormulData::AddMemFileName(const QString& Name)
{
    if (!m_MemFileNames)
        m_MemFileNames = std::make_unique<TStringList>();
    // The destructor passes the names gathered here to ReleaseMemFile.
    m_MemFileNames->Add(Name);
}

QVariant TFormulData::GetVariable(const QString& Name) const { return m_Variables->GetValue(Name); }

void TFormulData::SetVariable(const QString& Name, const QVariant& Value)
{
    // The data text carries some of them (the user's captions).
    const bool differs = m_Variables->GetValue(Name) != Value;
    m_Variables->SetValue(Name, Value);
    // Writing the value a variable already has does not move the revision.
    if (differs)
        MarkDataChanged();
}

void TFormulData::ClearVariables()
{
    m_Variables->Clear();
    MarkDataChanged();
}

// --- Main and sub-documents -------------------------------------------------------------

std::uint64_t TFormulData::RelationStamp() { return g_RelationStamp.load(std::memory_order_relaxed); }

void TFormulData::AddMainData(TFormulData* Main)
{
    // A document attached to itself would make every walk of the set endless.
    if (!Main || Main == this)
        return;
    if (!m_MainDatas)
        m_MainDatas = std::make_unique<TMainDatas>();
    if (m_MainDatas->IndexOfData(Main) < 0) {
        relationsChanged();
        m_MainDatas->AddData(Main);
        MarkDataChanged();
    }
    // Called even when Main was already listed, so a relation known on one side only is completed.
    // AddSubData ignores duplicates and does not call back.
    Main->AddSubData(this);
}

void TFormulData::AddSubData(TFormulData* Sub)
{
    // Enters the sub-document on this side only; a relation known to both is made through
    // AddMainData on the sub-document.
    if (!Sub || Sub == this || IndexOfSubData(Sub) >= 0)
        return;
    relationsChanged();
    MarkDataChanged();
    if (!m_SubDatas)
        m_SubDatas = std::make_unique<TSubDatas>();
    // Filed under the alias Sub has at this moment; SetAlias refiles it when that changes.
    m_SubDatas->AddObject(Sub->GetAlias(), Sub);
}

void TFormulData::RemoveSubData(TFormulData* Sub)
{
    if (m_Destroying)
        return;
    // Cuts both sides. RemoveSubData and UnlinkMainData call each other, but each removes its own
    // entry first, so the third call finds nothing and the exchange ends.
    if (deleteData(m_SubDatas, Sub)) {
        MarkDataChanged();
        Sub->UnlinkMainData(this);
    }
}

void TFormulData::UnlinkMainData(TFormulData* Main)
{
    if (deleteData(m_MainDatas, Main)) {
        MarkDataChanged();
        Main->RemoveSubData(this);
    }
}

void TFormulData::RemoveMainData(TFormulData* Main)
{
    // Changes this side only, like DeleteSubData and DeleteLinkedData. The caller sees to the
    // other side, as the destructor does by dropping its own lists.
    if (deleteData(m_MainDatas, Main))
        MarkDataChanged();
}

void TFormulData::DeleteSubData(TFormulData* Sub)
{
    if (deleteData(m_SubDatas, Sub))
        MarkDataChanged();
}

void TFormulData::DeleteLinkedData(TFormulData* Other)
{
    if (deleteData(m_LinkedDatas, Other))
        MarkDataChanged();
}

int TFormulData::MainDataCount() const { return countOf(m_MainDatas); }
TFormulData* TFormulData::GetMainData(int I) const { return dataAt(m_MainDatas, I); }
int TFormulData::SubDataCount() const { return countOf(m_SubDatas); }
TFormulData* TFormulData::GetSubData(int I) const { return dataAt(m_SubDatas, I); }
int TFormulData::LinkedDataCount() const { return countOf(m_LinkedDatas); }
TFormulData* TFormulData::GetLinkedData(int I) const { return dataAt(m_LinkedDatas, I); }

int TFormulData::IndexOfSubData(const TFormulData* Doc) const
{
    return m_SubDatas ? m_SubDatas->IndexOfData(Doc) : -1;
}

int TFormulData::IndexOfLinkedData(const TFormulData* Doc) const
{
    return m_LinkedDatas ? m_LinkedDatas->IndexOfData(Doc) : -1;
}

// Walks depth first over the relations chosen in Relations and calls Visit once per document
// reached, never for the starting one. A true from Visit ends the walk and is returned; false
// means the walk ran to its end.
bool TFormulData::ForEachRelated(int Relations, const std::function<bool(TFormulData*)>& Visit)
{
    struct Frame {
        TFormulData* Doc;
        int Next;   // the next relation to enter: mains, then subs, then linked
    };
    QSet<const TFormulData*> entered{this};
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        TFormulData* doc = top.Doc;
        // Counted anew on each round, since Visit may change relations.
        const int mains = Relations & rMain ? doc->MainDataCount() : 0;
        const int subs = Relations & rSub ? doc->SubDataCount() : 0;
        const int linked = Relations & rLinked ? doc->LinkedDataCount() : 0;
        if (top.Next >= mains + subs + linked) {
            stack.pop_back();
            continue;
        }
        // Advanced before anything is pushed: push_back may move the frames, after which top is no
        // longer valid. With two mains, one sub and one linked document, 0 and 1 are the mains, 2
        // is the sub and 3 the linked one.
        const int i = top.Next++;
        TFormulData* d = i < mains          ? doc->GetMainData(i)
                         : i < mains + subs ? doc->GetSubData(i - mains)
                                            : doc->GetLinkedData(i - mains - subs);
        if (!d || entered.contains(d))
            continue;
        // Entered before Visit and before its own relations are followed, so a circle cannot bring
        // the walk back to it.
        entered.insert(d);
        if (Visit(d))
            return true;
        stack.push_back({d, 0});
    }
    return false;
}

// The searches below go depth first and enter each document once: a document entered
// before holds nothing it did not hold then, so the first hit is the one a search along
// every path would meet first.
TFormulData* TFormulData::FindSubDataByAlias(const QString& Alias, bool Deep)
{
    if (!m_SubDatas)
        return nullptr;
    int i = 0;
    if (m_SubDatas->Find(Alias, i))
        return m_SubDatas->GetData(i);
    if (!Deep)
        return nullptr;
    // Through an attachment shared with other main documents (the spouse's return).
    struct Frame {
        TFormulData* Doc;
        int Sub;
        int Main;
    };
    QSet<const TFormulData*> entered{this};
    std::vector<Frame> stack{{this, 0, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.Sub >= top.Doc->SubDataCount()) {
            stack.pop_back();
            continue;
        }
        const TFormulData* sub = top.Doc->GetSubData(top.Sub);
        // A sub-document with a single main leads nowhere new. Otherwise its mains are tried in
        // turn before the next sub-document.
        if (sub->MainDataCount() <= 1 || top.Main >= sub->MainDataCount()) {
            ++top.Sub;
            top.Main = 0;
            continue;
        }
        TFormulData* main = sub->GetMainData(top.Main++);
        if (main == top.Doc)
            continue;
        // If S is attached to both A and B, a search from A finds B by its own alias here, and B's
        // other attachments below. The test precedes the one on entered, so the starting document
        // can also be the answer when it is reached from another main.
        if (main->GetAlias().compare(Alias, Qt::CaseInsensitive) == 0)
            return main;
        if (entered.contains(main) || !main->m_SubDatas)
            continue;
        entered.insert(main);
        if (main->m_SubDatas->Find(Alias, i))
            return main->m_SubDatas->GetData(i);
        stack.push_back({main, 0, 0});
    }
    return nullptr;
}

TFormulData* TFormulData::FindLinkedDataByAlias(const QString& Alias)
{
    if (!m_LinkedDatas)
        return nullptr;
    int i = 0;
    if (m_LinkedDatas->Find(Alias, i))
        return m_LinkedDatas->GetData(i);
    struct Frame {
        TFormulData* Doc;
        int Next;
    };
    QSet<const TFormulData*> entered{this};
    std::vector<Frame> stack{{this, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.Next >= top.Doc->LinkedDataCount()) {
            stack.pop_back();
            continue;
        }
        TFormulData* other = top.Doc->GetLinkedData(top.Next++);
        // A document with one link leads only back to where the search came from. The test also
        // ensures that its list exists when it is searched below. In a chain A, B, C, a search
        // from A finds C in the list of B.
        if (other->LinkedDataCount() <= 1 || entered.contains(other))
            continue;
        entered.insert(other);
        if (other->m_LinkedDatas->Find(Alias, i))
            return other->m_LinkedDatas->GetData(i);
        stack.push_back({other, 0});
    }
    return nullptr;
}

// --- Linked documents ---------------------------------------------------------------------

void TFormulData::AddLinkedData(TFormulData* Other)
{
    if (m_LinkGuard || !Other || Other == this || IndexOfLinkedData(Other) >= 0)
        return;
    // Other calls back to link this document in turn. The guard makes that inner call return, so
    // each side enters the other exactly once.
    const TReentryGuard guard(m_LinkGuard);
    relationsChanged();
    MarkDataChanged();
    Other->AddLinkedData(this);
    if (!m_LinkedDatas)
        m_LinkedDatas = std::make_unique<TLinkedDatas>();
    m_LinkedDatas->AddObject(Other->GetAlias(), Other);
}

void TFormulData::RemoveLinkedData(TFormulData* Other)
{
    if (m_Destroying)
        return;
    // Ends in the same way as RemoveSubData: the entry is gone before Other is told, so the call
    // that comes back finds nothing.
    if (deleteData(m_LinkedDatas, Other)) {
        MarkDataChanged();
        Other->RemoveLinkedData(this);
    }
}

void TFormulData::ChainLinkedDatas()
{
    TTempFormulList group;
    group.AddOnce(this);
    // The group is gathered in full before the links are dropped, since the walk needs them.
    ForEachRelated(rLinked, [&](TFormulData* D) {
        group.AddOnce(D);
        return false;
    });
    // Called by hand because the lists are reset directly, without deleteData.
    relationsChanged();
    for (int i = 0; i < group.Count(); ++i) {
        group.GetData(i)->m_LinkedDatas.reset();
        group.GetData(i)->MarkDataChanged();
    }
    // Each document is linked with the next, so A, B and C end up with the links A to B and B to
    // C. The ends have one partner, those between have two.
    for (int i = 0; i + 1 < group.Count(); ++i)
        group.GetData(i)->AddLinkedData(group.GetData(i + 1));
}

// --- Saved IDs --------------------------------------------------------------------------------

void TFormulData::AddMainDataID(const QString& ID)
{
    // IDs are kept apart from the live relation lists; adding one does not link any document.
    if (!m_MainDataIDs)
        m_MainDataIDs = std::make_unique<TMainDataIDs>();
    m_MainDataIDs->Add(ID);
    MarkDataChanged();
}

void TFormulData::AddLinkedDataID(const QString& ID)
{
    if (!m_LinkedDataIDs)
        m_LinkedDataIDs = std::make_unique<TLinkedDataIDs>();
    m_LinkedDataIDs->Add(ID);
    MarkDataChanged();
}

int TFormulData::MainDataIDCount() const { return countOf(m_MainDataIDs); }
int TFormulData::LinkedDataIDCount() const { return countOf(m_LinkedDataIDs); }
QString TFormulData::GetMainDataID(int I) const { return stringAt(m_MainDataIDs, I); }
QString TFormulData::GetLinkedDataID(int I) const { return stringAt(m_LinkedDataIDs, I); }

// --- Printed state ------------------------------------------------------------------------------

bool TFormulData::IsPrinted() const { return m_FirstPrintDate != 0; }

void TFormulData::SetPrinted(bool Printed)
{
    MarkDataChanged();
    if (!Printed) {
        // A zero first date is what IsPrinted takes as not printed.
        m_FirstPrintDate = 0;
        m_LastPrintDate = 0;
        return;
    }
    const double now = DateTimeSerial::fromDateTime(Clock::now());
    // The first date is kept through later printings and only the last one moves. At the first
    // printing both are the same.
    if (m_FirstPrintDate == 0)
        m_FirstPrintDate = now;
    m_LastPrintDate = now;
}

bool TFormulData::IsPrintedDeep(bool CheckSelf)
{
    if (CheckSelf && IsPrinted())
        return true;
    // Linked documents are left out. The walk stops at the first printed document and does not
    // visit this one, which is why CheckSelf is handled apart.
    return ForEachRelated(rMain | rSub, [](TFormulData* D) { return D->IsPrinted(); });
}

void TFormulData::SetPrintedDeep(bool SetSelf, bool Printed)
{
    if (SetSelf)
        SetPrinted(Printed);
    ForEachRelated(rMain | rSub, [Printed](TFormulData* D) {
        D->SetPrinted(Printed);
        return false;
    });
}

// --- Captions ----------------------------------------------------------------------------------

namespace {
// Deeper than any set the forms make: a return, its attachment and the attachment's own.
constexpr int kCaptionDepth = 6;
}

QString TFormulData::GetCaption(bool UseOwn) { return captionAt(UseOwn, 0); }

QString TFormulData::GetMainDataCaptions() { return mainCaptionsAt(0); }

QString TFormulData::captionAt(bool UseOwn, int Depth)
{
    QString caption = UseOwn ? m_ShortUserCaption : QString();
    const QString alias = GetAlias();
    if (caption.isEmpty() && !alias.isEmpty()) {
        if (MainDataCount() > 0) {
            QStringList parts;
            for (int i = 0; i < MainDataCount(); ++i) {
                // The alias is explained by the main documents' tables when there are any, and by
                // the document's own only when it has no main. Mains without a table add nothing,
                // and equal descriptions appear once.
                const TAliases* aliases = GetMainData(i)->Aliases();
                const QString d = aliases ? aliases->GetAliasDescription(alias) : QString();
                if (!d.isEmpty() && !parts.contains(d))
                    parts.append(d);
            }
            caption = parts.join(u", "_s);
        } else if (m_Aliases) {
            caption = m_Aliases->GetAliasDescription(alias);
        }
    }
    if (caption.isEmpty())
        caption = m_ShortTitle;
    // A short caption given by the set's rules (or read from a file) may name the main
    // documents as they were captioned then: they are named as they are now, once.
    const QString to = u' ' + kCaptionTo + u": "_s;
    if (MainDataCount() > 0)
        if (const qsizetype at = caption.indexOf(to); at > 0)
            caption.truncate(at);
    // Each step up to a main adds one to Depth. At the limit the document is still named, but its
    // mains are not.
    const QString mains = Depth < kCaptionDepth ? mainCaptionsAt(Depth) : QString();
    if (!mains.isEmpty())
        caption += to + mains;
    return caption;
}

QString TFormulData::mainCaptionsAt(int Depth)
{
    // Main links read from damaged data may run in a circle.
    if (m_CaptionGuard || MainDataCount() == 0 || !m_DataList)
        return QString();
    // With at most one document at the top of the list, the mains are not named at all.
    if (m_DataList->TopLevelCount() <= 1)
        return QString();
    // The guard belongs to this document. If A has main B and B has main A, the second arrival at
    // A returns an empty text and the naming ends there.
    const TReentryGuard guard(m_CaptionGuard);
    QStringList captions;
    // Mains are named with their own short caption where they have one, whatever UseOwn was for
    // the document asked.
    for (int i = 0; i < MainDataCount(); ++i)
        captions.append(GetMainData(i)->captionAt(true, Depth + 1));
    return captions.join(u", "_s);
}

// --- Set-transfer text -----------------------------------------------------------------------

int TFormulData::TransferMainCount() const { return MainDataCount(); }
const ISetTransferDocument* TFormulData::TransferMain(int Index) const { return GetMainData(Index); }
int TFormulData::TransferSubCount() const { return SubDataCount(); }
const ISetTransferDocument* TFormulData::TransferSub(int Index) const { return GetSubData(Index); }
QString TFormulData::TransferAlias() const { return GetAlias(); }
QString TFormulData::TransferFormSymbol() const { return m_FormSymbol; }
int TFormulData::TransferFieldCount() const { return m_Fields.Count(); }

bool TFormulData::TransferField(int Index, TSetTransferField& Field) const
{
    // An index outside the list gives false and leaves Field as it was.
    if (Index < 0 || Index >= m_Fields.Count())
        return false;
    const TFormulField* f = m_Fields[Index];
    Field.Kind = f->Kind();
    Field.InGroup = f->InGroup();
    Field.NumberText = f->GetNumberText();
    Field.Symbol = f->Symbol();
    Field.ValueText = f->GetValueText();
    Field.StorageText = f->GetStoredValueText();
    Field.Unreadable = f->StoredAsGiven();
    return true;
}
