#include "formengine/UDataTransfer.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

#include "formengine/UDataContract.h"
#include "foundation/ULoadBudget.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/FileRead.h"
#include "platform/QORError.h"

namespace {
const QChar kQuote = QLatin1Char('"');

// Plain decimal without leading zeros: setters and readers must form the same name, or IndexOfName
// would miss a line already set.
QString fieldKey(quint16 FieldNo)
{
    return QString::number(FieldNo);
}

QString messageValue(const QString& Text)
{
    // A hostile name may be long; the message only needs to show which one it was.
    constexpr qsizetype kShown = 80;
    return Text.size() <= kShown ? Text : Text.left(kShown) + QStringLiteral("...");
}
}

// Copied by the constructor, so a later change leaves documents that already exist as they are.
bool TDoc::DefaultZeroAsEmpty = true;

QString NewDocumentId()
{
    // Two IDs made at the same clock reading, even on different threads, still differ by this
    // number.
    static std::atomic<qint64> counter{1};
    const qint64 n = counter.fetch_add(1);
    return QString::number(QCoreApplication::applicationPid()) + u'-'
        + QString::number(DateTimeSerial::fromDateTime(Clock::now()), 'f', 10) + u'-' + QString::number(n);
}

QString QuoteTransferText(const QString& Text)
{
    QString inner = Text;
    inner.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + inner + kQuote;
}

QString UnquoteTransferText(const QString& Text)
{
    // The length test matters for a text that is one quote alone: it both starts and ends with a
    // quote, yet is no pair.
    if (Text.size() < 2 || !Text.startsWith(kQuote) || !Text.endsWith(kQuote))
        return Text;
    QString out;
    out.reserve(Text.size() - 2);
    const qsizetype end = Text.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        if (Text[i] == kQuote) {
            // A lone quote inside means the text is not one quoted item.
            if (i + 1 >= end || Text[i + 1] != kQuote)
                return Text;
            // Steps onto the second quote of a pair, so that just one is copied: "a""b" in its
            // outer quotes gives a"b.
            ++i;
        }
        out += Text[i];
    }
    return out;
}

QString TransferMoneyText(Currency Value)
{
    return Value.format(2, false).replace(u',', u'.');
}

QString TransferFloatText(long double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (Value == 0)
        Value = 0;   // no sign for a negative zero
    char buffer[64];
    // to_chars uses no locale and writes no terminating zero, so the text's length must come from
    // the returned end.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific, 14);
    if (ec != std::errc())
        return QString();
    const QString text = QString::fromLatin1(buffer, end - buffer);   // "-1.50000000000000e+00"
    const qsizetype e = text.indexOf(u'e');
    QString mantissa = text.left(e);
    if (!mantissa.startsWith(u'-'))
        mantissa.prepend(u' ');
    // to_chars gives at least two exponent digits, but the format wants four, so the exponent is
    // rebuilt: 0.1 arrives as "1.00000000000000e-01" and leaves as " 1.00000000000000E-0001".
    const int exponent = text.mid(e + 1).toInt();
    return mantissa + u'E' + (exponent < 0 ? u'-' : u'+') + QString::number(std::abs(exponent)).rightJustified(4, u'0');
}

QString CheckBitsToText(const TCheckWords& Words)
{
    static const QString kZeroWord(16, u'0');
    QString result;
    int written = 0;   // index of the word after the last one written
    for (int w = 0; w < int(Words.size()); ++w) {
        if (Words[w] == 0)
            continue;
        // Words that are zero are written only once a later word has a bit set, which keeps the
        // positions right. With only Words[1] = 5, sixteen zeros come first, then
        // "1010000000000000"; the cut at the end leaves 19 characters.
        for (; written < w; ++written)
            result += kZeroWord;
        for (int bit = 0; bit < 16; ++bit)
            result += (Words[w] >> bit) & 1 ? u'1' : u'0';
        written = w + 1;
    }
    // With no switch set lastIndexOf gives -1, and the cut at 0 leaves the text empty.
    result.truncate(result.lastIndexOf(u'1') + 1);
    return result;
}

// ---- TDoc ----

TDoc::TDoc() : Id(NewDocumentId()), ZeroAsEmpty(DefaultZeroAsEmpty) {}

