#pragma once
#include <QString>
#include <QStringList>

#include <optional>

class TFormulData;
class TLoadBudget;
class TStringList;

// The data text of one document: a "[PARAM]" block of document keys, then
// "[FormulData]" with one line per field, "key=" + a comma text whose first item
// is the value and the others are tags (dt, hi, ne, nt, vv, f, as, nc, no).
// The document window stores these texts in data files and undo snapshots; the
// "[BEGINDATA]" blocks of transfer texts carry them too.

// Line breaks (CR LF, CR or LF) as the single byte 255 (U+02D9 through our
// Windows-1250 codec), and back as CR LF: a raw break would split the line. A "˙"
// of the text itself goes as byte 0x98 (U+0098), which Windows-1250 leaves unused.
QString EscapeLineBreaks(const QString& Text);
QString UnescapeLineBreaks(const QString& Text);

// What a one-line text (a status line, a message) shows of a value of any length:
// its beginning, cut with "…" where it is longer than a reader takes in.
QString ReadablePart(const QString& Text);

// Appends the document's text to List (nothing for nullptr). Symbols: when not
// empty, only the fields whose key is one of them (letter case ignored).
// WithEmpty False leaves out fields that have nothing to keep. SysValues writes
// values in storage form; ExtSymbols keys fields by number text; WithParams
// writes the [PARAM] block (with the lines of Data.OnSaveParams) and the tags
// dt, hi, ne and nt.
void SaveDataToStrings(TFormulData& Data, TStringList* List, const QStringList& Symbols, bool WithEmpty,
                       bool SysValues, bool ExtSymbols, bool WithParams);
void SaveAllDataToStrings(TFormulData& Data, TStringList* List, bool WithEmpty, bool SysValues, bool ExtSymbols,
                          bool WithParams);

// Reads one document's text from the first line of Strings up to "[ENDDATA]".
// Returns the index of the line after "[ENDDATA]", or the line count when there
// is none; 0 for nullptr and for a document without fields. KeepSettings leaves
// the document's display settings as they are; KeepValues leaves fields that
// the text does not name as they are; ResetExtras clears adder data, note,
// calculation block, shown text and formula of each field the text names.
// Bad content never raises: it becomes messages of the document and input
// errors of the fields. A text from a file is read as part of its load: what it
// makes is charged to Budget first, and past it ELoadTooCostly. A text the program
// made itself (an undo step, a copy between its own windows) is read without one.
int LoadDataFromStrings(TFormulData& Data, const TStringList* Strings, bool KeepSettings, bool KeepValues,
                        bool ResetExtras, TLoadBudget& Budget);
int LoadDataFromStrings(TFormulData& Data, const TStringList* Strings, bool KeepSettings, bool KeepValues,
                        bool ResetExtras);

// Every line of a text is taken by one rule: a key of [Files], [FileInfo] or [PARAM] the
// program knows, given once; a field line of a position the document has, given once, its
// value whole (a text holding blanks in quotes, each quote closed in its line) and followed
// only by tags the program writes. Any other line is named among the document's messages,
// from this source, by UnreadLineText: its number (from 1 at the text's first line), its
// text and why. What can still be kept of it is kept, so that it is written back.
QString DataTextReadSource();
QString UnreadLineText(int Line, const QString& Text, const QString& Why);
// Adds Text to the document's messages from that source, as the reader's own.
void NoteReadMessage(TFormulData& Data, const QString& Text);

// The keys of "[Files]", "[FileInfo]" and "[PARAM]" that say what a block's document is
// and how its lines read, as the data reader takes them (and so as the document holds
// them): each from its own section only, the first line of a key given more than once.
struct TBlockKeys {
    QString ProjectSymbol, ProjectFileName, DedicationId, DedicationName;
    bool AnyProjectSymbol = false;   // a ProjectSymbol line was given, empty or not
    std::optional<QString> ID;       // none without an ID line; an empty one is an ID
    bool ExtSymbols = false;
    bool SysValues = false;
};
// The block at the front of Lines, up to its "[ENDDATA]" line and no further than Count
// lines, from its own start (DataBlockOwnStart). WithSetLines also takes the set's own
// lines in front of it (a data file's first record): a key given there holds.
TBlockKeys ReadBlockKeys(const TStringList& Lines, int Count, bool WithSetLines = false);
TBlockKeys ReadBlockKeys(const QStringList& Lines, bool WithSetLines = false);

// Positions whose texts a form's own rule carries whole, whatever their length: a payment
// slip's name lines, which its entry pass splits onto the next line or the stub's long-name
// lines. The reader does not judge them by their cells. Registered by the form's module.
void SetWholeTextPositions(const QString& FormSymbol, const QStringList& Symbols);
bool CarriesWholeText(const QString& FormSymbol, const QString& Symbol);

// The document's variables that hold what its last text gave in [PARAM], as given: the ID
// (no valid variant when the text had no ID line; an empty one is an ID), and the values of
// its MDID and LDID lines in their order (a QStringList).
QString GivenIDVariable();
QString GivenMainIDsVariable();
QString GivenLinkedIDsVariable();

// The print dates of the [PARAM] block: "dd-MM-yyyy hh:mm:ss", the time left
// out at midnight. Reading gives False for a text that is no such date.
QString PrintDateText(double DateTime);
bool ReadPrintDate(const QString& Text, double& DateTime);
