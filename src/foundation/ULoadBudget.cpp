#include "foundation/ULoadBudget.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
qint64 gFloor = LoadCost::Floor;
}

TLoadBudget::TLoadBudget(const QString& FileName, qint64 SizeOnDisk)
    : FFileName(FileName)
    , FLimit(LimitFor(SizeOnDisk))
{
}

TLoadBudget::TLoadBudget(const QString& FileName, TByRecords)
    : FFileName(FileName)
    , FLimit(gFloor)
{
}

TLoadBudget::TLoadBudget(const QString& FileName, TSetText, qint64 SizeOnDisk)
    : FFileName(FileName)
    , FLimit(SetTextLimitFor(SizeOnDisk))
{
}

qint64 TLoadBudget::SetTextLimitFor(qint64 SizeOnDisk)
{
    // Past any budget, the product still leaves room for the floor.
    return gFloor + LoadCost::CappedProduct(std::max<qint64>(SizeOnDisk, 0), LoadCost::PerSetStoredByte, 1);
}

qint64 TLoadBudget::RecordAllowance(qint64 StoredBytes)
{
    return std::min(LoadCost::CappedProduct(std::max<qint64>(StoredBytes, 0), LoadCost::PerSetStoredByte, 1),
                    LoadCost::RecordAllowance);
}

void TLoadBudget::GrantRecord(qint64 StoredBytes)
{
    const qint64 more = RecordAllowance(StoredBytes);
    FLimit = more > std::numeric_limits<qint64>::max() - FLimit ? std::numeric_limits<qint64>::max() : FLimit + more;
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
// reader sees it. Everything else stays as it was, a damaged chunk included. Nothing when
// there is no text to cut: the caller keeps the bytes it has.
std::optional<QByteArray> pngWithoutText(QByteArrayView Bytes)
{
    if (!Bytes.startsWith(kPngSignature))
        return std::nullopt;
    QByteArray kept;
    qsizetype copied = 0;
    qsizetype at = kPngSignature.size();
    while (Bytes.size() - at >= 12) {
        const quint32 length = bigEndian32(Bytes.data() + at);
        if (length > quint64(Bytes.size() - at - 12))
            break;
        const QByteArrayView type = Bytes.sliced(at + 4, 4);
        const qsizetype next = at + 12 + qsizetype(length);
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            kept.append(Bytes.sliced(copied, at - copied));
            copied = next;
        }
        if (type == "IEND")
            break;
        at = next;
    }
    if (copied == 0)
        return std::nullopt;
    kept.append(Bytes.sliced(copied));
    return kept;
}

// An icon's images may be PNGs, read by the same reader: each loses its text as a PNG
// alone does, and the directory is laid out again for the shorter images. The images are
// looked at where they lie; a directory whose images overlap it or one another, or lie
// past the end, is damaged: its images could add up to many times the file. Nothing when
// no image has text to cut.
std::optional<QByteArray> iconWithoutPngText(QByteArrayView Bytes, const QString& FileName)
{
    if (Bytes.size() < 6 || qFromLittleEndian<quint16>(Bytes.data()) != 0)
        return std::nullopt;
    const quint16 type = qFromLittleEndian<quint16>(Bytes.data() + 2);
    const qsizetype count = qFromLittleEndian<quint16>(Bytes.data() + 4);
    const qsizetype directory = 6 + 16 * count;
    if ((type != 1 && type != 2) || Bytes.size() < directory)
        return std::nullopt;
    struct Image {
        qsizetype offset, size;
    };
    std::vector<Image> images(size_t(count), Image{});
    for (qsizetype i = 0; i < count; ++i) {
        const char* entry = Bytes.data() + 6 + 16 * i;
        const quint32 size = qFromLittleEndian<quint32>(entry + 8);
        const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
        if (offset > quint64(Bytes.size()) || size > quint64(Bytes.size()) - offset)
            throw ELoadDamaged(FileName);
        images[size_t(i)] = {qsizetype(offset), qsizetype(size)};
    }
    std::vector<Image> byOffset = images;
    std::sort(byOffset.begin(), byOffset.end(), [](const Image& a, const Image& b) { return a.offset < b.offset; });
    qsizetype end = directory;
    for (const Image& image : byOffset) {
        if (image.size == 0)
            continue;
        if (image.offset < end)
            throw ELoadDamaged(FileName);
        end = image.offset + image.size;
    }
    std::vector<std::optional<QByteArray>> stripped(images.size());
    bool changed = false;
    for (size_t i = 0; i < images.size(); ++i) {
        stripped[i] = pngWithoutText(Bytes.sliced(images[i].offset, images[i].size));
        changed = changed || stripped[i].has_value();
    }
    if (!changed)
        return std::nullopt;
    // No longer than the file: its images are apart and each only loses bytes.
    QByteArray icon = Bytes.first(directory).toByteArray();
    for (size_t i = 0; i < images.size(); ++i) {
        const QByteArrayView image = stripped[i] ? QByteArrayView(*stripped[i]) : Bytes.sliced(images[i].offset, images[i].size);
        char* entry = icon.data() + 6 + 16 * i;
        qToLittleEndian<quint32>(quint32(image.size()), entry + 8);
        qToLittleEndian<quint32>(quint32(icon.size()), entry + 12);
        icon += image;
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
    // A picture without its text is a second copy, never longer than the first; an icon's is
    // put together from its images without their text, so twice that while it is made. Paid
    // before it is made; then only the copy kept stays paid.
    const qint64 making = LoadCost::CappedProduct(Bytes.size(), 2, 1);
    Budget.Charge(making);
    std::optional<QByteArray> withoutText;
    {
        const auto made = qScopeGuard([&] { Budget.Release(making); });
        withoutText = pngWithoutText(Bytes);
        if (!withoutText)
            withoutText = iconWithoutPngText(Bytes, Budget.FileName());
    }
    const QByteArray readable = withoutText ? *withoutText : Bytes;
    const qint64 copyCost = withoutText ? readable.size() : 0;
    Budget.Charge(copyCost);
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
        const TScopedPictureLimit limit(std::min(Budget.Left(), LoadCost::PastAnyBudget) + statedCost + kMB);
        picture = reader.read();
    }
    Budget.Release(statedCost + decoderCost + copyCost);
    if (picture.isNull())
        throw ELoadDamaged(Budget.FileName());
    Budget.Charge(pictureCost(picture.size(), picture.depth()));
    return picture;
}

namespace {
// One lock for the process's limit: a scope in another thread waits for this one to end, so
// that each puts back what it found. The same thread may hold a scope inside another.
std::recursive_mutex& pictureLimitLock()
{
    static std::recursive_mutex lock;
    return lock;
}
}

TScopedPictureLimit::TScopedPictureLimit(qint64 Bytes)
    : FLock(pictureLimitLock())
    , FBefore(QImageReader::allocationLimit())
{
    // Nought would mean no limit at all: a scope holds at least a mebibyte.
    const qint64 mb = std::clamp<qint64>(Bytes / kMB + (Bytes % kMB != 0), 1, std::numeric_limits<int>::max());
    QImageReader::setAllocationLimit(FBefore > 0 ? int(std::min<qint64>(mb, FBefore)) : int(mb));
}

TScopedPictureLimit::~TScopedPictureLimit() { QImageReader::setAllocationLimit(FBefore); }

TScopedLoadFloor::TScopedLoadFloor(qint64 Floor)
    : FBefore(gFloor)
{
    gFloor = Floor;
}

TScopedLoadFloor::~TScopedLoadFloor() { gFloor = FBefore; }
