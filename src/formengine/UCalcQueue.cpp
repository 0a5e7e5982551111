/*
 * Orders a document's fields for calculation and entry, and carries values between linked fields
 * of different documents. Links are registered first, as lines by section, symbol or number.
 * PushLinkedValue and PullLinkedValue then pair two fields by their whole links text, not by
 * single entries: one writes a value out to the peers, the other chooses one from them by rank.
 * GetLinkedValues and SetLinkedValues exchange values through a text list instead, where single
 * entries do count. A calculation queue may share prepared entries that hold field positions, and
 * turns them into field pointers before it changes.
 */
#include "formengine/UCalcQueue.h"

#include <QVariant>

#include <exception>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "platform/QORError.h"

namespace {

int longestSymbol(const TFormulFieldList& Fields)
{
    int w = 0;
    for (const TFormulField* f : Fields)
        w = std::max(w, int(f->Symbol().size()));
    return w;
}

QString fullSymbolOf(const TFormulField& Field)
{
    return MakeFullSymbol(Field.Symbol(), Field.SubSymbol());
}

QStringList commaEntries(const QString& Text)
{
    TStringList list;
    list.SetCommaText(Text);
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        if (!list[i].isEmpty())
            result << list[i];
    return result;
}

// Entries registered here go through CommaText, so the same names in the same order give the same
// text, which FindFieldByLinks relies on.
QString commaTextOf(const QStringList& Entries)
{
    TStringList list;
    list.AddStrings(Entries);
    return list.CommaText();
}

// The line index an index entry stands for.
class TLineIndex : public TObject {
public:
    explicit TLineIndex(int I) : Index(I) {}
    int Index;
};

void registerField(TFieldLinkList& Links, const TFormulField* Field, const QString& Group, bool BareWithoutGroup)
{
    const QStringList entries = FieldLinkEntries(Field, Group, BareWithoutGroup);
    if (!entries.isEmpty())
        Links.AddLinks(fullSymbolOf(*Field), commaTextOf(entries));
}

// A field without names of its own stands for its switches.
void registerFieldOrSwitches(TFieldLinkList& Links, const TFormulField* Field, const QString& Group,
                             bool BareWithoutGroup)
{
    if (!Field)
        return;
    if (Field->SymbolList().isEmpty())
        for (int i = 0; i < Field->SwitchCount(); ++i)
            registerField(Links, Field->GetSwitch(i), Group, BareWithoutGroup);
    // Adds nothing for a field without names, as FieldLinkEntries then returns no entries.
    registerField(Links, Field, Group, BareWithoutGroup);
}

QString peerFieldText(const TLinkPeer& Peer, const QString& FullSymbol)
{
    QString symbol, subSymbol;
    SplitFullSymbol(FullSymbol, symbol, subSymbol);
    if (Peer.FieldText)
        return Peer.FieldText(symbol, subSymbol);
    const TFormulField* f = Peer.Data->Fields().FindByFullSymbol(FullSymbol);
    return f ? f->GetValueText() : QString();
}

} // namespace

// --- Orders -------------------------------------------------------------------------

QString CalcQueueKey(const TFormulField& Field, int Width)
{
    // With Width 3, "7" gets two blanks in front and "12" gets one, so 7 sorts before 12. A longer
    // symbol is not cut.
    return Field.Symbol().rightJustified(Width, u' ') + Field.SubSymbol();
}

TFormulField* TCalcQueue::Field(int I) const
{
    TObject* o = Objects(I);
    if (!m_stageFields)
        return static_cast<TFormulField*>(o);
    // In stage mode the object pointer is a number, not an address, and must not be dereferenced:
    // 3 means list position 2, 0 means no field. A position beyond the list also gives nullptr.
    const qsizetype at = qsizetype(reinterpret_cast<quintptr>(o));
    return at > 0 && at <= m_stageFields->Count() ? (*m_stageFields)[int(at - 1)] : nullptr;
}

void TCalcQueue::TakeStage(const TStringList& Stage, const TFormulFieldList& Fields)
{
    m_stageFields = nullptr;
    ShareItemsOf(Stage);
    // Only the address is kept: Fields has to outlive the stage mode and keep its order, or the
    // positions would name other fields.
    m_stageFields = &Fields;
}

void TCalcQueue::ownFields()
{
    if (!m_stageFields)
        return;
    // Field decodes positions through m_stageFields, so the fields are gathered before it is
    // reset; after that the objects are read as real pointers.
    QList<TObject*> fields;
    fields.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        fields.append(Field(i));
    m_stageFields = nullptr;
    SetItems(ToStringList(), fields);
}

