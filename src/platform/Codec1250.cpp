#include "platform/Codec1250.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <memory>

namespace {
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The bytes the code page leaves without a character; 0x98 among them is the data texts'
// own "˙", which the program writes.
constexpr bool unusedByte(unsigned char b) { return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90; }

// The byte of each character of the basic plane, 0 for none (the character 0 is byte 0):
// looked up at once for every character of every text the program writes.
struct ByteTable {
    std::array<unsigned char, 0x10000> bytes{};
    ByteTable()
    {
        for (int i = 0; i < 0x80; ++i)
            bytes[size_t(i)] = static_cast<unsigned char>(i);
        for (int i = 0; i < 128; ++i)
            if (!unusedByte(static_cast<unsigned char>(0x80 + i)))
                bytes[kHigh[size_t(i)]] = static_cast<unsigned char>(0x80 + i);
    }
};

const ByteTable& byteTable()
{
    static const auto table = std::make_unique<const ByteTable>();
    return *table;
}
}

namespace Codec1250 {

char16_t byteToChar(unsigned char b)
{
    return b < 0x80 ? char16_t(b) : kHigh[b - 0x80];
}

int charToByte(char16_t c)
{
    if (c == 0)
        return 0;
    const unsigned char b = byteTable().bytes[c];
    return b == 0 ? -1 : b;
}

QString toUnicode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(byteToChar(static_cast<unsigned char>(bytes[i])));
    return out;
}

namespace {
// Whether a text read in Windows-1250 reads as the program's own Polish text: nothing but
// ASCII, Polish letters and the data texts' own "˙" (byte 0x98).
bool readsAsPolish(const QString& Single)
{
    static const QString polish = QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż\u0098");
    return std::all_of(Single.cbegin(), Single.cend(), [](QChar c) { return c.unicode() < 0x80 || polish.contains(c); });
}

QString doubtText(const Unencodable& Outside)
{
    const QString utf8 = Outside.isEmpty()
        ? QStringLiteral("dawałby inne znaki")
        : QStringLiteral("miałby znaki spoza Windows-1250 (%1)").arg(Outside.text());
    return QStringLiteral("Tekst można odczytać i w Windows-1250, i w UTF-8, a odczytany w UTF-8 %1. "
                          "Zapisz go w Windows-1250 albo w UTF-8 ze znacznikiem BOM.")
        .arg(utf8);
}

// "inny", "inne" or "innych", as the number before it asks.
QString others(qsizetype N)
{
    if (N == 1)
        return QStringLiteral("inny");
    const qsizetype ones = N % 10;
    const qsizetype tens = N % 100;
    return ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? QStringLiteral("inne") : QStringLiteral("innych");
}
}   // namespace

QString decodeText(QByteArrayView bytes, QString& doubt)
{
    doubt.clear();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArrayView rest = bytes.sliced(3);
        // The mark before the program's own Windows-1250 text whose bytes happen to be UTF-8
        // too ("JÓŹWIAK" would read "JӏWIAK") is named as the mark before any other is.
        if (rest.isValidUtf8()) {
            const QString utf8 = QString::fromUtf8(rest);
            if (encodable(utf8) || !readsAsPolish(toUnicode(rest)))
                return utf8;
        }
        doubt = QStringLiteral("Tekst zaczyna się znacznikiem UTF-8 (BOM), ale nie jest zapisany w UTF-8.");
        return toUnicode(rest);
    }
    const bool multiByte = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    if (!multiByte || !bytes.isValidUtf8())
        return toUnicode(bytes);
    // Windows-1250 text may happen to be valid UTF-8 ("JÓŹWIAK" reads "JӏWIAK", "MÄ…LLER"
    // "MąLLER"). Only a byte the code page has no character for says the text is no
    // Windows-1250: nothing the program writes holds one.
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return unusedByte(static_cast<unsigned char>(c)); }))
        return QString::fromUtf8(bytes);
    const QString single = toUnicode(bytes);
    const Unencodable outside = unencodable(QString::fromUtf8(bytes), 5);
    // UTF-8 that gives characters no data of the program's holds is no reading of it; read
    // in Windows-1250 as Polish text, it is the program's own. Any other text reads validly
    // both ways.
    if (!outside.isEmpty() && readsAsPolish(single))
        return single;
    doubt = doubtText(outside);
    return single;
}

QString textToUnicode(QByteArrayView bytes)
{
    QString doubt;
    return decodeText(bytes, doubt);
}

QByteArray fromUnicode(QStringView text)
{
    const ByteTable& table = byteTable();
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const unsigned char b = table.bytes[c];
        d[i] = b != 0 || c == 0 ? char(b) : '?';
    }
    return out;
}

bool encodable(QStringView text)
{
    const ByteTable& table = byteTable();
    return std::all_of(text.begin(), text.end(), [&table](QChar c) { return c.unicode() == 0 || table.bytes[c.unicode()] != 0; });
}

Unencodable unencodable(QStringView text, qsizetype shown)
{
    const ByteTable& table = byteTable();
    Unencodable found;
    QSet<char32_t> seen;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0 || table.bytes[c] != 0)
            continue;
        // A character beyond the basic plane is one character, though two '?'.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(c);
        const qsizetype n = pair ? 2 : 1;
        if (!seen.contains(code)) {
            seen.insert(code);
            if (found.first.size() < shown)
                found.first << text.mid(i, n).toString();
        }
        i += n - 1;
    }
    found.count = seen.size();
    return found;
}

QString Unencodable::text() const
{
    const QString named = first.join(QStringLiteral(", "));
    const qsizetype more = count - first.size();
    if (more <= 0)
        return named;
    return QStringLiteral("%1 i jeszcze %2 %3").arg(named).arg(more).arg(others(more));
}

}
