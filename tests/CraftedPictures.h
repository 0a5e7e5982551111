#pragma once
// Pictures a few kilobytes on disk that decode to far more than their headers say.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtEndian>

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

// An icon whose directory states Stated (at most 256 a side) and whose one image is a PNG of Real.
inline QByteArray CraftedIcon(QSize Stated, QSize Real)
{
    const QByteArray png = CraftedPng(Real);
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
    dword(quint32(png.size()));
    dword(6 + 16);   // the image follows the directory
    return bytes + png;
}
