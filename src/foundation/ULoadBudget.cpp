#include "foundation/ULoadBudget.h"

#include <QFileInfo>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// The floor covers the largest real definition with its pictures and a set of a few
// hundred returns; the multiple lets a set the program wrote grow with its size on
// disk. Charges are what the steps were measured to take on the real forms.
constexpr qint64 kDefaultFloor = qint64(64) * 1024 * 1024;
constexpr qint64 kCostPerStoredByte = 64;

qint64 gFloor = kDefaultFloor;
thread_local TLoadBudget* gCurrent = nullptr;
}

TLoadBudget::TLoadBudget(const QString& FileName, qint64 SizeOnDisk)
    : FFileName(FileName)
    , FLimit(LimitFor(SizeOnDisk))
{
}

qint64 TLoadBudget::LimitFor(qint64 SizeOnDisk)
{
    const qint64 size = std::max<qint64>(SizeOnDisk, 0);
    if (size > (std::numeric_limits<qint64>::max() - gFloor) / kCostPerStoredByte)
        return std::numeric_limits<qint64>::max();
    return gFloor + size * kCostPerStoredByte;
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
    if (!FUnlimited && Cost > FLimit - FSpent) {
        // The query is asked once: a second pass past the limit is refused outright.
        TExceededQuery query = std::move(FExceeded);
        FExceeded = nullptr;
        if (!query || !query(*this))
            return false;
        FUnlimited = true;
    }
    FSpent = Cost > std::numeric_limits<qint64>::max() - FSpent ? std::numeric_limits<qint64>::max() : FSpent + Cost;
    return true;
}

void TLoadBudget::Charge(qint64 Cost)
{
    if (!TryCharge(Cost))
        throw ELoadTooCostly(FFileName);
}

void TLoadBudget::Release(qint64 Cost) { FSpent = std::max<qint64>(FSpent - std::max<qint64>(Cost, 0), 0); }

TLoadBudget* TLoadBudget::Current() { return gCurrent; }

TLoadScope::TLoadScope(const QString& FileName, qint64 SizeOnDisk)
{
    if (gCurrent) {
        FBudget = gCurrent;
        return;
    }
    FOwn = std::make_unique<TLoadBudget>(FileName, SizeOnDisk);
    FBudget = FOwn.get();
    gCurrent = FBudget;
    FStarted = true;
}

TLoadScope::TLoadScope(TLoadBudget& Resumed)
    : FBudget(gCurrent ? gCurrent : &Resumed)
    , FStarted(gCurrent == nullptr)
{
    gCurrent = FBudget;
}

TLoadScope::TLoadScope(const QString& FileName)
    : TLoadScope(FileName, gCurrent ? 0 : QFileInfo(FileName).size())
{
}

TLoadScope::~TLoadScope()
{
    if (FStarted)
        gCurrent = nullptr;
}

TSeparateLoad::TSeparateLoad()
    : FSuspended(gCurrent)
{
    gCurrent = nullptr;
}

TSeparateLoad::~TSeparateLoad() { gCurrent = FSuspended; }

TScopedLoadFloor::TScopedLoadFloor(qint64 Floor)
    : FBefore(gFloor)
{
    gFloor = Floor;
}

TScopedLoadFloor::~TScopedLoadFloor() { gFloor = FBefore; }
