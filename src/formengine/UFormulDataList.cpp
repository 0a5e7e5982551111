/*
 * Keeps a set of form documents ordered by ID, lets callers look them up, and turns the IDs stored
 * in them into links between documents. AddData and RemoveData keep the list entry and the
 * document's m_DataList pointer in step, so a document belongs to one list at a time.
 * ResolveDataIDs runs once the documents are filed, because it finds link targets through
 * FindByID. It takes out main links that lead round in a circle and stores them as IDs, which
 * MainCycles turns back into documents on request.
 */
#include "formengine/UFormulDataList.h"

#include <QHash>

#include <algorithm>
#include <vector>

#include "formengine/UAliases.h"
#include "formengine/UFormulData.h"

// --- Sub- and linked documents ------------------------------------------------------------

TSubDatas::TSubDatas()
{
    // Several entries may share one string here, so a document is located by its pointer and not
    // by its text.
    SetSorted(true);
    SetDuplicates(TDuplicates::dupAccept);
}

TFormulData* TSubDatas::GetData(int I) const { return static_cast<TFormulData*>(Objects(I)); }

int TSubDatas::IndexOfData(const TFormulData* Document) const { return Document ? IndexOfObject(Document) : -1; }

// --- Temporary document list ---------------------------------------------------------------

int TTempFormulList::AddOnce(TFormulData* Document)
{
    // The set answers the membership test without a scan, while m_items keeps the order of adding.
    // Both must change together. The result is the new position, or -1 for null or a document
    // already held.
    if (!Document || m_index.contains(Document))
        return -1;
    m_index.insert(Document);
    m_items.append(Document);
    return int(m_items.size()) - 1;
}

void TTempFormulList::Clear()
{
    m_items.clear();
    m_index.clear();
}

bool TTempFormulList::Contains(const TFormulData* Document) const { return m_index.contains(Document); }

// --- Set list --------------------------------------------------------------------------------

TFormulDataList::TFormulDataList()
{
    SetSorted(true);
    SetDuplicates(TDuplicates::dupIgnore);
}

TFormulDataList::~TFormulDataList()
{
    // Documents may outlive the list, so each one still pointing here is detached first; Clear
    // does not touch m_DataList. The documents must still be alive at this point, since they are
    // read.
    for (int i = Count() - 1; i >= 0; --i)
        if (TFormulData* d = GetData(i); d->m_DataList == this)
            d->m_DataList = nullptr;
    Clear();
}

int TFormulDataList::AddData(TFormulData* Document)
{
    if (!Document)
        return -1;
    int i = 0;
    // Filing a second document under an ID would later let the first one be
    // removed in its place.
    if (Find(Document->ID(), i))
        return GetData(i) == Document ? i : -1;
    // This comes after the ID check, so a document refused for a taken ID stays in the list it was
    // in.
    if (Document->m_DataList && Document->m_DataList != this)
        Document->m_DataList->RemoveData(Document);
    i = AddObject(Document->ID(), Document);
    Document->m_DataList = this;
    return i;
}

void TFormulDataList::RemoveData(TFormulData* Document)
{
    if (!Document)
        return;
    int i = 0;
    // The entry is looked up by the document's present ID, and the pointer comparison keeps
    // another document filed under that ID from being deleted instead.
    if (Find(Document->ID(), i) && GetData(i) == Document)
        Delete(i);
    if (Document->m_DataList == this)
        Document->m_DataList = nullptr;
}

TFormulData* TFormulDataList::FindByID(const QString& ID) const
{
    int i = 0;
    return Find(ID, i) ? GetData(i) : nullptr;
}

QString TFormulDataList::FreeID(const QString& Given) const
{
    // Holds the number to try first for this name, so repeated calls don't probe all taken numbers
    // again. With A~2 and A~3 filed, FreeID("A") stops at 4 and returns "A~4". Nothing is
    // reserved: until that ID is filed, the next call returns it again.
    int& n = m_FreeFrom[Given.toCaseFolded()];
    // A new hash entry starts at 0 and Delete may store less than 2, so the lower bound is applied
    // on each call.
    for (n = std::max(n, 2);; ++n)
        if (QString id = Given + u'~' + QString::number(n); !FindByID(id))
            return id;
}

