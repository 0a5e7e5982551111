#pragma once
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

// What the program's writers of documents write and its readers take, decided once: every
// line, key, tag and escape that a writer puts into a text stands in this table with the
// writers that write it and the shape of its value. The writers spell their lines from it
// and the readers take a line by what it says; a line the table does not hold is one the
// reader names. Adding a key to a writer means adding it here, which makes the readers take it.
namespace datacontract {

// The writers of the program.
enum TWriter : unsigned {
    TransferText = 1u << 0,   // the set's data-transfer text (the batch's output, -DTXOUT=)
    Clipboard = 1u << 1,      // "Plik > Eksportuj > Do schowka": the marker line, then the blocks
    DataFile = 1u << 2,       // the saved set's records
    SetTransfer = 1u << 3,    // the ".PIT" set-transfer text
    Undo = 1u << 4,           // the undo history's snapshots: a document's data text, or the set's
};
inline constexpr unsigned kSetWriters = TransferText | Clipboard | DataFile | Undo;
inline constexpr unsigned kAllWriters = kSetWriters | SetTransfer;

// Where a name stands.
enum class TPlace : std::uint8_t {
    Line,          // a line of its own: the sections' headers, the clipboard's first line
    FileInfo,      // a key of "[FileInfo]", the set's own lines before its first document
    Files,         // a key of "[Files]": what the document is
    Param,         // a key of "[PARAM]": the document's settings and links
    FieldKey,      // a field line's key the program keeps in documents beside the form's positions
    Tag,           // a tag after a field's value: "tag=value"
    Escape,        // a character that stands for another in a value
    SetTransfer,   // a section or key of the ".PIT" text
};

// How a name is followed.
enum class TShape : std::uint8_t {
    Fixed,      // the name alone
    Numbered,   // the name and a number from 1, or the name alone ("MDID1", "MDID")
    Digit,      // the name and one digit from 0 to 3 ("ERR0" .. "ERR3"), each line a value of its own
    Prefix,     // the name before a field's key or a set's number ("p1", "Zest_2")
};

// The value a key is given, as the writers write it; a reader keeps a value only in this shape.
enum class TValue : std::uint8_t {
    None,        // no value: a line of its own
    Text,        // any text of one line
    Escaped,     // a text whose line breaks go as the line-break escape
    Flag,        // "0" or "1"
    Byte,        // a whole number from 0 to 255, in digits
    Integer,     // a whole number, "-" before it when below zero
    PrintDate,   // "dd-MM-yyyy", "hh:mm:ss" after a blank when not at midnight
    SymbolList,  // the form symbols of the set as a comma text
};

enum class TKey : std::uint8_t {
    // Lines of their own.
    BeginData, EndData, FileInfoSection, FilesSection, ParamSection, FieldSection, KeptDocument, ClipboardMarker,
    // [FileInfo]
    UseSymbols,
    // [Files]
    ProjectSymbol, ProjectFileName, DedicationId, DedicationName,
    // [PARAM]
    ID, MainID, LinkedID, Alias, SysValues, ExtSymbols, UpperCase, StrikeOut, StrikeOutType, FontName, FontStyle,
    FontDef, FontColor, Note, FirstPrint, LastPrint, UserCaption, ShortUserCaption, StoredMessage,
    // Field keys the program keeps beside the form's positions.
    FilingMode,
    // Tags after a field's value.
    KindTag, HiddenTag, ReadOnlyTag, NoTabStopTag, AsTypedTag, ShownTag, FormulaTag, AdderTag, CalcBlockedTag,
    NoteTag,
    // Escapes.
    LineBreak, OwnDotAbove, DoubledQuote,
    // The ".PIT" text.
    PitSets, PitSetCount, PitSet, PitFormCount, PitForm, PitAlias, PitSymbol, PitValue, PitAsGiven,
};

struct TEntry {
    TKey Key;
    TPlace Place;
    QLatin1StringView Name;   // as the writers spell it; readers take it in any letter case
    TShape Shape;
    TValue Value;
    unsigned Writers;         // TWriter bits
    // An escape: the character written, and the one it stands for.
    char16_t Written = 0;
    char16_t Stands = 0;
    // A key of "[Files]" that the data file's writer also puts among the set's own lines, in
    // front of a first document kept unopened whose text lacks it.
    bool AlsoFileInfo = false;
};

// Every entry, in the order above.
std::span<const TEntry> Table();
const TEntry& Entry(TKey Key);
inline QLatin1StringView Name(TKey Key) { return Entry(Key).Name; }
// "Name=Value"; a numbered key with its Number ("MDID2=").
QString KeyLine(TKey Key, const QString& Value);
QString KeyLine(TKey Key, int Number, const QString& Value);

// The entry Key is at Place (letter case aside, a numbered key with its number); nullptr
// for a key no writer writes there. One look-up in a table made once.
const TEntry* Find(TPlace Place, QStringView Key);
// The section a header line opens (blanks around it and letter case aside); nullptr for
// none of the table's.
const TEntry* FindSection(QStringView Line);

// Whether Value is written as the writers write a value of this entry: a reader that
// keeps the value otherwise ("StrikeOut=x" as 0) names it.
bool IsWrittenForm(const TEntry& Entry, const QString& Value);

// The first line of the window's export to the clipboard.
inline constexpr QLatin1StringView kClipboardMarker{"ZEFO2006NG_1_1"};
// The kind of data this program writes into "DedicationId".
inline constexpr QLatin1StringView kOwnDedicationId{"ZEFO2006NG_1_1"};

// The escapes' characters.
inline constexpr char16_t kLineBreakChar = u'\u02D9';     // byte 255 of Windows-1250
inline constexpr char16_t kOwnDotAboveChar = u'\u0098';   // byte 0x98, unused by Windows-1250
}   // namespace datacontract