int TCalcQueue::AddObject(const QString& S, TObject* Object)
{
    // The new object is a real pointer, which Field would take for a position if the queue stayed
    // in stage mode.
    ownFields();
    return TStringList::AddObject(S, Object);
}

void TCalcQueue::InsertObject(int Index, const QString& S, TObject* Object)
{
    ownFields();
    TStringList::InsertObject(Index, S, Object);
}

void TCalcQueue::PutObject(int Index, TObject* Object)
{
    ownFields();
    TStringList::PutObject(Index, Object);
}

void TCalcQueue::Delete(int Index)
{
    ownFields();
    TStringList::Delete(Index);
}

void TCalcQueue::Clear()
{
    m_stageFields = nullptr;
    TStringList::Clear();
}

void BuildDefaultCalcQueue(TCalcQueue& Queue, const TFormulFieldList& Fields)
{
    Queue.Clear();
    const int w = longestSymbol(Fields);
    Queue.AddObject(QStringLiteral(" "), nullptr);
    for (TFormulField* f : Fields)
        if (!f->GroupField())
            Queue.AddObject(CalcQueueKey(*f, w), f);
    Queue.Sort();
}

TTabsQueue BuildDefaultTabsQueue(const TFormulFieldList& Fields)
{
    TStringList keys;
    const int w = longestSymbol(Fields);
    for (TFormulField* f : Fields)
        if (f->SwitchCount() == 0)
            keys.AddObject(CalcQueueKey(*f, w), f);
    keys.Sort();
    TTabsQueue result;
    for (int i = 0; i < keys.Count(); ++i) {
        // The objects moved with their keys in the sort, so the symbols come from the field and
        // the padded key needs no splitting.
        const auto* f = static_cast<const TFormulField*>(keys.Objects(i));
        result.append({f->Symbol(), f->SubSymbol()});
    }
    return result;
}

// --- TFieldLinkList -----------------------------------------------------------------

TFieldLinkList::TFieldLinkList()
{
    // Find needs a sorted list, and several lines may share a field or a links text, so duplicates
    // are kept. The indexes own their TLineIndex objects.
    for (TStringList* index : {&m_ByLinks, &m_ByField}) {
        index->SetSorted(true);
        index->SetDuplicates(TDuplicates::dupAccept);
        index->SetOwnsObjects(true);
    }
}

int TFieldLinkList::AddLinks(const QString& FieldSymbol, const QString& Links)
{
    // Reading splits at the first '=', so FieldSymbol must not hold one; Links may.
    return Add(FieldSymbol + u'=' + Links);
}

// The lines in the order they were added, as if each had been filed when it came.
void TFieldLinkList::indexNewLines() const
{
    for (; m_Indexed < Count(); ++m_Indexed) {
        const QString& line = Strings(m_Indexed);
        m_ByLinks.AddObject(linksPart(line), new TLineIndex(m_Indexed));
        m_ByField.AddObject(fieldPart(line), new TLineIndex(m_Indexed));
    }
}

int TFieldLinkList::firstLineUnder(const TStringList& Index, const QString& Key) const
{
    indexNewLines();
    int i = 0;
    if (!Index.Find(Key, i))
        return -1;
    return static_cast<const TLineIndex*>(Index.Objects(i))->Index;
}

QString TFieldLinkList::fieldPart(const QString& Line)
{
    const qsizetype p = Line.indexOf(u'=');
    return p < 0 ? Line : Line.left(p);
}

QString TFieldLinkList::linksPart(const QString& Line)
{
    const qsizetype p = Line.indexOf(u'=');
    return p < 0 ? QString() : Line.mid(p + 1);
}

QString TFieldLinkList::GetLinksOfField(const QString& FieldSymbol) const
{
    const int i = firstLineUnder(m_ByField, FieldSymbol);
    return i < 0 ? QString() : linksPart(Strings(i));
}

QString TFieldLinkList::FindFieldByLinks(const QString& Links) const
{
    const int i = firstLineUnder(m_ByLinks, Links);
    return i < 0 ? QString() : fieldPart(Strings(i));
}

QString TFieldLinkList::GetFieldAt(int Index) const { return fieldPart(Strings(Index)); }

QString TFieldLinkList::GetLinksAt(int Index) const { return linksPart(Strings(Index)); }

void TFieldLinkList::Clear()
{
    m_ByLinks.Clear();
    m_ByField.Clear();
    // Left standing, this count would keep the first lines added later out of the indexes.
    m_Indexed = 0;
    TStringList::Clear();
}

