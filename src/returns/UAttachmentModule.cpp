/*
 * Definitions of tax form attachments become units of the form engine here.
 * RegisterAttachmentModules builds the list of definitions once, then passes each to
 * RegisterAttachmentModule, which registers its calculation procedures together with two callbacks
 * bound to that definition. When the engine calls back, AttachmentDescriptor answers a numeric
 * code from the definition's data and AttachmentInfoProc builds a frame for a field. Both work
 * from a plain pointer, so the definitions have to stay in place for as long as the callbacks can
 * be called. The remaining functions are helpers over a calculator: texts, finding and counting
 * attachments by alias, and filtering the entry order.
 */
#include "returns/UAttachmentModule.h"

#include <memory>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulField.h"
#include "returns/BPW_KOD.h"
#include "returns/PIT2K_4.h"
#include "returns/PITB_10.h"
#include "returns/PITD_19.h"
#include "returns/PITM_4.h"
#include "returns/PITO_15.h"
#include "returns/PITZG_2.h"
#include "returns/USPW0_2.h"
#include "returns/NIP3_4.h"
#include "returns/NIP1_4.h"
#include "returns/NIPB_4.h"
#include "returns/NIPC_4.h"
#include "returns/SSEA_1A.h"
#include "returns/SERA_2.h"
#include "returns/PITZ_2.h"
#include "returns/UReturnShared.h"
#include "returns/SSER_2.h"

using namespace Qt::StringLiterals;

namespace {

// The list owns its definitions through unique_ptr, so growing it moves only the pointers. The
// addresses held by the registered callbacks and returned by FindAttachmentModuleDef therefore
// stay valid.
std::vector<std::unique_ptr<TAttachmentModuleDef>>& registered()
{
    static std::vector<std::unique_ptr<TAttachmentModuleDef>> defs;
    return defs;
}

}   // namespace

TDescriptorAnswer AttachmentDescriptor(const TAttachmentModuleDef& Def, std::uint8_t Code, TPITFormulCalc* Calc,
                                       int Arg)
{
    using TA = TDescriptorAnswer;
    // This test comes ahead of the switch, so a code listed in FamilySwitches answers 1 even if it
    // has a case below.
    if (Def.FamilySwitches.contains(Code)) return TA::Number(1);
    switch (Code) {
    case 0: return TA::Text(u"01"_s);
    case 1: return TA::Text(Def.UnitName);
    case 201:
        // SecondName has three states: unset repeats the unit name, a null string answers nil, and
        // any other string is the answer itself.
        if (!Def.SecondName)
            return TA::Text(Def.UnitName);
        return Def.SecondName->isNull() ? TA::Nil() : TA::Text(*Def.SecondName);
    case 2: return TA::Text(Def.ShortName);
    case 3: return TA::Text(Def.ShortTitle);
    case 4: return TA::Text(Def.LongTitle.isEmpty() ? Def.ShortTitle + u' ' + Def.OfficialName : Def.LongTitle);
    case 9: return TA::Text(Def.Addressees);
    case 10:
        // A YearField of 0 means that the form has no such field, and the answer is nil;
        // MonthField below works the same way.
        return Calc && Def.YearField ? TA::Number(Calc->GetDatePart(Def.YearField, 1)) : TA::Nil();
    case 12:
        return Calc && Def.MonthField ? TA::Number(Calc->GetDatePart(Def.MonthField, 2)) : TA::Nil();
    case 11:
        return Calc && Def.Caption ? TA::Text(KeepResultText(Calc, Def.Caption(Calc))) : TA::Nil();
    case 13: return TA::Text(Def.Catalogue);
    case 14: return TA::Number(Def.FormInteger);
    case 15:
        // Some codes, this one among them, are requests to set up Calc: the work is the side
        // effect and the answer is nil either way.
        if (Calc && !Def.FieldOrder.empty())
            Calc->SetFieldOrderRanges(Def.FieldOrder);
        return TA::Nil();
    case 18:
        if (Calc && !Def.TabOrder.empty()) {
            // The excluded fields depend on the state of Calc, so the list is filtered anew at
            // each request. Only TabOrder is filtered; TabOrderRanges goes to Calc as it stands.
            const TSwitchSet excluded = Def.ExcludedFromTabOrder ? Def.ExcludedFromTabOrder(Calc) : TSwitchSet();
            Calc->SetTabOrder(FilterTabOrder(Def.TabOrder, excluded));
        }
        if (Calc && !Def.TabOrderRanges.empty())
            Calc->SetFieldOrderRanges(Def.TabOrderRanges);
        return TA::Nil();
    case 23: return NoFieldTableCalc(Calc, nullptr, -1);
    case 24:
        if (Calc && !Def.SubFields.empty())
            Calc->SetSubFieldTable(Def.SubFields);
        if (Calc && Def.MakeFrameFields)
            Def.MakeFrameFields(Calc->FormulData());
        return TA::Nil();
    case 27: {
        if (!Calc || !Def.FieldProcName)
            return TA::Nil();
        const QString name = Def.FieldProcName(Calc, Arg);
        return name.isEmpty() ? TA::Nil() : TA::Text(name);
    }
    case 28: return TA::Number(Def.KindInteger);
    case 40:
        // Without ScanAlways the set is scanned only while Calc has RescanSet on.
        if (Calc && Def.SetScan && (Def.ScanAlways || Calc->RescanSet))
            Def.SetScan(Calc);
        return TA::Nil();
    case 22:
        return Calc && Def.ChoiceTable && Def.ChoiceTable(Calc, Arg) ? TA::Number(1) : TA::Nil();
    case 202: return Def.DisplayName.isEmpty() ? TA::Nil() : TA::Text(Def.DisplayName);
    default:
        // NumberAnswers is reached only by codes that have no case above, so an entry for, say,
        // code 14 would have no effect. The first entry with the code wins.
        for (const auto& [code, value] : Def.NumberAnswers)
            if (code == Code)
                return TA::Number(value);
        return TA::Nil();
    }
}

