#pragma once
// The process-wide registry of the compiled form modules and the registrar that
// start-up calls once per module.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "formengine/UFormulModule.h"
#include "foundation/TStringList.h"

class QWidget;
class TFormulEditManager;
class TFormulField;

// One registration.
class TRPITUnitManager : public TObject {
public:
    QString Name2;
    QString Name;
    TFormulCalcProc CalcProc;
    TFormulCalcProc EntryProc;   // may be empty
    TFormulDescriptorProc DescriptorProc;
    TFormulCalcClass CalcClass;  // empty: a plain TPITFormulCalc
    std::uint8_t FlagA = 0;      // 1: the entry order also lists each field's linked copies
    std::uint8_t FlagB = 0;      // kept and copied, never read
    TFormulFieldProcMap FieldProcs;
    // By field number, the fields the entry procedure acts on; empty: any field.
    std::vector<bool> EntryFields;

    bool EntryActsOn(int FieldNo) const
    {
        return EntryFields.empty()
            || (FieldNo >= 0 && std::size_t(FieldNo) < EntryFields.size() && EntryFields[std::size_t(FieldNo)]);
    }
};

// Module names (compared without regard to case) with their owned records.
class TPITUnitManager : public TStringList {
public:
    TPITUnitManager();

    // The index of the new entry; -1 (nothing added) when Name is already registered.
    int AddUnit(const QString& Name, const QString& Name2, TFormulCalcProc CalcProc, TFormulCalcProc EntryProc,
                TFormulDescriptorProc DescriptorProc, TFormulCalcClass CalcClass, std::uint8_t FlagA,
                std::uint8_t FlagB, TFormulFieldProcMap FieldProcs = {});
    TRPITUnitManager* FindUnit(const QString& Name) const;
    TRPITUnitManager* Units(int Index) const;
};

// The registry; nullptr until the first registration.
TPITUnitManager* PITUnitManager();

// Set by a module just before it registers; the registrar clears both after
// every registration.
extern std::uint8_t PendingFlagA;
extern std::uint8_t PendingFlagB;
// The only field numbers the next module's entry procedure acts on; empty: any.
extern std::vector<int> PendingEntryFields;

// --- Field-frame procedures ----------------------------------------------------------

// What a field-frame procedure answers: nothing, or (kind 1) the pop-up frame it
// made for the field, or (kind 22) that the field has a choice action of its own.
struct TFormulInfoAnswer {
    QWidget* Frame = nullptr;
    bool Given = false;
    bool IsNil() const { return Frame == nullptr && !Given; }
};

// Kind 1 makes the pop-up frame of Field, kind 22 tells whether the field has a
// choice action of its own, kind 122 runs that action.
using TFormulInfoProc = std::function<TFormulInfoAnswer(int Kind, QWidget* Owner, TCustomFormulCalc* Calc,
                                                        TFormulField* Field, TFormulEditManager* EditManager)>;

// Module names (compared without regard to case) with their field-frame procedures.
class TFormulInfoProcList : public TStringList {
public:
    TFormulInfoProcList();

    // The index of the new entry; EQORError when Name is already present.
    int Add(const QString& Name, const TFormulInfoProc& Proc);
    // Empty when Name has none.
    TFormulInfoProc FindProc(const QString& Name) const;

private:
    using TStringList::Add;
};

// The process-wide list, made on first use.
TFormulInfoProcList& FormulInfoProcList();
void AddFormulInfoProc(const QString& Name, const TFormulInfoProc& Proc);

// --- Registrar ---------------------------------------------------------------------

// Files a module under its descriptor's answer to code 1 (empty without
// descriptor), its second name being the answer to code 201 or the name. A name
// already registered leaves the first registration in force, silently.
void RegisterFormulUnit(TFormulCalcProc CalcProc, TFormulCalcProc EntryProc, TFormulDescriptorProc DescriptorProc,
                        TFormulInfoProc FieldFrameInfoProc, TFormulCalcClass CalcClass,
                        TFormulFieldProcMap FieldProcs = {});
// The same for a module that gives its name: Name when it has no descriptor, and
// its second name unless code 201 answers.
void RegisterFormulUnitNamed(const QString& Name, TFormulCalcProc CalcProc, TFormulCalcProc EntryProc,
                             TFormulDescriptorProc DescriptorProc, TFormulInfoProc FieldFrameInfoProc,
                             TFormulCalcClass CalcClass, TFormulFieldProcMap FieldProcs = {});
