/*
 * Collects the compiled form modules in a process-wide table keyed by module name, with a second
 * table for their field-frame procedures. Both registrar functions work out a key and a second
 * name from the descriptor and pass them to RegisterUnit, which files the record, then the frame
 * procedure, then the entry fields. A module sets the Pending variables before it registers, and
 * they are consumed by that one registration. Both tables are made on first need and belong to the
 * auto-free list.
 */
#include "formengine/UPITUnitManager.h"

#include <memory>
#include <utility>

#include "foundation/UQORUtils.h"

std::uint8_t PendingFlagA = 0;
std::uint8_t PendingFlagB = 0;
std::vector<int> PendingEntryFields;

namespace {

TPITUnitManager* g_PITUnitManager = nullptr;
TFormulInfoProcList* g_FormulInfoProcList = nullptr;

// Freed with the auto-free list; the pointer must not outlive the object.
template <class T>
class TGlobalHolder : public TObject {
public:
    // Keeps a reference to the global pointer variable itself, so construction publishes the new
    // object and destruction can withdraw it.
    TGlobalHolder(T*& Global) : m_Global(Global), m_Object(new T) { m_Global = m_Object.get(); }
    // The body runs before m_Object is destroyed, so the global already reads as null while the
    // object is being torn down.
    ~TGlobalHolder() override { m_Global = nullptr; }
    TGlobalHolder(const TGlobalHolder&) = delete;
    TGlobalHolder& operator=(const TGlobalHolder&) = delete;

private:
    T*& m_Global;
    std::unique_ptr<T> m_Object;
};

template <class T>
T& EnsureGlobal(T*& Global)
{
    // The holder's constructor fills Global, which is what makes the dereference below valid after
    // the first call.
    if (!Global)
        AddToAutoFreeList(new TGlobalHolder<T>(Global));
    return *Global;
}

class TFormulInfoProcHolder : public TObject {
public:
    explicit TFormulInfoProcHolder(TFormulInfoProc P) : Proc(std::move(P)) {}
    TFormulInfoProc Proc;
};

// Shared by both tables: the list frees its records, and adding a name twice is an error. AddUnit
// looks the name up first and so never meets that error, while TFormulInfoProcList::Add lets it
// reach the caller.
void ConfigureKeyList(TStringList& List)
{
    List.SetSorted(true);
    List.SetDuplicates(TDuplicates::dupError);
    List.SetOwnsObjects(true);
}

// An empty answer would leave the module without a usable second name.
QString SecondName(const TFormulDescriptorProc& DescriptorProc, const QString& Default)
{
    const QString Second = DescriptorText(DescriptorProc, FormulDescriptor::dcSecondName, nullptr);
    return Second.isEmpty() ? Default : Second;
}

// The single path by which both registrar functions file a module. The frame procedure is added
// only when its table has no entry of that name, because one may have been put there directly
// through AddFormulInfoProc and a second Add would raise an error.
void RegisterUnit(const QString& Name, const QString& Name2, TFormulCalcProc CalcProc, TFormulCalcProc EntryProc,
                  TFormulDescriptorProc DescriptorProc, TFormulInfoProc FieldFrameInfoProc,
                  TFormulCalcClass CalcClass, TFormulFieldProcMap FieldProcs)
{
    const int Index = EnsureGlobal(g_PITUnitManager)
                          .AddUnit(Name, Name2, std::move(CalcProc), std::move(EntryProc), std::move(DescriptorProc),
                                   std::move(CalcClass), PendingFlagA, PendingFlagB, std::move(FieldProcs));
    // A rejected duplicate must not lend its frame procedure to the module in force.
    if (Index >= 0 && FieldFrameInfoProc && FormulInfoProcList().IndexOf(Name) < 0)
        AddFormulInfoProc(Name, FieldFrameInfoProc);
    // Turns the list of numbers into flags indexed by field number. For 2 and 5 the vector grows
    // to 3 and then to 6 entries with 2 and 5 set, so EntryActsOn answers false for 3 and also for
    // 7, which lies past the end.
    if (Index >= 0 && !PendingEntryFields.empty()) {
        std::vector<bool>& fields = g_PITUnitManager->Units(Index)->EntryFields;
        for (const int n : PendingEntryFields) {
            if (n < 0)
                continue;
            if (std::size_t(n) >= fields.size())
                fields.resize(std::size_t(n) + 1);
            fields[std::size_t(n)] = true;
        }
    }
    // Cleared for a rejected duplicate too; otherwise the next module to register would inherit
    // settings meant for this one.
    PendingFlagA = 0;
    PendingFlagB = 0;
    PendingEntryFields.clear();
}

}   // namespace