TFormulInfoAnswer AttachmentInfoProc(const TAttachmentModuleDef& Def, int Kind, QWidget* Owner,
                                     TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* EditManager)
{
    TFormulInfoAnswer answer;
    // The default answer, with no frame set here, goes back unless the request is of kind 1 and
    // the field's number is among FrameFields.
    if (Kind != 1 || !Field || !Def.MakeFrame || !Def.FrameFields.contains(SymbolToFieldNo(Field->Symbol())))
        return answer;
    answer.Frame = Def.MakeFrame(Owner, Calc, Field, EditManager);
    return answer;
}

void RegisterAttachmentModule(const TAttachmentModuleDef& Def)
{
    // The lambdas capture this pointer and not a copy, so the caller must keep Def alive and at
    // the same address after the call returns.
    const TAttachmentModuleDef* def = &Def;
    // Set for every module, to 0 as well as 1, so that the value of the previous module does not
    // carry over into this registration.
    PendingFlagA = Def.FlagA ? 1 : 0;
    RegisterFormulUnit(
        Def.CalcProc, Def.EntryProc,
        [def](std::uint8_t Code, TPITFormulCalc* Calc, int Arg) { return AttachmentDescriptor(*def, Code, Calc, Arg); },
        [def](int Kind, QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* Manager) {
            return AttachmentInfoProc(*def, Kind, Owner, Calc, Field, Manager);
        },
        Def.CalcClass ? Def.CalcClass : FormulCalcClassOf<TPITFormulCalc>(), Def.FieldProcs);
    // A rounding unit of 100 would round these amounts to hundreds of zloty;
    // they are there to keep grosze.
    for (int n : Def.AmountFields)
        DefFields().AddFieldParams(Def.UnitName, QString::number(n), QString(),
                                   {{u"DATATYPE"_s, 1}, {u"DECIMAL"_s, 2}, {u"ROUND"_s, 0.01}});
}

std::vector<TRTabPodpol> SubFieldTable(std::span<const TSubFieldRow> Rows)
{
    // The byte 0xFF of a caption breaks the line.
    std::vector<TRTabPodpol> table;
    // The spaces around the slash go with it: "A / B" becomes three characters, while "A/B" stays
    // whole. U+02D9 is the character that byte 0xFF stands for in Windows-1250. Labels are left
    // unchanged.
    for (const TSubFieldRow& r : Rows)
        table.push_back({r.Parent, r.Sub, QString::fromUtf16(r.Label),
                         QString::fromUtf16(r.Caption).replace(u" / "_s, QString(QChar(0x02D9)))});
    return table;
}

