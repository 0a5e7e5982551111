#pragma once
#include "foundation/ULoadCosts.h"
#include "platform/QORError.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>

// What one load of a file (a set, a definition, a transfer text, a help page) may
// spend in memory, whatever path it spends it on: decoded bytes, lines, items,
// fields, definition elements, pictures, documents. Whoever starts the load owns
// its budget and hands it to every reader that allocates from the file's data;
// each step charges before it allocates, so a crafted file is stopped before its
// cost is paid. A container nested in the file draws on what its parent has left;
// it never gets a budget of its own.
class TLoadBudget {
public:
    TLoadBudget(const QString& FileName, qint64 SizeOnDisk);
    // A set file's load: the floor, and what each record read adds (GrantRecord).
    struct TByRecords {};
    TLoadBudget(const QString& FileName, TByRecords);
    // A set's transfer text: the floor, and what its bytes would add as a set file's records.
    struct TSetText {};
    TLoadBudget(const QString& FileName, TSetText, qint64 SizeOnDisk);
    TLoadBudget(const TLoadBudget&) = delete;
    TLoadBudget& operator=(const TLoadBudget&) = delete;

    // A fixed floor plus a multiple of the outermost file's size on disk.
    static qint64 LimitFor(qint64 SizeOnDisk);
    static qint64 SetTextLimitFor(qint64 SizeOnDisk);
    // What a record of StoredBytes (its header with it) adds to a set file's limit.
    static qint64 RecordAllowance(qint64 StoredBytes);
    // The damaged-file message every refusal gives.
    static QString DamagedText(const QString& FileName);

    const QString& FileName() const { return FFileName; }
    qint64 Limit() const { return FLimit; }
    qint64 Spent() const { return FSpent; }
    qint64 Left() const;
    bool Unlimited() const { return FUnlimited; }
    // Only the one who started the load may lift its limit, and only between its steps.
    void SetUnlimited() { FUnlimited = true; }

    // False, nothing charged, when the cost would pass the limit.
    bool TryCharge(qint64 Cost);
    // ELoadTooCostly when TryCharge would say false.
    void Charge(qint64 Cost);
    // Refuses the step that would pass the limit: the load is marked refused, and
    // ELoadTooCostly names its file.
    [[noreturn]] void Refuse();
    // This load, not another met while it ran, was refused.
    bool Refused() const { return FRefused; }
    // What a step gave back before the load ended (a decoded text parsed and dropped).
    void Release(qint64 Cost);
    // A record of StoredBytes was read from the file: the limit grows by its allowance.
    void GrantRecord(qint64 StoredBytes);

private:
    QString FFileName;
    qint64 FLimit = 0;
    qint64 FSpent = 0;
    bool FUnlimited = false;
    bool FRefused = false;
};

// Refusal of a damaged part of a file: the damaged-file message naming the file.
class ELoadDamaged : public EQORError {
public:
    explicit ELoadDamaged(const QString& FileName)
        : EQORError(TLoadBudget::DamagedText(FileName)) {}
};

// Refusal of a load past its budget, which its file is refused as damaged for.
class ELoadTooCostly : public ELoadDamaged {
public:
    explicit ELoadTooCostly(const QString& FileName)
        : ELoadDamaged(FileName) {}
};

// A picture decoded from file data, paid for from Budget by what its decoder takes:
// the frame it holds (whatever size a container around it states) at the bytes a
// pixel of the format it decodes to, four at the least, and while it decodes what the
// decoder keeps beside the frame (a JPEG's coefficients). Text a picture carries is never
// read. The decoder may allocate no more than Budget has left, so a picture past it is
// never decoded: ELoadTooCostly when its own header says so; ELoadDamaged when only the
// decoder finds out, or the picture cannot be decoded at all, as for data no reader knows
// or an icon whose images overlap or lie past its end.
QImage DecodeChargedPicture(const QByteArray& Bytes, TLoadBudget& Budget);

// Holds the process's image allocation limit to Bytes (whole mebibytes, rounded up, one at
// the least) for its scope, never above what it was, and puts back what it was however the
// scope ends. A scope in another thread waits until this one ends.
class TScopedPictureLimit {
public:
    explicit TScopedPictureLimit(qint64 Bytes);
    ~TScopedPictureLimit();
    TScopedPictureLimit(const TScopedPictureLimit&) = delete;
    TScopedPictureLimit& operator=(const TScopedPictureLimit&) = delete;

private:
    std::unique_lock<std::recursive_mutex> FLock;
    int FBefore;
};

// Tests lower or raise the floor for their scope only.
class TScopedLoadFloor {
public:
    explicit TScopedLoadFloor(qint64 Floor);
    ~TScopedLoadFloor();
    TScopedLoadFloor(const TScopedLoadFloor&) = delete;
    TScopedLoadFloor& operator=(const TScopedLoadFloor&) = delete;

private:
    qint64 FBefore;
};
