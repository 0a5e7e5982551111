#include "foundation/ULoadBudget.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <QVarLengthArray>
#include <QtEndian>

#include <limits>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {
qint64 gFloor = LoadCost::Floor;
}

TLoadBudget::TLoadBudget(const QString& FileName, qint64 SizeOnDisk)
    : FFileName(FileName)
    , FLimit(LimitFor(SizeOnDisk))
{
}

qint64 TLoadBudget::LimitFor(qint64 SizeOnDisk)
{
    const qint64 size = std::max<qint64>(SizeOnDisk, 0);
    if (size > (std::numeric_limits<qint64>::max() - gFloor) / LoadCost::PerStoredByte)
        return std::numeric_limits<qint64>::max();
    return gFloor + size * LoadCost::PerStoredByte;
}

QString TLoadBudget::DamagedText(const QString& FileName)
{
    return u"Dane w pliku \"%1\" są uszkodzone !"_s.arg(FileName);
}

qint64 TLoadBudget::Left() const
{
    return FUnlimited ? std::numeric_limits<qint64>::max() : std::max<qint64>(FLimit - FSpent, 0);
}

bool TLoadBudget::TryCharge(qint64 Cost)
{
    Cost = std::max<qint64>(Cost, 0);
    if (!FUnlimited && Cost > FLimit - FSpent)
        return false;
    FSpent = Cost > std::numeric_limits<qint64>::max() - FSpent ? std::numeric_limits<qint64>::max() : FSpent + Cost;
    return true;
}

void TLoadBudget::Charge(qint64 Cost)
{
    if (!TryCharge(Cost))
        Refuse();
}

void TLoadBudget::Refuse()
{
    FRefused = true;
    throw ELoadTooCostly(FFileName);
}

void TLoadBudget::Release(qint64 Cost) { FSpent = std::max<qint64>(FSpent - std::max<qint64>(Cost, 0), 0); }

namespace {
constexpr qint64 kMB = 1024 * 1024;

qint64 pictureCost(QSize Size, int BitsPerPixel)
{
    return LoadCost::CappedProduct(Size.width(), Size.height(), std::max(BitsPerPixel, LoadCost::PictureBitsPerPixel) / 8);
}

quint32 bigEndian32(const char* P) { return qFromBigEndian<quint32>(P); }
quint16 bigEndian16(const char* P) { return qFromBigEndian<quint16>(P); }

const QByteArrayView kPngSignature("\x89PNG\r\n\x1a\n", 8);

// A PNG reader inflates every text chunk whole (up to megabytes each) as soon as the
// picture's size is asked; the picture needs none of them, so they are cut out before a
// reader sees it. Everything else stays as it was, a damaged chunk included.
QByteArray pngWithoutText(const QByteArray& Bytes)
{
    if (!Bytes.startsWith(kPngSignature))
        return Bytes;
    QByteArray kept;
    qsizetype copied = 0;
    qsizetype at = kPngSignature.size();
    while (Bytes.size() - at >= 12) {
        const quint32 length = bigEndian32(Bytes.constData() + at);
        if (length > quint64(Bytes.size() - at - 12))
            break;
        const QByteArrayView type(Bytes.constData() + at + 4, 4);
        const qsizetype next = at + 12 + qsizetype(length);
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            kept.append(Bytes.constData() + copied, at - copied);
            copied = next;
        }
        if (type == "IEND")
            break;
        at = next;
    }
    if (copied == 0)
        return Bytes;
    kept.append(Bytes.constData() + copied, Bytes.size() - copied);
    return kept;
}

// An icon's images may be PNGs, read by the same reader: each loses its text as a PNG
// alone does, and the directory is laid out again for the shorter images.
QByteArray iconWithoutPngText(const QByteArray& Bytes)
{
    if (Bytes.size() < 6 || qFromLittleEndian<quint16>(Bytes.constData()) != 0)
        return Bytes;
    const quint16 type = qFromLittleEndian<quint16>(Bytes.constData() + 2);
    const qsizetype count = qFromLittleEndian<quint16>(Bytes.constData() + 4);
    const qsizetype directory = 6 + 16 * count;
    if ((type != 1 && type != 2) || Bytes.size() < directory)
        return Bytes;
    QList<QByteArray> images;
    bool changed = false;
    for (qsizetype i = 0; i < count; ++i) {
        const char* entry = Bytes.constData() + 6 + 16 * i;
        const quint32 size = qFromLittleEndian<quint32>(entry + 8);
        const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
        if (offset > quint64(Bytes.size()) || size > quint64(Bytes.size()) - offset)
            return Bytes;
        images << Bytes.mid(offset, size);
        const QByteArray stripped = pngWithoutText(images.last());
        changed = changed || stripped.size() != images.last().size();
        images.last() = stripped;
    }
    if (!changed)
        return Bytes;
    QByteArray icon = Bytes.left(directory);
    for (qsizetype i = 0; i < count; ++i) {
        char* entry = icon.data() + 6 + 16 * i;
        qToLittleEndian<quint32>(quint32(images[i].size()), entry + 8);
        qToLittleEndian<quint32>(quint32(icon.size()), entry + 12);
        icon += images[i];
    }
    return icon;
}

