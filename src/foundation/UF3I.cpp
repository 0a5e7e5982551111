/*
 * Reads and writes a container file: a header line, then records made of a text header and a
 * payload, then an end marker with the record count. Writing builds an image in memory, which
 * SaveToDisk, called at the latest by the destructor, puts on disk together with the marker.
 * Reading takes the count from the tail, then the file header, then record after record, checking
 * the checksum, decoding and charging a load budget. FStream points at whichever of FFileStream
 * and FMemStream is in use, FRecordsRead follows the count, and FLastError keeps damage that did
 * not throw.
 */
#include "foundation/UF3I.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <limits>
#include <cmath>
#include <new>
#include <optional>

#include "foundation/ULoadBudget.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/FileRead.h"
#include "platform/QORError.h"
#include "platform/SafeFile.h"

using namespace Qt::StringLiterals;

namespace {
// Hex escapes end at the literal's end, hence the split literals.
constexpr char kFileTemplate[] = "\xFF\xFF\xFF" "F3I_V_xx.xx.xx %s \n";
constexpr char kRecordTemplate[] = "\xFE\xFE\xFE" "F3I_%s_V_xx.xx.xx %s %s %s \n";
const QByteArray kFileMark("\xFF\xFF\xFF" "F3I_V");
const QByteArray kRecordMark("\xFE\xFE\xFE" "F3I_");
// These six-byte starts are compared with peek(6) behind a payload; a record header itself must
// match the longer kRecordMark.
const QByteArray kRecordStart("\xFE\xFE\xFE" "F3I");
const QByteArray kEndStart("\xFD\xFD\xFD" "F3I");
const QByteArray kEndMark("\xFD\xFD\xFD" "F3I_");

// The most bytes read in search of a header's line feed. WriteRecord refuses a record header
// longer than the second span, since ReadHeaderLine would not find its end.
constexpr qint64 kFileHeaderSpan = 72;
constexpr qint64 kRecordHeaderSpan = 82;
constexpr int kInflatePiece = 20000;
// Deflate cannot expand beyond 1032:1 (a 258-byte match in two bits), so a
// valid stream never reaches the ratio bound; the slack covers tiny streams.
constexpr qint64 kMaxInflateRatio = 1032;
constexpr qint64 kInflateSlack = 64 * 1024;

// Codes without a case of their own, such as the 30 set for damaged payloads, get the default
// text.
QString errorText(int code, const QString& name)
{
    switch (code) {
    case 1:
        return u"Nieznany lub uszkodzony nagłówek pliku \"%1\" ."_s.arg(name);
    case 2:
        return u"Plik: \"%1\" ma nieznany format."_s.arg(name);
    case 4:
        return u"Uszkodzony plik %1 - brak poprawnego zakończenia pliku !"_s.arg(name);
    case 10:
        return u"Nieznany lub uszkodzony nagłówek danych w pliku \"%1\" ."_s.arg(name);
    case 11:
        return u"Nieznany format danych - uszkodzony plik \"%1\" ?"_s.arg(name);
    case 12:
        return u"Plik \"%1\" został zapisany nowszą wersją programu i może być odczytany tylko tamtą lub nowszą wersją !"_s
            .arg(name);
    default:
        return u"Dane w pliku \"%1\" są uszkodzone !"_s.arg(name);
    }
}

QString cannotSaveText(const QString& name) { return u"Nie można zapisać pliku \"%1\"!"_s.arg(name); }

// Accepts digits alone, with no sign or blank, and leaves out untouched on failure.
template <typename T>
bool parseDecimal(QByteArrayView text, T& out)
{
    constexpr quint64 max = quint64(std::numeric_limits<T>::max());
    if (text.isEmpty())
        return false;
    quint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const unsigned digit = unsigned(c - '0');
        // Tested before multiplying, so value cannot pass max. For quint32, 429496729 followed by
        // 5 is accepted (4294967295), followed by 6 refused.
        if (value > (max - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = T(value);
    return true;
}

// Tokens are separated by single blanks; an empty token counts as missing.
QByteArrayView token(QByteArrayView line, int index)
{
    qsizetype from = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype blank = line.indexOf(' ', from);
        if (blank < 0)
            return {};
        from = blank + 1;
    }
    const qsizetype blank = line.indexOf(' ', from);
    return line.sliced(from, (blank < 0 ? line.size() : blank) - from);
}

// Fills each "%s" in turn; values are never rescanned.
QByteArray fillTemplate(const QByteArray& templ, std::initializer_list<QByteArray> values)
{
    QByteArray out;
    qsizetype from = 0;
    for (const QByteArray& value : values) {
        const qsizetype at = templ.indexOf("%s", from);
        out += templ.mid(from, at - from);
        out += value;
        from = at + 2;
    }
    return out + templ.mid(from);
}

// The count is padded to eight digits, 12 becoming 00000012, because ReadEndMarker reads exactly
// the last eight bytes.
QByteArray endMarker(int count)
{
    return kEndMark + QByteArray::number(count).rightJustified(8, '0');
}

// Not a cipher, only keeps the stored bytes from being read as they are: each
// byte is XORed with the top byte of a 32-bit LCG (multiplier 1664525,
// increment 1013904223) seeded with 0x46334931 and stepped once per byte, so
// the key depends only on the offset. XOR makes the step its own inverse.
void scramble(QByteArray& bytes)
{
    quint32 state = 0x46334931u;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char(quint8(c) ^ quint8(state >> 24));
    }
}

// compressBound gives the worst-case size, so a short buffer cannot be the reason for a failure.
// The buffer is then cut to the size compress2 reports.
QByteArray deflateBest(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        throw std::bad_alloc();
    out.truncate(qsizetype(size));
    return out;
}

// Empty optional for a damaged stream, one followed by more bytes, or one that inflates
// past the bound;
// PastBudget tells when the bound was the budget. The stream is inflated twice:
// first only counted, in one small piece, so a stream past the bound is refused
// before anything of its size is allocated.
std::optional<QByteArray> inflateBounded(const QByteArray& in, qint64 budget, bool& PastBudget)
{
    // 100 stored bytes may inflate to at most 100 * 1032 + 65536 = 168736 bytes, or to the budget
    // if that is smaller.
    const qint64 ratioBound = qint64(in.size()) * kMaxInflateRatio + kInflateSlack;
    const qint64 limit = std::min(ratioBound, budget);
    PastBudget = false;
    std::array<char, kInflatePiece> piece;
    QByteArray out;
    // Pass 0 counts into the piece, pass 1 fills out, sized by the count.
    for (int pass = 0; pass < 2; ++pass) {
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK)
            throw std::bad_alloc();
        auto next = reinterpret_cast<const Bytef*>(in.constData());
        qint64 left = in.size();
        qint64 produced = 0;
        int rc = Z_OK;
        do {
            // zlib counts in uInt, so input is handed over in portions of at most UINT_MAX bytes,
            // and the output room is capped the same way.
            if (zs.avail_in == 0 && left > 0) {
                zs.next_in = const_cast<Bytef*>(next);
                zs.avail_in = uInt(std::min<qint64>(left, UINT_MAX));
                next += zs.avail_in;
                left -= zs.avail_in;
            }
            char* to = pass == 0 ? piece.data() : out.data() + produced;
            const qint64 room = pass == 0 ? qint64(piece.size()) : std::min<qint64>(out.size() - produced, UINT_MAX);
            zs.next_out = reinterpret_cast<Bytef*>(to);
            zs.avail_out = uInt(room);
            rc = inflate(&zs, Z_NO_FLUSH);
            produced += room - zs.avail_out;
            // A stream cut short ends here too: without input inflate makes no progress and
            // returns Z_BUF_ERROR. The last condition stops pass 1 when the buffer is full and the
            // stream has still not ended.
            if ((rc != Z_OK && rc != Z_STREAM_END) || produced > limit || (pass == 1 && rc == Z_OK && room == 0)) {
                // Set only if the budget was the tighter bound, so the caller can tell an
                // exhausted budget from a damaged stream.
                PastBudget = produced > limit && limit < ratioBound;
                inflateEnd(&zs);
                return std::nullopt;
            }
        } while (rc != Z_STREAM_END);
        inflateEnd(&zs);
        // The stream is the whole record: bytes after its end (a second stream) are damage.
        if (zs.avail_in != 0 || left != 0)
            return std::nullopt;
        // An empty record is finished after counting; the result is an empty array, not an empty
        // optional.
        if (pass == 0 && produced == 0)
            break;
        if (pass == 0)
            out = QByteArray(qsizetype(produced), Qt::Uninitialized);
        else if (produced != out.size())
            return std::nullopt;
    }
    return out;
}

