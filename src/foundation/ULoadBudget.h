#pragma once
#include "foundation/ULoadCosts.h"
#include "platform/QORError.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <memory>

// What one load of a file (a set, a definition, a transfer text, a help page) may
// spend in memory, whatever path it spends it on: decoded bytes, lines, items,
// fields, definition elements, pictures, documents. Every step charges before it
// allocates, so a crafted file is stopped before its cost is paid. A container
// nested in the file draws on what its parent has left; it never gets a budget
// of its own.
class TLoadBudget {
public:
    TLoadBudget(const QString& FileName, qint64 SizeOnDisk);
    TLoadBudget(const TLoadBudget&) = delete;
    TLoadBudget& operator=(const TLoadBudget&) = delete;

    // A fixed floor plus a multiple of the outermost file's size on disk.
    static qint64 LimitFor(qint64 SizeOnDisk);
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
    // What a step gave back before the load ended (a decoded text parsed and dropped).
    void Release(qint64 Cost);

    // The budget of the load running on this thread, or nullptr.
    static TLoadBudget* Current();

private:
    QString FFileName;
    qint64 FLimit = 0;
    qint64 FSpent = 0;
    bool FUnlimited = false;
};

// Refusal of a load past its budget: the damaged-file message naming the file.
class ELoadTooCostly : public EQORError {
public:
    explicit ELoadTooCostly(const QString& FileName)
        : EQORError(TLoadBudget::DamagedText(FileName)) {}
};

// A picture decoded from file data, paid for from Budget by what its decoder takes:
// the frame it holds (whatever size a container around it states) at the bytes a
// pixel of the format it decodes to, four at the least. The decoder may allocate no more than Budget has
// left, so a picture past it is never decoded: ELoadTooCostly when its own header says
// so, a null picture when only the decoder finds out, as for data no reader knows.
QImage DecodeChargedPicture(const QByteArray& Bytes, TLoadBudget& Budget);

// Starts a load of a file on this thread, unless one is running: then the scope
// draws on the running load's budget and the file counts as part of it.
class TLoadScope {
public:
    TLoadScope(const QString& FileName, qint64 SizeOnDisk);
    // The size is the file's on disk.
    explicit TLoadScope(const QString& FileName);
    // Goes on with a load whose budget outlives its scopes (a container read record
    // by record, a definition parsed after its container was read, the help shown from
    // an archive): that budget is the one charged, whatever load was running, and the
    // running one goes on after the scope.
    explicit TLoadScope(TLoadBudget& Resumed);
    ~TLoadScope();
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;

    TLoadBudget& Budget() { return *FBudget; }

    // True when the scope made its budget the running one.
    bool Outermost() const { return FStarted; }

private:
    std::unique_ptr<TLoadBudget> FOwn;
    TLoadBudget* FBudget = nullptr;
    TLoadBudget* FPrevious = nullptr;
    bool FStarted = false;
};

// A load of a file of its own met while another runs (the definition a set names):
// it neither draws on nor charges the running load, which goes on after it.
class TSeparateLoad {
public:
    TSeparateLoad();
    ~TSeparateLoad();
    TSeparateLoad(const TSeparateLoad&) = delete;
    TSeparateLoad& operator=(const TSeparateLoad&) = delete;

private:
    TLoadBudget* FSuspended;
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
