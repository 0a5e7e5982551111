/*
 * Turns the text of a page set into sheets of paper and form pages, and writes such a text back.
 * Parsing fills two lists: page records, and sheets that refer to their pages by id, so both lists
 * must be rebuilt together. A page record keeps its own position, angle and selection, and hands
 * them to an on-screen panel when it has one, so it also works without a panel. Each sheet carries
 * state bits too, and setting one of them may clear others that contradict it.
 */
#include "printing/ULogPages.h"

#include <QStringList>

#include <cmath>

#include "formview/UFormulPanel.h"
#include "foundation/UQORUtils.h"

using namespace Qt::StringLiterals;

// --- TPagesRec --------------------------------------------------------------------------

TPagesRec::TPagesRec(int AId, double AAngle, int APageNo) : Id(AId), PageNo(APageNo)
{
    SetAngle(AAngle);
}

TFormulPanel* TPagesRec::Panel() const
{
    return FPanel.get();
}

void TPagesRec::SetAngle(double Value)
{
    Angle = NormalizeAngle(Value);
    if (TFormulPanel* panel = Panel())
        panel->SetAngle(Angle);
}

// The record is the master here: a newly attached panel takes the record's angle and position,
// while selection is not passed on. Attaching the same panel again changes nothing, and nullptr
// detaches.
void TPagesRec::SetPanel(TFormulPanel* Value)
{
    if (Value == Panel())
        return;
    FPanel = Value;
    if (Value) {
        Value->SetAngle(Angle);
        Value->SetLeft(Left);
        Value->SetTop(Top);
    }
}

// While a panel is attached its own state counts; the Selected field answers only without one.
bool TPagesRec::GetSelected() const
{
    if (TFormulPanel* panel = Panel())
        return panel->Selected();
    return Selected;
}

void TPagesRec::SetSelected(bool Value)
{
    Selected = Value;
    if (TFormulPanel* panel = Panel())
        panel->SetSelected(Value);
}

// Angle and Selected survive, so a panel attached later starts at the top left corner with the
// same turn.
void TPagesRec::ResetPosition()
{
    X = Y = Left = Top = BaseX = BaseY = 0;
    FPanel.clear();
    Placed = false;
}

// --- TPagesList -------------------------------------------------------------------------

TPagesRec* TPagesList::FindPage(int Id) const
{
    for (const auto& p : FItems)
        if (p->Id == Id)
            return p.get();
    return nullptr;
}

// The list owns the page; the returned pointer stays good while further pages are added, because
// only the owning pointers move.
TPagesRec* TPagesList::Add(std::unique_ptr<TPagesRec> Page)
{
    FItems.push_back(std::move(Page));
    return FItems.back().get();
}

// --- TLogPagesRec -----------------------------------------------------------------------

namespace {
// Bits that setting a bit clears.
std::uint16_t ClearedWith(int Bit)
{
    auto bits = [](std::initializer_list<int> list) {
        std::uint16_t m = 0;
        for (int b : list)
            m = std::uint16_t(m | (1u << b));
        return m;
    };
    switch (Bit) {
    case ssFitWidth:
    case ssFitHeight:
        return bits({ssFitPage, ssFitProportional});
    case ssFitPage:
        return bits({ssFitWidth, ssFitHeight, ssFitProportional});
    case ssMoveLeft:
        return bits({ssMoveRight});
    case ssMoveRight:
        return bits({ssMoveLeft});
    case ssMoveTop:
        return bits({ssNoAdjustment});
    case ssNoAdjustment:
        return bits({ssMoveTop});
    case ssFitProportional:
        return bits({ssFitWidth, ssFitHeight, ssFitPage});
    default:
        return 0;
    }
}
}

TLogPagesRec::TLogPagesRec(int ANumber, const QList<int>& APageIds) : Number(ANumber), PageIds(APageIds) {}

// Contradicting bits go first, then the new one is set: fit page after fit width leaves only fit
// page of the two. Numbers outside 0 to 15 are ignored.
void TLogPagesRec::SetState(int Bit)
{
    if (Bit < 0 || Bit >= 16)
        return;
    States = std::uint16_t(States & ~ClearedWith(Bit));
    States = std::uint16_t(States | (1u << Bit));
}