namespace {
// Appends Id unless empty or in Ids; Seen holds Ids' entries, made anew when the list was
// changed without it.
void addOnce(QStringList& Ids, QSet<QString>& Seen, const QString& Id)
{
    // A differing count shows that the public list was changed directly. A list that holds
    // duplicates differs on each call and is rebuilt each time, with the same answer.
    if (Seen.size() != Ids.size())
        Seen = QSet<QString>(Ids.cbegin(), Ids.cend());
    if (Id.isEmpty() || Seen.contains(Id))
        return;
    Ids.append(Id);
    Seen.insert(Id);
}
}

void TDoc::AddMainId(const QString& DocId)
{
    addOnce(MainIds, m_mainIdSet, DocId);
}

void TDoc::AddLinkedId(const QString& DocId)
{
    addOnce(LinkedIds, m_linkedIdSet, DocId);
}

void TDoc::removeField(quint16 FieldNo)
{
    const int index = IndexOfName(fieldKey(FieldNo));
    if (index >= 0)
        Delete(index);
}

void TDoc::SetText(quint16 FieldNo, const QString& Text, bool Quoted)
{
    // Only an unquoted empty text means "no line"; a quoted one is kept as a pair of quotes.
    if (!Quoted && Text.isEmpty()) {
        removeField(FieldNo);
        return;
    }
    // Breaks are escaped before quoting, and ReadDocText undoes the two steps in reverse. Putting
    // the line at its old index keeps the order in which fields were first set.
    const QString escaped = EscapeLineBreaks(Text);
    const QString line = fieldKey(FieldNo) + u'=' + (Quoted ? QuoteTransferText(escaped) : escaped);
    const int index = IndexOfName(fieldKey(FieldNo));
    if (index >= 0)
        Put(index, line);
    else
        Add(line);
}

void TDoc::SetMoneyEx(quint16 FieldNo, bool ZeroAsEmptyFlag, Currency Value)
{
    if (Value.isZero() && ZeroAsEmptyFlag)
        removeField(FieldNo);
    else
        SetText(FieldNo, TransferMoneyText(Value));
}

void TDoc::SetFloatEx(quint16 FieldNo, bool ZeroAsEmptyFlag, long double Value)
{
    // A negative zero also equals 0 and removes the line; NaN does not, and is written as "NAN".
    if (Value == 0 && ZeroAsEmptyFlag)
        removeField(FieldNo);
    else
        SetText(FieldNo, TransferFloatText(Value));
}

void TDoc::SetCheckBits(quint16 FieldNo, const TCheckWords& Words)
{
    // With no bit set the text is empty, and SetText then removes the line.
    SetText(FieldNo, CheckBitsToText(Words));
}

void TDoc::WriteBlock(TStringList& Dest)
{
    using namespace datacontract;
    const auto line = [](TKey Key) { return QString(Name(Key)); };
    Dest.Add(line(TKey::BeginData));
    Dest.Add(line(TKey::FilesSection));
    Dest.Add(KeyLine(TKey::ProjectSymbol, ProjectSymbol));
    Dest.Add(KeyLine(TKey::ProjectFileName, ProjectSymbol + QStringLiteral(".AFDEF")));
    Dest.Add(line(TKey::ParamSection));
    // The new ID is stored in the document, so writing it a second time gives the same ID. This is
    // why writing is not const.
    if (Id.isEmpty())
        Id = NewDocumentId();
    Dest.Add(KeyLine(TKey::ID, Id));
    // The numbers in the key names start at 1, while the list starts at 0.
    for (int i = 0; i < MainIds.size(); ++i)
        Dest.Add(KeyLine(TKey::MainID, i + 1, MainIds[i]));
    for (int i = 0; i < LinkedIds.size(); ++i)
        Dest.Add(KeyLine(TKey::LinkedID, i + 1, LinkedIds[i]));
    // The importers' spelling; readers take a key in any letter case.
    if (!Alias.isEmpty())
        Dest.Add(line(TKey::Alias).toUpper() + u'=' + Alias);
    if (SystemValues)
        Dest.Add(KeyLine(TKey::SysValues, QStringLiteral("1")));
    Dest.Add(line(TKey::FieldSection));
    Dest.AddStrings(*this);
    Dest.Add(line(TKey::EndData));
}

QString ReadDocText(const TDoc& Doc, quint16 FieldNo)
{
    const int index = Doc.IndexOfName(fieldKey(FieldNo));
    if (index < 0)
        return QString();
    return UnescapeLineBreaks(UnquoteTransferText(Doc.ValueFromIndex(index)));
}