// --- TPITUnitManager -------------------------------------------------------------------

TPITUnitManager::TPITUnitManager()
{
    ConfigureKeyList(*this);
}

int TPITUnitManager::AddUnit(const QString& Name, const QString& Name2, TFormulCalcProc CalcProc,
                             TFormulCalcProc EntryProc, TFormulDescriptorProc DescriptorProc,
                             TFormulCalcClass CalcClass, std::uint8_t FlagA, std::uint8_t FlagB,
                             TFormulFieldProcMap FieldProcs)
{
    int Index = 0;
    // Tested before the record is built, so the first registration stays untouched and the caller
    // learns of the duplicate from -1.
    if (Find(Name, Index))
        return -1;
    auto Rec = std::make_unique<TRPITUnitManager>();
    Rec->Name2 = Name2;
    Rec->Name = Name;
    Rec->CalcProc = std::move(CalcProc);
    Rec->EntryProc = std::move(EntryProc);
    Rec->DescriptorProc = std::move(DescriptorProc);
    Rec->CalcClass = std::move(CalcClass);
    Rec->FlagA = FlagA;
    Rec->FlagB = FlagB;
    Rec->FieldProcs = std::move(FieldProcs);
    // The list owns its objects, so release hands the record over to it.
    return AddObject(Name, Rec.release());
}

TRPITUnitManager* TPITUnitManager::FindUnit(const QString& Name) const
{
    int Index = 0;
    return Find(Name, Index) ? Units(Index) : nullptr;
}

TRPITUnitManager* TPITUnitManager::Units(int Index) const
{
    return static_cast<TRPITUnitManager*>(Objects(Index));
}

TPITUnitManager* PITUnitManager()
{
    return g_PITUnitManager;
}

// --- TFormulInfoProcList -----------------------------------------------------------------

TFormulInfoProcList::TFormulInfoProcList()
{
    ConfigureKeyList(*this);
}

int TFormulInfoProcList::Add(const QString& Name, const TFormulInfoProc& Proc)
{
    return AddObject(Name, new TFormulInfoProcHolder(Proc));
}

TFormulInfoProc TFormulInfoProcList::FindProc(const QString& Name) const
{
    int Index = 0;
    if (!Find(Name, Index))
        return {};
    // Returns a copy of the stored procedure, which stays usable whatever later happens to the
    // list.
    return static_cast<const TFormulInfoProcHolder*>(Objects(Index))->Proc;
}

TFormulInfoProcList& FormulInfoProcList()
{
    return EnsureGlobal(g_FormulInfoProcList);
}

void AddFormulInfoProc(const QString& Name, const TFormulInfoProc& Proc)
{
    FormulInfoProcList().Add(Name, Proc);
}

// --- Registrar ---------------------------------------------------------------------------

void RegisterFormulUnit(TFormulCalcProc CalcProc, TFormulCalcProc EntryProc, TFormulDescriptorProc DescriptorProc,
                        TFormulInfoProc FieldFrameInfoProc, TFormulCalcClass CalcClass,
                        TFormulFieldProcMap FieldProcs)
{
    // Both names are read before DescriptorProc is moved into RegisterUnit; after the move it
    // could no longer be relied on to answer.
    const QString Name = DescriptorText(DescriptorProc, FormulDescriptor::dcName, nullptr);
    const QString Name2 = SecondName(DescriptorProc, Name);
    RegisterUnit(Name, Name2, std::move(CalcProc), std::move(EntryProc), std::move(DescriptorProc),
                 std::move(FieldFrameInfoProc), std::move(CalcClass), std::move(FieldProcs));
}

void RegisterFormulUnitNamed(const QString& Name, TFormulCalcProc CalcProc, TFormulCalcProc EntryProc,
                             TFormulDescriptorProc DescriptorProc, TFormulInfoProc FieldFrameInfoProc,
                             TFormulCalcClass CalcClass, TFormulFieldProcMap FieldProcs)
{
    // With a descriptor, its answer becomes the key and Name serves only as the fallback for the
    // second name. A module passing "X" whose descriptor answers "Y" is found under "Y", and has
    // "X" as second name if the descriptor gives none.
    const QString Key = DescriptorProc ? DescriptorText(DescriptorProc, FormulDescriptor::dcName, nullptr) : Name;
    const QString Name2 = SecondName(DescriptorProc, Name);
    RegisterUnit(Key, Name2, std::move(CalcProc), std::move(EntryProc), std::move(DescriptorProc),
                 std::move(FieldFrameInfoProc), std::move(CalcClass), std::move(FieldProcs));
}