void TFormulDataList::Delete(int Index)
{
    // The ID is copied first because the entry is gone after the base call.
    const QString id = Strings(Index);
    TStringList::Delete(Index);
    // The last tilde counts, as the name itself may contain one: "A~2~3" is number 3 of the name
    // "A~2".
    const qsizetype tilde = id.lastIndexOf(u'~');
    if (tilde < 0 || m_FreeFrom.isEmpty())
        return;
    bool number = false;
    const int n = id.mid(tilde + 1).toInt(&number);
    // Lowers the start so that the freed number is found again: with 4 stored for A, deleting A~2
    // sets it to 2. Names FreeID was never asked about have no entry and need none.
    if (const auto it = m_FreeFrom.find(id.left(tilde).toCaseFolded()); number && it != m_FreeFrom.end())
        *it = std::min(*it, n);
}

void TFormulDataList::Clear()
{
    TStringList::Clear();
    m_FreeFrom.clear();
}

int TFormulDataList::TopLevelCount() const
{
    // While frozen, the stored count is returned even if documents have been added, removed or
    // linked since.
    if (m_FrozenTopLevel >= 0)
        return m_FrozenTopLevel;
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        const TFormulData* d = GetData(i);
        if (!d->FormSymbol().isEmpty() && d->MainDataCount() == 0)
            ++count;
    }
    return count;
}

void TFormulDataList::FreezeTopLevelCount(bool Frozen)
{
    if (Frozen) {
        // Calls nest, and only the outermost one counts. TopLevelCount must run while
        // m_FrozenTopLevel is still negative, or it would return the stored value. After true,
        // true, false the count is still frozen; the second false releases it. A surplus false is
        // ignored.
        if (m_FreezeDepth++ == 0)
            m_FrozenTopLevel = TopLevelCount();
    } else if (m_FreezeDepth > 0 && --m_FreezeDepth == 0) {
        m_FrozenTopLevel = -1;
    }
}

TFormulData* TFormulDataList::FindByAlias(const QString& Alias) const
{
    // The first match in ID order wins. An empty Alias matches the first document that has none.
    for (int i = 0; i < Count(); ++i)
        if (GetData(i)->GetAlias().compare(Alias, Qt::CaseInsensitive) == 0)
            return GetData(i);
    return nullptr;
}

TFormulData* TFormulDataList::FindBySymbol(const QString& Symbol) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetData(i)->FormSymbol().compare(Symbol, Qt::CaseInsensitive) == 0)
            return GetData(i);
    return nullptr;
}

TFormulData* TFormulDataList::FindBySymbolAndAlias(const QString& Symbol, const QString& Alias) const
{
    for (int i = 0; i < Count(); ++i) {
        TFormulData* d = GetData(i);
        if (d->FormSymbol().compare(Symbol, Qt::CaseInsensitive) == 0
            && d->GetAlias().compare(Alias, Qt::CaseInsensitive) == 0)
            return d;
    }
    return nullptr;
}

TFormulData* TFormulDataList::GetData(int I) const
{
    return I >= 0 && I < Count() ? static_cast<TFormulData*>(Objects(I)) : nullptr;
}

int TFormulDataList::IndexOfData(const TFormulData* Document) const
{
    return Document ? IndexOfObject(Document) : -1;
}