Currency ReadDocMoney(const TDoc& Doc, quint16 FieldNo)
{
    // A missing line and an unreadable amount both give zero; a caller that must tell them apart
    // has to look for the line itself.
    return Currency::parse(ReadDocText(Doc, FieldNo)).value_or(Currency());
}

// ---- TSetDocs ----

int TSetDocs::AddDoc(std::unique_ptr<TDoc> Doc)
{
    // The documents are held by pointer, so one obtained from GetDoc stays valid while the list
    // grows, until FreeDocs or the end of the set.
    m_docs.push_back(std::move(Doc));
    return Count() - 1;
}

TDoc* TSetDocs::GetDoc(int Index) const
{
    // Tested before the cast to size_t, which would turn a negative index into a huge one.
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    return m_docs[size_t(Index)].get();
}

void TSetDocs::WriteBlocks(TStringList& Dest) const
{
    for (const auto& doc : m_docs)
        doc->WriteBlock(Dest);
}

// ---- Names a block brings from outside ----

bool IsSafeProjectSymbol(const QString& Symbol)
{
    // isLetter goes by Unicode, so Polish letters pass too. An empty symbol never enters the loop
    // and is accepted.
    for (const QChar c : Symbol)
        if (!c.isLetter() && !c.isDigit() && c != u'_')
            return false;
    return true;
}