quint32 crcOf(QByteArrayView bytes)
{
    TCRC32 crc;
    crc.UpdateFromStream(bytes);
    return crc.GetCRC();
}

// What reading the decoded bytes costs: themselves and a string per line.
qint64 readCost(const QByteArray& bytes)
{
    return bytes.size() + F3IRecordBreaks(bytes) * LoadCost::RecordLine;
}

// Header lines are read as text: a zero byte ends it. The first line feed, or -1.
qsizetype textLineEnd(QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes.indexOf('\n');
}

// The serial counts days, so a unit of the scaled number is 1e-10 day, about 8.6 microseconds;
// 45000.5 becomes 450005000000000. The text has no blanks, as a header token requires.
QString timeStamp()
{
    const double serial = DateTimeSerial::fromDateTime(Clock::now());
    return QString::number(F3IModuleInstance) + QString::number(qint64(std::nearbyint(serial * 1e10)));
}

// The content is set before opening, as QBuffer ignores setData while open. The position starts at
// 0.
std::unique_ptr<QBuffer> newMemoryImage(const QByteArray& content = QByteArray())
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(content);
    buffer->open(QIODevice::ReadWrite);
    return buffer;
}
}

// ---------------------------------------------------------------- versions

int ParseF3IVersion(QByteArrayView text, TF3IVersion& version)
{
    version = TF3IVersion();
    const qsizetype at = text.indexOf("V_");
    if (at < 0)
        return 20;
    const QByteArrayView rest = text.sliced(at + 2);
    const qsizetype dot1 = rest.indexOf('.');
    const qsizetype dot2 = dot1 < 0 ? -1 : rest.indexOf('.', dot1 + 1);
    const qsizetype blank = dot2 < 0 ? -1 : rest.indexOf(' ', dot2 + 1);
    TF3IVersion v;
    if (blank < 0 || !parseDecimal(rest.first(dot1), v.Major)
        || !parseDecimal(rest.sliced(dot1 + 1, dot2 - dot1 - 1), v.Minor)
        || !parseDecimal(rest.sliced(dot2 + 1, blank - dot2 - 1), v.Release))
        return 20;
    version = v;
    return 0;
}

