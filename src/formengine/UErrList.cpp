/*
 * Keeps the messages of a panel, the named procedures that go with them and the Ids the user has
 * hidden. TErrList holds each message in parallel lists of texts and records, with two hashes that
 * map an Id or a text to the position; Append, AddErr and Clear must keep all four in step. A
 * message stores the name of its procedure rather than the pointer, so the procedure has to be
 * registered before a new message can use it.
 */
#include "formengine/UErrList.h"

#include "foundation/UQORUtils.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

// ---- procedures

void TErrorProcList::Add(const QString& Name, TErrorProc Proc)
{
    m_names.append(Name);
    m_procs.push_back(Proc);
}

TErrorProc TErrorProcList::FindProc(const QString& Name) const
{
    // Names and procedures are parallel lists, so one index serves both. With a name registered
    // twice the earlier registration wins.
    for (int i = 0; i < Count(); ++i)
        if (m_names[i].compare(Name, Qt::CaseInsensitive) == 0)
            return m_procs[size_t(i)];
    return nullptr;
}

QString TErrorProcList::FindName(TErrorProc Proc) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_procs[size_t(i)] == Proc)
            return m_names[i];
    return {};
}

namespace {
TErrorProcList* g_procs = nullptr;

QString registeredName(TErrorProc Proc)
{
    return g_procs && Proc ? g_procs->FindName(Proc) : QString();
}
}

TErrorProcList* ErrorProcList()
{
    return g_procs;
}

void RegisterErrorProc(TErrorProc Proc, const QString& Name)
{
    if (!g_procs) {
        g_procs = new TErrorProcList;
        AddToAutoFreeList(g_procs);
    }
    g_procs->Add(Name, Proc);
}

// ---- one message

TErrRec::TErrRec(const QString& Id, const TArrayParams& Params, TErrorProc Proc, std::uint8_t Kind, const QString& Text)
    : Text(Text), Kind(Kind), Params(Params), Id(Id)
{
    if (Proc) {
        ErrorProcName = registeredName(Proc);
        if (ErrorProcName.isEmpty())
            throw EQORError(u"TErrRec.Create:Niezarejestrowana AErrorProc."_s);
    }
}

std::unique_ptr<TErrRec> TErrRec::CreateCopy(const QString& Id, const TArrayParams& Params, const QString& ProcName,
                                             std::uint8_t Kind, const QString& Text)
{
    // The default constructor is private, which rules out make_unique here. The procedure name is
    // taken as given, without a look in the registry.
    std::unique_ptr<TErrRec> rec(new TErrRec);
    rec->Id = Id;
    rec->Params = Params;
    rec->ErrorProcName = ProcName;
    rec->Kind = Kind;
    rec->Text = Text;
    return rec;
}

bool SameParams(const TArrayParams& A, const TArrayParams& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
        if (A[i].metaType() != B[i].metaType() || A[i].toString() != B[i].toString())
            return false;
    return true;
}

// ---- the list

int TErrList::IndexOfId(const QString& Id) const { return m_byId.value(Id.toUpper(), -1); }

int TErrList::IndexOfText(const QString& Text, std::uint8_t Kind) const
{
    // Entries with an equal key stand next to each other in a QMultiHash, so the walk ends at the
    // first other key.
    for (auto it = m_byText.constFind(Text); it != m_byText.cend() && it.key() == Text; ++it)
        if (m_recs[size_t(*it)]->Kind == Kind)
            return *it;
    return -1;
}

void TErrList::Append(std::unique_ptr<TErrRec> Rec)
{
    // Count() is still the index the record is about to get; the record is moved in last because
    // its Id and Text are read before.
    m_byId.insert(Rec->Id.toUpper(), Count());
    m_byText.insert(Rec->Text, Count());
    m_texts.append(Rec->Text);
    m_recs.push_back(std::move(Rec));
}

int TErrList::AddErr(const QString& Id, const QString& Text, const TArrayParams& Params, TErrorProc Proc,
                     std::uint8_t Kind)
{
    const QString id = Id.toUpper();
    if (const int i = IndexOfId(id); i >= 0) {
        TErrRec& rec = *m_recs[size_t(i)];
        if (m_texts[i] == Text && SameParams(rec.Params, Params) && rec.Kind == Kind)
            return -1;
        if (m_texts[i] != Text) {
            // Removes only the pair of old text and i, since another message of a different kind
            // may show the same text.
            m_byText.remove(m_texts[i], i);
            m_byText.insert(Text, i);
        }
        m_texts[i] = Text;
        rec.Text = Text;
        rec.Kind = Kind;
        // Unlike a new message, an update with an unregistered procedure does not throw; the name
        // just becomes empty.
        rec.ErrorProcName = registeredName(Proc);
        rec.Params = Params;
        return -1;
    }
    Append(std::make_unique<TErrRec>(id, Params, Proc, Kind, Text));
    return Count() - 1;
}

int TErrList::AddRec(std::unique_ptr<TErrRec> Rec)
{
    if (!Rec || IndexOfId(Rec->Id) >= 0 || IndexOfText(Rec->Text, Rec->Kind) >= 0)
        return -1;
    Append(std::move(Rec));
    return Count() - 1;
}

void TErrList::Assign(const TErrList& Source)
{
    if (&Source == this)
        return;
    for (int i = 0; i < Source.Count(); ++i) {
        const TErrRec& r = *Source.m_recs[size_t(i)];
        auto copy = TErrRec::CreateCopy(r.Id, r.Params, r.ErrorProcName, r.Kind, r.Text);
        // CreateCopy does not take the visibility, so without this line a hidden message would be
        // copied as visible.
        copy->Visible = r.Visible;
        AddRec(std::move(copy));
    }
}

bool TErrList::SameAs(const TErrList& Other) const
{
    if (Count() != Other.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TErrRec& a = *m_recs[size_t(i)];
        const TErrRec& b = *Other.m_recs[size_t(i)];
        if (m_texts[i] != Other.m_texts[i] || a.Id != b.Id || a.Text != b.Text || a.Kind != b.Kind
            || a.Visible != b.Visible || a.ErrorProcName != b.ErrorProcName || !SameParams(a.Params, b.Params))
            return false;
    }
    return true;
}

void TErrList::Clear()
{
    m_texts.clear();
    m_recs.clear();
    m_byId.clear();
    m_byText.clear();
}

void TErrList::SetVisible(const QString& Id, std::uint8_t Value)
{
    if (TErrRec* rec = Rec(IndexOfId(Id)))
        rec->Visible = Value;
}

// ---- hidden Ids

int TErrorIdList::Find(const QString& Id, bool& Found) const
{
    int lo = 0, hi = int(m_ids.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = m_ids[mid].compare(Id, Qt::CaseInsensitive);
        if (c == 0) {
            Found = true;
            return mid;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    Found = false;
    // lo is where Id belongs. For "D" in A, C, E: C is smaller, so lo becomes 2; E is greater, so
    // hi becomes 1; the result is 2, and Add inserts there to keep the order.
    return lo;
}

void TErrorIdList::Add(const QString& Id)
{
    bool found = false;
    const int at = Find(Id, found);
    if (!found)
        m_ids.insert(at, Id);
}

void TErrorIdList::Remove(const QString& Id)
{
    bool found = false;
    const int at = Find(Id, found);
    if (found)
        m_ids.removeAt(at);
}

bool TErrorIdList::Contains(const QString& Id) const
{
    bool found = false;
    Find(Id, found);
    return found;
}