QString FieldText(TPITFormulCalc* Calc, int FieldNo)
{
    QString t;
    Calc->GetText(FieldNo, t);
    return t;
}

// Keeps ASCII digits only, in their order: "12-345 a6" gives "123456". Digits of other scripts are
// dropped, which QChar::isDigit would let through.
QString DigitsOnly(const QString& S)
{
    QString d;
    for (QChar c : S)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

void RegisterAttachmentModules()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a nested call made during registration returns at once and
    // adds no second set of definitions.
    done = true;
    RegisterDonationTargets();
    auto def = std::make_unique<TAttachmentModuleDef>();
    InstallPITO_15Module(*def);
    registered().push_back(std::move(def));
    InstallPITD_19Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallPIT2K_4Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallPITM_4Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallPITB_10Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    // One installer serves several variants of a form, and each variant gets a definition of its
    // own.
    for (int variant : {1, 4, 5}) {
        auto uspw = std::make_unique<TAttachmentModuleDef>();
        InstallUSPWModule(*uspw, variant);
        registered().push_back(std::move(uspw));
    }
    for (int variant : {2, 4, 5}) {
        auto bpw = std::make_unique<TAttachmentModuleDef>();
        InstallBPWModule(*bpw, variant);
        registered().push_back(std::move(bpw));
    }
    InstallNIP3_4Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallNIP1_4Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallNIPB_4Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallNIPC_4Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallSSER_2Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallSSEA_1AModule(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallSERA_2Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallPITZG_2Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    InstallPITZ_2Module(*registered().emplace_back(std::make_unique<TAttachmentModuleDef>()));
    // Registration starts only after the whole list is filled, and follows the order of
    // installation.
    for (const auto& d : registered())
        RegisterAttachmentModule(*d);
}

// Ignores letter case and returns null for an unknown name, or for any name before
// RegisterAttachmentModules has run. The list keeps ownership of the result.
const TAttachmentModuleDef* FindAttachmentModuleDef(const QString& UnitName)
{
    for (const auto& d : registered())
        if (d->UnitName.compare(UnitName, Qt::CaseInsensitive) == 0)
            return d.get();
    return nullptr;
}

// --- Set scan ---------------------------------------------------------------------------

void FindAttachmentNumber(TPITFormulCalc* Calc, std::span<const QString> Templates, int Max, int& Number,
                          int& Kind)
{
    // These values remain when nothing matches. Numbers run in the outer loop, so with two
    // templates the order is template 0 with 1, template 1 with 1, template 0 with 2, and so on. A
    // match on template 1 with 2 gives Number 2 and Kind 1.
    Number = 0;
    Kind = -1;
    for (int k = 1; k <= Max; ++k) {
        for (std::size_t t = 0; t < Templates.size(); ++t) {
            QString alias;
            FormatSymbolNumber(Templates[t], k, alias);
            if (IsAlias(Calc, alias)) {
                Number = k;
                Kind = int(t);
                return;
            }
        }
    }
}

// Gaps do not stop the count: with numbers 1 and 3 present and Max 5 the result is 2, so it is not
// the highest number in use.
int CountAttachments(TPITFormulCalc* Calc, const QString& Template, int Max)
{
    int count = 0;
    for (int k = 1; k <= Max; ++k) {
        QString alias;
        FormatSymbolNumber(Template, k, alias);
        if (FormExists(Calc, alias))
            ++count;
    }
    return count;
}

bool ReturnPresent(TPITFormulCalc* Calc, const QString& Alias)
{
    // The order matters: a null Calc ends the test first, and the option is asked only of a form
    // that exists.
    return Calc && FormExists(Calc, Alias) && Calc->IsOptionSetOf(Alias, 0, {});
}

// --- Entry order ------------------------------------------------------------------------

std::vector<std::uint16_t> FilterTabOrder(std::span<const std::uint16_t> List, const TSwitchSet& Excluded)
{
    if (Excluded.none())
        return {List.begin(), List.end()};
    // The filter takes last indexes, not sizes: a list of 10 passes 9 and, for the zero-filled
    // buffer of 11, 10. The buffer is returned at its full length, so this path gives one element
    // more than the plain copy above.
    std::vector<std::uint16_t> work(List.size() + 1, 0);
    FilterFieldNumbersBySet(nullptr, List.data(), int(List.size()) - 1, work.data(), int(work.size()) - 1, Excluded,
                            0);
    return work;
}
