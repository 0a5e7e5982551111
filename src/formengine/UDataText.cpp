#include "formengine/UDataText.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "formengine/UDataTransfer.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFieldText.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "formengine/USubSymbolList.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UQORUtils.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;

namespace {

const QChar kLineBreakByte = QChar(char16_t(0x02D9));   // byte 255 of Windows-1250
// A "˙" of the text itself cannot go out as byte 255, which reads back as a line break: it
// goes out as byte 0x98, one Windows-1250 leaves unused, and comes back as "˙".
const QChar kOwnDotAboveByte = QChar(char16_t(0x0098));

// Message types of the document's list.
constexpr std::uint8_t kBadPrintDateType = 9;
constexpr std::uint8_t kUnknownFieldType = 11;
constexpr std::uint8_t kStoredMessageType0 = 6;   // ERR0 .. ERR3 give 6 .. 9

const QString kParamSection = u"[PARAM]"_s;
const QString kFieldSection = u"[FormulData]"_s;

// Lines of one text named one by one in the document's messages; past them, one message
// counts the rest, so that a text of any size costs its messages linearly.
constexpr int kNamedLines = 100;

QString flag(bool Value) { return Value ? u"1"_s : u"0"_s; }

// "key=value" split at the first "="; a line without one has no key and is passed over.
void splitPair(const QString& Line, QString& Key, QString& Value)
{
    const qsizetype eq = Line.indexOf(u'=');
    Key = eq < 0 ? QString() : Line.left(eq);
    Value = eq < 0 ? QString() : Line.mid(eq + 1);
}

// A field key in capitals. A letter whose capital Windows-1250 lacks (the micro sign's
// is Greek) stays as written: the key must survive the data file's code page.
QString upperKey(const QString& Key)
{
    QString out = Key;
    for (QChar& c : out) {
        const QChar upper = c.toUpper();
        if (Codec1250::charToByte(upper.unicode()) >= 0 || Codec1250::charToByte(c.unicode()) < 0)
            c = upper;
    }
    return out;
}

// Numbers of the [PARAM] block are read leniently: anything else is 0.
int lenientInt(const QString& Text)
{
    bool ok = false;
    const int n = Text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

std::uint8_t lenientByte(const QString& Text)
{
    const int n = lenientInt(Text);
    return n >= 0 && n <= 255 ? std::uint8_t(n) : 0;
}

// --- Writing ------------------------------------------------------------------------

void writeParams(TFormulData& Data, TStringList& List, bool SysValues, bool ExtSymbols)
{
    List.Add(kParamSection);
    List.Add(u"ID="_s + Data.ID());
    for (int i = 0; i < Data.MainDataCount(); ++i)
        List.Add(u"MDID"_s + QString::number(i + 1) + u'=' + Data.GetMainData(i)->ID());
    for (int i = 0; i < Data.LinkedDataCount(); ++i)
        List.Add(u"LDID"_s + QString::number(i + 1) + u'=' + Data.GetLinkedData(i)->ID());
    if (Data.GetAlias() != Data.FormSymbol())
        List.Add(u"alias="_s + Data.GetAlias());
    if (SysValues)
        List.Add(u"SysValues=1"_s);
    if (ExtSymbols)
        List.Add(u"EXTSYMBOLS=1"_s);
    List.Add(u"UpperCase="_s + flag(Data.UpperCase()));
    if (Data.StrikeOut() != 3)
        List.Add(u"StrikeOut="_s + QString::number(Data.StrikeOut()));
    if (Data.StrikeOut() != 0 && Data.StrikeOutType() != 1)
        List.Add(u"StrikeOutType="_s + QString::number(Data.StrikeOutType()));
    List.Add(u"FontName="_s + Data.FontName());
    List.Add(u"FontStyle="_s + QString::number(Data.FontStyle()));
    List.Add(u"FontDef="_s + flag(Data.FontDef()));
    if (Data.OwnFontColor())
        List.Add(u"FontColor="_s + QString::number(Data.FontColor()));
    if (!Data.Note().isEmpty())
        List.Add(u"NOTE="_s + EscapeLineBreaks(Data.Note()));
    if (Data.FirstPrintDate() != 0) {
        List.Add(u"print="_s + PrintDateText(Data.FirstPrintDate()));
        List.Add(u"print2="_s + PrintDateText(Data.LastPrintDate()));
    }
    if (Data.OnSaveParams)
        Data.OnSaveParams(&Data, &List);
}

// Whether the tags dt, hi, ne, nt are needed: the field differs from its element.
struct TAttributeTags {
    bool Kind, Hidden, ReadOnly, NoTabStop;
};

TAttributeTags attributeTags(const TFormulField& F, bool WithParams)
{
    if (!WithParams)
        return {false, false, false, false};
    if (F.SaveAllAttributes())
        return {true, true, true, true};
    const TSourceElement* e = F.SourceElement();
    if (!e)
        return {F.Kind() != fkText, true, true, true};
    const std::uint8_t kind = F.FormulData() ? F.FormulData()->ElementDataType(*e) : e->DataType;
    return {F.Kind() != kind, F.Hidden() != (e->Hidden != 0), F.ReadOnly() != (e->ReadOnly != 0),
            F.NoTabStop() != (e->NoTabStop != 0)};
}

// The comma text of the value and its tags, except that a lone empty value is
// "key=", not "key=\"\"". Most lines are a lone value: the line is written
// straight, with no list of items in between.
QString fieldLine(const TFormulField& F, const QString& Key, bool SysValues, bool WithParams)
{
    const QString value = EscapeLineBreaks(SysValues ? F.GetStoredValueText() : F.GetValueText());
    QString line;
    line.reserve(Key.size() + value.size() + 3);
    line += Key;
    line += u'=';
    // A value that came cut in pieces goes out as it came, so that it is read cut again
    // and stays unread: in quotes it would read whole, as a value nothing was computed from.
    if (F.ValueNotReadWhole() && !value.contains(u'"') && !value.contains(u'=') && !value.contains(QChar()))
        line += value;
    else
        AppendDelimitedItem(line, value, u',', u'"');
    auto tag = [&line](const QString& Item) {
        line += u',';
        AppendDelimitedItem(line, Item, u',', u'"');
    };
    const TAttributeTags tags = attributeTags(F, WithParams);
    if (tags.Kind)
        tag(u"dt="_s + QString::number(F.Kind()));
    if (tags.Hidden)
        tag(u"hi="_s + flag(F.Hidden()));
    if (tags.ReadOnly)
        tag(u"ne="_s + flag(F.ReadOnly()));
    if (tags.NoTabStop)
        tag(u"nt="_s + flag(F.NoTabStop()));
    // A value that could not be read goes out as it came; in storage form it might read as
    // something else ("2005" as a date's day number), so it is marked to be read as typed.
    if (SysValues && (F.StoredAsGiven() || F.ValueNotReadWhole()))
        tag(u"sv=0"_s);
    if (F.HasShownText())
        tag(u"vv="_s + EscapeLineBreaks(F.OwnShownText()));
    // On a computed field the text typed marks the value as the person's, so it goes out
    // also when it reads as the value does.
    if (!F.GetFormula().isEmpty() && (F.GetFormula() != F.GetValueText() || F.CalcAssigned()))
        tag(u"f="_s + EscapeLineBreaks(F.GetFormula()));
    if (!F.AdderData().isEmpty())
        tag(u"as="_s + EscapeLineBreaks(F.AdderData()));
    if (F.CalcBlocked())
        tag(u"nc=1"_s);
    if (!F.Note().isEmpty())
        tag(u"no="_s + EscapeLineBreaks(F.Note()));
    return line;
}

// A field without a value may still carry what the user gave it: a note, adder
// rows or a calculation block must survive a save that leaves empty fields out.
bool hasNothingToKeep(const TFormulField& F)
{
    return F.GetValueText().isEmpty() && F.GetFormula().isEmpty() && F.OwnShownText().isEmpty()
        && F.Note().isEmpty() && F.AdderData().isEmpty() && !F.CalcBlocked();
}

// --- Reading ------------------------------------------------------------------------

struct TReadState {
    // The load the text is read in, charged before the memory is taken; none for a
    // text the program made itself.
    TLoadBudget* Budget = nullptr;
    void Charge(qint64 Cost) const
    {
        if (Budget)
            Budget->Charge(Cost);
    }
    void Release(qint64 Cost) const
    {
        if (Budget)
            Budget->Release(Cost);
    }
    // A message kept with the document, paid for before it is copied in: a stored set may hold
    // a great many.
    void AddMessage(TFormulData& Data, const QString& Text, std::uint8_t Type) const
    {
        Charge(LoadCost::FieldMessage + Text.size() * qint64(sizeof(QChar)));
        Data.Errors().Add(Text, Type);
    }
    bool ExtSymbols = false;
    bool SysValues = false;
    QHash<QString, QString> NewIds;   // saved ID -> the ID given instead
    // Fields made for saved values the form does not have: they join the document's
    // list together when the reading ends, as one by one each would sort its indexes.
    QList<TFormulField*> Made;
    QHash<QString, TFormulField*> MadeByKey;   // by the key as the list compares it

    // The line being read (counted from 1 at the text's first line) and its text.
    int Line = 0;
    const QString* LineText = nullptr;
    // What the block gave once: the line each field and [PARAM] key was first given in.
    QHash<const TFormulField*, int> FieldLines;
    QHash<QString, int> ParamLines;
    int Unread = 0;   // lines not taken, named or counted
    // The links as the text gave them, before any ID is replaced.
    std::optional<QString> GivenID;
    QStringList GivenMains, GivenLinked;
};

// A line no rule of the reader takes: named in the document's messages with its number
// and text, so that what was not read as given never passes unsaid.
void noteUnread(TFormulData& Data, TReadState& State, const QString& Why)
{
    if (++State.Unread > kNamedLines)
        return;
    const QString text = UnreadLineText(State.Line, State.LineText ? *State.LineText : QString(), Why);
    State.Charge(LoadCost::FieldMessage + text.size() * qint64(sizeof(QChar)));
    NoteReadMessage(Data, text);
}

// A line of a section of keys that has no key.
void noteKeyless(TFormulData& Data, const QString& Line, TReadState& State)
{
    noteUnread(Data, State,
               Line.contains(u'=') ? u"Wiersz nie ma klucza przed znakiem \"=\"."_s
                                   : u"Wiersz nie ma postaci klucz=wartość."_s);
}

// A key given a second time in one block: the first line holds; this one is named.
bool givenBefore(TFormulData& Data, TReadState& State, QHash<QString, int>& Lines, const QString& Key,
                 const QString& Shown)
{
    const auto it = Lines.constFind(Key);
    if (it == Lines.cend()) {
        Lines.insert(Key, State.Line);
        return false;
    }
    noteUnread(Data, State, u"Klucz \"%1\" podano już w wierszu %2; wzięto wartość z tamtego wiersza."_s.arg(
                                ReadablePart(Shown)).arg(*it));
    return true;
}

// The key as the field list compares it.
QString comparedKey(bool ExtSymbols, const QString& Symbol, const QString& SubSymbol)
{
    return (ExtSymbols ? u"N"_s : u"S"_s) + CaseFoldedKey(ExtSymbols ? Symbol : TSubSymbolList::MakeKey(Symbol, SubSymbol));
}

void resetSettings(TFormulData& Data)
{
    Data.SetUpperCase(true);
    Data.SetStrikeOut(3);
    Data.SetStrikeOutType(1);
    TApliParams* params = ApliParams();
    Data.SetFontName(params->GetParam(u"FontNameDoc"_s).toString());
    Data.SetFontStyle(std::uint8_t(params->GetParam(u"FontStyleDoc"_s).toInt()));
    Data.SetFontColor(TColor(params->GetParam(u"FontColorDoc"_s).toInt()));
    Data.SetOwnFontColor(false);
    Data.SetFontDefault(false);
}

void readId(TFormulData& Data, const QString& Value, TReadState& State)
{
    if (Value == Data.ID())
        return;
    const TFormulDataList* set = Data.DataList();
    const TFormulData* holder = set ? set->FindByID(Value) : nullptr;
    if (holder && holder != &Data) {
        // The ID the text gave is kept: the set then knows the ID names two documents.
        Data.SetVariable(TakenIDVariable(), Value);
        const QString fresh = MakeUniqueName();
        State.NewIds.insert(Value, fresh);
        Data.SetID(fresh);
    } else {
        Data.SetID(Value);
    }
}

void readPrintDate(TFormulData& Data, const QString& Value, bool First)
{
    double when = 0;
    if (!ReadPrintDate(Value, when)) {
        when = 0;
        Data.Errors().Add(u"W odczytanych danych jest błędna data wydruku."_s, kBadPrintDateType);
    }
    if (First)
        Data.SetFirstPrintDate(when);
    else
        Data.SetLastPrintDate(when);
}

// ERR0 .. ERR3: a message kept with the document, of the type its digit gives.
bool isStoredMessageKey(const QString& Key)
{
    return Key.size() == 4 && Key.startsWith(u"ERR"_s) && Key[3] >= u'0' && Key[3] <= u'3';
}

// A key of the [PARAM] block the program writes: a fixed name, or MDID, LDID with the
// link's number (a set exchange file writes a lone "MDID"), ERR0 .. ERR3.
bool knownParam(const QString& Key)
{
    static const QSet<QString> fixed = {
        u"ID"_s,        u"ALIAS"_s,    u"UPPERCASE"_s, u"STRIKEOUT"_s, u"STRIKEOUTTYPE"_s, u"FONTNAME"_s,
        u"FONTSTYLE"_s, u"FONTDEF"_s,  u"FONTCOLOR"_s, u"NOTE"_s,      u"PRINT"_s,         u"PRINT2"_s,
        u"EXTSYMBOLS"_s, u"SYSVALUES"_s, u"UC"_s,      u"USC"_s};
    if (fixed.contains(Key))
        return true;
    const auto numbered = [&Key](QLatin1StringView Prefix) {
        return Key.startsWith(Prefix)
            && std::all_of(Key.cbegin() + Prefix.size(), Key.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (numbered(QLatin1StringView("MDID")) || numbered(QLatin1StringView("LDID")))
        return true;
    return isStoredMessageKey(Key);
}

// Whether a [PARAM] line is one the reader takes: a known key, given once, with no blank
// around it ("ID = kowalski" would give an ID nobody wrote).
bool paramTaken(TFormulData& Data, const QString& Key, TReadState& State)
{
    const QString upper = Key.toUpper();
    if (!knownParam(upper)) {
        noteUnread(Data, State, u"Sekcja [PARAM] nie ma klucza \"%1\"."_s.arg(ReadablePart(Key)));
        return false;
    }
    // Stored messages repeat their key, one line for each message.
    if (isStoredMessageKey(upper))
        return true;
    return !givenBefore(Data, State, State.ParamLines, upper, Key);
}

void readParam(TFormulData& Data, const QString& Line, TReadState& State)
{
    QString key, value;
    splitPair(Line, key, value);
    if (key.isEmpty()) {
        noteKeyless(Data, Line, State);
        return;
    }
    const QString given = key;
    key = key.toUpper();
    // The caller sees every key first; one it clears is its own.
    if (Data.OnLoadParam)
        Data.OnLoadParam(&Data, key, value);
    if (key.isEmpty() || !paramTaken(Data, given, State))
        return;

    if (key == u"ID"_s) {
        State.GivenID = value;
        readId(Data, value, State);
    } else if (key.startsWith(u"MDID"_s)) {
        State.GivenMains << value;
        Data.AddMainDataID(State.NewIds.value(value, value));
    } else if (key.startsWith(u"LDID"_s)) {
        State.GivenLinked << value;
        Data.AddLinkedDataID(State.NewIds.value(value, value));
    } else if (key == u"ALIAS"_s) {
        Data.SetAlias(value);
    } else if (key == u"UPPERCASE"_s) {
        Data.SetUpperCase(value == u"1"_s);
    } else if (key == u"STRIKEOUT"_s) {
        Data.SetStrikeOut(lenientByte(value));
    } else if (key == u"STRIKEOUTTYPE"_s) {
        Data.SetStrikeOutType(lenientByte(value));
    } else if (key == u"FONTSTYLE"_s) {
        Data.SetFontStyle(lenientByte(value));
    } else if (key == u"FONTDEF"_s) {
        Data.SetFontDefault(value == u"1"_s);
    } else if (key == u"FONTNAME"_s) {
        Data.SetFontName(value);
    } else if (key == u"FONTCOLOR"_s) {
        bool ok = false;
        const TColor color = value.trimmed().toInt(&ok);
        if (ok) {
            Data.SetFontColor(color);
            Data.SetOwnFontColor(true);
        }
    } else if (key == u"NOTE"_s) {
        Data.SetNote(UnescapeLineBreaks(value));
    } else if (key == u"PRINT"_s || key == u"PRINT2"_s) {
        readPrintDate(Data, value, key == u"PRINT"_s);
    } else if (key == u"EXTSYMBOLS"_s) {
        State.ExtSymbols = value == u"1"_s;
    } else if (key == u"SYSVALUES"_s) {
        State.SysValues = value == u"1"_s;
    } else if (isStoredMessageKey(key)) {
        State.AddMessage(Data, value, std::uint8_t(kStoredMessageType0 + (key[3].unicode() - u'0')));
    }
}

// A field the definition does not have, made for a saved value.
TFormulField* makeUndefinedField(TFormulData& Data, const QString& Key, TReadState& State)
{
    const bool ExtSymbols = State.ExtSymbols;
    QString symbol, subSymbol;
    if (!SplitFullSymbol(Key, symbol, subSymbol))
        return nullptr;
    const QString compared = comparedKey(ExtSymbols, ExtSymbols ? Key : symbol, subSymbol);
    if (TFormulField* made = State.MadeByKey.value(compared))
        return made;
    State.Charge(LoadCost::MadeField + Key.size() * qint64(sizeof(QChar)));
    auto owned = std::make_unique<TFormulField>();
    TFormulField* f = owned.get();
    f->SetFormulData(&Data);
    f->SetSymbol(symbol);
    f->SetSubSymbol(subSymbol);
    if (ExtSymbols)
        f->SetNumberText(Key);
    f->SetKind(fkText);
    // No fixed number of decimals: a saved amount (a "dt" tag makes it one) keeps the
    // decimals it was saved with, as the value fields the calculation makes do.
    f->SetDecimals(10);
    f->SetTellsDocument(true);
    if (const TParamsFields* form = DefFields().FindForm(Data.FormSymbol()))
        ApplyFieldParams(f, form->FindParams(symbol, subSymbol));
    State.Made.append(owned.release());
    State.MadeByKey.insert(compared, f);
    return f;
}

// The field a line's key names. A key no position of the form has is named; a document
// that accepts such keys still keeps the value, so that it is written back as it came.
TFormulField* fieldForKey(TFormulData& Data, const QString& Key, TReadState& State)
{
    TFormulField* f =
        State.ExtSymbols ? Data.Fields().FindByNumberText(Key) : Data.Fields().FindByFullSymbol(Key);
    if (f)
        return f;
    // The filing mode of a set, which the tax-return window and the importers keep in each
    // of its documents beside the form's positions.
    static const QString filingMode = u"1005"_s;
    if (Key != filingMode)
        noteUnread(Data, State, u"W dokumencie nie odnaleziono pola: \"%1\" !"_s.arg(ReadablePart(Key)));
    if (Data.AcceptUndefinedField())
        f = makeUndefinedField(Data, Key, State);
    return f;
}

// How a comma text is built beyond its items: a quote left open (the value went on in a
// later line), or items that follow one another with no comma between ("KOWALSKI DE
// VILLE" unquoted, "\"X\" DE"), which the program's writers never give.
struct TCommaShape {
    bool OpenQuote = false;
    bool Adjoined = false;
};

TCommaShape commaShape(const QString& Text)
{
    TCommaShape shape;
    qsizetype end = Text.indexOf(QChar());
    if (end < 0)
        end = Text.size();
    const auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 0x20; };
    qsizetype p = 0;
    while (p < end && blank(Text[p]))
        ++p;
    bool afterItem = false;
    while (p < end) {
        if (afterItem)
            shape.Adjoined = true;
        if (Text[p] == u'"') {
            ++p;
            for (;;) {
                const qsizetype q = Text.indexOf(u'"', p);
                if (q < 0 || q >= end) {
                    shape.OpenQuote = true;
                    return shape;
                }
                p = q + 1;
                if (p < end && Text[p] == u'"')
                    ++p;
                else
                    break;
            }
        } else {
            while (p < end && Text[p].unicode() > 0x20 && Text[p] != u',')
                ++p;
        }
        while (p < end && blank(Text[p]))
            ++p;
        afterItem = true;
        if (p < end && Text[p] == u',') {
            afterItem = false;
            ++p;
            while (p < end && blank(Text[p]))
                ++p;
        }
    }
    return shape;
}

// The tags the program writes after a field's value.
bool knownTag(const QString& Tag)
{
    static const QSet<QString> tags = {u"dt"_s, u"hi"_s, u"ne"_s, u"nt"_s, u"sv"_s,
                                       u"vv"_s, u"f"_s,  u"as"_s, u"nc"_s, u"no"_s};
    return tags.contains(Tag);
}

// Characters above the blanks: what a comma text keeps as an item.
bool hasInk(const QString& S)
{
    return std::any_of(S.cbegin(), S.cend(), [](QChar c) { return c.unicode() > 0x20; });
}

QString inkTrimmed(const QString& S)
{
    qsizetype begin = 0, end = S.size();
    while (begin < end && S[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && S[end - 1].unicode() <= 0x20)
        --end;
    return S.mid(begin, end - begin);
}

// The first Count items of a comma text as they stand in it, from the first to the end
// of the last; none when one of them is quoted.
std::optional<QString> leadingItemsText(const QString& Text, int Count)
{
    qsizetype end = Text.indexOf(QChar());
    if (end < 0)
        end = Text.size();
    qsizetype p = 0;
    const auto skipBlanks = [&] {
        while (p < end && Text[p].unicode() <= 0x20)
            ++p;
    };
    skipBlanks();
    const qsizetype start = p;
    qsizetype last = p;
    for (int i = 0; i < Count && p < end; ++i) {
        if (Text[p] == u'"')
            return std::nullopt;
        const qsizetype from = p;
        while (p < end && Text[p].unicode() > 0x20 && Text[p] != u',')
            ++p;
        if (p > from)
            last = p;
        skipBlanks();
        if (p < end && Text[p] == u',') {
            ++p;
            skipBlanks();
        }
    }
    return Text.mid(start, last - start);
}

// A number or date cut in pieces by blanks or commas outside quotes, as it stands before
// the line's tags; empty when the value is whole. Written again as it stands, it is read
// cut the same.
QString cutValueText(const QString& ValuePart, const TStringList& Items)
{
    if (Items.Count() < 2)
        return QString();
    int firstTag = 1;
    while (firstTag < Items.Count() && !Items[firstTag].contains(u'='))
        ++firstTag;
    // An empty first item before a piece that is not is no empty value: ",52340".
    const bool emptyFirst = !hasInk(Items[0]);
    QStringList pieces;
    if (!emptyFirst)
        pieces << Items[0];
    bool pieceAfterTag = false;
    for (int i = 1; i < Items.Count(); ++i) {
        if (Items[i].contains(u'=') || !hasInk(Items[i]))
            continue;
        pieces << Items[i];
        pieceAfterTag = pieceAfterTag || i > firstTag;
    }
    if (pieces.size() < (emptyFirst ? 1 : 2))
        return QString();
    if (!pieceAfterTag)
        if (const auto text = leadingItemsText(ValuePart, firstTag))
            return *text;
    if (firstTag == Items.Count())
        return inkTrimmed(ValuePart);
    // The empty item stays in sight, or the pieces alone would read as a whole number.
    return inkTrimmed((emptyFirst ? u"\"\" "_s : QString()) + pieces.join(u' '));
}

// The decimals a number text gives past its point (a comma, else a lone full stop), not
// counting zeros at its end; a storage text in scientific form ("5.00000000000000E+0001",
// as the importers write rates) gives them less its exponent.
int givenDecimals(const QString& Text)
{
    QString text = Text.trimmed();
    int exponent = 0;
    if (const qsizetype e = text.indexOf(u'E', 0, Qt::CaseInsensitive); e > 0) {
        bool ok = false;
        exponent = std::clamp(text.mid(e + 1).toInt(&ok), -100000, 100000);
        if (!ok)
            exponent = 0;
        text.truncate(e);
    }
    qsizetype point = text.lastIndexOf(u',');
    if (point < 0 && text.count(u'.') == 1)
        point = text.indexOf(u'.');
    if (point < 0)
        return 0;
    qsizetype end = text.size();
    while (end > point + 1 && text[end - 1] == u'0')
        --end;
    return std::max(0, int(end - point - 1) - exponent);
}

bool hasFixedDecimals(const TFormulField& F)
{
    return (F.Kind() == fkAmount || F.Kind() == fkNumber || F.Kind() == fkNumber2) && F.Decimals() != 10;
}

// A storage text of an amount with more decimals than the position holds ("46726.50" in a
// position of whole złoty, "56400.005"): rounded, it would come back as a value nobody gave.
bool finerThanField(const TFormulField& F, const QString& Text)
{
    if (F.Kind() != fkAmount || F.Decimals() == 10 || !Text.contains(u'.'))
        return false;
    return givenDecimals(Text) > F.Decimals();
}

// A number finer than its position, typed ("1234,5" in a position of whole złoty) or, for
// a rate or share, in storage form ("19.4" for a rate of whole percents): rounded, it would
// come back as a value nobody gave, so it is kept as given and not read.
bool numberFinerThanField(const TFormulField& F, const QString& Text)
{
    return hasFixedDecimals(F) && givenDecimals(Text) > F.Decimals();
}

// Why a value the line gives whole cannot stand in its position as given; empty when it can.
// StorageForm: the value is in storage form (a date as its day number, scientific too).
QString valueFault(const TFormulField& F, const QString& Value, bool StorageForm)
{
    if (Value.isEmpty())
        return QString();
    const TSourceElement* e = F.SourceElement();
    switch (F.Kind()) {
    case fkDate: {
        // A position of the year alone keeps a whole date as the first day of its year:
        // another day or month would be lost.
        const QString format = F.DateFormat().toUpper();
        if (format != u"YYYY"_s && format != u"YY"_s)
            return QString();
        static const QRegularExpression dayNumber(u"^\\s*[-+]?\\d+(\\.\\d*)?([eE][-+]?\\d+)?\\s*$"_s);
        static const QRegularExpression separators(u"[-./, ]"_s);
        if (StorageForm && dayNumber.match(Value).hasMatch())
            return QString();
        QStringList parts = Value.split(separators, Qt::SkipEmptyParts);
        // A text that is no date is the date reader's to name.
        static const QRegularExpression digits(u"^\\d+$"_s);
        if (parts.size() < 2 || !std::all_of(parts.cbegin(), parts.cend(), [](const QString& Part) {
                return digits.match(Part).hasMatch();
            }))
            return QString();
        // The year: the part of four digits, else the last.
        const auto year = std::find_if(parts.cbegin(), parts.cend(), [](const QString& Part) { return Part.size() == 4; });
        parts.removeAt(year == parts.cend() ? parts.size() - 1 : year - parts.cbegin());
        if (std::all_of(parts.cbegin(), parts.cend(), [](const QString& Part) { return Part.toInt() == 1; }))
            return QString();
        return u"Na tej pozycji podaje się sam rok, a podano datę %1: zapisano tylko jej rok."_s.arg(
            ReadablePart(Value.trimmed()));
    }
    case fkText:
        if (e && e->MaxChars > 0 && UnescapeLineBreaks(Value).size() > e->MaxChars)
            return u"Tekst jest zbyt długi. Pole mieści %1 znaków, a podano %2: wydruk i okno pokażą tylko "
                   u"początek."_s.arg(e->MaxChars).arg(Value.size());
        return QString();
    case fkSwitch: {
        bool on = false;
        if (!fieldtext::variantToBool(Value, on))
            return u"Pole wyboru zaznacza się wartością 1, a odznacza wartością 0."_s;
        return QString();
    }
    case fkSwitchGroup: {
        if (F.SwitchCount() == 0)
            return QString();
        int on = 0;
        bool exclusive = false;
        for (qsizetype i = 0; i < Value.size(); ++i) {
            if (Value[i] == u'0')
                continue;
            if (Value[i] != u'1')
                return u"Pola wyboru podaje się ciągiem cyfr 0 i 1, po jednej na każde pole."_s;
            const TFormulField* box = nullptr;
            for (int k = 0; k < F.SwitchCount() && !box; ++k)
                if (F.GetSwitch(k) && F.GetSwitch(k)->SwitchNumber() == i)
                    box = F.GetSwitch(k);
            if (!box)
                return u"Cyfra 1 na miejscu %1 nie zaznacza żadnego pola wyboru tej pozycji."_s.arg(i + 1);
            exclusive = exclusive || box->Exclusive();
            ++on;
        }
        if (exclusive && on > 1)
            return u"Z tych pól wyboru można zaznaczyć tylko jedno."_s;
        return QString();
    }
    default:
        return QString();
    }
}

void clearExtras(TFormulField& F)
{
    F.SetAdderData(QString());
    F.SetNote(QString());
    F.SetCalcBlocked(false);
    F.SetShownText(F.GetValueText());
    F.SetFormula(QString());
}

void readFieldLine(TFormulData& Data, const QString& Line, TReadState& State, bool ResetExtras)
{
    QString key, valuePart;
    splitPair(Line, key, valuePart);
    key = upperKey(key);
    if (key.isEmpty()) {
        noteKeyless(Data, Line, State);
        return;
    }
    TFormulField* f = fieldForKey(Data, key, State);
    if (!f)
        return;
    // A position given twice keeps the first value: which one was meant cannot be told.
    if (const auto it = State.FieldLines.constFind(f); it != State.FieldLines.cend()) {
        noteUnread(Data, State, u"Pole \"%1\" podano już w wierszu %2; wzięto wartość z tamtego wiersza."_s.arg(
                                    ReadablePart(key)).arg(*it));
        return;
    }
    State.FieldLines.insert(f, State.Line);
    f->SetMadeAhead(false);
    if (ResetExtras)
        clearExtras(*f);

    // The list of items and the copies of the value are paid for before they are made;
    // the list goes when the line is read, the copies the field keeps stay charged.
    const qint64 itemsCost = (valuePart.count(u',') + 1) * LoadCost::TextItem;
    State.Charge(itemsCost + valuePart.size() * qint64(sizeof(QChar)) * LoadCost::ValueCopies);
    struct TReleaseItems {
        const TReadState& S;
        qint64 Cost;
        ~TReleaseItems() { S.Release(Cost); }
    } releaseItems{State, itemsCost};
    TStringList items;
    items.SetCommaText(valuePart);
    // The lock the adder data gives is held off while the line sets the value; a line
    // without adder data leaves the field's lock as it was.
    int lockAfterLine = f->LockCount();
    QString formula;
    bool storageForm = State.SysValues;
    bool hasShownText = false;
    QString shownText;
    const TCommaShape shape = commaShape(valuePart);
    if (shape.OpenQuote)
        noteUnread(Data, State, u"Cudzysłów otwarty w tym wierszu nie został w nim zamknięty."_s);
    QStringList unknownTags;
    bool loosePieces = false;
    for (int i = 1; i < items.Count(); ++i) {
        QString tag, value;
        splitPair(items[i], tag, value);
        tag = tag.toLower();
        if (!items[i].contains(u'=')) {
            loosePieces = loosePieces || hasInk(items[i]);
            continue;
        }
        if (!knownTag(tag)) {
            unknownTags << tag;
            continue;
        }
        if (tag == u"dt"_s) {
            bool ok = false;
            const uint kind = value.trimmed().toUInt(&ok);
            if (ok && kind <= 255)
                f->SetKind(std::uint8_t(kind));
        } else if (tag == u"hi"_s) {
            f->SetHidden(value == u"1"_s);
        } else if (tag == u"ne"_s) {
            f->SetReadOnly(value == u"1"_s);
        } else if (tag == u"nt"_s) {
            f->SetNoTabStop(value == u"1"_s);
        } else if (tag == u"sv"_s) {
            storageForm = storageForm && value != u"0"_s;
        } else if (tag == u"vv"_s) {
            hasShownText = true;
            shownText = UnescapeLineBreaks(value);
        } else if (tag == u"f"_s) {
            formula = UnescapeLineBreaks(value);
        } else if (tag == u"as"_s) {
            f->SetLockCount(lockAfterLine);
            f->SetAdderData(UnescapeLineBreaks(value));
            lockAfterLine = f->LockCount();
            f->SetLockCount(0);
        } else if (tag == u"nc"_s) {
            f->SetCalcBlocked(value == u"1"_s);
        } else if (tag == u"no"_s) {
            f->SetNote(UnescapeLineBreaks(value));
        }
    }

    QString value = items.Count() > 0 ? items[0] : QString();
    // Blanks and commas outside quotes end the value: "52 340.00" would read as 52. A
    // number or date followed by such pieces is kept as it came and not read at all.
    const bool numeric = f->Kind() == fkAmount || f->Kind() == fkNumber || f->Kind() == fkNumber2
        || f->Kind() == fkInteger || f->Kind() == fkDate;
    const QString cut = numeric ? cutValueText(valuePart, items) : QString();
    if (!unknownTags.isEmpty())
        noteUnread(Data, State, u"Po wartości podano znaczniki, których program nie zna: %1."_s.arg(
                                    ReadablePart(unknownTags.join(u", "_s))));
    // A text in pieces is kept whole, as it stands before its tags, and named: the writers
    // of the program quote every text holding a blank.
    if (!numeric && !shape.OpenQuote && (shape.Adjoined || loosePieces)) {
        noteUnread(Data, State, u"Tekst zawierający odstęp, przecinek lub znak sterujący nie jest ujęty w "
                                u"cudzysłów."_s);
        int firstTag = 1;
        while (firstTag < items.Count() && !items[firstTag].contains(u'='))
            ++firstTag;
        if (const auto whole = leadingItemsText(valuePart, firstTag))
            value = *whole;
    }
    // A text with a shown text of its own (a slip's copy of a name and address) shows that.
    const QString& shown = f->Kind() == fkText && hasShownText ? shownText : value;
    if (const QString fault = cut.isEmpty() ? valueFault(*f, shown, storageForm) : QString(); !fault.isEmpty())
        noteUnread(Data, State, fault);
    // A value of any kind goes out with its line breaks and "˙" escaped: one that could not
    // be read as a number or date keeps them as it came.
    if (!cut.isEmpty())
        f->SetValueNotReadWhole(UnescapeLineBreaks(cut));
    else if (!(storageForm && f->Kind() == fkAmount) && numberFinerThanField(*f, value))
        f->SetValueNotReadWhole(UnescapeLineBreaks(value.trimmed()));
    else if (f->Kind() == fkText)
        f->SetValue(UnescapeLineBreaks(value));
    else if (storageForm && !finerThanField(*f, value))
        f->SetStoredValueText(UnescapeLineBreaks(value));
    else {
        f->SetValue(UnescapeLineBreaks(value));
        // Numbers and dates from other programs come as "52340.00" or "6100": they are
        // shown and saved again in the field's own form. A text that cannot be read keeps
        // its error and its text.
        if (!value.isEmpty() && f->ErrorKind() == 0)
            f->Reformat();
    }
    f->SetFormula(formula);
    if (hasShownText)
        f->SetShownText(shownText);
    f->SetLockCount(lockAfterLine);
}

}   // namespace

QString EscapeLineBreaks(const QString& Text)
{
    if (!Text.contains(u'\r') && !Text.contains(u'\n') && !Text.contains(kLineBreakByte))
        return Text;
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'\r') {
            if (i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
            out += kLineBreakByte;
        } else if (c == u'\n') {
            out += kLineBreakByte;
        } else if (c == kLineBreakByte) {
            out += kOwnDotAboveByte;
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeLineBreaks(const QString& Text)
{
    const qsizetype breaks = Text.count(kLineBreakByte);
    if (breaks == 0 && !Text.contains(kOwnDotAboveByte))
        return Text;
    // Built in one pass: replacing in place moves the rest of the text at every break.
    QString out;
    out.reserve(Text.size() + breaks);
    for (const QChar c : Text) {
        if (c == kLineBreakByte)
            out += u"\r\n"_s;
        else if (c == kOwnDotAboveByte)
            out += kLineBreakByte;
        else
            out += c;
    }
    return out;
}

QString ReadablePart(const QString& Text)
{
    constexpr qsizetype kShown = 200;
    if (Text.size() <= kShown)
        return Text;
    // Not in the middle of a surrogate pair.
    qsizetype cut = kShown;
    if (Text[cut - 1].isHighSurrogate())
        --cut;
    return Text.left(cut) + u'…';
}

void SaveDataToStrings(TFormulData& Data, TStringList* List, const QStringList& Symbols, bool WithEmpty,
                       bool SysValues, bool ExtSymbols, bool WithParams)
{
    if (!List)
        return;
    if (WithParams)
        writeParams(Data, *List, SysValues, ExtSymbols);
    // A line a field at most: a document's own list is made once, not grown line by
    // line. A list that already holds other documents grows as it does by itself.
    if (List->Count() < Data.Fields().Count())
        List->Reserve(List->Count() + Data.Fields().Count() + 1);
    List->Add(kFieldSection);
    for (const TFormulField* f : Data.Fields()) {
        if (!f || f->InGroup())
            continue;
        const QString key = ExtSymbols ? f->GetNumberText() : f->GetFullSymbol();
        if (!Symbols.isEmpty() && !Symbols.contains(key, Qt::CaseInsensitive))
            continue;
        if ((!WithEmpty || f->MadeAhead()) && hasNothingToKeep(*f))
            continue;
        List->Add(fieldLine(*f, key, SysValues, WithParams));
    }
}

void SaveAllDataToStrings(TFormulData& Data, TStringList* List, bool WithEmpty, bool SysValues, bool ExtSymbols,
                          bool WithParams)
{
    SaveDataToStrings(Data, List, QStringList(), WithEmpty, SysValues, ExtSymbols, WithParams);
}

namespace {
int readDataText(TFormulData& Data, const TStringList* Strings, bool KeepSettings, bool KeepValues,
                 bool ResetExtras, TLoadBudget* Budget)
{
    if (!Strings)
        return 0;
    Data.BeginUpdate();
    struct TEndUpdate {
        TFormulData& D;
        ~TEndUpdate() { D.EndUpdate(); }
    } endUpdate{Data};

    if (!KeepValues)
        Data.Fields().ClearValues();
    if (Data.Fields().Count() == 0)
        return 0;
    if (!KeepSettings)
        resetSettings(Data);

    TReadState state;
    state.Budget = Budget;
    struct TAddMade {
        TFormulData& D;
        TReadState& S;
        ~TAddMade() { D.Fields().AddMany(S.Made); }
    } addMade{Data, state};
    enum class TSection { Fields, Param, Files, FileInfo, Other } section = TSection::Fields;
    QHash<QString, int> fileLines;   // keys of [Files] and [FileInfo] given
    bool anyLine = false;
    const int count = Strings->Count();
    const auto finish = [&](int Used) {
        Data.SetVariable(GivenIDVariable(), state.GivenID ? QVariant(*state.GivenID) : QVariant());
        Data.SetVariable(GivenMainIDsVariable(), state.GivenMains);
        Data.SetVariable(GivenLinkedIDsVariable(), state.GivenLinked);
        if (state.Unread > kNamedLines)
            NoteReadMessage(Data,
                            u"Nie odczytano jeszcze %1 innych wierszy danych dokumentu."_s.arg(state.Unread - kNamedLines));
        return Used;
    };
    for (int i = 0; i < count; ++i) {
        const QString& line = (*Strings)[i];
        state.Line = i + 1;
        state.LineText = &line;
        if (line.trimmed().isEmpty())
            continue;
        const bool first = !std::exchange(anyLine, true);
        if (line.startsWith(u'[')) {
            const QString name = line.trimmed().toUpper();
            if (name == u"[ENDDATA]"_s)
                return finish(i + 1);
            section = name == u"[FORMULDATA]"_s ? TSection::Fields
                : name == u"[PARAM]"_s          ? TSection::Param
                : name == u"[FILES]"_s          ? TSection::Files
                : name == u"[FILEINFO]"_s       ? TSection::FileInfo
                                                : TSection::Other;
            // A block's own beginning, and the mark before a document kept unopened.
            if (section == TSection::Other
                && !((first && name == u"[BEGINDATA]"_s) || name == KeptTextMark().toString().toUpper()))
                noteUnread(Data, state, u"Program nie zna sekcji %1."_s.arg(ReadablePart(line.trimmed())));
            continue;
        }
        switch (section) {
        case TSection::Param:
            readParam(Data, line, state);
            break;
        case TSection::Fields:
            readFieldLine(Data, line, state, ResetExtras);
            break;
        case TSection::Files:
        case TSection::FileInfo: {
            // Read by the set's reader before the document is made: here only accounted for.
            QString key, value;
            splitPair(line, key, value);
            const QStringList known = section == TSection::Files
                ? QStringList{u"ProjectSymbol"_s, u"ProjectFileName"_s, u"DedicationId"_s, u"DedicationName"_s}
                : QStringList{u"UseSymbols"_s};
            if (!known.contains(key, Qt::CaseInsensitive))
                noteUnread(Data, state, u"Sekcja %1 nie ma klucza \"%2\"."_s.arg(
                                            section == TSection::Files ? u"[Files]"_s : u"[FileInfo]"_s,
                                            ReadablePart(key.isEmpty() ? line : key)));
            else
                givenBefore(Data, state, fileLines, key.toUpper(), key);
            break;
        }
        case TSection::Other:
            noteUnread(Data, state, u"Wiersz należy do sekcji, której program nie zna."_s);
            break;
        }
    }
    return finish(count);
}
}   // namespace

int LoadDataFromStrings(TFormulData& Data, const TStringList* Strings, bool KeepSettings, bool KeepValues,
                        bool ResetExtras)
{
    return readDataText(Data, Strings, KeepSettings, KeepValues, ResetExtras, nullptr);
}

int LoadDataFromStrings(TFormulData& Data, const TStringList* Strings, bool KeepSettings, bool KeepValues,
                        bool ResetExtras, TLoadBudget& Budget)
{
    return readDataText(Data, Strings, KeepSettings, KeepValues, ResetExtras, &Budget);
}

QString DataTextReadSource() { return u"odczyt"_s; }

void NoteReadMessage(TFormulData& Data, const QString& Text)
{
    Data.Errors().Add(Text, kUnknownFieldType, DataTextReadSource());
}

QString GivenIDVariable() { return u"GivenID"_s; }
QString GivenMainIDsVariable() { return u"GivenMDID"_s; }
QString GivenLinkedIDsVariable() { return u"GivenLDID"_s; }

QString UnreadLineText(int Line, const QString& Text, const QString& Why)
{
    return u"Wiersz %1 (\"%2\") nie został odczytany tak, jak go podano: %3"_s.arg(Line).arg(
        ReadablePart(Text), Why);
}

// --- Print dates ------------------------------------------------------------------------

QString PrintDateText(double DateTime)
{
    const QDate date = DateTimeSerial::toDate(DateTime);
    const double fraction = std::fabs(DateTime - std::trunc(DateTime));
    const int seconds = int(std::min<long long>(std::llround(fraction * 86400000.0), 86399999) / 1000);
    QString text = date.toString(u"dd-MM-yyyy"_s);
    if (seconds != 0)
        text += u' ' + QTime(0, 0).addSecs(seconds).toString(u"hh:mm:ss"_s);
    return text;
}

bool ReadPrintDate(const QString& Text, double& DateTime)
{
    static const QRegularExpression pattern(
        u"^\\s*(\\d{1,2})-(\\d{1,2})-(\\d{4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"_s);
    const QRegularExpressionMatch m = pattern.match(Text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time = m.capturedLength(4) == 0
        ? QTime(0, 0)
        : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return false;
    DateTime = DateTimeSerial::fromDateTime(QDateTime(date, time, Qt::UTC));   // no daylight-saving gaps
    return true;
}
