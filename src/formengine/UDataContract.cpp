/*
 * Holds one constant table of the section lines, keys, tags and escapes of data texts, each with
 * its place, shape, value type and the writers that use it, and answers questions from it. Going
 * out, KeyLine takes a name from the table by its key and builds a "name=value" line. Coming in,
 * Find and FindSection turn text back into a table entry through an index built from the table on
 * first use. IsWrittenForm then tells whether a value has the spelling that its entry's type calls
 * for. The entries handed out point into the table itself, so they stay valid for the whole run
 * and are compared by Key.
 */
#include "formengine/UDataContract.h"

#include <QHash>

#include <array>
#include <iterator>

#include "formengine/UDataText.h"

using namespace Qt::StringLiterals;

namespace datacontract {
namespace {

// Writers are bits that are combined with OR, so one entry can name several; a 0 in the table
// means that no writer has the key.
constexpr unsigned kSets = TransferText | Clipboard | DataFile;   // writers of whole sets of blocks
constexpr unsigned kDataText = kSets | Undo;                      // writers of a document's data text

// clang-format off
constexpr TEntry kTable[] = {
    {TKey::BeginData,       TPlace::Line,     "[BEGINDATA]"_L1,    TShape::Fixed, TValue::None, kSets},
    {TKey::EndData,         TPlace::Line,     "[ENDDATA]"_L1,      TShape::Fixed, TValue::None, kSets},
    {TKey::FileInfoSection, TPlace::Line,     "[FileInfo]"_L1,     TShape::Fixed, TValue::None, kSets},
    {TKey::FilesSection,    TPlace::Line,     "[Files]"_L1,        TShape::Fixed, TValue::None, kSets},
    {TKey::ParamSection,    TPlace::Line,     "[PARAM]"_L1,        TShape::Fixed, TValue::None, kDataText},
    {TKey::FieldSection,    TPlace::Line,     "[FormulData]"_L1,   TShape::Fixed, TValue::None, kDataText},
    // Before a document kept unopened whose text opens with no section of its own.
    {TKey::KeptDocument,    TPlace::Line,     "[KeptDocument]"_L1, TShape::Fixed, TValue::None, kSets},
    {TKey::ClipboardMarker, TPlace::Line,     kClipboardMarker,    TShape::Fixed, TValue::None, Clipboard},

    {TKey::UseSymbols,      TPlace::FileInfo, "UseSymbols"_L1,     TShape::Fixed, TValue::SymbolList, kSets},

    {TKey::ProjectSymbol,   TPlace::Files,    "ProjectSymbol"_L1,  TShape::Fixed, TValue::Text, kSets, 0, 0, true},
    {TKey::ProjectFileName, TPlace::Files,    "ProjectFileName"_L1, TShape::Fixed, TValue::Text, kSets},
    {TKey::DedicationId,    TPlace::Files,    "DedicationId"_L1,   TShape::Fixed, TValue::Text, kSets, 0, 0, true},
    {TKey::DedicationName,  TPlace::Files,    "DedicationName"_L1, TShape::Fixed, TValue::Text, kSets, 0, 0, true},

    {TKey::ID,              TPlace::Param,    "ID"_L1,             TShape::Fixed,    TValue::Text,      kDataText},
    {TKey::MainID,          TPlace::Param,    "MDID"_L1,           TShape::Numbered, TValue::Text,      kDataText},
    {TKey::LinkedID,        TPlace::Param,    "LDID"_L1,           TShape::Numbered, TValue::Text,      kDataText},
    {TKey::Alias,           TPlace::Param,    "alias"_L1,          TShape::Fixed,    TValue::Text,      kDataText},
    {TKey::SysValues,       TPlace::Param,    "SysValues"_L1,      TShape::Fixed,    TValue::Flag,      TransferText | Clipboard},
    {TKey::ExtSymbols,      TPlace::Param,    "EXTSYMBOLS"_L1,     TShape::Fixed,    TValue::Flag,      Clipboard},
    {TKey::UpperCase,       TPlace::Param,    "UpperCase"_L1,      TShape::Fixed,    TValue::Flag,      kDataText},
    {TKey::StrikeOut,       TPlace::Param,    "StrikeOut"_L1,      TShape::Fixed,    TValue::Byte,      kDataText},
    {TKey::StrikeOutType,   TPlace::Param,    "StrikeOutType"_L1,  TShape::Fixed,    TValue::Byte,      kDataText},
    {TKey::FontName,        TPlace::Param,    "FontName"_L1,       TShape::Fixed,    TValue::Text,      kDataText},
    {TKey::FontStyle,       TPlace::Param,    "FontStyle"_L1,      TShape::Fixed,    TValue::Byte,      kDataText},
    {TKey::FontDef,         TPlace::Param,    "FontDef"_L1,        TShape::Fixed,    TValue::Flag,      kDataText},
    {TKey::FontColor,       TPlace::Param,    "FontColor"_L1,      TShape::Fixed,    TValue::Integer,   kDataText},
    {TKey::Note,            TPlace::Param,    "NOTE"_L1,           TShape::Fixed,    TValue::Escaped,   kDataText},
    {TKey::FirstPrint,      TPlace::Param,    "print"_L1,          TShape::Fixed,    TValue::PrintDate, kDataText},
    {TKey::LastPrint,       TPlace::Param,    "print2"_L1,         TShape::Fixed,    TValue::PrintDate, kDataText},
    // The user's own captions of the document, which the document window keeps.
    {TKey::UserCaption,     TPlace::Param,    "UC"_L1,             TShape::Fixed,    TValue::Text,      kDataText},
    {TKey::ShortUserCaption, TPlace::Param,   "USC"_L1,            TShape::Fixed,    TValue::Text,      kDataText},
    // Messages kept with the document: no writer of the program writes them, its reader of
    // data files adds one to a damaged record.
    {TKey::StoredMessage,   TPlace::Param,    "Err"_L1,            TShape::Digit,    TValue::Text,      0},

    // The filing mode of a set, which the tax-return window and the importers keep in each
    // of its documents, the form's position or not.
    {TKey::FilingMode,      TPlace::FieldKey, "1005"_L1,           TShape::Fixed,    TValue::Integer,   kAllWriters},

    {TKey::KindTag,         TPlace::Tag,      "dt"_L1,             TShape::Fixed,    TValue::Byte,      kDataText},
    {TKey::HiddenTag,       TPlace::Tag,      "hi"_L1,             TShape::Fixed,    TValue::Flag,      kDataText},
    {TKey::ReadOnlyTag,     TPlace::Tag,      "ne"_L1,             TShape::Fixed,    TValue::Flag,      kDataText},
    {TKey::NoTabStopTag,    TPlace::Tag,      "nt"_L1,             TShape::Fixed,    TValue::Flag,      kDataText},
    // The value is as typed, not in storage form.
    {TKey::AsTypedTag,      TPlace::Tag,      "sv"_L1,             TShape::Fixed,    TValue::Flag,      TransferText | Clipboard},
    {TKey::ShownTag,        TPlace::Tag,      "vv"_L1,             TShape::Fixed,    TValue::Escaped,   kDataText},
    {TKey::FormulaTag,      TPlace::Tag,      "f"_L1,              TShape::Fixed,    TValue::Escaped,   kDataText},
    {TKey::AdderTag,        TPlace::Tag,      "as"_L1,             TShape::Fixed,    TValue::Escaped,   kDataText},
    {TKey::CalcBlockedTag,  TPlace::Tag,      "nc"_L1,             TShape::Fixed,    TValue::Flag,      kDataText},
    {TKey::NoteTag,         TPlace::Tag,      "no"_L1,             TShape::Fixed,    TValue::Escaped,   kDataText},

    // A line break of a value (CR LF, CR or LF) goes as byte 255; a "˙" of the value itself
    // as byte 0x98, which Windows-1250 leaves unused.
    {TKey::LineBreak,       TPlace::Escape,   "\xFF"_L1,           TShape::Fixed,    TValue::None,      kAllWriters, kLineBreakChar, u'\n'},
    {TKey::OwnDotAbove,     TPlace::Escape,   "\x98"_L1,           TShape::Fixed,    TValue::None,      kAllWriters, kOwnDotAboveChar, kLineBreakChar},
    // A quote inside a quoted item is doubled.
    {TKey::DoubledQuote,    TPlace::Escape,   "\"\""_L1,           TShape::Fixed,    TValue::None,      kAllWriters, u'"', u'"'},

    {TKey::PitSets,         TPlace::SetTransfer, "Zestawy"_L1,     TShape::Fixed,    TValue::None,      SetTransfer},
    {TKey::PitSetCount,     TPlace::SetTransfer, "Count"_L1,       TShape::Fixed,    TValue::Integer,   SetTransfer},
    {TKey::PitSet,          TPlace::SetTransfer, "Zest_"_L1,       TShape::Prefix,   TValue::None,      SetTransfer},
    {TKey::PitFormCount,    TPlace::SetTransfer, "FormCount"_L1,   TShape::Fixed,    TValue::Integer,   SetTransfer},
    {TKey::PitForm,         TPlace::SetTransfer, "form_"_L1,       TShape::Prefix,   TValue::Text,      SetTransfer},
    {TKey::PitAlias,        TPlace::SetTransfer, "Alias_"_L1,      TShape::Prefix,   TValue::Text,      SetTransfer},
    {TKey::PitSymbol,       TPlace::SetTransfer, "Symbol"_L1,      TShape::Fixed,    TValue::Text,      SetTransfer},
    {TKey::PitValue,        TPlace::SetTransfer, "p"_L1,           TShape::Prefix,   TValue::Escaped,   SetTransfer},
    // A value the program could not read: read as typed.
    {TKey::PitAsGiven,      TPlace::SetTransfer, "sv"_L1,          TShape::Prefix,   TValue::Flag,      SetTransfer},
};
// clang-format on

static_assert(std::size(kTable) == std::size_t(TKey::PitAsGiven) + 1, "one entry for every key");

// Entry() uses a key's number as its position in the table. The size check alone would miss two
// swapped rows, which would make KeyLine write one key under the other's name, so the build stops
// here instead. A new key goes at the same position in the enum and in the table.
constexpr bool inKeyOrder()
{
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        if (std::size_t(kTable[i].Key) != i)
            return false;
    return true;
}
static_assert(inKeyOrder(), "the table in the order of its keys");

// The index and the slow path of fixedEntry both fold case through this function; Qt does so
// without regard to the user's locale, so "i" becomes "I" everywhere.
QString upper(QStringView Text) { return Text.toString().toUpper(); }

// The entry of Key in capitals, letter case aside. Every line of a text is looked up: a key
// of ASCII letters, as the writers write them all, is put in capitals in place, with no copy.
const TEntry* fixedEntry(const QHash<QString, const TEntry*>& Fixed, QStringView Key)
{
    // Length up to which a key fits the buffer on the stack; a longer one is still looked up
    // correctly, only with a copy.
    constexpr qsizetype kShort = 40;
    if (Key.size() > kShort)
        return Fixed.value(upper(Key));
    char16_t capitals[kShort];
    for (qsizetype i = 0; i < Key.size(); ++i) {
        // Only a to z are folded by hand. At the first character outside ASCII the whole key goes
        // to upper() instead, since the index was built with its rules, under which a capital form
        // may even differ in length.
        const char16_t c = Key[i].unicode();
        if (c >= 0x80)
            return Fixed.value(upper(Key));
        capitals[i] = c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
    }
    // The string borrows the stack buffer without copying it. That holds because the lookup ends
    // before the return and the hash keeps nothing of the key it is asked for. A name that is not
    // found gives a null pointer.
    return Fixed.value(QString::fromRawData(reinterpret_cast<const QChar*>(capitals), Key.size()));
}

// The table's fixed names and numbered stems by place, made once.
struct TIndex {
    // Both arrays are indexed by the number of a TPlace, and the table uses eight places; another
    // place needs both arrays made larger.
    QHash<QString, const TEntry*> Fixed[8];
    // Kept in table order, which decides between two stems of one place that fit the same key:
    // Find returns the first.
    QList<const TEntry*> Stems[8];
    TIndex()
    {
        for (const TEntry& e : kTable) {
            const int place = int(e.Place);
            // A numbered name goes into both indexes, because it is valid with and without its
            // number: "MDID" is found here, "MDID2" through the stems. Two names of one place that
            // differ only in case would collide, and the later row would win.
            if (e.Shape == TShape::Fixed || e.Shape == TShape::Numbered)
                Fixed[place].insert(upper(QString(e.Name)), &e);
            // Such a name is found under either place, but the entry is the same one, so its Place
            // still reads as in the table.
            if (e.AlsoFileInfo)
                Fixed[int(TPlace::FileInfo)].insert(upper(QString(e.Name)), &e);
            if (e.Shape != TShape::Fixed)
                Stems[place] << &e;
        }
    }
};

const TIndex& index()
{
    // Built on the first call; the language makes sure that this happens once even when threads
    // arrive together. Afterwards it is only read.
    static const TIndex made;
    return made;
}

// Accepts only ASCII 0 to 9, not the digits of other scripts, and converts nothing, so a long
// number cannot overflow.
bool allDigits(QStringView Text)
{
    if (Text.isEmpty())
        return false;
    for (const QChar c : Text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}   // namespace

std::span<const TEntry> Table() { return kTable; }

const TEntry& Entry(TKey Key) { return kTable[std::size_t(Key)]; }

// One string made for the line: a set's text is most of it such lines.
QString KeyLine(TKey Key, const QString& Value)
{
    const QLatin1StringView name = Entry(Key).Name;
    QString line;
    // Space for the name, the "=" and the value, so that the appends below need no further
    // allocation.
    line.reserve(name.size() + 1 + Value.size());
    line.append(name).append(u'=').append(Value);
    return line;
}

// For names that carry a number: MainID with 2 and "X" gives "MDID2=X". Neither the shape of the
// key nor the number is checked; a negative number would give "MDID-1", which Find does not
// recognise. The value goes in as it stands, so any escaping must be done beforehand.
QString KeyLine(TKey Key, int Number, const QString& Value)
{
    const QLatin1StringView name = Entry(Key).Name;
    const QString number = QString::number(Number);
    QString line;
    line.reserve(name.size() + number.size() + 1 + Value.size());
    line.append(name).append(number).append(u'=').append(Value);
    return line;
}

// Looks for a whole name first, then for a stem with something after it. The caller gets the entry
// but not the rest of the key, which it can cut off after the length of Name. Null means that the
// place has no such key.
const TEntry* Find(TPlace Place, QStringView Key)
{
    const TIndex& idx = index();
    const int place = int(Place);
    if (const TEntry* e = fixedEntry(idx.Fixed[place], Key))
        return e;
    for (const TEntry* e : idx.Stems[place]) {
        if (!Key.startsWith(e->Name, Qt::CaseInsensitive))
            continue;
        const QStringView rest = Key.mid(e->Name.size());
        switch (e->Shape) {
        case TShape::Numbered:
            if (allDigits(rest))
                return e;
            // Leaves only the switch: a stem whose rest does not fit does not end the search, and
            // the next stem is tried.
            break;
        case TShape::Digit:
            // Exactly one digit from 0 to 3: "Err3" is found, while "Err", "Err4" and "Err12" are
            // not.
            if (rest.size() == 1 && rest[0] >= u'0' && rest[0] <= u'3')
                return e;
            break;
        case TShape::Prefix:
            // Whatever follows will do, digits or not, but the bare stem is no key.
            if (!rest.isEmpty())
                return e;
            break;
        // Fixed names are never put among the stems; the case is here so that the switch names
        // every shape.
        case TShape::Fixed:
            break;
        }
    }
    return nullptr;
}

// Blanks around the line and letter case do not matter, so "  [param] " gives ParamSection, but
// text after the bracket makes it no section. The clipboard marker shares the place of the
// sections without being one, and gives null like an unknown name.
const TEntry* FindSection(QStringView Line)
{
    const QStringView name = Line.trimmed();
    if (!name.startsWith(u'['))
        return nullptr;
    const TEntry* e = fixedEntry(index().Fixed[int(TPlace::Line)], name);
    return e && e->Key != TKey::ClipboardMarker ? e : nullptr;
}

// Tests for the exact spelling a writer would produce, not merely for a readable value. Numbers
// and print dates are read and written again, and must come out the same. Free text, escaped text
// and symbol lists pass unchecked, even when empty.
bool IsWrittenForm(const TEntry& Entry, const QString& Value)
{
    switch (Entry.Value) {
    case TValue::None:
        return Value.isEmpty();
    case TValue::Text:
    case TValue::Escaped:
    case TValue::SymbolList:
        return true;
    case TValue::Flag:
        return Value == u"0"_s || Value == u"1"_s;
    case TValue::Byte: {
        bool ok = false;
        const int n = Value.toInt(&ok);
        // For example "255" passes, "256" is out of range, and "007" fails because 7 is written
        // back as "7". Empty text fails in toInt already.
        return ok && n >= 0 && n <= 255 && QString::number(n) == Value;
    }
    case TValue::Integer: {
        bool ok = false;
        const int n = Value.toInt(&ok);
        // The range is that of int: "-5" passes, "+5" and "-0" fail on the way back, and
        // 2147483648 is refused by toInt.
        return ok && QString::number(n) == Value;
    }
    case TValue::PrintDate: {
        double when = 0;
        return ReadPrintDate(Value, when) && PrintDateText(when) == Value;
    }
    }
    // Reached only by a type that has no case above, which then accepts no value.
    return false;
}

}   // namespace datacontract