std::unique_ptr<TFieldLinkList> CopyFieldLinks(const TFieldLinkList& Links)
{
    auto copy = std::make_unique<TFieldLinkList>();
    for (int i = 0; i < Links.Count(); ++i)
        copy->AddLinks(Links.GetFieldAt(i), Links.GetLinksAt(i));
    return copy;
}

std::shared_ptr<const TFieldLinkList> TFieldLinkFiling::File(std::shared_ptr<const TFieldLinkList> List)
{
    const QString text = List->Text();
    if (std::shared_ptr<const TFieldLinkList> same = m_Lists.value(text).lock())
        return same;
    // Lists no calculation holds any more go once the filing has doubled since.
    if (m_Lists.size() >= m_PruneAt) {
        m_Lists.removeIf([](const auto& Entry) { return Entry.value().expired(); });
        // With 64 filed and 50 still held, the next pruning waits for 100 lists; with 20 held it
        // waits for 64. This spreads the cost of the scan over many insertions.
        m_PruneAt = std::max<qsizetype>(64, 2 * m_Lists.size());
    }
    m_Lists.insert(text, List);
    return List;
}

// --- Registering links -----------------------------------------------------------

QStringList FieldLinkEntries(const TFormulField* Field, const QString& Group, bool BareWithoutGroup)
{
    if (!Field || Field->SymbolList().isEmpty() || (Group.isEmpty() && !BareWithoutGroup))
        return {};
    QStringList entries = commaEntries(Field->SymbolList());
    if (!Group.isEmpty())
        for (QString& e : entries)
            e = Group + u'@' + e;
    return entries;
}

void AddFieldLinksBySymbols(TFieldLinkList& Links, const TFormulData& Data, const QStringList& Symbols,
                            const QString& Group)
{
    for (const QString& s : Symbols)
        registerFieldOrSwitches(Links, Data.Fields().FindByFullSymbol(s), Group, false);
}

void AddFieldLinksByNumbers(TFieldLinkList& Links, const TFormulData& Data, const QList<int>& FieldNos,
                            const QString& Group)
{
    // Every return of a form standing alike registers the same lines.
    if (const TLinkLines* kept = StageFieldLinks(&Data, FieldNos, Group)) {
        for (const auto& [field, links] : *kept)
            Links.AddLinks(field, links);
        return;
    }
    const int first = Links.Count();
    QList<const TFormulField*> read;
    for (int n : FieldNos) {
        const TFormulField* f = Data.FindField(QString::number(n));
        registerFieldOrSwitches(Links, f, Group, true);
        if (!f)
            continue;
        // These are the fields the kept lines were read from; switches are listed even where the
        // field registered under names of its own.
        read << f;
        for (int i = 0; i < f->SwitchCount(); ++i)
            read << f->GetSwitch(i);
    }
    TLinkLines lines;
    for (int i = first; i < Links.Count(); ++i)
        lines.append({Links.GetFieldAt(i), Links.GetLinksAt(i)});
    KeepStageFieldLinks(&Data, FieldNos, Group, lines, read);
}

void BuildFieldLinks(TFieldLinkList& Links, const TFormulData& Data)
{
    // Section name -> quoted full symbols, in the order the sections first appear.
    TStringList sections;
    for (const TFormulField* f : Data.Fields()) {
        if (f->SymbolList().isEmpty())
            continue;
        // Quoted because the symbols are joined with commas and split again by SetCommaText, which
        // would otherwise break one at a blank or comma.
        const QString quoted = u'"' + fullSymbolOf(*f) + u'"';
        const int i = sections.IndexOfName(f->Section());
        if (i < 0)
            sections.Add(f->Section() + u'=' + quoted);
        else
            sections.Put(i, sections[i] + u',' + quoted);
    }
    for (int i = 0; i < sections.Count(); ++i) {
        TStringList symbols;
        symbols.SetCommaText(sections.ValueFromIndex(i));
        AddFieldLinksBySymbols(Links, Data, symbols.ToStringList(), sections.Names(i));
    }
}

// --- Moving linked values ----------------------------------------------------------

void PushLinkedValue(const TFieldLinkList& Own, TFormulField& Field, const QList<TLinkPeer>& Peers)
{
    const QString links = Own.GetLinksOfField(fullSymbolOf(Field));
    if (links.isEmpty())
        return;
    // Read once, so each peer gets the same text even if a write sets off a change in Field.
    const QString value = Field.GetValueText();
    for (const TLinkPeer& peer : Peers) {
        if (!peer.Data || !peer.Links)
            continue;
        const QString target = peer.Links->FindFieldByLinks(links);
        if (target.isEmpty())
            continue;
        TFormulField* f = peer.Data->Fields().FindByFullSymbol(target);
        if (f && f != &Field)
            f->SetValue(value);
    }
}