namespace {
// The groups of documents reached from From through main documents whose main documents
// lead back to each of them (strongly connected, more than one document), each group's
// links among its own in the order they go round from the group's first document in Order.
// Tarjan's search on a stack of our own: linear in the links, whatever the set's depth.
QList<QList<TMainLink>> mainCircles(const QList<TFormulData*>& From, const QHash<const TFormulData*, int>& Order)
{
    struct TNode {
        int Index;
        int Low;
        bool OnStack = true;
    };
    QHash<const TFormulData*, TNode> nodes;
    std::vector<TFormulData*> open;   // documents whose group is not yet closed
    struct TFrame {
        TFormulData* Doc;
        int Next = 0;
    };
    QList<QList<TFormulData*>> groups;
    for (TFormulData* start : From) {
        if (nodes.contains(start))
            continue;
        std::vector<TFrame> calls;
        const auto enter = [&](TFormulData* Doc) {
            const int index = int(nodes.size());
            nodes.insert(Doc, {index, index});
            open.push_back(Doc);
            calls.push_back({Doc});
        };
        enter(start);
        while (!calls.empty()) {
            TFrame& top = calls.back();
            // Next remembers how far this document's main documents have been followed, so the
            // walk resumes there when the frame is on top again.
            if (top.Next < top.Doc->MainDataCount()) {
                TFormulData* main = top.Doc->GetMainData(top.Next++);
                if (!main)
                    continue;
                const auto it = nodes.constFind(main);
                if (it == nodes.cend()) {
                    // Pushing a frame may move the vector's storage, so top must not be used after
                    // this call.
                    enter(main);
                } else if (it->OnStack) {
                    // Only a document still open can share a group with this one; a closed group
                    // cannot lead back here.
                    const int index = it->Index;
                    TNode& node = nodes[top.Doc];
                    node.Low = std::min(node.Low, index);
                }
                continue;
            }
            TFormulData* doc = top.Doc;
            calls.pop_back();
            const TNode node = nodes.value(doc);
            if (!calls.empty()) {
                TNode& caller = nodes[calls.back().Doc];
                caller.Low = std::min(caller.Low, node.Low);
            }
            // Low equal to Index marks the document its group was entered by. For A to B to A, A
            // gets index 0 and B index 1; B sees A open and its Low becomes 0, so B stays open. A
            // then closes the group and takes both off the stack.
            if (node.Low != node.Index)
                continue;
            QList<TFormulData*> group;
            TFormulData* member = nullptr;
            do {
                member = open.back();
                open.pop_back();
                nodes[member].OnStack = false;
                group << member;
            } while (member != doc);
            // A document linked only to itself forms a group of one and is dropped here;
            // ResolveDataIDs records that case itself.
            if (group.size() > 1)
                groups << group;
        }
    }
    QList<QList<TMainLink>> circles;
    for (const QList<TFormulData*>& group : std::as_const(groups)) {
        const QSet<const TFormulData*> in(group.cbegin(), group.cend());
        TFormulData* first = *std::min_element(group.cbegin(), group.cend(), [&](TFormulData* A, TFormulData* B) {
            // A document missing from Order counts as -1 and so comes before those in the set.
            return Order.value(A, -1) < Order.value(B, -1);
        });
        // Round from the first: each document's links inside the group, then the first of
        // its main documents not yet passed.
        QList<TMainLink> links;
        QSet<const TFormulData*> passed{first};
        std::vector<TFormulData*> next{first};
        while (!next.empty()) {
            TFormulData* doc = next.back();
            next.pop_back();
            std::vector<TFormulData*> ahead;
            for (int i = 0; i < doc->MainDataCount(); ++i) {
                TFormulData* main = doc->GetMainData(i);
                if (!in.contains(main))
                    continue;
                links << TMainLink{doc, main};
                if (!passed.contains(main)) {
                    // Marking on pushing, not on popping, means each document is visited once and
                    // its links are listed once.
                    passed.insert(main);
                    ahead.push_back(main);
                }
            }
            // Pushed in reverse so that the first main document is on top and comes next.
            next.insert(next.end(), ahead.rbegin(), ahead.rend());
        }
        circles << links;
    }
    return circles;
}
}   // namespace

QString TakenIDVariable() { return QStringLiteral("TakenID"); }