// The numbers replace the placeholder without padding: "V_xx.xx.xx" becomes "V_1.2.3". This
// changes the header's length, which counts against the header spans.
QByteArray FormatF3IVersion(QByteArrayView templ, const TF3IVersion& version)
{
    QByteArray out = templ.toByteArray();
    const QByteArray number = QByteArray::number(version.Major) + '.' + QByteArray::number(version.Minor) + '.'
        + QByteArray::number(version.Release);
    return out.replace("_xx.xx.xx", '_' + number);
}

// Release takes no part, so a program 1.2.0 reads a record marked 1.2.9. ParseRecordHeader refuses
// a record when the answer is negative.
int CompareF3IVersion(const TF3IVersion& programVersion, const TF3IVersion& recordVersion)
{
    const auto weight = [](const TF3IVersion& v) { return quint32(v.Major) | (quint32(v.Minor) << 16); };
    const quint32 program = weight(programVersion);
    const quint32 record = weight(recordVersion);
    return program == record ? 0 : (record < program ? 1 : -1);
}

// ---------------------------------------------------------------- header tokens

QByteArray GetF3IRecordKind(QByteArrayView line)
{
    if (line.size() <= 7)
        return {};
    const QByteArrayView rest = line.sliced(7);
    const qsizetype end = rest.indexOf('_');
    return end < 0 ? QByteArray() : rest.first(end).toByteArray();
}

// Token 0 is the mark with kind and version, so the name is token 1, the size 2 and the checksum
// 3. The three getters return 22 for a missing or unreadable token and leave their output as it
// was.
int GetF3IHeaderName(QByteArrayView line, QString& name)
{
    const QByteArrayView t = token(line, 1);
    if (t.isEmpty())
        return 22;
    name = Codec1250::toUnicode(t);
    return 0;
}

int GetF3IHeaderSize(QByteArrayView line, qint64& size)
{
    return parseDecimal(token(line, 2), size) ? 0 : 22;
}

int GetF3IHeaderCRC(QByteArrayView line, quint32& crc)
{
    return parseDecimal(token(line, 3), crc) ? 0 : 22;
}

// The counter keeps ids apart that are made within the same time stamp; being atomic, it may be
// stepped from several threads.
QString MakeF3IFileId()
{
    static std::atomic<int> counter{0};
    return timeStamp() + QString::number(++counter);
}

QString MakeF3IRecordName()
{
    static std::atomic<int> counter{0};
    return timeStamp() + QString::number(++counter);
}

// ---------------------------------------------------------------- CRC-32