void TLogPagesRec::ClearState(int Bit)
{
    if (Bit < 0 || Bit >= 16)
        return;
    States = std::uint16_t(States & ~(1u << Bit));
}

// --- TLogPagesList ----------------------------------------------------------------------

TLogPagesList::TLogPagesList() = default;

TLogPagesList::~TLogPagesList()
{
    FPages.Clear();
    FSheets.clear();
}

// Searches by sheet number, not by index; after SetText the numbers start at 1, so sheet 1 is at
// index 0. Gives nullptr when there is none.
TLogPagesRec* TLogPagesList::FindSheet(int Number) const
{
    for (const auto& s : FSheets)
        if (s->Number == Number)
            return s.get();
    return nullptr;
}

TLogPagesRec* TLogPagesList::Add(std::unique_ptr<TLogPagesRec> Sheet)
{
    FSheets.push_back(std::move(Sheet));
    return FSheets.back().get();
}

void TLogPagesList::Clear()
{
    FPages.Clear();
    FSheets.clear();
    // With the text forgotten too, setting the same page set again parses it instead of returning
    // early.
    FText.clear();
}

// Blanks end an item just as the separator does. BracketsHold protects only blanks inside square
// brackets; a separator still splits there. "1, 2," with a comma gives "1", "2" and an empty item.
QStringList SplitDelimited(const QString& Text, QChar Separator, bool BracketsHold)
{
    QStringList items;
    const qsizetype n = Text.size();
    auto blank = [&](qsizetype i) { return i < n && Text[i] != QChar(0) && Text[i] <= u' '; };
    qsizetype i = 0;
    while (blank(i))
        ++i;
    while (i < n) {
        const qsizetype start = i;
        bool inBracket = false;
        while (i < n && (Text[i] > u' ' || (inBracket && Text[i] != QChar(0))) && Text[i] != Separator) {
            if (BracketsHold && Text[i] == u'[')
                inBracket = true;
            else if (Text[i] == u']')
                inBracket = false;
            ++i;
        }
        items << Text.mid(start, i - start);
        while (blank(i))
            ++i;
        if (i < n && Text[i] == Separator) {
            // A separator at the very end stands for one more, empty item, which the outer loop
            // would no longer reach.
            if (i + 1 == n)
                items << QString();
            do
                ++i;
            while (blank(i));
        }
    }
    return items;
}

namespace {
// Marks characters to drop after the scan. The scan turns unknown characters into blanks, so this
// one cannot come from the text itself.
constexpr QChar kDeleted = QChar(1);

void ReplaceAll(QString& R, const QString& From, const QString& To)
{
    R.replace(From, To);
}

// Angles after "A=" are written with a point; anything else counts as no turn.
double ReadAngle(const QString& Text)
{
    bool ok = false;
    const double v = Text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}
}

