#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

#include "formengine/UDataText.h"
#include "foundation/TStringList.h"
#include "platform/Currency.h"

class TLoadBudget;

// Documents travel as "[BEGINDATA]" ... "[ENDDATA]" blocks of data text. The importers
// build them field by field in a TDoc and write them in order through a TSetDocs.

// "<process id>-<local date-time serial, 10 decimals>-<counter>"; the counter is this
// routine's own, from 1 at program start.
QString NewDocumentId();

// The data text's line-break escape (byte 255), under the names the set-transfer
// writer uses.
inline QString EscapeTransferLineBreaks(const QString& Text) { return EscapeLineBreaks(Text); }
inline QString UnescapeTransferLineBreaks(const QString& Text) { return UnescapeLineBreaks(Text); }

// Text in double quotes with inner quotes doubled, and the reverse: one pair of
// surrounding quotes removed and doubled quotes undone. Unquote leaves a text that is
// not wholly one quoted item unchanged.
QString QuoteTransferText(const QString& Text);
QString UnquoteTransferText(const QString& Text);

// Money with "." and exactly two decimals, half away from zero, no separators: "-0.10".
QString TransferMoneyText(Currency Value);
// Scientific text of 23 characters: sign position (blank or "-"), one digit, ".",
// 14 digits, "E", exponent sign, four exponent digits. Independent of the locale.
QString TransferFloatText(long double Value);

// A switch group's set of up to 256 switches: bit k is bit k mod 16 of word k div 16.
using TCheckWords = std::array<quint16, 16>;
// "1"/"0" per switch from switch 0, cut after the last "1"; '' when none is set.
QString CheckBitsToText(const TCheckWords& Words);

// One document of a transfer text. Its lines are the [FormulData] lines, "number=value",
// in the order the fields were first set.
class TDoc : public TStringList {
public:
    // The program-wide default of ZeroAsEmpty for new documents.
    static bool DefaultZeroAsEmpty;

    TDoc();

    void SetProjectSymbol(const QString& Symbol) { ProjectSymbol = Symbol; }
    void SetAlias(const QString& AliasText) { Alias = AliasText; }
    void SetVersion(quint16 Value) { Version = Value; }
    void SetYear(quint16 Value) { Year = Value; }
    // Appends unless empty or already present (exact comparison).
    void AddMainId(const QString& DocId);
    void AddLinkedId(const QString& DocId);

    // Quoted: in double quotes, inner quotes doubled. An empty unquoted text removes the line.
    void SetText(quint16 FieldNo, const QString& Text, bool Quoted = false);
    void SetQuotedText(quint16 FieldNo, const QString& Text) { SetText(FieldNo, Text, true); }
    // A zero value with ZeroAsEmpty removes the line.
    void SetMoneyEx(quint16 FieldNo, bool ZeroAsEmptyFlag, Currency Value);
    void SetMoney(quint16 FieldNo, Currency Value) { SetMoneyEx(FieldNo, ZeroAsEmpty, Value); }
    void SetFloatEx(quint16 FieldNo, bool ZeroAsEmptyFlag, long double Value);
    void SetFloat(quint16 FieldNo, long double Value) { SetFloatEx(FieldNo, true, Value); }
    // All bits clear removes the line.
    void SetCheckBits(quint16 FieldNo, const TCheckWords& Words);

    // Appends the document's block; an emptied id is first made anew.
    void WriteBlock(TStringList& Dest);

    QString Alias;
    QString Id;
    QStringList MainIds;
    QStringList LinkedIds;
    quint16 Version = 0;
    quint16 Year = 0;
    QString ProjectSymbol;
    bool SystemValues = true;
    bool ZeroAsEmpty;

private:
    void removeField(quint16 FieldNo);

    // What MainIds and LinkedIds hold, so adding to a long list does not search it.
    QSet<QString> m_mainIdSet;
    QSet<QString> m_linkedIdSet;
};

