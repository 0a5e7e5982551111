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

#include "formengine/UDataContract.h"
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

const QChar kLineBreakByte = QChar(datacontract::kLineBreakChar);
// A "˙" of the text itself cannot go out as byte 255, which reads back as a line break: it
// goes out as byte 0x98, one Windows-1250 leaves unused, and comes back as "˙".
const QChar kOwnDotAboveByte = QChar(datacontract::kOwnDotAboveChar);

// Message types of the document's list.
constexpr std::uint8_t kBadPrintDateType = 9;
constexpr std::uint8_t kUnknownFieldType = 11;
constexpr std::uint8_t kStoredMessageType0 = 6;   // ERR0 .. ERR3 give 6 .. 9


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

// Key in capitals, as QString::toUpper gives it; a key of ASCII letters, as every writer
// writes them, without the general case tables.
QString capitals(const QString& Key)
{
    if (std::any_of(Key.cbegin(), Key.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
        return Key.toUpper();
    QString out = Key;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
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
    using namespace datacontract;
    List.Add(QString(Name(TKey::ParamSection)));
    List.Add(KeyLine(TKey::ID, Data.ID()));
    for (int i = 0; i < Data.MainDataCount(); ++i)
        List.Add(KeyLine(TKey::MainID, i + 1, Data.GetMainData(i)->ID()));
    for (int i = 0; i < Data.LinkedDataCount(); ++i)
        List.Add(KeyLine(TKey::LinkedID, i + 1, Data.GetLinkedData(i)->ID()));
    if (Data.GetAlias() != Data.FormSymbol())
        List.Add(KeyLine(TKey::Alias, Data.GetAlias()));
    if (SysValues)
        List.Add(KeyLine(TKey::SysValues, flag(true)));
    if (ExtSymbols)
        List.Add(KeyLine(TKey::ExtSymbols, flag(true)));
    List.Add(KeyLine(TKey::UpperCase, flag(Data.UpperCase())));
    if (Data.StrikeOut() != 3)
        List.Add(KeyLine(TKey::StrikeOut, QString::number(Data.StrikeOut())));
    if (Data.StrikeOut() != 0 && Data.StrikeOutType() != 1)
        List.Add(KeyLine(TKey::StrikeOutType, QString::number(Data.StrikeOutType())));
    List.Add(KeyLine(TKey::FontName, Data.FontName()));
    List.Add(KeyLine(TKey::FontStyle, QString::number(Data.FontStyle())));
    List.Add(KeyLine(TKey::FontDef, flag(Data.FontDef())));
    if (Data.OwnFontColor())
        List.Add(KeyLine(TKey::FontColor, QString::number(Data.FontColor())));
    if (!Data.Note().isEmpty())
        List.Add(KeyLine(TKey::Note, EscapeLineBreaks(Data.Note())));
    if (Data.FirstPrintDate() != 0) {
        List.Add(KeyLine(TKey::FirstPrint, PrintDateText(Data.FirstPrintDate())));
        List.Add(KeyLine(TKey::LastPrint, PrintDateText(Data.LastPrintDate())));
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
    // A copy the calculation makes of another position (a sub-field) shares that position's
    // element, but a reader makes it editable and in the tab order: the marks are told against that.
    const bool copy = F.LinkedTo() != nullptr;
    return {F.Kind() != kind, F.Hidden() != (e->Hidden != 0), F.ReadOnly() != (!copy && e->ReadOnly != 0),
            F.NoTabStop() != (!copy && e->NoTabStop != 0)};
}

// The comma text of the value and its tags, except that a lone empty value is
// "key=", not "key=\"\"". Most lines are a lone value: the line is written
// straight, with no list of items in between.
QString fieldLine(const TFormulField& F, const QString& Key, bool SysValues, bool WithParams)
{
    using namespace datacontract;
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
        tag(KeyLine(TKey::KindTag, QString::number(F.Kind())));
    if (tags.Hidden)
        tag(KeyLine(TKey::HiddenTag, flag(F.Hidden())));
    if (tags.ReadOnly)
        tag(KeyLine(TKey::ReadOnlyTag, flag(F.ReadOnly())));
    if (tags.NoTabStop)
        tag(KeyLine(TKey::NoTabStopTag, flag(F.NoTabStop())));
    // A value that could not be read goes out as it came; in storage form it might read as
    // something else ("2005" as a date's day number), so it is marked to be read as typed.
    if (SysValues && (F.StoredAsGiven() || F.ValueNotReadWhole()))
        tag(KeyLine(TKey::AsTypedTag, flag(false)));
    if (F.HasShownText())
        tag(KeyLine(TKey::ShownTag, EscapeLineBreaks(F.OwnShownText())));
    // On a computed field the text typed marks the value as the person's, so it goes out
    // also when it reads as the value does.
    if (!F.GetFormula().isEmpty() && (F.GetFormula() != F.GetValueText() || F.CalcAssigned()))
        tag(KeyLine(TKey::FormulaTag, EscapeLineBreaks(F.GetFormula())));
    if (!F.AdderData().isEmpty())
        tag(KeyLine(TKey::AdderTag, EscapeLineBreaks(F.AdderData())));
    if (F.CalcBlocked())
        tag(KeyLine(TKey::CalcBlockedTag, flag(true)));
    if (!F.Note().isEmpty())
        tag(KeyLine(TKey::NoteTag, EscapeLineBreaks(F.Note())));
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
    void AddMessage(TFormulData& Data, const QString& Text, std::uint8_t Type, const QString& Source) const
    {
        Charge(LoadCost::FieldMessage + Text.size() * qint64(sizeof(QChar)));
        Data.Errors().Add(Text, Type, Source);
    }
    bool ExtSymbols = false;
    bool SysValues = false;
    QHash<QString, QString> NewIds;   // an ID the block gave that another document held -> the ID given instead
    // Fields made for saved values the form does not have: they join the document's
    // list together when the reading ends, as one by one each would sort its indexes.
    QList<TFormulField*> Made;
    QHash<QString, TFormulField*> MadeByKey;   // by the key as the list compares it

    // The line being read (counted from 1 at the text's first line) and its text.
    int Line = 0;
    const QString* LineText = nullptr;
    // What the block gave once: the line each field and [PARAM] key was first given in.
    QHash<const TFormulField*, int> FieldLines;
    // A switch group is given by one line of its own or by lines of its boxes: the first
    // line of either kind, and the box line that ticked a box of a group that takes one.
    struct TGroupGiven {
        int GroupLine = 0, BoxLine = 0, TickLine = 0;
    };
    QHash<const TFormulField*, TGroupGiven> Groups;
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

// The sections of a data text.
enum class TSection { Fields, Param, Files, FileInfo, Other };

// The section a header line opens, and whether it is one of the table's lines at all.
TSection sectionOf(const datacontract::TEntry* Header)
{
    using datacontract::TKey;
    if (!Header)
        return TSection::Other;
    switch (Header->Key) {
    case TKey::FieldSection: return TSection::Fields;
    case TKey::ParamSection: return TSection::Param;
    case TKey::FilesSection: return TSection::Files;
    case TKey::FileInfoSection: return TSection::FileInfo;
    default: return TSection::Other;
    }
}

// How the reader takes a line of a section of keys: by the table's entry for its key, the
// first line of a key holding. Every reader of such lines takes them through here, so what
// one says it took is what the others take.
struct TKeyTake {
    const datacontract::TEntry* Entry = nullptr;   // none: a key the table does not hold there
    QString Key, Value;
    int GivenAt = 0;   // the line the key was first given in, when this one is not taken
    bool Taken() const { return Entry && GivenAt == 0; }
};

TKeyTake takeKey(TSection Section, const QString& Line, int LineNumber, QHash<QString, int>& Given)
{
    using namespace datacontract;
    TKeyTake take;
    splitPair(Line, take.Key, take.Value);
    if (take.Key.isEmpty())
        return take;
    take.Entry = Find(Section == TSection::Param ? TPlace::Param
                          : Section == TSection::Files ? TPlace::Files
                                                       : TPlace::FileInfo,
                      take.Key);
    // Stored messages repeat their key, one line for each message.
    if (!take.Entry || take.Entry->Shape == TShape::Digit)
        return take;
    QString upper = capitals(take.Key);
    const auto it = Given.constFind(upper);
    if (it == Given.cend())
        Given.insert(std::move(upper), LineNumber);
    else
        take.GivenAt = *it;
    return take;
}

// A key given a second time in one block: the first line holds; this one is named.
void noteGivenBefore(TFormulData& Data, TReadState& State, const TKeyTake& Take)
{
    noteUnread(Data, State, u"Klucz \"%1\" podano już w wierszu %2; wzięto wartość z tamtego wiersza."_s.arg(
                                ReadablePart(Take.Key)).arg(Take.GivenAt));
}

// Whether the lines after Header are a block's opening: after its own beginning, and after
// the mark before a document kept unopened, which the set's own lines may stand in front of.
bool stillOpening(bool Opening, const datacontract::TEntry* Header)
{
    using datacontract::TKey;
    return Header && (Header->Key == TKey::KeptDocument || (Opening && Header->Key == TKey::BeginData));
}

// The section a line is read in. In a block's opening, before a section of its own, a key
// of [Files] is taken as one: a symbol there decides the form, and is kept so.
TSection lineSection(TSection Current, bool Opening, const QString& Line)
{
    if (!Opening)
        return Current;
    QString key, value;
    splitPair(Line, key, value);
    return !key.isEmpty() && datacontract::Find(datacontract::TPlace::Files, key) ? TSection::Files : Current;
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

// A document read with an ID another document of its set already holds is given the ID
// with "~" and the first number from 2 that none holds: the same text read again gives it
// the same, and the set's messages name it by the ID it was given.
void readId(TFormulData& Data, const QString& Value, TReadState& State)
{
    if (Value == Data.ID())
        return;
    const TFormulDataList* set = Data.DataList();
    const TFormulData* holder = set ? set->FindByID(Value) : nullptr;
    if (holder && holder != &Data) {
        // The ID the text gave is kept: the set then knows the ID names two documents.
        Data.SetVariable(TakenIDVariable(), Value);
        const QString fresh = set->FreeID(Value);
        State.NewIds.insert(Value, fresh);
        Data.SetID(fresh);
    } else {
        Data.SetID(Value);
    }
}

// The ID a MDID or LDID line names: the one given in place of an ID this block gave that
// another document held. An empty line names no document, whatever ID the block was given.
QString linkedId(const TReadState& State, const QString& Given)
{
    return Given.isEmpty() ? Given : State.NewIds.value(Given, Given);
}

// A whole number of a [PARAM] value, blanks around it aside; none for a text that is no number.
std::optional<int> leniently(const QString& Text)
{
    bool ok = false;
    const int n = Text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// What the document keeps of a [PARAM] value that is not in the shape the writers give it,
// for the message that names it: the value taken in its place, or none.
QString keptInstead(const datacontract::TEntry& Entry, const QString& Value)
{
    using datacontract::TValue;
    switch (Entry.Value) {
    case TValue::Flag:
        return Value == u"1"_s ? u"1"_s : u"0"_s;
    case TValue::Byte:
        return QString::number(lenientByte(Value));
    case TValue::Integer:
        if (const auto n = leniently(Value))
            return QString::number(*n);
        return QString();
    case TValue::PrintDate: {
        double when = 0;
        return ReadPrintDate(Value, when) ? PrintDateText(when) : QString();
    }
    default:
        return Value;
    }
}

// A [PARAM] line is taken when the table holds its key there, given once, with no blank
// around it ("ID = kowalski" would give an ID nobody wrote).
void readParam(TFormulData& Data, const QString& Line, TReadState& State)
{
    using namespace datacontract;
    const TKeyTake take = takeKey(TSection::Param, Line, State.Line, State.ParamLines);
    const QString& key = take.Key;
    const QString& value = take.Value;
    if (key.isEmpty()) {
        noteKeyless(Data, Line, State);
        return;
    }
    if (!take.Entry) {
        noteUnread(Data, State, u"Sekcja [PARAM] nie ma klucza \"%1\"."_s.arg(ReadablePart(key)));
        return;
    }
    if (!take.Taken()) {
        noteGivenBefore(Data, State, take);
        return;
    }
    const TEntry* entry = take.Entry;
    // A value the document cannot hold as given is named with what it holds instead.
    if (!IsWrittenForm(*entry, value)) {
        const QString kept = keptInstead(*entry, value);
        noteUnread(Data, State,
                   kept.isEmpty() ? u"Klucz %1 nie przyjmuje wartości \"%2\": pominięto ją."_s.arg(
                                        QString(entry->Name), ReadablePart(value))
                                  : u"Klucz %1 nie przyjmuje wartości \"%2\": przyjęto %3."_s.arg(
                                        QString(entry->Name), ReadablePart(value), ReadablePart(kept)));
    }
    // The caller sees each key the reader takes, before it is read; one it clears is its own.
    if (Data.OnLoadParam) {
        QString upper = key.toUpper();
        QString given = value;
        Data.OnLoadParam(&Data, upper, given);
        if (upper.isEmpty())
            return;
    }
    switch (entry->Key) {
    case TKey::ID:
        State.GivenID = value;
        readId(Data, value, State);
        break;
    case TKey::MainID:
        State.GivenMains << value;
        Data.AddMainDataID(linkedId(State, value));
        break;
    case TKey::LinkedID:
        State.GivenLinked << value;
        Data.AddLinkedDataID(linkedId(State, value));
        break;
    case TKey::Alias:
        Data.SetAlias(value);
        break;
    case TKey::UpperCase:
        Data.SetUpperCase(value == u"1"_s);
        break;
    case TKey::StrikeOut:
        Data.SetStrikeOut(lenientByte(value));
        break;
    case TKey::StrikeOutType:
        Data.SetStrikeOutType(lenientByte(value));
        break;
    case TKey::FontStyle:
        Data.SetFontStyle(lenientByte(value));
        break;
    case TKey::FontDef:
        Data.SetFontDefault(value == u"1"_s);
        break;
    case TKey::FontName:
        Data.SetFontName(value);
        break;
    case TKey::FontColor:
        if (const auto color = leniently(value)) {
            Data.SetFontColor(TColor(*color));
            Data.SetOwnFontColor(true);
        }
        break;
    case TKey::Note:
        Data.SetNote(UnescapeLineBreaks(value));
        break;
    case TKey::FirstPrint:
    case TKey::LastPrint: {
        double when = 0;
        if (!ReadPrintDate(value, when)) {
            when = 0;
            Data.Errors().Add(u"W odczytanych danych jest błędna data wydruku."_s, kBadPrintDateType);
        }
        if (entry->Key == TKey::FirstPrint)
            Data.SetFirstPrintDate(when);
        else
            Data.SetLastPrintDate(when);
        break;
    }
    case TKey::ExtSymbols:
        State.ExtSymbols = value == u"1"_s;
        break;
    case TKey::SysValues:
        State.SysValues = value == u"1"_s;
        break;
    case TKey::StoredMessage:
        // Kept with the document and shown with its messages; no writer writes it again, so it
        // is the reader's to tell.
        State.AddMessage(Data, value, std::uint8_t(kStoredMessageType0 + (key.back().unicode() - u'0')),
                         DataTextReadSource());
        break;
    default:
        break;
    }
}

bool splitFieldKey(bool ExtSymbols, const QString& Key, QString& Symbol, QString& SubSymbol);

// A field the definition does not have, made for a saved value.
TFormulField* makeUndefinedField(TFormulData& Data, const QString& Key, TReadState& State)
{
    const bool ExtSymbols = State.ExtSymbols;
    QString symbol, subSymbol;
    if (!splitFieldKey(ExtSymbols, Key, symbol, subSymbol))
        return nullptr;
    // Where number texts key the fields, "\\" joins the symbol and sub-symbol of a field
    // without a printed number, as it was written: made so, it is written so again.
    const bool unnumbered = ExtSymbols && Key.contains(u'\\');
    const QString compared = comparedKey(ExtSymbols, ExtSymbols ? Key : symbol, subSymbol);
    if (TFormulField* made = State.MadeByKey.value(compared))
        return made;
    State.Charge(LoadCost::MadeField + Key.size() * qint64(sizeof(QChar)));
    auto owned = std::make_unique<TFormulField>();
    TFormulField* f = owned.get();
    f->SetFormulData(&Data);
    f->SetSymbol(symbol);
    f->SetSubSymbol(subSymbol);
    if (ExtSymbols && !unnumbered)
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

// A line's key as a field's symbol and sub-symbol: "S/T", or where number texts key the
// fields, "S\\T" for a field without a printed number.
bool splitFieldKey(bool ExtSymbols, const QString& Key, QString& Symbol, QString& SubSymbol)
{
    if (const qsizetype slash = ExtSymbols ? Key.indexOf(u'\\') : -1; slash >= 0) {
        Symbol = Key.left(slash);
        SubSymbol = Key.mid(slash + 1);
        return !Symbol.isEmpty();
    }
    return SplitFullSymbol(Key, Symbol, SubSymbol);
}

// A key the program keeps in documents beside the form's positions: the filing mode of a set.
bool keptBesidePositions(bool ExtSymbols, const QString& Key)
{
    QString symbol, subSymbol;
    return splitFieldKey(ExtSymbols, Key, symbol, subSymbol) && subSymbol.isEmpty()
        && datacontract::Find(datacontract::TPlace::FieldKey, symbol) != nullptr;
}

// The field a line's key names. A key no position of the form has is named; a document
// that accepts such keys still keeps the value, so that it is written back as it came.
TFormulField* fieldForKey(TFormulData& Data, const QString& Key, TReadState& State)
{
    TFormulField* f =
        State.ExtSymbols ? Data.Fields().FindByNumberText(Key) : Data.Fields().FindByFullSymbol(Key);
    if (f)
        return f;
    // A key the program keeps in documents beside the form's positions stands in any document.
    if (!keptBesidePositions(State.ExtSymbols, Key))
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
bool knownTag(const QString& Tag) { return datacontract::Find(datacontract::TPlace::Tag, Tag) != nullptr; }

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
QString cutValueText(const QString& ValuePart, const QStringList& Items)
{
    if (Items.size() < 2)
        return QString();
    int firstTag = 1;
    while (firstTag < Items.size() && !Items[firstTag].contains(u'='))
        ++firstTag;
    // An empty first item before a piece that is not is no empty value: ",52340".
    const bool emptyFirst = !hasInk(Items[0]);
    QStringList pieces;
    if (!emptyFirst)
        pieces << Items[0];
    bool pieceAfterTag = false;
    for (int i = 1; i < Items.size(); ++i) {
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
    if (firstTag == Items.size())
        return inkTrimmed(ValuePart);
    // The empty item stays in sight, or the pieces alone would read as a whole number.
    return inkTrimmed((emptyFirst ? u"\"\" "_s : QString()) + pieces.join(u' '));
}

// The decimals a number text gives past its point (a comma, else a lone full stop), not
// counting zeros at its end; a storage text in scientific form ("5.00000000000000E+0001",
// as the importers write rates) gives them less its exponent.
int givenDecimals(const QString& Text)
{
    // Read in place: every number of a text is looked at.
    QStringView text = QStringView(Text).trimmed();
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
// A text as the field holds it, other values as the line gives them. StorageForm: the value
// is in storage form (a date as its day number, scientific too).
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
        // Counted as the window shows it: each character of the text as the field holds it. A
        // text the form's own rule carries whole onto other lines is not cut.
        if (e && e->MaxChars > 0 && Value.size() > e->MaxChars
            && !(F.FormulData() && CarriesWholeText(F.FormulData()->FormSymbol(), F.GetFullSymbol())))
            // Where the text goes: its cells take the start, the data keep it whole.
            return u"Tekst jest zbyt długi. Pole mieści %1 znaków, a podano %2: wydruk i okno pokażą tylko "
                   u"początek „%3”, w danych zostaje cały."_s.arg(e->MaxChars)
                .arg(Value.size())
                .arg(ReadablePart(Value.left(e->MaxChars)));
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

// The items of a value's comma text. A value of one plain item, or of one quoted text
// without quotes inside, is taken as the comma text takes it, with no walk of its own.
QStringList commaItems(const QString& ValuePart)
{
    const qsizetype n = ValuePart.size();
    const auto plain = [](QChar c) { return c.unicode() > 0x20 && c != u','; };
    if (n > 0 && ValuePart[0] != u'"' && std::all_of(ValuePart.cbegin(), ValuePart.cend(), plain))
        return {ValuePart};
    if (n >= 3 && ValuePart[0] == u'"' && ValuePart[n - 1] == u'"' && ValuePart.indexOf(u'"', 1) == n - 1
        && !ValuePart.contains(QChar(0)))
        return {ValuePart.mid(1, n - 2)};
    TStringList items;
    items.SetCommaText(ValuePart);
    return items.ToStringList();
}

// A switch group given a second time, by its own line and by its boxes' lines, or by a
// second box of a group that takes one: the first holds and this line is named.
bool groupGivenBefore(TFormulData& Data, TReadState& State, const TFormulField& F, const QString& ValuePart)
{
    const TFormulField* group = F.Kind() == fkSwitchGroup ? &F : F.InGroup() ? F.GroupField() : nullptr;
    if (!group)
        return false;
    TReadState::TGroupGiven& given = State.Groups[group];
    const QString name = ReadablePart(group->GetFullSymbol());
    if (&F == group) {
        if (given.BoxLine) {
            noteUnread(Data, State, u"Pola wyboru poz. %1 podano już w wierszu %2; wzięto wartość z tamtego wiersza."_s
                                        .arg(name)
                                        .arg(given.BoxLine));
            return true;
        }
        given.GroupLine = State.Line;
        return false;
    }
    if (given.GroupLine) {
        noteUnread(Data, State, u"Pola wyboru poz. %1 podano już w wierszu %2; wzięto wartość z tamtego wiersza."_s
                                    .arg(name)
                                    .arg(given.GroupLine));
        return true;
    }
    const QStringList items = commaItems(ValuePart);
    bool on = false;
    if (items.size() > 0 && fieldtext::variantToBool(items[0], on) && on && F.Exclusive()) {
        if (given.TickLine) {
            noteUnread(Data, State, u"Z pól wyboru poz. %1 można zaznaczyć tylko jedno, a zaznaczono już pole w "
                                    u"wierszu %2; wzięto wartość z tamtego wiersza."_s.arg(name)
                                        .arg(given.TickLine));
            return true;
        }
        given.TickLine = State.Line;
    }
    if (!given.BoxLine)
        given.BoxLine = State.Line;
    return false;
}

// Characters at or below the blank at the start or the end of a text given without quotes,
// which the comma text drops: the writers quote a text that holds any.
bool dropsEdgeBlanks(const QString& ValuePart)
{
    qsizetype end = ValuePart.indexOf(u',');
    if (end < 0)
        end = ValuePart.size();
    const QStringView first = QStringView(ValuePart).left(end);
    if (first.isEmpty() || first.trimmed().startsWith(u'"'))
        return false;
    const auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 0x20; };
    return blank(first.front()) || blank(first.back());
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
    if (groupGivenBefore(Data, State, *f, valuePart))
        return;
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
    const QStringList items = commaItems(valuePart);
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
    for (int i = 1; i < items.size(); ++i) {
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

    QString value = items.size() > 0 ? items[0] : QString();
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
        while (firstTag < items.size() && !items[firstTag].contains(u'='))
            ++firstTag;
        if (const auto whole = leadingItemsText(valuePart, firstTag))
            value = *whole;
    } else if (f->Kind() == fkText && !shape.OpenQuote && dropsEdgeBlanks(valuePart)) {
        noteUnread(Data, State, u"Odstępy i znaki sterujące na początku i na końcu tekstu bez cudzysłowu pominięto: "
                                u"tekst z nimi podaje się w cudzysłowie."_s);
    }
    // A text with a shown text of its own (a slip's copy of a name and address) shows that.
    const QString shown = f->Kind() != fkText ? value : hasShownText ? shownText : UnescapeLineBreaks(value);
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
    // One look through the text: every value written comes here, few hold a break.
    if (std::none_of(Text.cbegin(), Text.cend(), [](QChar c) {
            return c == u'\r' || c == u'\n' || c == kLineBreakByte || c == kOwnDotAboveByte;
        }))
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
        } else if (c == kOwnDotAboveByte) {
            // Every reader takes this character for the dot above: of its own it stands for
            // nothing of the code page, and goes as every such character does.
            out += u'?';
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeLineBreaks(const QString& Text)
{
    // Most values hold neither sign: one look for the first of them.
    const auto first = std::find_if(Text.cbegin(), Text.cend(),
                                    [](QChar c) { return c == kLineBreakByte || c == kOwnDotAboveByte; });
    if (first == Text.cend())
        return Text;
    // Built in one pass: replacing in place moves the rest of the text at every break.
    QString out;
    out.reserve(Text.size() + Text.count(kLineBreakByte));
    out.append(QStringView(Text.cbegin(), first));
    for (const QChar c : QStringView(first, Text.cend())) {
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
    // Not in the middle of a surrogate pair.
    qsizetype cut = std::min(kShown, Text.size());
    if (cut < Text.size() && Text[cut - 1].isHighSurrogate())
        --cut;
    // A control character is shown by its code, never as itself: a message goes to a terminal
    // too, where an escape sequence of the data would act.
    const auto control = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); };
    const QStringView part = QStringView(Text).left(cut);
    QString shown;
    if (std::any_of(part.cbegin(), part.cend(), control)) {
        shown.reserve(part.size() + 16);
        for (const QChar c : part)
            shown += control(c) ? u"\\x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0') : QString(c);
    } else {
        shown = part.toString();
    }
    return cut < Text.size() ? shown + u'…' : shown;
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
    List->Add(QString(datacontract::Name(datacontract::TKey::FieldSection)));
    for (const TFormulField* f : Data.Fields()) {
        if (!f || f->InGroup())
            continue;
        // Most fields of a return are empty: their key is not made.
        if ((!WithEmpty || f->MadeAhead()) && hasNothingToKeep(*f))
            continue;
        const QString key = ExtSymbols ? f->GetNumberText() : f->GetFullSymbol();
        if (!Symbols.isEmpty() && !Symbols.contains(key, Qt::CaseInsensitive))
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
// Why a line of [Files] or [FileInfo] says otherwise than the document holds and its writers
// write again; empty when it does not.
QString contradiction(const TFormulData& Data, const datacontract::TEntry& Entry, const QString& Value)
{
    using namespace datacontract;
    switch (Entry.Key) {
    case TKey::ProjectFileName: {
        // A path before the name is another machine's folder, not another form.
        const QString own = Data.GetVariable(u"ProjectFileName"_s).toString();
        if (own.isEmpty() || DefinitionFileNamePart(Value).compare(own, Qt::CaseInsensitive) == 0)
            return QString();
        return u"Dokument otwarto z definicji formularza %1 z pliku \"%2\" i z tą nazwą pliku go zapisano."_s.arg(
            ReadablePart(Data.FormSymbol()), ReadablePart(own));
    }
    case TKey::UseSymbols: {
        TStringList symbols;
        symbols.SetCommaText(Value);
        for (int i = 0; i < symbols.Count(); ++i)
            if (symbols[i].compare(Data.FormSymbol(), Qt::CaseInsensitive) == 0)
                return QString();
        return u"Lista formularzy zestawu nie wymienia formularza %1 tego dokumentu."_s.arg(
            ReadablePart(Data.FormSymbol()));
    }
    case TKey::DedicationId:
        if (Value == kOwnDedicationId)
            return QString();
        return u"Dane oznaczono jako dane programu \"%1\", a zestaw zapisze je jako dane \"%2\"."_s.arg(
            ReadablePart(Value), QString(kOwnDedicationId));
    default:
        return QString();
    }
}

// A line of [Files] or [FileInfo]: read by the set's reader before the document is made
// (ReadBlockKeys), here accounted for and named where the document holds it otherwise.
void readFileLine(TFormulData& Data, TSection Section, const QString& Line, TReadState& State,
                  QHash<QString, int>& Given)
{
    const TKeyTake take = takeKey(Section, Line, State.Line, Given);
    if (!take.Entry) {
        noteUnread(Data, State, u"Sekcja %1 nie ma klucza \"%2\"."_s.arg(
                                    Section == TSection::Files ? u"[Files]"_s : u"[FileInfo]"_s,
                                    ReadablePart(take.Key.isEmpty() ? Line : take.Key)));
        return;
    }
    if (!take.Taken()) {
        noteGivenBefore(Data, State, take);
        return;
    }
    if (const QString why = contradiction(Data, *take.Entry, take.Value); !why.isEmpty())
        noteUnread(Data, State, why);
}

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
    // A block of a return gives some tens of positions: room for them at once, not grown
    // line by line.
    state.FieldLines.reserve(64);
    struct TAddMade {
        TFormulData& D;
        TReadState& S;
        ~TAddMade() { D.Fields().AddMany(S.Made); }
    } addMade{Data, state};
    TSection section = TSection::Fields;
    QHash<QString, int> fileLines;   // keys of [Files] and [FileInfo] given
    bool anyLine = false;
    bool opening = true;   // no section of the block's own yet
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
            using datacontract::TKey;
            const datacontract::TEntry* header = datacontract::FindSection(line);
            if (header && header->Key == TKey::EndData)
                return finish(i + 1);
            section = sectionOf(header);
            opening = stillOpening(opening, header);
            // A block's own beginning, and the mark before a document kept unopened.
            if (section == TSection::Other
                && !((first && header && header->Key == TKey::BeginData) || (header && header->Key == TKey::KeptDocument)))
                noteUnread(Data, state, u"Program nie zna sekcji %1."_s.arg(ReadablePart(line.trimmed())));
            continue;
        }
        const TSection lineIn = lineSection(section, opening, line);
        switch (lineIn) {
        case TSection::Param:
            readParam(Data, line, state);
            break;
        case TSection::Fields:
            readFieldLine(Data, line, state, ResetExtras);
            break;
        case TSection::Files:
        case TSection::FileInfo:
            readFileLine(Data, lineIn, line, state, fileLines);
            break;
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

TBlockKeys ReadBlockKeys(const TStringList& Lines, int Count, bool WithSetLines)
{
    using namespace datacontract;
    Count = std::min(Count, Lines.Count());
    TBlockKeys keys;
    QHash<QString, int> fileKeys, paramKeys;
    TSection section = TSection::Fields;
    bool opening = true;
    for (int i = WithSetLines ? 0 : DataBlockOwnStart(Lines, Count); i < Count; ++i) {
        const QString& line = Lines[i];
        if (line.startsWith(u'[')) {
            const TEntry* header = FindSection(line);
            if (header && header->Key == TKey::EndData)
                break;
            section = sectionOf(header);
            opening = stillOpening(opening, header);
            continue;
        }
        const TSection lineIn = lineSection(section, opening, line);
        if (lineIn == TSection::Fields || lineIn == TSection::Other)
            continue;
        const TKeyTake take = takeKey(lineIn, line, i + 1, lineIn == TSection::Param ? paramKeys : fileKeys);
        if (!take.Taken())
            continue;
        switch (take.Entry->Key) {
        case TKey::ProjectSymbol:
            keys.ProjectSymbol = take.Value;
            keys.AnyProjectSymbol = true;
            break;
        case TKey::ProjectFileName: keys.ProjectFileName = take.Value; break;
        case TKey::DedicationId: keys.DedicationId = take.Value; break;
        case TKey::DedicationName: keys.DedicationName = take.Value; break;
        case TKey::ID: keys.ID = take.Value; break;
        case TKey::ExtSymbols: keys.ExtSymbols = take.Value == u"1"_s; break;
        case TKey::SysValues: keys.SysValues = take.Value == u"1"_s; break;
        default: break;
        }
    }
    return keys;
}

TBlockKeys ReadBlockKeys(const QStringList& Lines, bool WithSetLines)
{
    TStringList list;
    list.AddStrings(Lines);
    return ReadBlockKeys(list, list.Count(), WithSetLines);
}

namespace {
QHash<QString, QSet<QString>>& wholeTexts()
{
    static QHash<QString, QSet<QString>> positions;
    return positions;
}
}   // namespace

void SetWholeTextPositions(const QString& FormSymbol, const QStringList& Symbols)
{
    QSet<QString>& set = wholeTexts()[FormSymbol.toUpper()];
    for (const QString& symbol : Symbols)
        set.insert(symbol.toUpper());
}

bool CarriesWholeText(const QString& FormSymbol, const QString& Symbol)
{
    const auto it = wholeTexts().constFind(FormSymbol.toUpper());
    return it != wholeTexts().cend() && it->contains(Symbol.toUpper());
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
