#pragma once
// Pictures a few kilobytes on disk that decode to far more than their headers say.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QtEndian>

#include "foundation/UF3I.h"

// One colour, so that it packs small whatever its size.
inline QByteArray CraftedPng(QSize Size, QImage::Format Format = QImage::Format_ARGB32)
{
    QImage picture(Size, Format);
    picture.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// An icon whose directory states Stated (at most 256 a side) and whose one image is Png.
inline QByteArray CraftedIconOf(QSize Stated, const QByteArray& Png)
{
    QByteArray bytes;
    auto word = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    auto dword = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    word(0);   // reserved
    word(1);   // an icon
    word(1);   // one image
    bytes.append(char(Stated.width() % 256)).append(char(Stated.height() % 256)).append(char(0)).append(char(0));
    word(1);   // planes
    word(32);  // bits a pixel
    dword(quint32(Png.size()));
    dword(6 + 16);   // the image follows the directory
    return bytes + Png;
}

// An icon of Entries directory entries, each stating 16 x 16, whose images are Image: one
// copy that every entry names when Shared, else a copy of its own for each.
inline QByteArray CraftedIconOfEntries(const QByteArray& Image, int Entries, bool Shared)
{
    QByteArray bytes(6 + 16 * Entries, '\0');
    qToLittleEndian<quint16>(1, bytes.data() + 2);
    qToLittleEndian<quint16>(quint16(Entries), bytes.data() + 4);
    for (int i = 0; i < Entries; ++i) {
        char* entry = bytes.data() + 6 + 16 * i;
        entry[0] = entry[1] = 16;
        qToLittleEndian<quint16>(1, entry + 4);
        qToLittleEndian<quint16>(32, entry + 6);
        qToLittleEndian<quint32>(quint32(Image.size()), entry + 8);
        qToLittleEndian<quint32>(quint32(6 + 16 * Entries + (Shared ? 0 : i * Image.size())), entry + 12);
    }
    return bytes + Image.repeated(Shared ? 1 : Entries);
}

// An icon whose directory states Stated (at most 256 a side) and whose one image is a PNG of Real.
inline QByteArray CraftedIcon(QSize Stated, QSize Real) { return CraftedIconOf(Stated, CraftedPng(Real)); }

// A PNG chunk of Type holding Data.
inline QByteArray PngChunk(const QByteArray& Type, const QByteArray& Data)
{
    char length[4];
    qToBigEndian(quint32(Data.size()), length);
    const QByteArray typed = Type + Data;
    char crc[4];
    qToBigEndian(quint32(~CRC32Update(0xFFFFFFFFu, typed.constData(), typed.size())), crc);
    return QByteArray(length, 4) + typed + QByteArray(crc, 4);
}

// Png with one bit of its header chunk's checksum turned.
inline QByteArray PngWithBadChecksum(QByteArray Png)
{
    Png[8 + 8 + 13] = char(Png[8 + 8 + 13] ^ 1);
    return Png;
}

// Png with Chunks put in right after its header chunk.
inline QByteArray PngWithChunks(const QByteArray& Png, const QList<QByteArray>& Chunks)
{
    constexpr qsizetype kAfterHeader = 8 + 12 + 13;
    return Png.left(kAfterHeader) + Chunks.join() + Png.mid(kAfterHeader);
}

// A text chunk of Type (tEXt, zTXt or iTXt) whose text is Length zero letters, deflated
// where its type is: a few kilobytes that inflate to megabytes (the reader inflates up to
// 8 000 000 bytes a chunk).
inline QByteArray PngTextChunk(const QByteArray& Type, qsizetype Length)
{
    const QByteArray text(Length, '0');
    // Deflated without the length qCompress puts before it.
    const QByteArray deflated = Type == "tEXt" ? text : qCompress(text, 9).mid(4);
    if (Type == "zTXt")
        return PngChunk(Type, QByteArray("Comment\0\0", 9) + deflated);
    if (Type == "iTXt")
        return PngChunk(Type, QByteArray("Comment\0\1\0\0\0", 12) + deflated);
    return PngChunk(Type, QByteArray("Comment\0", 8) + deflated);
}

// A bitmap whose header states Width x Height (a negative height: rows top down) and that
// holds nothing more: eight bits a pixel run-length coded ending at once, or 24 bits.
inline QByteArray CraftedBmp(int Width, int Height, bool RunLength)
{
    QByteArray info(40, '\0');
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(Width, info.data() + 4);
    qToLittleEndian<qint32>(Height, info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(RunLength ? 8 : 24, info.data() + 14);
    qToLittleEndian<quint32>(RunLength ? 1 : 0, info.data() + 16);
    qToLittleEndian<quint32>(RunLength ? 2 : 0, info.data() + 32);   // colours
    const QByteArray palette = RunLength ? QByteArray(8, '\xff') : QByteArray();
    const QByteArray pixels = RunLength ? QByteArray("\0\1", 2) : QByteArray(4, '\0');
    QByteArray file("BM", 2);
    file.resize(14);
    qToLittleEndian<quint32>(quint32(14 + 40 + palette.size() + pixels.size()), file.data() + 2);
    qToLittleEndian<quint32>(0, file.data() + 6);
    qToLittleEndian<quint32>(quint32(14 + 40 + palette.size()), file.data() + 10);
    return file + info + palette + pixels;
}

// A JPEG of Size and Components whose scans end after their first byte (the decoder fills in
// the rest): progressive, a first scan of the DC coefficients of every component, and Scans
// less one of the first component's AC coefficients; else one scan of them all. A few
// hundred bytes whatever its size, eleven more a scan.
inline QByteArray CraftedJpeg(QSize Size, bool Progressive, int Components = 3, int Scans = 1)
{
    auto segment = [](uchar Marker, const QByteArray& Data) {
        char length[2];
        qToBigEndian(quint16(Data.size() + 2), length);
        return QByteArray("\xff", 1) + char(Marker) + QByteArray(length, 2) + Data;
    };
    QByteArray frame(6, '\0');
    frame[0] = 8;
    qToBigEndian(quint16(Size.height()), frame.data() + 1);
    qToBigEndian(quint16(Size.width()), frame.data() + 3);
    frame[5] = char(Components);
    QByteArray scan(1, char(Components));
    for (int i = 0; i < Components; ++i) {
        frame += char(i + 1) + QByteArray("\x11\0", 2);
        scan += char(i + 1) + QByteArray(1, '\0');
    }
    scan += Progressive ? QByteArray("\0\0\0", 3) : QByteArray("\0\x3f\0", 3);
    // One code of one bit for each table: a difference of nought, the end of a block.
    QByteArray table = QByteArray("\1", 1) + QByteArray(15, '\0') + QByteArray(1, '\0');
    return QByteArray("\xff\xd8", 2) + segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'))
        + segment(Progressive ? 0xC2 : 0xC0, frame) + segment(0xC4, QByteArray(1, '\0') + table)
        + segment(0xC4, QByteArray(1, '\x10') + table) + segment(0xDA, scan) + QByteArray(1, '\0')
        + (segment(0xDA, QByteArray("\1\1\0\1\x3f\0", 6)) + QByteArray(1, '\0')).repeated(Progressive ? Scans - 1 : 0)
        + QByteArray("\xff\xd9", 2);
}