namespace {
// The table of the common reflected CRC-32, built at compile time: entry n is what eight
// single-bit steps make of the byte n.
constexpr std::array<quint32, 256> kCrcTable = [] {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();
}

// Steps the bare register and inverts nothing. Feeding data in pieces gives the same register as
// feeding it at once, which the chunked UpdateFromStream relies on.
quint32 CRC32Update(quint32 reg, const void* data, qint64 count)
{
    auto p = static_cast<const quint8*>(data);
    for (qint64 i = 0; i < count; ++i)
        reg = (reg >> 8) ^ kCrcTable[(reg ^ p[i]) & 0xFF];
    return reg;
}

// Reads from the current position to the end and does not rewind.
void TCRC32::UpdateFromStream(QIODevice* stream)
{
    if (!stream)
        return;
    std::array<char, 65536> chunk;
    qint64 got;
    while ((got = stream->read(chunk.data(), qint64(chunk.size()))) > 0)
        FCRC = CRC32Update(FCRC, chunk.data(), got);
}

void TCRC32::UpdateFromStream(QByteArrayView data)
{
    FCRC = CRC32Update(FCRC, data.data(), data.size());
}

// ---------------------------------------------------------------- container

namespace {
// A seekable source is taken from its start wherever it stood; a sequential one gives just what is
// left in it.
QByteArray wholeStream(QIODevice& source)
{
    if (!source.isSequential())
        source.seek(0);
    return source.readAll();
}
}   // namespace

TF3IFile::TF3IFile() = default;

// A missing file does not throw when reading: Open returns false, FStream stays null, Eof answers
// true and reading a record fails with code 11.
TF3IFile::TF3IFile(const QString& fileName, bool forWrite)
    : FFileName(fileName)
{
    Open(forWrite);
}

// The budget is borrowed and must outlive this object, since each record read charges it.
TF3IFile::TF3IFile(const QString& fileName, TLoadBudget& budget)
    : FFileName(fileName)
    , FBudget(&budget)
{
    Open(false);
}

std::unique_ptr<TF3IFile> TF3IFile::CreateFromStream(QIODevice* source, bool newFile)
{
    if (newFile || !source)
        return CreateFromStream(QByteArray(), true);
    return fromImage(wholeStream(*source), nullptr);
}

std::unique_ptr<TF3IFile> TF3IFile::CreateFromStream(QIODevice* source, TLoadBudget& budget)
{
    if (!source)
        return CreateFromStream(QByteArray(), true);
    return fromImage(wholeStream(*source), &budget);
}

std::unique_ptr<TF3IFile> TF3IFile::CreateFromStream(const QByteArray& source, TLoadBudget& budget)
{
    return fromImage(source, &budget);
}

// With newFile the source is ignored and an empty container with a fresh header is returned.
std::unique_ptr<TF3IFile> TF3IFile::CreateFromStream(const QByteArray& source, bool newFile)
{
    if (newFile) {
        std::unique_ptr<TF3IFile> f(new TF3IFile());
        f->Rewrite();
        return f;
    }
    return fromImage(source, nullptr);
}

// There is no file name here, so "Dokumentu" stands in for it in the end marker's message. The
// empty name also makes SaveToDisk return false, so the destructor writes nothing.
std::unique_ptr<TF3IFile> TF3IFile::fromImage(const QByteArray& source, TLoadBudget* budget)
{
    std::unique_ptr<TF3IFile> f(new TF3IFile());
    f->FBudget = budget;
    f->FMemStream = newMemoryImage(source);
    f->FStream = f->FMemStream.get();
    f->ReadEndMarker(u"Dokumentu"_s);
    f->ReadFileHeader();
    return f;
}

// No exception may leave a destructor, so a failed save is at best logged here. A caller who must
// know the outcome calls SaveToDisk first.
TF3IFile::~TF3IFile()
{
    if (FSaved)
        return;
    try {
        SaveToDisk();
    } catch (const EQORError& e) {
        qWarning("%s", qUtf8Printable(e.text()));
    } catch (...) {
    }
}

QIODevice* TF3IFile::FileStream() const { return FFileStream.get(); }

void TF3IFile::Fail(int code, const QString& name)
{
    FLastError = code;
    throw EQORError(errorText(code, name));
}

void TF3IFile::Fail(int code) { Fail(code, FFileName); }

// Returns false only for a missing file opened for reading; other failures throw. For writing it
// starts an empty image, and the file on disk stays as it is until SaveToDisk.
bool TF3IFile::Open(bool forWrite)
{
    FNoWrite = !forWrite;
    FReadOnly = false;
    FSaved = false;
    FOwnBudget.reset();
    // Cleared before the two streams it may point into are destroyed.
    FStream = nullptr;
    FFileStream.reset();
    FMemStream.reset();
    const bool exists = !FFileName.isEmpty() && QFileInfo::exists(FFileName);
    if (!forWrite) {
        if (!exists)
            return false;
        // A reader never writes, so the file is opened for reading alone, and only when it is one.
        FileReadResult fault;
        std::unique_ptr<QFile> file = OpenNamedFileDevice(FFileName, fault);
        if (!file)
            throw EQORError(fault.fault == ReadFault::NotAFile ? fault.faultText(FFileName)
                                                               : u"Nie można otworzyć pliku \"%1\"!"_s.arg(FFileName));
        FReadOnly = !QFileInfo(FFileName).isWritable();
        FFileStream = std::move(file);
        FStream = FFileStream.get();
        // The end marker is read first, so a file cut short is reported as such before its header
        // is looked at. ReadFileHeader then leaves the position at the first record.
        ReadEndMarker(FFileName);
        ReadFileHeader();
        return true;
    }
    // Only a regular file is written over: a folder or a device in its place is write-protected.
    if (exists) {
        const QFileInfo info(FFileName);
        FReadOnly = !info.isFile() || !info.isWritable();
    }
    Rewrite();
    return true;
}

// Returns false when there is nothing to write or the target is write-protected, and throws when a
// writable target could not be written.
bool TF3IFile::SaveToDisk()
{
    if (FNoWrite || FFileName.isEmpty() || !FMemStream || FStream != FMemStream.get())
        return false;
    QFileInfo info(FFileName);
    // A file that was only busy when opened gets another chance.
    if (FReadOnly && info.exists())
        FReadOnly = !info.isWritable();
    if (FReadOnly)
        return false;
    SafeFile out(FFileName, FileAccess::OwnerOnly);
    if (!out.open()) {
        // QFileInfo caches what it has read, so without the refresh the check would repeat the
        // answer from before the failed open.
        info.refresh();
        if (info.exists())
            FReadOnly = !info.isWritable();
        if (FReadOnly)
            return false;
        throw EQORError(cannotSaveText(FFileName));
    }
    const QByteArray& image = FMemStream->data();
    // The end marker goes to the file but not into the image, so more records can be appended
    // after a save and the next save writes the new count.
    if (!out.write(image) || !out.write(endMarker(FRecordCount)) || !out.commit())
        throw EQORError(cannotSaveText(FFileName) + u'\n' + out.failureText());
    FSaved = true;
    return true;
}

void TF3IFile::UseMemoryImage()
{
    FFileStream.reset();
    FMemStream = newMemoryImage();
    FStream = FMemStream.get();
}

// A file id already known, for instance from a file just read, is kept in the new header.
// FRecordsRead at -1 switches the count check in ReadChargedPayload off.
void TF3IFile::Rewrite()
{
    // Also for a container reading a file: the file itself is never emptied.
    UseMemoryImage();
    const QByteArray header =
        fillTemplate(FormatF3IVersion(kFileTemplate, F3IProgramVersion), {Codec1250::fromUnicode(GetFileId())});
    FMemStream->write(header);
    FHeaderLine = Codec1250::toUnicode(header);
    FRecordCount = 0;
    FRecordsRead = -1;
    FSaved = false;
}

QString TF3IFile::GetFileId()
{
    if (FFileId.isEmpty())
        FFileId = MakeF3IFileId();
    return FFileId;
}

// The caller's budget comes first. Otherwise an own one is made at first need from the size of the
// stream and kept until Open drops it.
TLoadBudget& TF3IFile::ReadBudget()
{
    if (FBudget)
        return *FBudget;
    if (!FOwnBudget)
        FOwnBudget = std::make_unique<TLoadBudget>(FFileName, FStream ? FStream->size() : 0);
    return *FOwnBudget;
}

// A missing stream counts as ended. After the last payload the readers jump over the end marker,
// so the loop of a caller testing Eof stops there.
bool TF3IFile::Eof() const { return !FStream || FStream->pos() >= FStream->size(); }

void TF3IFile::Reset()
{
    if (!FStream)
        return;
    FStream->seek(0);
    ReadFileHeader();
}

qint64 TF3IFile::GetPosition() const { return FStream ? FStream->pos() : -1; }

void TF3IFile::SetPosition(qint64 position)
{
    // A writable buffer would fill a seek past its end with zeros.
    if (FStream)
        FStream->seek(std::clamp<qint64>(position, 0, FStream->size()));
    // After a jump nobody knows how many records lie behind, so -1 turns the count check off. Only
    // a return to the first record starts it again at 0.
    if (!FStream || FStream->pos() != FFirstRecordAt)
        FRecordsRead = -1;
    else
        FRecordsRead = 0;
}

// Looks at the last eight bytes and puts the position back. parseDecimal admits digits alone, so
// the count cannot be negative.
void TF3IFile::ReadEndMarker(const QString& nameForMessage)
{
    const qint64 position = FStream->pos();
    const qint64 size = FStream->size();
    QByteArray tail;
    if (size >= 8 && FStream->seek(size - 8))
        tail = FStream->read(8);
    FStream->seek(position);
    int count = 0;
    if (tail.size() < 8 || !parseDecimal(QByteArrayView(tail), count))
        Fail(4, nameForMessage);
    FRecordCount = count;
}

// Code 2 means the file does not start with the mark, code 1 that its header line is damaged. The
// id stands between the first two blanks, so both must be there.
void TF3IFile::ReadFileHeader()
{
    FStream->seek(0);
    QByteArray head = FStream->read(kFileHeaderSpan);
    if (!head.startsWith(kFileMark))
        Fail(2);
    const qsizetype lf = textLineEnd(head);
    if (lf < 0)
        Fail(1);
    const QByteArrayView line = QByteArrayView(head).first(lf);
    TF3IVersion version;
    const qsizetype blank1 = line.indexOf(' ');
    const qsizetype blank2 = blank1 < 0 ? -1 : line.indexOf(' ', blank1 + 1);
    if (ParseF3IVersion(line, version) != 0 || blank2 < 0)
        Fail(1);
    FFileId = Codec1250::toUnicode(line.sliced(blank1 + 1, blank2 - blank1 - 1));
    FHeaderLine = Codec1250::toUnicode(head.first(lf + 1));
    // The read above usually ran on into the first record, so the position is set back to just
    // behind the line feed.
    FStream->seek(lf + 1);
    FFirstRecordAt = lf + 1;
    FRecordsRead = 0;
}

// Leaves the stream on the first payload byte and returns the line without its line feed. Near the
// end the chunk may be shorter than the span, which is fine as long as it holds the line feed.
QByteArray TF3IFile::ReadHeaderLine()
{
    if (!FStream)
        Fail(11);
    const qint64 start = FStream->pos();
    QByteArray chunk = FStream->read(kRecordHeaderSpan);
    const qsizetype lf = textLineEnd(chunk);
    if (lf < 0)
        Fail(11);
    FStream->seek(start + lf + 1);
    chunk.truncate(lf);
    return chunk;
}

// FCurrentHeader is replaced only at the end, so a refused header leaves the previous one in
// place.
void TF3IFile::ParseRecordHeader(const QByteArray& line)
{
    if (!line.startsWith(kRecordMark))
        Fail(11);
    TF3IRecordHeader h;
    if (ParseF3IVersion(line, h.Version) != 0)
        Fail(10);
    // Tested ahead of kind and flags, so a record with a higher version is reported with code 12
    // even if its kind is unknown here.
    if (CompareF3IVersion(F3IProgramVersion, h.Version) < 0)
        Fail(12);
    const QByteArray kind = GetF3IRecordKind(line);
    QByteArray flags;
    // "BinZC" leaves the flags "ZC": Z for compressed, C for scrambled. A kind that starts with
    // neither word is refused.
    if (kind.startsWith("Bin")) {
        h.IsBin = true;
        flags = kind.mid(3);
    } else if (kind.startsWith("Text")) {
        h.IsText = true;
        flags = kind.mid(4);
    } else {
        Fail(10);
    }
    h.Compressed = flags.contains('Z');
    h.Scrambled = flags.contains('C');
    if (GetF3IHeaderName(line, h.Name) != 0 || GetF3IHeaderSize(line, h.Size) != 0
        || GetF3IHeaderCRC(line, h.CRC) != 0)
        Fail(10);
    FCurrentHeader = h;
}

// A null dest returns at once and consumes no record. The payload is read in full first, so an
// error thrown while reading leaves dest untouched.
QString TF3IFile::ReadRecord(QIODevice* dest)
{
    if (!dest)
        return QString();
    QByteArray payload;
    const QString name = ReadRecord(payload);
    dest->write(payload);
    return name;
}

// Appends to dest and does not clear it.
QString TF3IFile::ReadRecord(QByteArray& dest)
{
    dest += ReadChargedPayload(1);
    return FCurrentHeader.Name;
}

// The common path of the record readers. A checksum mismatch does not throw by itself: the payload
// is returned with FLastError at 30, so a caller who cares has to look at it. CostPerByte says how
// many budget units each payload byte takes.
QByteArray TF3IFile::ReadChargedPayload(qint64 CostPerByte)
{
    ParseRecordHeader(ReadHeaderLine());
    FLastError = 0;
    const bool encoded = FCurrentHeader.Compressed || FCurrentHeader.Scrambled;
    QByteArray payload = encoded ? ReadEncodedPayload(CostPerByte) : ReadPlainPayload();
    // The end marker counts the records: one more, or fewer, than it says is damage.
    if (FRecordsRead >= 0 && (++FRecordsRead > FRecordCount || (Eof() && FRecordsRead != FRecordCount)))
        Fail(30);
    TLoadBudget& budget = ReadBudget();
    // readCost already holds one unit per byte, hence the minus 1: 1000 bytes at a cost of 3 are
    // charged 3000 plus the share for the lines.
    if (!budget.TryCharge(readCost(payload) + (CostPerByte - 1) * payload.size())) {
        FLastError = 30;
        budget.Refuse();
    }
    return payload;
}

QByteArray TF3IFile::ReadEncodedPayload(qint64 CostPerByte)
{
    const TF3IRecordHeader& h = FCurrentHeader;
    // Decoding needs the whole payload; a size past the end is damage, and
    // checking first keeps a forged size from being allocated.
    if (h.Size > FStream->size() - FStream->pos())
        Fail(30);
    QByteArray staged = FStream->read(h.Size);
    if (staged.size() != h.Size)
        Fail(30);
    if (crcOf(staged) != h.CRC)
        FLastError = 30;
    // The end marker is recognised after a checksum mismatch too, or the
    // caller reading up to the end would fail on the marker itself.
    const QByteArray next = FStream->peek(6);
    const bool atEnd = next.size() == 6 && next == kEndStart;
    // With a matching checksum the size is trusted to be right, so six bytes that start neither a
    // record nor the end marker are damage. After a mismatch this test is left out.
    if (FLastError == 0 && next.size() == 6 && !atEnd && next != kRecordStart)
        Fail(30);
    // Undoes the steps of WriteRecord in reverse: it compresses and then scrambles, so the
    // scrambling has to come off before inflating.
    if (h.Scrambled)
        scramble(staged);
    if (h.Compressed) {
        TLoadBudget& budget = ReadBudget();
        bool pastBudget = false;
        // Inflated no further than what its bytes will cost may reach.
        std::optional<QByteArray> inflated = inflateBounded(staged, budget.Left() / CostPerByte, pastBudget);
        if (!inflated) {
            FLastError = 30;
            if (pastBudget)
                budget.Refuse();
            Fail(30);
        }
        staged = std::move(*inflated);
    }
    // Done last, since the budget and the payload are settled by now; from here Eof is true.
    if (atEnd)
        FStream->seek(FStream->size());
    return staged;
}

namespace {
// Where a text record that ran into its neighbour must stop: the next record
// header, else the end marker (which is never part of a record's text).
qsizetype resyncBoundary(const QByteArray& bytes, bool& atEndMarker)
{
    qsizetype at = bytes.indexOf(kRecordStart);
    atEndMarker = at < 0;
    if (atEndMarker)
        at = bytes.indexOf(kEndStart);
    return at;
}
}

// Reads a payload stored as it is. The size is cut to what the stream still holds, so a wrong one
// cannot ask for more memory than the file's own length.
QByteArray TF3IFile::ReadPlainPayload()
{
    const TF3IRecordHeader& h = FCurrentHeader;
    const qint64 start = FStream->pos();
    QByteArray staged = FStream->read(std::min(h.Size, FStream->size() - start));
    if (crcOf(staged) != h.CRC)
        FLastError = 30;
    const QByteArray next = FStream->peek(6);
    if (next.size() == 6 && next == kEndStart) {
        FStream->seek(FStream->size());
        return staged;
    }
    if (next.size() == 6 && next == kRecordStart)
        return staged;
    // Binary data may contain any bytes, including those of a mark, so it is not searched for a
    // boundary: unknown bytes after it are an error, and the plain end of the stream is accepted.
    if (h.IsBin) {
        if (!next.isEmpty())
            Fail(30);
        return staged;
    }
    // The declared size was wrong: realign on the record headers. A size too
    // large swallowed what followed, a size too small left text behind.
    bool atEndMarker = false;
    // Size too large: with 100 declared and the next header at offset 60, the text is cut to 60
    // bytes and the stream goes back to start + 60, where that header begins.
    const qsizetype swallowed = resyncBoundary(staged, atEndMarker);
    if (swallowed >= 0) {
        FLastError = 30;
        staged.truncate(swallowed);
        FStream->seek(atEndMarker ? FStream->size() : start + swallowed);
    } else if (!next.isEmpty()) {
        FLastError = 30;
        const qint64 from = FStream->pos();
        if (from != 0) {
            // Size too small: with 10 declared and the next header 15 bytes further on, those 15
            // are appended and the stream is set to that header. Without a mark the rest of the
            // stream belongs to the text.
            const QByteArray rest = FStream->read(FStream->size() - from);
            const qsizetype at = resyncBoundary(rest, atEndMarker);
            staged += at < 0 ? rest : rest.first(at);
            FStream->seek(at < 0 || atEndMarker ? FStream->size() : from + at);
        }
    }
    return staged;
}

// Replaces list with the record's lines. Each byte is charged 3 units, one for itself and two for
// its QChar.
QString TF3IFile::ReadStrings(QStringList& list)
{
    // The bytes, and the lines' characters beside them while they are made.
    QByteArray text = ReadChargedPayload(1 + qint64(sizeof(QChar)));
    list = F3IRecordLines(text);
    // The raw bytes go away when this method returns, so their share is given back; the characters
    // and lines in list stay charged.
    ReadBudget().Release(text.size());
    return FCurrentHeader.Name;
}

// Counts line feeds and lone carriage returns, a CR LF pair once, at its line feed: "a\r\nb\rc\n"
// has 3. It allocates nothing, so the cost is known before F3IRecordLines makes the strings.
qint64 F3IRecordBreaks(QByteArrayView bytes)
{
    qint64 breaks = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 == n || bytes[i + 1] != '\n')))
            ++breaks;
    }
    return breaks;
}

