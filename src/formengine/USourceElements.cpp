/*
 * Keeps the elements of a parsed form definition, with their geometry, an index by symbol and a
 * look-up of help topics. Elements are built one by one, may hand their attribute block to another
 * element, and are then added to a list that records each one's place in Index. The list only
 * points at its elements; the definition deletes them through it when it is destroyed. Help topics
 * are found through a hash built on first request and dropped when the lines change.
 */
#include "formengine/USourceElements.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "formengine/UAliases.h"

namespace {

TReleasePictureProc& releasePictureProc()
{
    static TReleasePictureProc proc;
    return proc;
}

// Geometry stays defined for any input: sums that leave int are held at its ends.
int saturate(qint64 v)
{
    // Callers add in 64 bits, so the sum itself can't overflow: X1 = 2147483647 with W = 10 gives
    // 2147483656, held at 2147483647.
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The first corner set that is not at the origin is kept as set.
void setCorner(int& x, int& y, int& origX, int& origY, int newX, int newY)
{
    // On a fresh element, (10, 20) and then (30, 40) leaves the original at (10, 20). A first
    // corner of (0, 0) changes nothing here, so the next one is still recorded.
    if (x == 0 && y == 0 && origX == 0 && origY == 0) {
        origX = newX;
        origY = newY;
    }
    x = newX;
    y = newY;
}

} // namespace

void SetReleasePictureProc(TReleasePictureProc Proc)
{
    releasePictureProc() = std::move(Proc);
}

TSourceElement::TSourceElement(TSourceKind kind) : m_kind(kind)
{
    Color = clNone;
    FillColor = clNone;
}

TSourceElement::~TSourceElement()
{
    // PictureName is outside the block AssignTo moves, so the use stays with this element and is
    // given back once, here.
    if (!PictureName.isEmpty() && releasePictureProc())
        releasePictureProc()(PictureName);
}

void TSourceElement::AssignTo(TSourceElement& Dest)
{
    if (&Dest == this)
        return;
    static_cast<TSourceAttributes&>(Dest) = std::move(static_cast<TSourceAttributes&>(*this));
    // A move leaves plain numbers as they were; this resets them too. Colours become 0, not the
    // clNone the constructor sets.
    ClearData();
}

void TSourceElement::ClearData()
{
    static_cast<TSourceAttributes&>(*this) = TSourceAttributes();
}

void TSourceElement::Normalize()
{
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    if (X2 < X1)
        std::swap(X1, X2);
}

void TSourceElement::SetP1(int X, int Y)
{
    setCorner(X1, Y1, OrigX1, OrigY1, X, Y);
}

void TSourceElement::SetP2(int X, int Y)
{
    setCorner(X2, Y2, OrigX2, OrigY2, X, Y);
}

void TSourceElement::SetWidth(int W)
{
    // Both edges count as inside: X1 = 10 and W = 5 give X2 = 14, and GetWidth returns 14 - 10 + 1
    // = 5.
    X2 = saturate(qint64(X1) + W - 1);
}

void TSourceElement::SetHeight(int H)
{
    Y2 = saturate(qint64(Y1) + H - 1);
}

int TSourceElement::GetWidth() const
{
    return saturate(qint64(X2) - X1 + 1);
}

int TSourceElement::GetHeight() const
{
    return saturate(qint64(Y2) - Y1 + 1);
}

TSourceElementList::TSourceElementList()
{
    m_symbols.SetSorted(true);
    m_symbols.SetDuplicates(TDuplicates::dupAccept);
}

TSourceElementList::~TSourceElementList()
{
    // Reaches into every element still listed, so they must outlive the list or be taken out
    // first.
    FreeParseData();
}

int TSourceElementList::AddElement(TSourceElement* E)
{
    if (!E)
        return -1;
    E->Index = int(m_items.size());
    m_items.append(E);
    m_maxPage = std::max(m_maxPage, E->Page);
    // Indexed under the symbol held now; a later change of Symbol does not move the entry.
    if (!E->Symbol.isEmpty())
        m_symbols.AddObject(E->Symbol, E);
    return int(m_items.size()) - 1;
}

void TSourceElementList::AddElements(const QList<TSourceElement*>& Elements)
{
    QList<std::pair<QString, TObject*>> symbols;
    for (TSourceElement* e : Elements) {
        if (!e)
            continue;
        e->Index = int(m_items.size());
        m_items.append(e);
        m_maxPage = std::max(m_maxPage, e->Page);
        if (!e->Symbol.isEmpty())
            symbols.append({e->Symbol, e});
    }
    m_symbols.AddObjects(symbols);
}

TSourceElement* TSourceElementList::GetElement(int I) const
{
    if (I < 0 || I >= m_items.size())
        ListIndexError(I);
    return m_items[I];
}

void TSourceElementList::Clear()
{
    m_items.clear();
    m_symbols.Clear();
    m_maxPage = 0;
}

void TSourceElementList::FreeParseData()
{
    for (TSourceElement* e : std::as_const(m_items))
        e->ParseData.reset();
}

void TSourceElementList::FreeElements()
{
    FreeParseData();
    // The list is emptied before the first delete, so it never holds pointers to deleted elements.
    const QList<TSourceElement*> items = std::exchange(m_items, {});
    Clear();
    for (TSourceElement* e : items) {
        const std::unique_ptr<TSourceElement> owned(e);
    }
}

TFormDefinition::~TFormDefinition()
{
    m_elements.FreeElements();
}

bool TFormDefinition::Holds(const TSourceElement* E) const
{
    // Elements of two definitions can share an Index, so the pointer at that place decides.
    return E && E->Index >= 0 && E->Index < m_elements.Count() && m_elements[E->Index] == E;
}

// --- Help index -------------------------------------------------------------------------------

QString THelpIndex::lookupKey(const QString& Name) const
{
    return CaseSensitive() ? Name : CaseFoldedKey(Name);
}

const THelpIndex::TLookup& THelpIndex::lookup() const
{
    if (m_lookup && m_lookupCaseSensitive == CaseSensitive())
        return *m_lookup;
    auto made = std::make_shared<TLookup>();
    made->reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        const QString& line = Strings(i);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = lookupKey(line.left(eq));
        // The first of several equal names wins: "A=1" before "A=2" gives "1".
        if (!made->contains(key))
            made->insert(key, i);
    }
    m_lookup = std::move(made);
    m_lookupCaseSensitive = CaseSensitive();
    return *m_lookup;
}

QString THelpIndex::Topic(const QString& FullSymbol) const
{
    if (Count() == 0)
        return {};
    const TLookup& names = lookup();
    const auto it = names.constFind(lookupKey(FullSymbol));
    return it == names.cend() ? QString() : ValueFromIndex(*it);
}

void THelpIndex::AssignIndex(const THelpIndex& Other)
{
    if (&Other == this)
        return;
    Assign(Other);
    // The look-up names lines by their place: a sorted list may have put them elsewhere.
    if (!Sorted() && CaseSensitive() == Other.CaseSensitive()) {
        Other.lookup();
        // Must follow Assign, since Changing drops the look-up.
        m_lookup = Other.m_lookup;
        m_lookupCaseSensitive = Other.m_lookupCaseSensitive;
    }
}

void THelpIndex::Changing()
{
    TStringList::Changing();
    m_lookup.reset();
}
