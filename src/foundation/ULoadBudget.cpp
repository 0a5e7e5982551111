#include "foundation/ULoadBudget.h"

#include <QBuffer>
#include <QImageReader>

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
qint64 pictureCost(QSize Size, int BitsPerPixel)
{
    return qint64(Size.width()) * Size.height() * std::max(BitsPerPixel, LoadCost::PictureBitsPerPixel) / 8;
}
}

QImage DecodeChargedPicture(const QByteArray& Bytes, TLoadBudget& Budget)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // What the header states is paid first, so an honest large picture is refused
    // before a pixel is decoded.
    const QSize stated = reader.size();
    const QImage::Format format = reader.imageFormat();
    const qint64 statedCost = stated.isValid()
        ? pictureCost(stated, format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel())
        : 0;
    Budget.Charge(statedCost);
    QImage picture;
    {
        // The limit is the process's, so that a decoder nested in a container (a PNG
        // in an icon) is held too; it never rises above the one Qt sets by default.
        static std::mutex decoding;
        const std::scoped_lock lock(decoding);
        static const int qtLimitMB = QImageReader::allocationLimit();
        constexpr qint64 kMB = 1024 * 1024;
        // Whole mebibytes, rounded up: a picture whose header was paid is never stopped
        // short of it, and what the rounding lets through is charged below.
        const qint64 leftMB = Budget.Left() / kMB + statedCost / kMB + 2;
        QImageReader::setAllocationLimit(qtLimitMB > 0 ? int(std::min<qint64>(leftMB, qtLimitMB))
                                                       : int(std::min<qint64>(leftMB, std::numeric_limits<int>::max())));
        picture = reader.read();
        QImageReader::setAllocationLimit(qtLimitMB);
    }
    Budget.Release(statedCost);
    Budget.Charge(pictureCost(picture.size(), picture.depth()));
    return picture;
}

TScopedLoadFloor::TScopedLoadFloor(qint64 Floor)
    : FBefore(gFloor)
{
    gFloor = Floor;
}

TScopedLoadFloor::~TScopedLoadFloor() { gFloor = FBefore; }