// Normalises a copy of the text, then splits it into sheets at "," and into pages at ";". "1,S
// [2,,4]" becomes "1,S[2;0;4]": sheet 1 has page 1, sheet 2 waits and has pages 2, 0 and 4 with
// ids 2 to 4.
void TLogPagesList::SetText(const QString& Text)
{
    // The same text keeps the existing records with their positions and panels; a different one
    // replaces them all, so older record pointers must not be used afterwards.
    if (Text == FText)
        return;
    QString R = Text;

    // Blanks around separators and after brackets carry no meaning.
    for (;;) {
        // One round is not enough: three blanks in a row become two, and only the next round
        // leaves one.
        const QString before = R;
        ReplaceAll(R, u"  "_s, u" "_s);
        ReplaceAll(R, u", "_s, u","_s);
        ReplaceAll(R, u" ,"_s, u","_s);
        ReplaceAll(R, u"[ "_s, u"["_s);
        if (R == before)
            break;
    }
    // Brackets that touch are separate sheets: "[1,2][3,4]" gives two.
    ReplaceAll(R, u"]["_s, u"],["_s);

    // Inside brackets items are pages of one sheet (";"), outside sheets (",").
    bool inBracket = false;
    bool sMark = false;
    for (QChar& c : R) {
        const char16_t u = c.unicode();
        if (u == u'[' || u == u'(' || u == u'{') {
            c = u'[';
            inBracket = true;
        } else if (u == u']' || u == u')' || u == u'}') {
            c = u']';
            inBracket = false;
        } else if (u == u'S') {
            sMark = true;
        } else if ((u >= u'0' && u <= u'9') || u == u'A' || u == u'=') {
            // A number ends the reach of "S", so in "S1 2" the blank separates two sheets again.
            sMark = false;
        } else if (u == u',' || u == u' ') {
            if (sMark) {
                c = kDeleted;   // "S" joins the item that follows it
                sMark = false;
            } else {
                c = inBracket ? u';' : u',';
            }
        } else {
            c = u' ';
        }
    }
    R.remove(kDeleted);
    // Needed a second time, because the scan has just made new blanks: "1,x2" is "1, 2" by now.
    ReplaceAll(R, u", "_s, u","_s);
    ReplaceAll(R, u" ,"_s, u","_s);
    ReplaceAll(R, u"[;"_s, u"[0;"_s);
    ReplaceAll(R, u"[ "_s, u"["_s);
    // Every empty place between two pages of a sheet is a blank page, as the
    // first and the last are: booklets of four or more pages a side have
    // several in a row, and dropping them would move the pages after them.
    while (R.contains(u";;"_s))
        ReplaceAll(R, u";;"_s, u";0;"_s);
    // Otherwise "1,2," would produce a third sheet without pages.
    if (R.endsWith(u','))
        R.chop(1);

    Clear();
    // Must follow Clear, which empties FText.
    FText = Text.toUpper();

    // Ids run on through all sheets, so a page number used twice gets two records, each with its
    // own position and angle.
    int nextId = 1;
    // Lives outside the sheet loop, so an angle that closes one sheet item still turns the first
    // page of the next.
    double pendingAngle = 0;
    // A blank left inside brackets is an empty place, not the end of the sheet.
    const QStringList items = SplitDelimited(R, u',', true);
    for (int number = 1; number <= items.size(); ++number) {
        QList<int> ids;
        bool wait = false;
        for (QString token : SplitDelimited(items[number - 1], u';')) {
            // "S" stands before the bracket and has to come off first; one such mark makes the
            // whole sheet wait.
            if (token.startsWith(u'S')) {
                wait = true;
                token.remove(0, 1);
            }
            while (token.startsWith(u'['))
                token.remove(0, 1);
            while (token.endsWith(u']'))
                token.chop(1);
            if (token.startsWith(u"A="_s)) {
                pendingAngle = ReadAngle(token.mid(2));
                continue;
            }
            bool ok = true;
            // An empty place becomes page number 0, a blank page; a token that is no number adds
            // no page.
            const int pageNo = token.isEmpty() ? 0 : token.toInt(&ok);
            if (ok) {
                auto page = std::make_unique<TPagesRec>(nextId++, 0, pageNo);
                if (pendingAngle != 0)
                    page->SetAngle(pendingAngle);
                ids << page->Id;
                FPages.Add(std::move(page));
            }
            // An angle serves just the one token after it, even if that token gave no page.
            pendingAngle = 0;
        }
        auto sheet = std::make_unique<TLogPagesRec>(number, ids);
        sheet->Wait = wait;
        Add(std::move(sheet));
    }
}

// Rebuilds the text from the sheets rather than from FText. Sheets without pages are left out, so
// "1,,2" comes back as "1,2".
void TLogPagesList::GetText(QString& Text) const
{
    Text.clear();
    for (int i = 0; i < Count(); ++i) {
        const TLogPagesRec* sheet = GetSheet(i);
        if (sheet->PageIds.isEmpty())
            continue;
        if (i > 0)
            Text += u',';
        if (sheet->Wait)
            Text += u"S "_s;
        const bool several = sheet->PageIds.size() > 1;
        if (several)
            Text += u'[';
        for (int j = 0; j < sheet->PageIds.size(); ++j) {
            if (j > 0)
                Text += u',';
            if (const TPagesRec* page = FPages.FindPage(sheet->PageIds[j]))
                Text += QString::number(page->PageNo);
        }
        if (several)
            Text += u']';
    }
}

QString TLogPagesList::GetText() const
{
    QString text;
    GetText(text);
    return text;
}