bool IsSafeProjectFileName(const QString& FileName)
{
    // Refused anywhere in the name, so "a..b" fails as well.
    if (FileName.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : FileName)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

QString DefinitionFileNamePart(const QString& FileName)
{
    // Ends just after the last separator: "C:\Forms\PIT37_12.AFDef" gives "PIT37_12.AFDef", and a
    // path that ends in a separator gives an empty name.
    qsizetype start = 0;
    for (qsizetype i = 0; i < FileName.size(); ++i)
        if (FileName[i] == u'/' || FileName[i] == u'\\' || FileName[i] == u':')
            start = i + 1;
    const QString name = FileName.mid(start);
    return IsSafeProjectFileName(name) ? name : QString();
}

QString CheckDataBlockNames(const TStringList& Lines)
{
    return CheckDataBlockNames(ReadBlockKeys(Lines, Lines.Count()));
}

QString CheckDataBlockNames(const TBlockKeys& Keys)
{
    const QString& symbol = Keys.ProjectSymbol;
    if (!IsSafeProjectSymbol(symbol))
        return QStringLiteral("Dane zawierają niedozwolony symbol formularza: \"%1\". Symbol może składać się tylko "
                              "z liter, cyfr i znaku \"_\".")
            .arg(messageValue(symbol));
    return QString();
}

namespace {
bool isBlockLine(const QString& Line, QLatin1StringView Name)
{
    return Line.trimmed().compare(Name, Qt::CaseInsensitive) == 0;
}
}

QString DataBlockValue(const TStringList& Lines, const QString& Name)
{
    const TBlockKeys keys = ReadBlockKeys(Lines, Lines.Count());
    const datacontract::TEntry* entry = datacontract::Find(datacontract::TPlace::Files, Name);
    // BeginData stands in for a name that is no "[Files]" key; it has no case here and so falls to
    // the empty default.
    switch (entry ? entry->Key : datacontract::TKey::BeginData) {
    case datacontract::TKey::ProjectSymbol: return keys.ProjectSymbol;
    case datacontract::TKey::ProjectFileName: return keys.ProjectFileName;
    case datacontract::TKey::DedicationId: return keys.DedicationId;
    case datacontract::TKey::DedicationName: return keys.DedicationName;
    default: return QString();
    }
}

int DataBlockLineCount(const TStringList& Lines)
{
    // The bracket must be in the first column: an indented marker does not end the block, though
    // blanks after it and letter case do not matter. DataSetLineCounts applies the same test, so
    // both see the same block ends.
    for (int i = 0; i < Lines.Count(); ++i)
        if (Lines[i].startsWith(u'[') && isBlockLine(Lines[i], QLatin1StringView("[ENDDATA]")))
            return i + 1;
    return Lines.Count();
}

bool DataBlockIsBlank(const TStringList& Lines, int Count)
{
    for (int i = 0; i < Count && i < Lines.Count(); ++i)
        if (!Lines[i].trimmed().isEmpty() && !isBlockLine(Lines[i], QLatin1StringView("[BEGINDATA]"))
            && !isBlockLine(Lines[i], QLatin1StringView("[ENDDATA]")))
            return false;
    return true;
}

bool DataBlockIsEnd(const TStringList& Lines, int Count)
{
    // Unlike in DataBlockIsBlank, a "[BEGINDATA]" line counts as content here, since it opens a
    // block.
    for (int i = 0; i < Count && i < Lines.Count(); ++i)
        if (!Lines[i].trimmed().isEmpty() && !isBlockLine(Lines[i], QLatin1StringView("[ENDDATA]")))
            return false;
    return true;
}

int DataBlockOwnStart(const TStringList& Lines, int Count)
{
    // The steps below follow the order in which the lines stand. A blank line, "[BEGINDATA]",
    // "[FileInfo]", one key line and then "[Files]" give 4. If no section follows "[FileInfo]",
    // the skip runs to Count.
    Count = std::min(Count, Lines.Count());
    int start = 0;
    while (start < Count && Lines[start].trimmed().isEmpty())
        ++start;
    if (start < Count && isBlockLine(Lines[start], QLatin1StringView("[BEGINDATA]")))
        ++start;
    // The file's own lines in front of its first record are not the document's.
    if (start < Count && isBlockLine(Lines[start], QLatin1StringView("[FileInfo]")))
        for (++start; start < Count && !Lines[start].startsWith(u'['); ++start) {
        }
    // Only one mark is skipped, so a second one stays as part of the document.
    if (start < Count && isBlockLine(Lines[start], KeptTextMark()))
        ++start;
    return start;
}

QLatin1StringView KeptTextMark() { return QLatin1StringView("[KeptDocument]"); }

bool KeptTextNeedsMark(const QStringList& Text)
{
    // A record opening with "[D3I]" ends the reading of a file: kept in the middle of a
    // set, it would cut off every document saved after it.
    if (Text.isEmpty())
        return false;
    // Three cases need the mark: a first line without a bracket would be lost in the "[FileInfo]"
    // skip, a text that opens with the mark itself would lose that line to the reader, and "[D3I]"
    // would end the file.
    const QString& first = Text.first();
    return !first.startsWith(u'[') || isBlockLine(first, KeptTextMark()) || first == QLatin1StringView("[D3I]");
}

QStringList KeptDocumentText(const TStringList& Lines, int Count)
{
    Count = std::min(Count, Lines.Count());
    // The end is fixed first and then passed as the limit, so the start cannot lie beyond it.
    int end = Count;
    if (end > 0 && isBlockLine(Lines[end - 1], QLatin1StringView("[ENDDATA]")))
        --end;
    QStringList text;
    for (int i = DataBlockOwnStart(Lines, end); i < end; ++i)
        text << Lines[i];
    return text;
}

namespace {
// The key of a document ID as the set looks it up: each character in capitals.
QString idKey(const QString& Id)
{
    // Working on whole code points lets characters outside the 16-bit range change case too, and
    // each one maps to exactly one: "ß" stays as it is instead of becoming "SS".
    QList<uint> points = Id.toUcs4();
    for (uint& c : points)
        c = QChar::toUpper(char32_t(c));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

// Parts of a set that must be read together.
class TUnion {
public:
    explicit TUnion(int Count) : m_parent(Count)
    {
        for (int i = 0; i < Count; ++i)
            m_parent[i] = i;
    }
    int Find(int I)
    {
        // Each step also links the entry to its grandparent, so chains get shorter with use. Find
        // therefore changes m_parent, although it looks like a plain look-up.
        while (m_parent[I] != I)
            I = m_parent[I] = m_parent[m_parent[I]];
        return I;
    }
    void Join(int A, int B) { m_parent[Find(A)] = Find(B); }

private:
    std::vector<int> m_parent;
};
}   // namespace

// Works in three passes: cut the text into blocks and note the IDs each uses, join blocks that
// share an ID, then close a part wherever no joined block lies further on. The counts add up to
// Lines.Count().
QList<int> DataSetLineCounts(const TStringList& Lines)
{
    struct TBlock {
        int Start = 0;
        int End = 0;
    };
    std::vector<TBlock> blocks;
    // Every ID a block has or names, and the blocks that do.
    QHash<QString, int> firstBlockOfId;
    std::vector<std::pair<int, QString>> idUses;
    for (int start = 0; start < Lines.Count();) {
        TBlock block;
        block.Start = start;
        // Holds when no "[ENDDATA]" follows: the last block then takes the rest of the text.
        block.End = Lines.Count();
        bool inParams = false;
        for (int i = start; i < Lines.Count(); ++i) {
            const QString& line = Lines[i];
            if (line.startsWith(u'[') && isBlockLine(line, QLatin1StringView("[ENDDATA]"))) {
                block.End = i + 1;
                break;
            }
            const qsizetype eq = line.indexOf(u'=');
            // The data reader's sections: "[PARAM]" keys upper-cased.
            if (!line.trimmed().isEmpty() && line.startsWith(u'[')) {
                // Any other section line switches this off, so a field line in "[FormulData]" is
                // never taken for an ID.
                inParams = line.trimmed().toUpper() == QLatin1StringView("[PARAM]");
                continue;
            }
            if (!inParams || eq < 0 || line.trimmed().isEmpty())
                continue;
            // Taken loosely: a part joined needlessly is only read with another.
            const QString key = line.left(eq).trimmed().toUpper();
            // An empty value is kept as a key like any other, so blocks with empty IDs end up in
            // one part.
            const QString value = line.mid(eq + 1).trimmed();
            if (key == QLatin1StringView("ID") || key.startsWith(QLatin1StringView("MDID"))
                || key.startsWith(QLatin1StringView("LDID")))
                idUses.emplace_back(int(blocks.size()), idKey(value));
        }
        start = block.End;
        blocks.push_back(block);
    }
    const int count = int(blocks.size());
    TUnion parts(count);
    for (const auto& [block, id] : idUses) {
        // Only the first block to use an ID is stored. Each later use joins that one, which links
        // them all whichever of them names the other.
        const auto it = firstBlockOfId.constFind(id);
        if (it == firstBlockOfId.cend())
            firstBlockOfId.insert(id, block);
        else
            parts.Join(block, *it);
    }
    // A block reaches as far as the last block of its part; the loader's look-ups
    // stay inside their own block.
    std::vector<int> last(count, -1);
    // Blocks are visited in rising order, so the value that remains is the part's last block.
    for (int b = 0; b < count; ++b)
        last[parts.Find(b)] = b;
    QList<int> counts;
    int first = 0;
    int end = -1;
    for (int b = 0; b < count; ++b) {
        // Parts must be consecutive, so blocks lying between two joined ones go along. If blocks 0
        // and 2 of four share an ID, the end stays 2 until b = 2, giving blocks 0 to 2 as one part
        // and block 3 as another.
        end = std::max(end, last[parts.Find(b)]);
        if (end == b) {
            counts.append(blocks[b].End - blocks[first].Start);
            first = b + 1;
        }
    }
    return counts;
}

void LoadTransferTextFile(TStringList& Lines, const QString& FileName, TLoadBudget& Budget)
{
    // A FIFO or a device typed in the chooser is named, never waited on nor read.
    qint64 size = 0;
    // The callback charges the file's size and keeps it for the length check and the release
    // below.
    FileReadResult read = ReadNamedFile(FileName, -1, PastLimit::Refuse, [&](qint64 Size) {
        Budget.Charge(Size);
        size = Size;
    });
    if (read.fault == ReadFault::NotAFile)
        throw EQORError(read.faultText(FileName));
    if (read.fault == ReadFault::Missing || read.fault == ReadFault::Denied)
        throw EQORError(QStringLiteral("Nie można otworzyć pliku \"%1\".").arg(FileName));
    // A file whose length changed while it was read fails here, so the charged size and the bytes
    // held agree from here on.
    if (!read.bytes || read.bytes->size() != size)
        throw EQORError(QStringLiteral("Błąd odczytu pliku \"%1\".").arg(FileName));
    const QByteArray bytes = *std::move(read.bytes);
    // The whole text, decoded, and its lines: each line is a list item and a string of its own.
    const qint64 textCost = 2 * qint64(sizeof(QChar)) * bytes.size() + (bytes.count('\n') + 1) * LoadCost::TransferLine;
    // Counts two decoded copies, the whole text and its lines. For 1000 bytes with 9 line feeds
    // that is 4000 plus 10 times TransferLine.
    Budget.Charge(textCost);
    // Another program's NUL stays in its line, for the reader to name, never dropping what follows.
    // A text that reads otherwise too is named, never guessed.
    QString doubt;
    const QString text = Codec1250::decodeText(bytes, doubt);
    // Thrown before Lines is touched, so the caller's list keeps what it had.
    if (!doubt.isEmpty())
        throw EQORError(QStringLiteral("Nie wczytano danych z pliku \"%1\". %2").arg(FileName, doubt));
    Lines.SetWholeText(text);
    // The bytes and the decoded whole are gone once the lines are made.
    Budget.Release(size + qint64(sizeof(QChar)) * bytes.size());
}