// The value set for FieldNo, unquoted and with its line breaks back; '' without a line.
QString ReadDocText(const TDoc& Doc, quint16 FieldNo);
// ReadDocText as an amount ("." decimal point); 0 when it is not a plain decimal number.
Currency ReadDocMoney(const TDoc& Doc, quint16 FieldNo);

// The documents of one import, owned, written in order.
class TSetDocs {
public:
    int AddDoc(std::unique_ptr<TDoc> Doc);
    TDoc* GetDoc(int Index) const;
    int Count() const { return int(m_docs.size()); }
    void FreeDocs() { m_docs.clear(); }
    void WriteBlocks(TStringList& Dest) const;

private:
    std::vector<std::unique_ptr<TDoc>> m_docs;
};

// A block's "ProjectSymbol" and "ProjectFileName" come from files, the clipboard and other
// programs, and name the definition file that is opened. Only a symbol of letters, digits
// and "_", and only a bare file name (no folder, no "..", no drive), are accepted; either
// may be empty.
bool IsSafeProjectSymbol(const QString& Symbol);
bool IsSafeProjectFileName(const QString& FileName);
// Older sets name their definition by the path it had on the machine that saved them
// ("C:\Program Files\...\PIT37_12.AFDef", "/home/..."). Only the file-name part after
// the last "\", "/" or drive colon is used, and only when it is a safe bare name; else empty.
QString DefinitionFileNamePart(const QString& FileName);
// The value of the "[Files]" key Name (letter case aside) in the block at the front of Lines,
// as ReadBlockKeys takes it: from its own "[Files]" lines up to its "[ENDDATA]" line, the
// first line of the key; empty when the block has none. A block's optional lines are never
// taken from the set's "[FileInfo]" lines nor from the blocks after it.
QString DataBlockValue(const TStringList& Lines, const QString& Name);
// The loader's check of the block at the front of Lines: it looks at the block's first
// "ProjectSymbol" line, as the loader does. Empty when the block may be opened, else the
// reason it cannot be (the block is then kept unopened).
QString CheckDataBlockNames(const TStringList& Lines);
QString CheckDataBlockNames(const TBlockKeys& Keys);

// The number of lines of the block at the front of Lines: up to and with its "[ENDDATA]"
// line, else all of them (the count the data reader returns).
int DataBlockLineCount(const TStringList& Lines);
// Whether those lines hold nothing but blank lines and the block's own markers: no
// document, only the end of a text or an empty block.
bool DataBlockIsBlank(const TStringList& Lines, int Count);
// Where the document's own lines of the block at the front of Lines begin: after blank
// lines, "[BEGINDATA]", the set's "[FileInfo]" section (up to the next line opening a
// section) and the mark a writer puts in front of a kept text. What stands before belongs
// to the set, not to the document, and is made anew when the set is written.
int DataBlockOwnStart(const TStringList& Lines, int Count);
// Whether those lines hold nothing but blank lines and an "[ENDDATA]" line that ends no block.
bool DataBlockIsEnd(const TStringList& Lines, int Count);
// The line written in front of a kept text that does not open with a section of its own,
// so that a reader's skip over "[FileInfo]" ends there; readers leave it out again.
QLatin1StringView KeptTextMark();
bool KeptTextNeedsMark(const QStringList& Text);
// The text of a document that cannot be opened, as it is kept and written back: the
// block's lines from its own start (the same lines its names are read from), without the
// "[ENDDATA]" line.
QStringList KeptDocumentText(const TStringList& Lines, int Count);

// The documents of a data-transfer text in parts that can be read one after another with
// the same result as reading the text whole: the line counts of consecutive parts. A part
// ends where no document before it names one after it (as its main or linked document, or
// by the same ID); a return and its attachments make one part.
QList<int> DataSetLineCounts(const TStringList& Lines);

// Reads a data-transfer text file into Lines, charging Budget for the bytes, the text
// and its lines before they are made.
void LoadTransferTextFile(TStringList& Lines, const QString& FileName, TLoadBudget& Budget);