void TFormulDataList::ResolveDataIDs()
{
    // An empty ID is one like any other: two documents read with it hold it both.
    QSet<QString> taken;
    // An ID named in any document's TakenID variable is ambiguous for the whole set, so links to
    // it resolve to nothing. All must be collected before the first lookup.
    for (int i = 0; i < Count(); ++i)
        if (const QVariant id = GetData(i)->GetVariable(TakenIDVariable()); id.isValid())
            taken.insert(id.toString().toCaseFolded());
    // An empty link names no document.
    const auto findUnique = [&](const QString& ID) {
        return ID.isEmpty() || taken.contains(ID.toCaseFolded()) ? nullptr : FindByID(ID);
    };
    // Each circle found, with the place in the set of the document it starts from.
    std::vector<std::pair<int, QList<TMainLink>>> circles;
    QList<TFormulData*> linked;
    QHash<const TFormulData*, int> order;
    for (int i = 0; i < Count(); ++i) {
        TFormulData* d = GetData(i);
        order.insert(d, i);
        // Documents that already have a main document keep their links; their stored main IDs are
        // not read again.
        if (d->MainDataCount() == 0) {
            for (int k = 0; k < d->MainDataIDCount(); ++k) {
                TFormulData* main = findUnique(d->GetMainDataID(k));
                // A link to itself is never made, only recorded as a circle of one.
                if (main == d)
                    circles.push_back({i, {TMainLink{d, d}}});
                else
                    d->AddMainData(main);
            }
            if (d->MainDataCount() > 0)
                linked << d;
        }
        for (int k = 0; k < d->LinkedDataIDCount(); ++k)
            d->AddLinkedData(findUnique(d->GetLinkedDataID(k)));
    }
    // A circle needs a link made now: one of them starts from a document just linked.
    for (const QList<TMainLink>& links : mainCircles(linked, order)) {
        // All circles were computed before this loop starts, so unlinking does not disturb the
        // search.
        for (const TMainLink& link : links)
            link.Document->UnlinkMainData(link.Main);
        circles.push_back({order.value(links.first().Document), links});
    }
    // Self-links were recorded before the larger circles, so sorting restores set order. For equal
    // places the self-link stays first.
    std::stable_sort(circles.begin(), circles.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    // IDs are stored instead of pointers, so a document that leaves the set later leaves nothing
    // dangling here.
    m_MainCycles.clear();
    for (const auto& [first, links] : circles) {
        QList<std::pair<QString, QString>> ids;
        for (const TMainLink& link : links)
            ids.append({link.Document->ID(), link.Main->ID()});
        m_MainCycles << ids;
    }
}

QList<QList<TMainLink>> TFormulDataList::MainCycles() const
{
    QList<QList<TMainLink>> circles;
    for (const auto& ids : m_MainCycles) {
        QList<TMainLink> links;
        for (const auto& [document, main] : ids) {
            TMainLink link{FindByID(document), FindByID(main)};
            // A link is dropped when either end is no longer in the set, and a circle with no
            // links left is omitted.
            if (link.Document && link.Main)
                links << link;
        }
        if (!links.isEmpty())
            circles << links;
    }
    return circles;
}

bool HasAliases(const TFormulData* Document)
{
    return Document && Document->Aliases() && Document->Aliases()->AliasCount() > 0;
}

bool TakesAttachment(const TFormulData& Main, const TFormulData& Attachment)
{
    // A main document without aliases takes any attachment. Otherwise the attachment's alias must
    // lead to its own form symbol: if alias X targets F1, an attachment with alias X and symbol f1
    // is taken, one with symbol F2 is not.
    if (!HasAliases(&Main))
        return true;
    const QString alias = Attachment.GetAlias();
    return !alias.isEmpty()
        && Main.Aliases()->GetAliasTarget(alias).compare(Attachment.FormSymbol(), Qt::CaseInsensitive) == 0;
}