// Splits at the same breaks as F3IRecordBreaks. A break at the very end opens no further line, so
// "a\r\n" gives one line, while "a\n\nb" gives three with an empty one in the middle. A last line
// without a break is kept.
QStringList F3IRecordLines(QByteArrayView bytes)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << Codec1250::toUnicode(bytes.sliced(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << Codec1250::toUnicode(bytes.sliced(start));
    return lines;
}

// ---------------------------------------------------------------- writing

QString TF3IFile::WriteRecord(QIODevice* stream, bool compress, const QString& scrambleText, bool binary,
                              const QString& name)
{
    if (!stream)
        return QString();
    if (!stream->isSequential())
        stream->seek(0);
    return WriteRecord(stream->readAll(), compress, scrambleText, binary, name);
}

// Appends a record to the image and returns its name, made up if none was given. Size and checksum
// describe the stored bytes, after compressing and scrambling, so a reader can check them before
// it decodes anything.
QString TF3IFile::WriteRecord(const QByteArray& data, bool compress, const QString& scrambleText, bool binary,
                              const QString& name)
{
    // Records are built only in the memory image, never over a file being read.
    if (!FMemStream || FStream != FMemStream.get())
        throw EQORError(cannotSaveText(FFileName));
    const QString recName = name.isEmpty() ? MakeF3IRecordName() : name;
    const QByteArray nameBytes = Codec1250::fromUnicode(recName);
    QByteArray kind = binary ? "Bin" : "Text";
    QByteArray stored = compress ? deflateBest(data) : data;
    if (compress)
        kind += 'Z';
    // A non-empty text switches scrambling on; its content does not enter the key stream.
    if (!scrambleText.isEmpty()) {
        kind += 'C';
        scramble(stored);
    }
    const quint32 crc = crcOf(stored);
    const QByteArray header = fillTemplate(FormatF3IVersion(kRecordTemplate, F3IProgramVersion),
                                           {kind, nameBytes, QByteArray::number(stored.size()), QByteArray::number(crc)});
    // A reader splits the header at blanks, stops at a zero byte and looks for
    // the line feed within its first bytes: such a record could never be read.
    if (nameBytes.contains(' ') || nameBytes.contains('\n') || nameBytes.contains('\0')
        || header.size() > kRecordHeaderSpan)
        throw EQORError(u"Nie można zapisać danych \"%1\" w pliku \"%2\" - nazwa zawiera spację lub koniec wiersza albo jest za długa!"_s
                            .arg(recName, FFileName));
    // Reading or SetPosition may have moved the position, and writing there would overwrite
    // earlier records.
    FMemStream->seek(FMemStream->size());
    FMemStream->write(header);
    FMemStream->write(stored);

    TF3IRecordHeader h;
    h.Version = F3IProgramVersion;
    h.Compressed = compress;
    h.Scrambled = !scrambleText.isEmpty();
    h.IsBin = binary;
    h.IsText = !binary;
    h.ScrambleText = scrambleText;
    h.Name = recName;
    h.Size = stored.size();
    h.CRC = crc;
    FCurrentHeader = h;
    ++FRecordCount;
    // Makes the destructor save again if records were added after the last save.
    FSaved = false;
    return recName;
}

// Every line gets its own CR LF, the last one too, so ReadStrings gives back the same list, empty
// lines included. A line that itself contains a break comes back as several.
QString TF3IFile::WriteStrings(const QStringList& list, bool compress, const QString& scrambleText, bool binary)
{
    QString text;
    for (const QString& line : list) {
        text += line;
        text += u"\r\n"_s;
    }
    return WriteRecord(Codec1250::fromUnicode(text), compress, scrambleText, binary);
}