// What a JPEG decoder holds beside the frame it gives, read from the frame's header and
// its first scan's: a picture of many scans (every progressive one, and one whose first
// scan holds only some of its components) keeps every coefficient of its frame until the
// last; one of a single scan a strip of each component.
qint64 jpegDecoderCost(const QByteArray& Bytes)
{
    const char* p = Bytes.constData();
    if (Bytes.size() < 4 || uchar(p[0]) != 0xFF || uchar(p[1]) != 0xD8)
        return 0;
    struct Sampling {
        int h, v;
    };
    QVarLengthArray<Sampling, 4> components;
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    qsizetype at = 2;
    while (Bytes.size() - at >= 4) {
        if (uchar(p[at]) != 0xFF)
            return 0;
        const uchar marker = uchar(p[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        const qsizetype length = bigEndian16(p + at + 2);
        if (length < 2 || length > Bytes.size() - at - 2)
            return 0;
        const char* segment = p + at + 4;
        const qsizetype segmentLength = length - 2;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && components.isEmpty()) {
            const int count = segmentLength >= 6 ? uchar(segment[5]) : 0;
            if (count == 0 || segmentLength < 6 + 3 * count)
                return 0;
            height = bigEndian16(segment + 1);
            width = bigEndian16(segment + 3);
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            for (int i = 0; i < count; ++i) {
                const uchar factors = uchar(segment[6 + 3 * i + 1]);
                const Sampling s{factors >> 4, factors & 15};
                if (s.h < 1 || s.h > 4 || s.v < 1 || s.v > 4)
                    return 0;
                components.append(s);
            }
        } else if (marker == 0xDA) {
            if (components.isEmpty() || segmentLength < 1)
                return 0;
            const bool manyScans = progressive || uchar(segment[0]) < components.size();
            int maxH = 1;
            int maxV = 1;
            for (const Sampling& s : components) {
                maxH = std::max(maxH, s.h);
                maxV = std::max(maxV, s.v);
            }
            auto roundUp = [](qint64 N, qint64 M) { return (N + M - 1) / M * M; };
            qint64 cost = 0;
            qint64 blocks = 0;
            for (const Sampling& s : components) {
                const qint64 columns = roundUp((width * s.h + maxH * 8 - 1) / (maxH * 8), s.h);
                const qint64 rows = roundUp((height * s.v + maxV * 8 - 1) / (maxV * 8), s.v);
                blocks += columns * rows;
                cost += manyScans ? LoadCost::CappedProduct(columns, rows, LoadCost::JpegBlock)
                                  : LoadCost::CappedProduct(columns * 64, s.v, LoadCost::JpegStripBlockRows);
            }
            // Every scan header the file holds may start one more pass.
            if (manyScans)
                cost += LoadCost::CappedProduct(blocks, Bytes.count(QByteArrayView("\xff\xda", 2)), 1)
                    / LoadCost::JpegScanBlocksPerByte;
            return std::min(cost, LoadCost::PastAnyBudget);
        }
        at += 2 + length;
    }
    return 0;
}
}

QImage DecodeChargedPicture(const QByteArray& Bytes, TLoadBudget& Budget)
{
    const QByteArray readable = iconWithoutPngText(pngWithoutText(Bytes));
    QBuffer buffer;
    buffer.setData(readable);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // What the header states is paid first, so an honest large picture is refused
    // before a pixel is decoded; what the decoder keeps beside it is paid with it.
    const QSize stated = reader.size();
    const QImage::Format format = reader.imageFormat();
    const qint64 statedCost = stated.isValid()
        ? pictureCost(stated, format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel())
        : 0;
    const qint64 decoderCost = reader.format() == "jpeg" ? jpegDecoderCost(readable) : 0;
    Budget.Charge(std::min(statedCost + decoderCost, LoadCost::PastAnyBudget));
    QImage picture;
    {
        // The limit is the process's, so that a decoder nested in a container (a PNG
        // in an icon) is held too. A picture whose header was paid is never stopped
        // short of it, and what the rounding lets through is charged below.
        static std::mutex decoding;
        const std::scoped_lock lock(decoding);
        const TScopedPictureLimit limit(std::min(Budget.Left(), LoadCost::PastAnyBudget) + statedCost + kMB);
        picture = reader.read();
    }
    Budget.Release(statedCost + decoderCost);
    if (picture.isNull())
        throw ELoadDamaged(Budget.FileName());
    Budget.Charge(pictureCost(picture.size(), picture.depth()));
    return picture;
}

TScopedPictureLimit::TScopedPictureLimit(qint64 Bytes)
    : FBefore(QImageReader::allocationLimit())
{
    const qint64 mb = std::min<qint64>(Bytes / kMB + (Bytes % kMB != 0), std::numeric_limits<int>::max());
    QImageReader::setAllocationLimit(FBefore > 0 ? int(std::min<qint64>(mb, FBefore)) : int(mb));
}

TScopedPictureLimit::~TScopedPictureLimit() { QImageReader::setAllocationLimit(FBefore); }

TScopedLoadFloor::TScopedLoadFloor(qint64 Floor)
    : FBefore(gFloor)
{
    gFloor = Floor;
}

TScopedLoadFloor::~TScopedLoadFloor() { gFloor = FBefore; }