void PushLinkedValues(const TFieldLinkList& Own, TFormulData& Data, const QList<TLinkPeer>& Peers)
{
    // Each field is read in its turn, so with Data among the peers a value written by an earlier
    // push can be carried on by a later one.
    for (TFormulField* f : Data.Fields())
        PushLinkedValue(Own, *f, Peers);
}

QString RankedLinkText(const QList<TRankedText>& Texts)
{
    // A blank never outranks a value, but one just typed is the user's clearing the field.
    const TRankedText* best = nullptr;
    // The strict comparison keeps the first of equal rank. Own "5" against Sub "7" gives "5"; a
    // Main "8" beats both; a Typed blank beats all three.
    for (const TRankedText& t : Texts)
        if ((!t.Text.isEmpty() || t.Rank == TLinkRank::Typed) && (!best || t.Rank < best->Rank))
            best = &t;
    return best ? best->Text : QString();
}

bool PullLinkedValue(const TFieldLinkList& Own, TFormulField& Field, const QList<TLinkPeer>& Peers,
                     const TFormulField* ChangedField)
{
    // A field in the middle of its calculation is left alone, so links that lead back to it end
    // here.
    if (Own.Count() == 0 || Field.Calculating())
        return false;
    const QString links = Own.GetLinksOfField(fullSymbolOf(Field));
    if (links.isEmpty())
        return false;
    const QString old = Field.GetValueText();
    // The field's present text competes too: a Sub or Sibling peer not just typed in fills it only
    // when it is blank, while a Main peer with a value replaces it.
    QList<TRankedText> texts{{TLinkRank::Own, old}};
    for (const TLinkPeer& peer : Peers) {
        if (!peer.Data || !peer.Links)
            continue;
        const QString target = peer.Links->FindFieldByLinks(links);
        if (target.isEmpty())
            continue;
        // The typed rank goes to the peer whose target is the changed field object itself, not to
        // one that merely shows the same text.
        const bool typed = ChangedField && peer.Data->Fields().FindByFullSymbol(target) == ChangedField;
        try {
            texts.append({typed ? TLinkRank::Typed : peer.Rank, peerFieldText(peer, target)});
        } catch (const std::exception&) {
            // an unreadable source is passed over
        }
    }
    const QString value = RankedLinkText(texts);
    // An equal text is not written, so two fields linked to each other stop passing the same value
    // round.
    if (value == old || &Field == ChangedField)
        return false;
    try {
        Field.SetValue(value);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void GetLinkedValues(const TFieldLinkList& Own, const TFormulData& Data, TStringList& List, bool IncludeEmpty)
{
    for (int i = 0; i < Own.Count(); ++i) {
        const TFormulField* f = Data.Fields().FindByFullSymbol(Own.GetFieldAt(i));
        QString value = f ? f->GetValueText() : QString();
        if (value.isEmpty() && !IncludeEmpty)
            continue;
        if (f && f->Kind() == fkDate)
            value = QString::number(f->GetDate(), 'g', 15);
        for (const QString& link : commaEntries(Own.GetLinksAt(i)))
            List.Add(link + u'=' + value);
    }
}

bool SetLinkedValues(const TFieldLinkList& Own, TFormulData& Data, const TStringList& List)
{
    bool result = false;
    for (int i = 0; i < Own.Count(); ++i) {
        // A link of a field this document lacks must not cost the fields after it their values.
        TFormulField* f = Data.Fields().FindByFullSymbol(Own.GetFieldAt(i));
        if (!f)
            continue;
        int found = -1;
        for (const QString& link : commaEntries(Own.GetLinksAt(i))) {
            int j = List.IndexOfName(link);
            if (j < 0)
                j = List.IndexOfName(QString(link).replace(u'@', u'_'));
            if (j >= 0 && (found < 0 || j < found))
                found = j;
        }
        if (found < 0)
            continue;
        const QString value = List.ValueFromIndex(found);
        if (f->Kind() == fkDate) {
            bool ok = false;
            const double d = value.trimmed().toDouble(&ok);
            // An empty text is no number either. Fields handled before the throw keep their new
            // values.
            if (!ok)
                throw EQORError(QStringLiteral("'%1' nie jest poprawną wartością zmiennoprzecinkową").arg(value));
            f->SetDate(d);
        } else {
            f->SetValue(value);
        }
        if (f->ChangedFlag())
            result = true;
    }
    return result;
}
