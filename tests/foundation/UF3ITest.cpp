/*
 * Checks the TF3IFile container by building images byte by byte with small helpers and comparing
 * them with what the class writes, reads or refuses. An image is a file header line, then records
 * made of a header line and stored bytes, then an end mark with the record count; fileHeader, rec
 * and endMark produce these parts, and rec can be given a false size or checksum to imitate
 * damage. Containers live in a temporary directory or in memory. Errors are checked twice, by the
 * exception text through errorOf and by the code in LastError. The clock, the save hooks and the
 * load floor are process-wide or scoped settings that tests set for themselves.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <zlib.h>

#include <unistd.h>

#include "foundation/UF3I.h"
#include "platform/SafeFile.h"
#include "foundation/ULoadBudget.h"
#include "platform/Clock.h"
#include "platform/Codec1250.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

// Reference compression for comparing with stored records. compressBound gives the worst-case
// size, compress2 then puts the real length into size, and the truncation drops the unused tail,
// which would otherwise count as extra bytes after the stream.
QByteArray zlib9(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

// Mebibytes zeros deflated at Level, streamed a mebibyte at a time.
QByteArray zeroBomb(int Mebibytes, int Level)
{
    z_stream zs{};
    if (deflateInit(&zs, Level) != Z_OK)
        return {};
    const QByteArray zeros(1 << 20, '\0');
    QByteArray bomb;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (int i = 0; i < Mebibytes; ++i) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        zs.avail_in = uInt(zeros.size());
        // Z_FINISH goes with the last block only, since it ends the stream; given earlier it would
        // leave the remaining zeros out.
        const int flush = i == Mebibytes - 1 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output chunk means deflate may still hold output, so it is called
        // again until some room is left over. Only then can the input buffer be refilled.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
            zs.avail_out = uInt(chunk.size());
            deflate(&zs, flush);
            bomb.append(chunk.constData(), chunk.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return bomb;
}

// The peak resident memory of this process so far, in KiB.
long peakResidentKiB()
{
    // VmHWM is the high-water mark, which does not fall when memory is freed. A large buffer
    // allocated and released between two calls therefore still shows in their difference.
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The checksum as the format stores it: seeded with all ones and written in decimal without the
// usual final inversion, so empty data gives 4294967295.
QByteArray crcText(const QByteArray& bytes)
{
    return QByteArray::number(CRC32Update(0xFFFFFFFFu, bytes.constData(), bytes.size()));
}

// The literal is split after the marker bytes because a hex escape takes in every hex digit that
// follows: unsplit, the F and 3 of "F3I" would become part of the last escape. The other marker
// literals are split for the same reason.
QByteArray fileHeader() { return QByteArray("\xFF\xFF\xFF" "F3I_V_1.0.0 ID7 \n"); }

// The mark is 15 bytes long: 3 marker bytes, 4 for "F3I_" and 8 digits. A count of 2 becomes
// "00000002".
QByteArray endMark(int count)
{
    return QByteArray("\xFD\xFD\xFD" "F3I_") + QByteArray::number(count).rightJustified(8, '0');
}

// Size and checksum are taken as text, not numbers, so that tests can put malformed values such as
// "3x" into the line. The blank before the line feed belongs to the format.
QByteArray headerLine(const QByteArray& kind, const QByteArray& name, const QByteArray& size,
                      const QByteArray& crc, const QByteArray& version = "1.0.0")
{
    return QByteArray("\xFE\xFE\xFE" "F3I_") + kind + "_V_" + version + ' ' + name + ' ' + size + ' ' + crc
        + " \n";
}

// A record as stored, its size and checksum true unless given.
QByteArray rec(const QByteArray& kind, const QByteArray& name, const QByteArray& stored,
               QByteArray size = QByteArray(), QByteArray crc = QByteArray())
{
    // An empty argument means "work it out from the stored bytes". The checksum can thus be
    // falsified while the size stays true, by passing {} for the size.
    if (size.isEmpty())
        size = QByteArray::number(stored.size());
    if (crc.isEmpty())
        crc = crcText(stored);
    return headerLine(kind, name, size, crc) + stored;
}

// A file that can't be opened gives the same empty result as an empty file, so tests about a
// missing file ask QFile::exists instead.
QByteArray readAllOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives the text of a raised EQORError, or an empty string when fn completes, so success is
// checked by comparing with QString(). Other exception types pass through to the test.
QString errorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const EQORError& e) {
        return e.text();
    }
    return QString();
}

// Each test gets a new temporary directory, removed with the fixture, so file names can repeat
// between tests without clashing.
class F3I : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name = u"a.f3i"_s) const { return dir.filePath(name); }
};

// ---------------------------------------------------------------- layout

TEST_F(F3I, EmptyContainerIsHeaderLineAndZeroCount)
{
    QString id;
    {
        // There is no call to SaveToDisk: the container is written when the inner scope destroys
        // it, so the file may be read only after the closing brace.
        TF3IFile f(path(), true);
        id = f.FileId();
        // U+02D9 is the character that byte 0xFF stands for in Windows-1250, so the header line is
        // compared here as decoded text and below as raw bytes.
        EXPECT_EQ(f.HeaderLine(), u"\u02D9\u02D9\u02D9F3I_V_1.0.0 "_s + id + u" \n"_s);
    }
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(readAllOf(path()), QByteArray("\xFF\xFF\xFF" "F3I_V_1.0.0 ") + id.toLatin1() + " \n"
                                     + QByteArray("\xFD\xFD\xFD" "F3I_00000000"));
}

TEST_F(F3I, GeneratedIdsAndNamesUseInstanceTimeAndSeparateCounters)
{
    Clock::setFixed(QDateTime(QDate(2008, 4, 30), QTime(12, 0)));   // serial 39568.5
    // The digits 395685 in the pattern are the serial 39568.5 without its point. The captured tail
    // is the running counter, whose starting value is not assumed, because other tests in the same
    // process may have advanced it.
    const QRegularExpression shape(u"^4194304395685000000000(\\d+)$"_s);
    const auto counter = [&](const QString& s) {
        const auto m = shape.match(s);
        EXPECT_TRUE(m.hasMatch()) << qPrintable(s);
        return m.captured(1).toInt();
    };
    const int file1 = counter(MakeF3IFileId());
    const int name1 = counter(MakeF3IRecordName());
    const int name2 = counter(MakeF3IRecordName());
    const int file2 = counter(MakeF3IFileId());
    // Two record names were made between the two file identifiers, yet the file counter moved by
    // one, which shows that the counters are separate.
    EXPECT_EQ(file2, file1 + 1);
    EXPECT_EQ(name2, name1 + 1);

    auto f = TF3IFile::CreateFromStream(nullptr, true);
    EXPECT_EQ(counter(f->FileId()), file2 + 1);
    EXPECT_EQ(counter(f->WriteRecord(QByteArray("x"), false, QString(), true)), name2 + 1);
    // The clock is shared by the whole process, so the fixed time must not outlast this test.
    Clock::setFixed({});
}

// One way of storing a record and the kind word expected in its header: Bin or Text, then Z if
// compressed, then C if scrambled. Compressed and scrambled text is therefore "TextZC".
struct KindCase {
    bool compress;
    bool scramble;
    bool binary;
    const char* kind;
};

class F3IKinds : public F3I, public ::testing::WithParamInterface<KindCase> {};

TEST_P(F3IKinds, HeaderBytesAndRoundTrip)
{
    const KindCase c = GetParam();
    QByteArray payload;
    for (int i = 0; i < 300; ++i)
        payload += "Linia " + QByteArray::number(i) + " za\xBF\xF3\xB3\xE6\r\n";
    // An empty scramble text is how a caller asks for no scrambling; there is no separate flag.
    const QString scrambleText = c.scramble ? u"klucz"_s : QString();
    {
        TF3IFile f(path(), true);
        EXPECT_EQ(f.WriteRecord(payload, c.compress, scrambleText, c.binary, u"R1"_s), u"R1"_s);
        EXPECT_EQ(f.CurrentHeader().ScrambleText, scrambleText);
        EXPECT_TRUE(f.SaveToDisk());
    }
    const QByteArray bytes = readAllOf(path());
    // The first line feed ends the file header and the next one ends the record header, so the
    // payload starts right after the second. Taking off the 15 bytes of the end mark leaves just
    // the stored bytes, even if these contain line feeds themselves.
    const qsizetype recordAt = bytes.indexOf('\n') + 1;
    const qsizetype payloadAt = bytes.indexOf('\n', recordAt) + 1;
    const QByteArray stored = bytes.mid(payloadAt, bytes.size() - payloadAt - 15);
    // Size and checksum in the header describe the stored bytes, after compressing and scrambling,
    // not the caller's payload.
    EXPECT_EQ(bytes.mid(recordAt, payloadAt - recordAt),
              headerLine(c.kind, "R1", QByteArray::number(stored.size()), crcText(stored)));
    EXPECT_TRUE(bytes.endsWith(endMark(1)));
    // Scrambling must keep the length. Scrambled data hardly compresses, so a stored size equal to
    // that of the plain compressed payload also proves the order of the two steps.
    const QByteArray compressed = zlib9(payload);
    if (c.compress)
        EXPECT_EQ(stored.size(), compressed.size());   // compressed first, then scrambled
    else
        EXPECT_EQ(stored.size(), payload.size());
    if (!c.scramble)
        EXPECT_EQ(stored, c.compress ? compressed : payload);
    else
        EXPECT_NE(stored, c.compress ? compressed : payload);

    TF3IFile r(path());
    QByteArray back;
    // The reader is given no scramble text, yet must return the original payload; the header it
    // leaves behind has an empty ScrambleText, unlike the writer's.
    EXPECT_EQ(r.ReadRecord(back), u"R1"_s);
    EXPECT_EQ(back, payload);
    EXPECT_EQ(r.LastError(), 0);
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(r.RecordCount(), 1);
    const TF3IRecordHeader& h = r.CurrentHeader();
    EXPECT_EQ(h.Compressed, c.compress);
    EXPECT_EQ(h.Scrambled, c.scramble);
    EXPECT_EQ(h.IsBin, c.binary);
    EXPECT_EQ(h.IsText, !c.binary);
    EXPECT_TRUE(h.ScrambleText.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, F3IKinds,
                         ::testing::Values(KindCase{false, false, true, "Bin"}, KindCase{false, false, false, "Text"},
                                           KindCase{true, false, true, "BinZ"}, KindCase{true, false, false, "TextZ"},
                                           KindCase{true, true, true, "BinZC"}, KindCase{true, true, false, "TextZC"},
                                           KindCase{false, true, true, "BinC"}, KindCase{false, true, false, "TextC"}));

TEST(F3IFormat, CompressedRecordIsAStandardZlibStreamAtLevel9)
{
    auto f = TF3IFile::CreateFromStream(nullptr, true);
    f->WriteRecord(QByteArray(5000, 'a'), true, QString(), true, u"Z"_s);
    const QByteArray image = f->MemStream()->data();
    // The memory image of a container being written has no end mark yet, so everything after the
    // second line feed is the record's payload.
    const QByteArray stored = image.mid(image.indexOf('\n', image.indexOf('\n') + 1) + 1);
    EXPECT_TRUE(stored.startsWith("\x78\xDA"));   // deflate, 32K window, maximum compression
    QByteArray out(5000, Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(stored.constData()), uLong(stored.size())),
              Z_OK);
    EXPECT_EQ(out, QByteArray(5000, 'a'));
}

TEST_F(F3I, SeveralRecordsAreReadInOrderAndResetReturnsToTheFirst)
{
    {
        TF3IFile f(path(), true);
        f.WriteRecord(QByteArray("one"), true, QString(), false, u"A"_s);
        f.WriteRecord(QByteArray(), false, QString(), true, u"B"_s);
        // No name is passed, so the record gets a generated one; that is why only the first two
        // names are compared below.
        f.WriteStrings({u"trzy"_s}, false, QString(), false);
        EXPECT_EQ(f.RecordCount(), 3);
    }
    TF3IFile r(path());
    EXPECT_EQ(r.RecordCount(), 3);
    QStringList names;
    // ReadRecord appends to its destination. The same array collects "one", the empty record and
    // "trzy" with its line break, giving "onetrzy\r\n".
    QByteArray all;
    while (!r.Eof())
        names << r.ReadRecord(all);
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.mid(0, 2), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(all, QByteArray("onetrzy\r\n"));
    r.Reset();
    QByteArray first;
    EXPECT_EQ(r.ReadRecord(first), u"A"_s);
    EXPECT_EQ(first, QByteArray("one"));
}

TEST(F3IStrings, WrittenAsWindows1250WithCrLfAndReadWithAnyBreak)
{
    auto f = TF3IFile::CreateFromStream(nullptr, true);
    // The null string in the middle becomes an empty line, seen as two CR LF pairs in a row, and
    // the last string gets a break as well.
    f->WriteStrings({u"Zażółć"_s, QString(), u"jaźń"_s}, false, QString(), false);
    EXPECT_TRUE(f->MemStream()->data().endsWith("Za\xBF\xF3\xB3\xE6\r\n\r\nja\x9F\xF1\r\n"));

    // CR, LF and CR LF each end one line, so the first record gives four strings. The last line
    // needs no break, and a break at the very end adds no empty string.
    const QByteArray image = fileHeader() + rec("Text", "S", "a\rb\nc\r\nd") + rec("Text", "E", "")
        + rec("TextZ", "F", zlib9("x\r\n")) + endMark(3);
    auto r = TF3IFile::CreateFromStream(image);
    // Filled beforehand to show that ReadStrings replaces the list, whereas ReadRecord appends.
    QStringList list{u"stare"_s};
    EXPECT_EQ(r->ReadStrings(list), u"S"_s);
    EXPECT_EQ(list, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    r->ReadStrings(list);
    EXPECT_TRUE(list.isEmpty());
    r->ReadStrings(list);
    EXPECT_EQ(list, QStringList{u"x"_s});
}

// ---------------------------------------------------------------- checksum and versions

TEST(F3ICrc, ComplementOfCommonCrcWithoutFinalInversion)
{
    TCRC32 crc;
    EXPECT_EQ(crc.GetCRC(), 4294967295u);
    QBuffer stream;
    stream.setData("xabc");
    stream.open(QIODevice::ReadOnly);
    // Only the bytes from the current position on are counted, so the leading x is skipped and the
    // checksum is that of "abc".
    stream.seek(1);   // from the current position
    crc.UpdateFromStream(&stream);
    EXPECT_EQ(crc.GetCRC(), 3403398717u);
    crc.Reset();
    crc.UpdateFromStream(QByteArrayView("123456789"));
    // 0xCBF43926 is the well-known CRC-32 check value for "123456789"; the class returns its
    // complement because it leaves out the final inversion.
    EXPECT_EQ(crc.GetCRC(), ~0xCBF43926u);

    auto f = TF3IFile::CreateFromStream(nullptr, true);
    f->WriteRecord(QByteArray(), false, QString(), true, u"E"_s);
    EXPECT_EQ(f->CurrentHeader().CRC, 4294967295u);
    EXPECT_TRUE(f->MemStream()->data().endsWith(" E 0 4294967295 \n"));
}

TEST(F3IVersion, ParseFormatCompare)
{
    struct P { const char* text; int result; TF3IVersion v; };
    const P parses[] = {
        {"xxF3I_V_1.0.0 id", 0, {1, 0, 0}},
        {"V_12.3.65535 ", 0, {12, 3, 65535}},
        {"V_1.0.0", 20, {}},          // release needs a blank after it
        {"V_1.0 x", 20, {}},
        {"V_1.a.0 x", 20, {}},
        {"V_65536.0.0 x", 20, {}},
        {"1.0.0 x", 20, {}},
    };
    for (const P& p : parses) {
        // Starts from 9.9.9 so that a failed parse can be seen to reset the version instead of
        // leaving the caller's old numbers in it.
        TF3IVersion v{9, 9, 9};
        EXPECT_EQ(ParseF3IVersion(p.text, v), p.result) << p.text;
        EXPECT_EQ(std::tuple(v.Major, v.Minor, v.Release), std::tuple(p.v.Major, p.v.Minor, p.v.Release)) << p.text;
    }
    EXPECT_EQ(FormatF3IVersion("F3I_V_xx.xx.xx %s", {1, 2, 3}), QByteArray("F3I_V_1.2.3 %s"));

    struct C { TF3IVersion program, record; int result; };
    // The minor numbers are compared first and the major ones only when those are equal: program
    // 1.1 against record 5.0 gives 1, since minor 1 beats minor 0. A negative result means that
    // the record is newer than the program.
    const C compares[] = {
        {{1, 0, 0}, {1, 0, 9}, 0},    // release not compared
        {{1, 0, 0}, {0, 1, 0}, -1},   // minor weighs more than major
        {{1, 0, 0}, {2, 0, 0}, -1},
        {{2, 0, 0}, {1, 0, 0}, 1},
        {{1, 1, 0}, {5, 0, 0}, 1},
    };
    for (const C& c : compares)
        EXPECT_EQ(CompareF3IVersion(c.program, c.record), c.result);
}

TEST(F3IHeaderTokens, KindNameSizeCrc)
{
    const QByteArray line = "\xFE\xFE\xFE" "F3I_TextZ_V_1.0.0 Nazwa\xB9 12 34 ";
    EXPECT_EQ(GetF3IRecordKind(line), QByteArray("TextZ"));
    EXPECT_EQ(GetF3IRecordKind("\xFE\xFE\xFE" "F3I_Text"), QByteArray());
    QString name;
    qint64 size = 0;
    quint32 crc = 0;
    EXPECT_EQ(GetF3IHeaderName(line, name), 0);
    EXPECT_EQ(name, u"Nazwaą"_s);
    EXPECT_EQ(GetF3IHeaderSize(line, size), 0);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(GetF3IHeaderCRC(line, crc), 0);
    EXPECT_EQ(crc, 34u);
    // A missing token and a value out of range give the same code 22. The size must not be
    // negative, and the checksum must fit 32 bits: 4294967296 is one too many.
    EXPECT_EQ(GetF3IHeaderCRC("a b 1", crc), 22);
    EXPECT_EQ(GetF3IHeaderSize("a b -1 2", size), 22);
    EXPECT_EQ(GetF3IHeaderCRC("a b 1 4294967296", crc), 22);
    EXPECT_EQ(GetF3IHeaderName("a", name), 22);
}

// ---------------------------------------------------------------- errors

TEST_F(F3I, OpeningErrors)
{
    const QString p = path();
    struct Case { const char* what; QByteArray bytes; QString text; };
    // The end mark is looked at first: "1234567" has no valid file header either, but is reported
    // for its ending. In the last row the header line is 15 + 60 + 2 = 77 bytes, past the 72
    // within which the line feed must come.
    const Case cases[] = {
        {"count not digits", fileHeader() + "\xFD\xFD\xFD" "F3I_0000000x",
         u"Uszkodzony plik %1 - brak poprawnego zakończenia pliku !"_s},
        {"shorter than the count", "1234567", u"Uszkodzony plik %1 - brak poprawnego zakończenia pliku !"_s},
        {"no file header", "GIF89a hello\n" + endMark(0), u"Plik: \"%1\" ma nieznany format."_s},
        {"bad version", "\xFF\xFF\xFF" "F3I_V_1.x.0 ID \n" + endMark(0),
         u"Nieznany lub uszkodzony nagłówek pliku \"%1\" ."_s},
        {"no second blank", "\xFF\xFF\xFF" "F3I_V_1.0.0 ID\n" + endMark(0),
         u"Nieznany lub uszkodzony nagłówek pliku \"%1\" ."_s},
        {"no line feed within 72 bytes", "\xFF\xFF\xFF" "F3I_V_1.0.0 " + QByteArray(60, 'I') + " \n" + endMark(0),
         u"Nieznany lub uszkodzony nagłówek pliku \"%1\" ."_s},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(p, c.bytes));
        // The constructor itself raises, so the object is built inside the lambda.
        EXPECT_EQ(errorOf([&] { TF3IFile f(p); }), c.text.arg(p)) << c.what;
    }
    // An image read from memory without a name is called "Dokumentu" in this message, while record
    // errors on such images quote an empty name.
    EXPECT_EQ(errorOf([] { TF3IFile::CreateFromStream(QByteArray("xx")); }),
              u"Uszkodzony plik Dokumentu - brak poprawnego zakończenia pliku !"_s);
}

TEST_F(F3I, RecordErrorsRaiseAndKeepTheCode)
{
    const QString damaged = u"Dane w pliku \"%1\" są uszkodzone !"_s;
    const QString badHeader = u"Nieznany lub uszkodzony nagłówek danych w pliku \"%1\" ."_s;
    const QString noHeader = u"Nieznany format danych - uszkodzony plik \"%1\" ?"_s;
    const QString newer =
        u"Plik \"%1\" został zapisany nowszą wersją programu i może być odczytany tylko tamtą lub nowszą wersją !"_s;
    struct Case { const char* what; QByteArray records; int code; QString text; };
    // Code 11 means that no record header was found, 10 that it was found but can't be understood,
    // 12 that the record is newer than the program, and 30 that the data is damaged. The 60-letter
    // name makes a header line of 34 + 60 = 94 bytes, over the limit of 82. A wrong size in a
    // scrambled or compressed record is refused outright, unlike in a plain text record, which can
    // be realigned.
    const Case cases[] = {
        {"not a record header", "hello world\n", 11, noHeader},
        {"header line over 82 bytes", rec("Bin", QByteArray(60, 'n'), "abc"), 11, noHeader},
        {"unknown kind", rec("Blob", "R", "abc"), 10, badHeader},
        {"size not a number", rec("Bin", "R", "abc", "3x"), 10, badHeader},
        {"no checksum", "\xFE\xFE\xFE" "F3I_Bin_V_1.0.0 R 3\nabc", 10, badHeader},
        {"malformed version", headerLine("Bin", "R", "3", crcText("abc"), "1.0") + "abc", 10, badHeader},
        {"minor version higher", headerLine("Bin", "R", "3", crcText("abc"), "1.1.0") + "abc", 12, newer},
        {"major version higher", headerLine("Bin", "R", "3", crcText("abc"), "2.0.0") + "abc", 12, newer},
        {"compressed payload shorter than its size", rec("BinZ", "R", zlib9("abc"), "1000000"), 30, damaged},
        {"scrambled payload shorter than its size", rec("TextC", "R", "abc", "1000"), 30, damaged},
        {"garbage after a binary record", rec("Bin", "R", "abc") + "junk!!", 30, damaged},
        {"garbage after a compressed record", rec("TextZ", "R", zlib9("abc")) + "junk!!", 30, damaged},
        {"not a zlib stream", rec("BinZ", "R", "not zlib at all"), 30, damaged},
        {"zlib stream cut short", rec("BinZ", "R", zlib9(QByteArray(9000, 'q')).chopped(5)), 30, damaged},
        {"two zlib streams in one record", rec("TextZ", "R", zlib9("abc") + zlib9("def")), 30, damaged},
        {"bytes after the zlib stream", rec("BinZ", "R", zlib9("abc") + "x"), 30, damaged},
    };
    const QString p = path();
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(p, fileHeader() + c.records + endMark(1)));
        TF3IFile f(p);
        // Filled beforehand to check that a refused record leaves the destination as it was, with
        // no partly decoded data appended.
        QByteArray dest("keep");
        EXPECT_EQ(errorOf([&] { f.ReadRecord(dest); }), c.text.arg(p)) << c.what;
        EXPECT_EQ(f.LastError(), c.code) << c.what;
        EXPECT_EQ(dest, QByteArray("keep")) << c.what;
    }
}

TEST(F3IRead, ChecksumMismatchOnlySetsTheCode)
{
    // The damaged compressed record comes last: reading still ends cleanly.
    const QByteArray image = fileHeader() + rec("Text", "T", "abc", "3", "1") + rec("Bin", "B", "ok")
        + rec("BinZ", "Z", zlib9("xyz"), {}, "2") + endMark(3);
    auto f = TF3IFile::CreateFromStream(image);
    QByteArray out;
    f->ReadRecord(out);
    // A wrong checksum raises nothing and the data is still appended; only the code tells the
    // caller. The next good record sets it back to 0, so a caller must look after every read.
    EXPECT_EQ(f->LastError(), 30);
    f->ReadRecord(out);
    EXPECT_EQ(f->LastError(), 0);
    f->ReadRecord(out);
    EXPECT_EQ(f->LastError(), 30);
    EXPECT_EQ(out, QByteArray("abcokxyz"));
    EXPECT_TRUE(f->Eof());
}

// The end marker counts the records: a file holding more or fewer than it says is damaged
// when the record past the count, or the last record short of it, is read.
TEST(F3IRead, RecordsOtherThanTheEndMarkerCountsAreDamage)
{
    const QByteArray one = rec("TextZ", "A", zlib9("abc"));
    const QByteArray two = one + rec("Bin", "B", "def");
    const struct {
        const char* what;
        QByteArray image;
        bool damaged;
    } cases[] = {
        {"one of 99 999 999", fileHeader() + one + endMark(99999999), true},
        {"two of one", fileHeader() + two + endMark(1), true},
        {"one of two", fileHeader() + one + endMark(2), true},
        {"two of two", fileHeader() + two + endMark(2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = TF3IFile::CreateFromStream(c.image);
        QByteArray out;
        // The exception leaves the loop, so a refusal can't make it run on. Records read before
        // the refusal stay in out.
        const auto readAll = [&] {
            return errorOf([&] {
                while (!f->Eof())
                    f->ReadRecord(out);
            });
        };
        EXPECT_EQ(readAll(), c.damaged ? u"Dane w pliku \"\" są uszkodzone !"_s : QString());
        // Read again from the first record, it counts again from there.
        f->Reset();
        EXPECT_EQ(readAll(), c.damaged ? u"Dane w pliku \"\" są uszkodzone !"_s : QString());
    }
}

TEST(F3IRead, RecordVersionWithinTheSameMinorReads)
{
    // Release 5 is above the 1.0.0 of the other records but is not compared, so the record reads,
    // and the header keeps the number that was stored.
    const QByteArray image = fileHeader() + headerLine("Bin", "R", "3", crcText("abc"), "1.0.5") + "abc" + endMark(1);
    auto f = TF3IFile::CreateFromStream(image);
    QByteArray out;
    EXPECT_EQ(f->ReadRecord(out), u"R"_s);
    EXPECT_EQ(out, QByteArray("abc"));
    EXPECT_EQ(f->CurrentHeader().Version.Release, 5);
}

// A text record whose size is wrong is realigned on the record headers.
TEST(F3IRead, TextRecordWithWrongSizeIsResynchronised)
{
    // These 14 bytes make the sizes below concrete: 5 stops after "Hello", 26 takes in 12 bytes of
    // the following record header, and 24 takes in 10 of the 15 bytes of the end mark.
    const QByteArray text = "Hello\r\nWorld\r\n";
    const QByteArray second = rec("Text", "R2", "Second\r\n");
    struct Case { const char* what; qsizetype size; bool last; };
    const Case cases[] = {
        {"too small, extended up to the next header", 5, false},
        {"too large, cut before the swallowed header", text.size() + 12, false},
        {"too small in the last record", 5, true},
        {"too large in the last record", text.size() + 10, true},
    };
    for (const Case& c : cases) {
        // The checksum covers the bytes that the false size takes from the text: "Hello" for 5,
        // and the whole text for 24 and 26, because left() stops at the end. Code 30 is expected
        // in all four cases, so a realigned record is reported even when its checksum fits the
        // bytes it describes.
        const QByteArray first = rec("Text", "R1", text, QByteArray::number(c.size), crcText(text.left(c.size)));
        const QByteArray image = fileHeader() + first + (c.last ? QByteArray() : second) + endMark(c.last ? 1 : 2);
        auto f = TF3IFile::CreateFromStream(image);
        QByteArray out;
        EXPECT_EQ(f->ReadRecord(out), u"R1"_s) << c.what;
        EXPECT_EQ(out, text) << c.what;
        EXPECT_EQ(f->LastError(), 30) << c.what;
        // The record after a realigned one must read cleanly, which proves that reading stopped
        // exactly at its header.
        if (!c.last) {
            QByteArray next;
            EXPECT_EQ(f->ReadRecord(next), u"R2"_s) << c.what;
            EXPECT_EQ(next, QByteArray("Second\r\n")) << c.what;
            EXPECT_EQ(f->LastError(), 0) << c.what;
        }
        EXPECT_TRUE(f->Eof()) << c.what;
    }
}

// ---------------------------------------------------------------- mended faults

TEST_F(F3I, FailedSaveRaisesFromSaveToDiskButNeverFromTheDestructor)
{
    // The directory "brak" is not created, so saving must fail.
    const QString p = dir.filePath(u"brak/a.f3i"_s);
    // The macro spans the object's whole life. After the refused save the record is still unsaved,
    // so the destructor faces the same failure and has to keep it to itself, since an exception
    // leaving a destructor would end the program.
    EXPECT_NO_THROW({
        TF3IFile f(p, true);
        f.WriteRecord(QByteArray("x"), false, QString(), true);
        EXPECT_EQ(errorOf([&] { f.SaveToDisk(); }), u"Nie można zapisać pliku \"%1\"!"_s.arg(p));
    });
    EXPECT_FALSE(QFile::exists(p));
}

TEST_F(F3I, FailedWriteKeepsTheOldFile)
{
    // The named temporary copy goes away before it can take the file's place: the
    // write fails and the old file stays.
    const SafeFileTestHooks hooksWere = safeFileTestHooks();
    // The hooks are shared by the process, so they are put back even when an ASSERT leaves the
    // test early. The container is declared later and thus destroyed first, while the hooks are
    // still in force.
    const auto restoreHooks = qScopeGuard([&] { safeFileTestHooks() = hooksWere; });
    safeFileTestHooks().RefuseUnnamedTemp = true;
    safeFileTestHooks().NamedTempMade = [](const QString& TempName) { QFile::remove(TempName); };
    const QString p = path(QString(250, u'a'));
    const QByteArray old = fileHeader() + rec("Bin", "OLD", "old") + endMark(1);
    ASSERT_TRUE(writeFile(p, old));
    // Creating the container for writing must leave the existing file alone; it may be replaced
    // only once a complete new copy is ready.
    TF3IFile f(p, true);
    EXPECT_FALSE(f.ReadOnly());
    f.WriteRecord(QByteArray("new"), false, QString(), true);
    EXPECT_THROW(f.SaveToDisk(), EQORError);
    EXPECT_EQ(readAllOf(p), old);
}

TEST_F(F3I, SavedContainerIsNotWrittenAgainAtDestruction)
{
    {
        TF3IFile f(path(), true);
        f.WriteRecord(QByteArray("x"), false, QString(), true);
        ASSERT_TRUE(f.SaveToDisk());
        // With the saved file removed, a second write from the destructor would make it appear
        // again.
        ASSERT_TRUE(QFile::remove(path()));
    }
    EXPECT_FALSE(QFile::exists(path()));
    {
        TF3IFile f(path(), true);
        ASSERT_TRUE(f.SaveToDisk());
        // A record added after a save makes the container unsaved again, so this time the
        // destructor has to write it.
        f.WriteRecord(QByteArray("y"), false, QString(), true);   // changed after saving
    }
    TF3IFile r(path());
    EXPECT_EQ(r.RecordCount(), 1);
}

TEST_F(F3I, AbandonedContainerLeavesTheOldFile)
{
    const QByteArray old = fileHeader() + endMark(0);
    ASSERT_TRUE(writeFile(path(), old));
    {
        TF3IFile f(path(), true);
        f.WriteRecord(QByteArray("x"), false, QString(), true);
        f.Rewrite();
        // Stops both ways of writing: SaveToDisk returns false instead of raising, and the
        // destructor leaves the file as it was.
        f.SetNoWrite(true);
        EXPECT_FALSE(f.SaveToDisk());
    }
    EXPECT_EQ(readAllOf(path()), old);
}

TEST_F(F3I, ReadingContainerNeverWritesItsFile)
{
    const QByteArray old = fileHeader() + rec("Bin", "R", "abc") + endMark(1);
    ASSERT_TRUE(writeFile(path(), old));
    {
        TF3IFile f(path());
        // A container opened for reading refuses new records until Rewrite empties it. After that
        // it takes them, but in memory only: SaveToDisk returns false and the file keeps its
        // record.
        EXPECT_THROW(f.WriteRecord(QByteArray("x"), false, QString(), true), EQORError);
        f.Rewrite();   // empties the container, not the file
        EXPECT_EQ(f.FileStream(), nullptr);
        EXPECT_EQ(f.WriteRecord(QByteArray("x"), false, QString(), true, u"M"_s), u"M"_s);
        EXPECT_FALSE(f.SaveToDisk());
    }
    EXPECT_EQ(readAllOf(path()), old);
}

TEST(F3IWrite, CompressedSizeBeyondTheDataIsRefusedBeforeAllocating)
{
    // The claimed size still fits a signed 64-bit number, so the header parses. The refusal has to
    // come from comparing the size with the bytes that remain, before a buffer of that length is
    // requested.
    const QByteArray image =
        fileHeader() + rec("TextZ", "R", zlib9("abc"), "9000000000000000000") + endMark(1);
    auto f = TF3IFile::CreateFromStream(image);
    QByteArray out;
    EXPECT_THROW(f->ReadRecord(out), EQORError);
    EXPECT_EQ(f->LastError(), 30);
}

TEST(F3IRead, InflatingStopsAtTheBound)
{
    // 257 MiB of zeros in about a megabyte.
    const QByteArray bomb = zeroBomb(257, 1);
    // Guards the premise of the test: the stored record must be small, so that only the inflated
    // size can be the reason for refusing it.
    ASSERT_LT(bomb.size(), 2 << 20);
    auto f = TF3IFile::CreateFromStream(fileHeader() + rec("BinZ", "B", bomb) + endMark(1));
    QByteArray out;
    EXPECT_EQ(errorOf([&] { f->ReadRecord(out); }), u"Dane w pliku \"\" są uszkodzone !"_s);
    EXPECT_EQ(f->LastError(), 30);
    EXPECT_TRUE(out.isEmpty());
}

TEST(F3IRead, ARecordInflatingFarBeyondAnyRealOneIsRefusedBeforeItsSizeIsAllocated)
{
    // 200 MiB in about 200 KB: within what deflate can pack, far beyond the largest
    // record the program writes (a form definition of a few hundred kilobytes).
    const QByteArray bomb = zeroBomb(200, 9);
    ASSERT_LT(bomb.size(), 256 << 10);
    auto f = TF3IFile::CreateFromStream(fileHeader() + rec("TextZ", "R", bomb) + endMark(1));
    // Measured after the bomb and a container for it have been built, so their memory is not put
    // down to the reading.
    const long before = peakResidentKiB();
    ASSERT_GT(before, 0);
    QByteArray out;
    EXPECT_EQ(errorOf([&] { f->ReadRecord(out); }), u"Dane w pliku \"\" są uszkodzone !"_s);
    EXPECT_EQ(f->LastError(), 30);
    EXPECT_TRUE(out.isEmpty());
    // Inflating in full would add about 200 MiB to the peak; 16 MiB leaves room for working
    // buffers but not for that.
    EXPECT_LT(peakResidentKiB() - before, 16 * 1024);

    // A real record's size still reads.
    const QByteArray text(3 << 20, 'a');
    auto g = TF3IFile::CreateFromStream(fileHeader() + rec("TextZ", "R", zlib9(text)) + endMark(1));
    g->ReadRecord(out);
    EXPECT_EQ(out, text);
}

TEST(F3IRead, AContainerDecodingToFarMoreThanAnyRealFileIsRefusedAsDamaged)
{
    // Each small on disk: line breaks become a string apiece in every reader of a
    // text record, and records add up, so a single record's bound does not say what
    // reading it takes.
    const QByteArray breaks = zlib9(QByteArray(4 << 20, '\n'));
    // Each pair of CR becomes one CR LF, so the length stays 4 MiB and holds 2097152 line breaks.
    const QByteArray pairs = zlib9(QByteArray(4 << 20, '\r').replace("\r\r", "\r\n"));
    const QByteArray letters = zlib9(QByteArray(3 << 20, 'a'));
    QByteArray eight;
    for (int i = 0; i < 8; ++i)
        eight += rec("TextZ", "R" + QByteArray::number(i), letters);
    // The last field is the number of records that must read before the refusal. Of the eight
    // records of 3 MiB two are read and the third is refused, so the budget runs down across the
    // container. The single line of 6 MiB needs another 12 MiB as UTF-16 characters, 18 MiB
    // together against 16.
    const struct {
        const char* what;
        QByteArray image;
        int readBeforeRefusal;
    } cases[] = {
        {"four million line feeds in one record", fileHeader() + rec("TextZ", "R", breaks) + endMark(1), 0},
        {"two million CR LF in one record", fileHeader() + rec("TextZ", "R", pairs) + endMark(1), 0},
        {"eight records of 3 MiB", fileHeader() + eight + endMark(8), 2},
        // Its bytes alone fit; with its line's characters beside them they do not.
        {"one line of 6 MiB", fileHeader() + rec("TextZ", "R", zlib9(QByteArray(6 << 20, 'a'))) + endMark(1), 0},
    };
    // The budget these figures were made for.
    const TScopedLoadFloor floor(16 << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.image.size(), 1 << 20);
        auto f = TF3IFile::CreateFromStream(c.image);
        int read = 0;
        QString error;
        // The loop ends at the first error, since a refused record need not bring the container to
        // its end.
        while (!f->Eof() && error.isEmpty()) {
            QStringList lines;
            error = errorOf([&] { f->ReadStrings(lines); });
            if (error.isEmpty())
                ++read;
        }
        EXPECT_EQ(error, u"Dane w pliku \"\" są uszkodzone !"_s);
        EXPECT_EQ(f->LastError(), 30);
        EXPECT_EQ(read, c.readBeforeRefusal);
    }
}

TEST(F3IRead, AContainerInsideALoadDrawsOnWhatThatLoadHasLeftAndItsRefusalNamesTheFile)
{
    const TScopedLoadFloor floor(1 << 20);
    const QByteArray text(256 << 10, 'a');
    const QByteArray image = fileHeader() + rec("TextZ", "R", zlib9(text)) + endMark(1);
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits);
        TLoadBudget set(u"zestaw.ZEFO2007NG"_s, 0);
        // The text has 262144 bytes. In the fitting case 524288 are left before the read and
        // 262144 after it; in the other 131072 are left, too few, and the sum must stay untouched
        // by the refusal.
        const qint64 left = fits ? 2 * text.size() : text.size() / 2;
        set.Charge(set.Left() - left);
        // The budget is passed in and drawn on directly, so the nested container has none of its
        // own here, and its error names the set as the damaged file.
        auto nested = TF3IFile::CreateFromStream(image, set);
        QByteArray out;
        EXPECT_EQ(errorOf([&] { nested->ReadRecord(out); }),
                  fits ? QString() : u"Dane w pliku \"zestaw.ZEFO2007NG\" są uszkodzone !"_s);
        EXPECT_EQ(out.size(), fits ? text.size() : 0);
        // What the record decoded to was paid by the set, and only on success.
        EXPECT_EQ(set.Left(), fits ? left - text.size() : left);
    }
}

TEST_F(F3I, AFileReadRecordByRecordWithNoLoadRunningIsBoundByItsOwnBudget)
{
    // The floor is 1048576 bytes and a record decodes to 409600. Two make 819200 and fit, while
    // the third would bring the sum to 1228800, so the container must add up its records even when
    // each is small enough alone.
    const TScopedLoadFloor floor(1 << 20);
    const QByteArray text(400 << 10, 'a');
    {
        TF3IFile f(path(), true);
        for (int i = 0; i < 3; ++i)
            f.WriteRecord(text, true, QString(), false);
        ASSERT_TRUE(f.SaveToDisk());
    }
    TF3IFile f(path());
    QByteArray out;
    f.ReadRecord(out);
    f.ReadRecord(out);
    EXPECT_EQ(out.size(), 2 * text.size());
    EXPECT_EQ(errorOf([&] { f.ReadRecord(out); }), u"Dane w pliku \"%1\" są uszkodzone !"_s.arg(path()));
    EXPECT_EQ(f.LastError(), 30);
}

TEST(F3IRead, ContainersOfRealSizeRead)
{
    // A large definition (about 200 KB in a few thousand lines) with a help archive,
    // and a set of fifty documents.
    QByteArray definition;
    // Comes to 230890 bytes in 8000 lines. No load floor is set in this test, so the limits in
    // force are the ordinary ones, and lowering them too far would fail here.
    for (int i = 0; i < 8000; ++i)
        definition += "[POLE]" + QByteArray::number(i) + "=" + QByteArray(16, 'x') + "\r\n";
    const QByteArray help(1 << 20, 'h');
    QByteArray set;
    for (int i = 0; i < 50; ++i)
        set += rec("TextZ", "D" + QByteArray::number(i), zlib9(definition.left(12000)));
    const QByteArray images[] = {
        fileHeader() + rec("TextZ", "DIG", zlib9(definition)) + rec("BinZ", "HTA", zlib9(help)) + endMark(2),
        fileHeader() + set + endMark(50),
    };
    for (const QByteArray& image : images) {
        auto f = TF3IFile::CreateFromStream(image);
        int read = 0;
        while (!f->Eof()) {
            // Declared inside the loop because ReadRecord appends: otherwise an empty record could
            // hide behind the data of an earlier one.
            QByteArray out;
            f->ReadRecord(out);
            EXPECT_FALSE(out.isEmpty());
            ++read;
        }
        EXPECT_EQ(read, f->RecordCount());
        EXPECT_EQ(f->LastError(), 0);
    }
}

TEST(F3IWrite, UnreadableRecordNamesAreRefused)
{
    auto f = TF3IFile::CreateFromStream(nullptr, true);
    const QByteArray before = f->MemStream()->data();
    // Header of a "Bin" record of "abc" is 34 bytes plus the name: 48 fills 82.
    const QString names[] = {u"dwa słowa"_s, u"a\nb"_s, u"a"_s + QChar(0) + u"b"_s, QString(49, u'n')};
    for (const QString& name : names) {
        EXPECT_EQ(errorOf([&] { f->WriteRecord(QByteArray("abc"), false, QString(), true, name); }),
                  u"Nie można zapisać danych \"%1\" w pliku \"\" - nazwa zawiera spację lub koniec wiersza albo jest za długa!"_s
                      .arg(name));
    }
    // The name is checked before anything is stored, so a refused record changes neither the count
    // nor the image.
    EXPECT_EQ(f->RecordCount(), 0);
    EXPECT_EQ(f->MemStream()->data(), before);

    const QString longest(48, u'n');
    f->WriteRecord(QByteArray("abc"), false, QString(), true, longest);
    // The image of a container being written lacks its end mark, which has to be added before it
    // can be opened for reading.
    auto r = TF3IFile::CreateFromStream(f->MemStream()->data() + endMark(1));
    QByteArray out;
    EXPECT_EQ(r->ReadRecord(out), longest);
    EXPECT_EQ(out, QByteArray("abc"));
}

TEST(F3IPosition, StaysWithinTheImage)
{
    auto f = TF3IFile::CreateFromStream(nullptr, true);
    const qint64 size = f->MemStream()->size();
    f->SetPosition(qint64(1) << 40);   // a writable buffer would grow to reach it
    // A position past the end is cut to the size of the image, and the buffer does not grow.
    EXPECT_EQ(f->GetPosition(), size);
    EXPECT_EQ(f->MemStream()->size(), size);
    EXPECT_TRUE(f->Eof());
    f->Reset();
    // With no records, the place of the first record and the end of the image are the same.
    EXPECT_EQ(f->GetPosition(), size);   // just after the file header
    f->SetPosition(0);
    EXPECT_FALSE(f->Eof());
}

// ---------------------------------------------------------------- opening

TEST_F(F3I, MissingFileLeavesNoStream)
{
    // A missing file is no error at construction. The container has no stream, counts as being at
    // its end and reports position -1; only an attempt to read a record raises, with the code for
    // a missing record header.
    TF3IFile f(path(u"nie-ma.f3i"_s));
    EXPECT_EQ(f.Stream(), nullptr);
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.GetPosition(), -1);
    EXPECT_FALSE(f.Open(false));
    QByteArray out;
    EXPECT_THROW(f.ReadRecord(out), EQORError);
    EXPECT_EQ(f.LastError(), 11);
}

TEST_F(F3I, WriteProtectedFileIsReadOnly)
{
    // Root can write to the file whatever its permission bits say, so the read-only flag could not
    // be tested.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const QByteArray old = fileHeader() + rec("Bin", "R", "abc") + endMark(1);
    ASSERT_TRUE(writeFile(path(), old));
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner));
    {
        TF3IFile r(path());
        EXPECT_TRUE(r.ReadOnly());
        QByteArray out;
        r.ReadRecord(out);
        EXPECT_EQ(out, QByteArray("abc"));
    }
    {
        TF3IFile w(path(), true);
        EXPECT_TRUE(w.ReadOnly());
        // Records are still accepted in memory although the file is protected. SaveToDisk answers
        // with false rather than an exception, so callers must check its result.
        w.WriteRecord(QByteArray("x"), false, QString(), true);
        EXPECT_FALSE(w.SaveToDisk());
        EXPECT_TRUE(w.ReadOnly());
    }
    EXPECT_EQ(readAllOf(path()), old);
    // Writable again by the time of saving: the flag is looked at once more.
    TF3IFile w(path(), true);
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    // The container was created while the file was still protected. It must save now, without
    // being reopened, and clear its read-only flag.
    EXPECT_TRUE(w.SaveToDisk());
    EXPECT_FALSE(w.ReadOnly());
}

}
