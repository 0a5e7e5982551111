#include "formengine/UFormulData.h"

#include "formengine/UAliases.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"

using namespace Qt::StringLiterals;

TFormulData::TFormulData(QObject* Owner)
    : QObject(Owner),
      m_Elements(std::make_unique<TSourceElementList>()),
      m_HelpIndex(std::make_unique<THelpIndex>()),
      m_DateFormat(u"dd-MM-yyyy"_s),
      m_DateSeparator(u'-'),
      m_TimeFormat(u"hh:mm:ss"_s),
      m_TimeSeparator(u':'),
      m_DecimalSeparator(u','),
      m_ThousandSeparator(u' '),
      m_Corrections(std::make_unique<TCorrectList>())
{
}

TFormulData::~TFormulData() { ClearDefinition(); }

void TFormulData::ClearDefinition()
{
    m_LastChangedField = nullptr;
    m_Fields.FreeFields();
    m_Elements->FreeElements();
    m_Corrections->Clear();
}

// --- Field changes ------------------------------------------------------------------

void TFormulData::FieldChanged(TFormulField* Field)
{
    if (Field)
        m_LastChangedField = Field;
    NotifyDataLinks();
}

TFormulField* TFormulData::LastChangedField() const
{
    return m_Fields.Contains(m_LastChangedField) ? m_LastChangedField : nullptr;
}

void TFormulData::NotifyDataLinks()
{
    if (m_UpdateCount > 0)
        return;
    SetChanged(true);
}

void TFormulData::EndUpdate()
{
    if (m_UpdateCount == 0)
        return;
    if (--m_UpdateCount == 0 && m_Changed)
        NotifyDataLinks();
    SetChanged(false);
}

void TFormulData::SetChanged(bool Value)
{
    if (Value == m_Changed)
        return;
    m_Changed = Value;
    if (!Value)
        m_Fields.ResetChangeFlags();
}

// --- Entry order -----------------------------------------------------------------------

TFormulField* TFormulData::FindField(const QString& Symbol, const QString& SubSymbol) const
{
    return m_Fields.FindField(Symbol, SubSymbol);
}

int TFormulData::IndexInTabsQueue(const QString& Symbol, const QString& SubSymbol) const
{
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
        i = Data.IndexInTabsQueue(Symbol, QString());
    }
    if (i < 0)
        return nullptr;

    const int n = Data.TabsQueueCount();
    auto accepted = [&](const TFormulField* f) {
        return !(f->ReadOnly() && SkipReadOnly) && !(f->NoTabStop() && SkipNoTabStop) && f->GetPage() != 0
            && !Exclude.contains(f);
    };
    auto candidate = [&](int k) -> TFormulField* {
        const TTabsQueueItem& item = Data.TabsQueue()[k];
        TFormulFieldList entry;
        fields.CollectFields(item.Symbol, item.SubSymbol, &entry);
        TFormulField* f = step(entry, nullptr, Dir);
        return f && accepted(f) ? f : nullptr;
    };
    const int delta = Dir == TDirection::Next ? 1 : -1;
    const int first = Dir == TDirection::Next ? 0 : n - 1;
    auto inRange = [n](int k) { return k >= 0 && k < n; };

    int start = i + delta;
    if (!inRange(start)) {
        if (!Wrap)
            return nullptr;
        start = first;
    }
    for (int k = start; inRange(k); k += delta)
        if (TFormulField* f = candidate(k))
            return f;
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

// --- Settings ----------------------------------------------------------------------------

TAliases& TFormulData::GetAliases()
{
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
    m_HelpIndex->Clear();
    if (List)
        m_HelpIndex->AddStrings(*List);
}

void TFormulData::SetCorrections(const TStringList* List)
{
    m_Corrections->Clear();
    if (List)
        m_Corrections->AddStrings(*List);
}

void TFormulData::SetStrikeOut(std::uint8_t Mode)
{
    if (Mode == m_StrikeOut)
        return;
    m_StrikeOut = Mode;
    for (TFormulField* f : m_Fields)
        f->SetStrikeOut(Mode);
}

void TFormulData::SetStrikeOutType(std::uint8_t Type)
{
    if (Type == m_StrikeOutType)
        return;
    m_StrikeOutType = Type;
    for (TFormulField* f : m_Fields)
        f->SetStrikeOutType(Type);
}
