#pragma once
// What passes between the engine and a compiled form module: the procedures a
// module hands over, the descriptor codes the engine asks, the tables a module
// answers with, and the field procedures it publishes by name.
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <variant>
#include <vector>

#include "formengine/UTabWyboru.h"

class QObject;
class TCustomFormulCalc;
class TFormulData;
class TPITFormulCalc;
class TRPITUnitManager;
class TSelectList;

// --- Descriptor ----------------------------------------------------------------

// Descriptor codes. The engine asks the first block; the document window and the
// new-return wizard the second.
namespace FormulDescriptor {
constexpr std::uint8_t dcName = 1;            // text: the registry key, e.g. "PIT36_12"
constexpr std::uint8_t dcSecondName = 201;    // text, or nil to use the name
constexpr std::uint8_t dcSubFields = 24;      // calls SetSubFieldTable; answer ignored
constexpr std::uint8_t dcCalcOrder = 15;      // calls SetFieldOrderRanges; answer ignored
constexpr std::uint8_t dcTabOrder = 18;       // calls SetTabOrder(High) or SetFieldOrderRanges
constexpr std::uint8_t dcSetScan = 40;        // re-evaluates the forms of the set; answer ignored
constexpr std::uint8_t dcCaption = 11;        // text: caption built from the fields
constexpr std::uint8_t dcChoiceList = 22;     // Arg = field: nil, or SetChoiceTable(High) and non-nil
constexpr std::uint8_t dcNoFieldTable = 23;   // answered by modules, never asked by the engine
constexpr std::uint8_t dcFieldProcName = 27;  // Arg = field: text, the field procedure's name, or nil

constexpr std::uint8_t dcGroup = 0;           // text, "01"
constexpr std::uint8_t dcShortName = 2;       // text, "PIT36"
constexpr std::uint8_t dcShortTitle = 3;      // text, "PIT-36(12)(za 2007)"
constexpr std::uint8_t dcLongTitle = 4;       // text
constexpr std::uint8_t dcAddressee = 9;       // text, "01. US - Urząd skarbowy"
constexpr std::uint8_t dcYear = 10;           // number, from the form's date field
constexpr std::uint8_t dcCatalogue = 13;      // text, "Podatek dochodowy - PIT\Deklaracje"
constexpr std::uint8_t dcDisplayName = 202;   // text
}   // namespace FormulDescriptor

// What a descriptor answers: nil, a text or a number. A text answer stands for a
// non-nil PChar even when it is empty.
class TDescriptorAnswer {
public:
    TDescriptorAnswer() = default;
    static TDescriptorAnswer Nil() { return {}; }
    static TDescriptorAnswer Text(const QString& S) { return TDescriptorAnswer(S); }
    static TDescriptorAnswer Number(std::int64_t N) { return TDescriptorAnswer(N); }

    bool IsNil() const { return std::holds_alternative<std::monostate>(m_Value); }
    bool IsText() const { return std::holds_alternative<QString>(m_Value); }
    // Empty for nil and for a number.
    QString AsText() const;
    // 0 for nil and for a text.
    std::int64_t AsNumber() const;

private:
    explicit TDescriptorAnswer(const QString& S) : m_Value(S) {}
    explicit TDescriptorAnswer(std::int64_t N) : m_Value(N) {}
    std::variant<std::monostate, QString, std::int64_t> m_Value;
};

// --- Procedure types -------------------------------------------------------------

// Main calculation and entry procedure. FieldNo: the Symbol of the field to compute
// as a number (0 for the form-level call); ChangedFieldNo: the field whose change
// started the calculation when it belongs to this document, else 0.
using TFormulCalcProc = std::function<void(int FieldNo, int ChangedFieldNo, TPITFormulCalc* Calc)>;

// Answers a descriptor code. Calc is nil and Arg 0 for the registration calls.
using TFormulDescriptorProc = std::function<TDescriptorAnswer(std::uint8_t Code, TPITFormulCalc* Calc, int Arg)>;

// The module's own calculation class: makes an object of it as a child of Owner.
using TFormulCalcClass = std::function<TPITFormulCalc*(QObject* Owner)>;

template <class TCalc>
TFormulCalcClass FormulCalcClassOf()
{
    return [](QObject* Owner) -> TPITFormulCalc* { return new TCalc(Owner); };
}

// --- Host query --------------------------------------------------------------------

// What a host query answers: nil, the window that shows the document, or the
// calculation object.
class THostAnswer {
public:
    THostAnswer() = default;
    static THostAnswer Window(QObject* W);
    static THostAnswer Calc(TPITFormulCalc* C);

    bool IsNil() const;
    QObject* AsWindow() const;          // nullptr unless a window
    TPITFormulCalc* AsCalc() const;     // nullptr unless a calculation object

private:
    std::variant<std::monostate, QObject*, TPITFormulCalc*> m_Value;
};

// The calculation object's answer method as a field procedure sees it. A null
// QueryText stands for a nil text.
using THostQueryHandler = std::function<void(int Reserved, const QString& QueryText, THostAnswer& Answer)>;

using THostQueryProc = THostAnswer (*)(void* Reserved, const QString& QueryText, const THostQueryHandler& Handler);

// The host query function handed to field procedures: nil without a handler,
// otherwise the handler's answer (starting as nil).
THostAnswer HostQuery(void* Reserved, const QString& QueryText, const THostQueryHandler& Handler);

// The answer of a calculation object to a query text, compared upper-cased:
// "WH" and "GFWH" the window that FindWindow gives (nil without one), "GPF" Calc,
// anything else (and a nil text) nil.
THostAnswer AnswerHostQuery(TPITFormulCalc* Calc, const QString& QueryText,
                            const std::function<QObject*()>& FindWindow);

// --- Field procedures ---------------------------------------------------------------

// A field procedure published by a module under a name. The engine passes nil and 0
// in the reserved places.
using TFormulFieldProc = std::function<void(THostQueryProc Query, void* Reserved, int FieldNo,
                                            const THostQueryHandler& Handler, int Reserved2)>;

// The field procedures one module publishes, by their exact names.
using TFormulFieldProcMap = std::map<QString, TFormulFieldProc>;

// The procedure that Module publishes under Name; empty when there is none.
TFormulFieldProc FindFieldProc(const TRPITUnitManager* Module, const QString& Name);

// The field procedure of the field Symbol: descriptor 27 asked with Symbol as a
// number (0 when it is not one), then looked up in Module's own procedures.
// Empty without module, descriptor, name or such a procedure.
TFormulFieldProc GetModuleFieldProc(const TRPITUnitManager* Module, TPITFormulCalc* Calc, const QString& Symbol);

// Runs Proc for the field Symbol: false when Proc is empty; otherwise true, and
// Proc is called with (HostQuery, nil, N, Handler, 0) when Symbol is a number N
// other than 0.
bool RunModuleFieldProc(const TFormulFieldProc& Proc, const QString& Symbol, const THostQueryHandler& Handler);

// --- Tables a module answers with ----------------------------------------------------

// One linked sub-field of a position, e.g. (42, 442, "42a", caption of 42a).
struct TRTabPodpol {
    std::uint16_t ParentNo = 0;
    std::uint16_t SubNo = 0;
    QString NumberText;
    QString LinkName;
};

// Field numbers First to Last; runs downwards when First > Last.
struct TFieldRange {
    std::uint16_t First = 0;
    std::uint16_t Last = 0;
};

// The descriptor text of Code; empty without descriptor or for a nil answer.
QString DescriptorText(const TFormulDescriptorProc& Descriptor, std::uint8_t Code, TPITFormulCalc* Calc,
                       int Arg = 0);

// Binding a module to a document: descriptor 24 (sub-fields), then StartCalcOrder
// (the caller sets its FirstRangeCall), descriptor 15 (calculation order) and 18
// (entry order). Nothing without module or descriptor.
void AskBindingDescriptors(const TRPITUnitManager* Module, TPITFormulCalc* Calc,
                           const std::function<void()>& StartCalcOrder);

// The sub-field table: for each record, a linked copy SubNo of the field ParentNo
// (skipped when there is no such field).
void ApplySubFieldTable(TFormulData* Data, std::span<const TRTabPodpol> Table);

// The numbers of the ranges, walked in order, whose fields exist in Data.
std::vector<std::uint16_t> ExistingFieldNumbers(const TFormulData* Data, std::span<const TFieldRange> Ranges);

// The entry order of Data from field numbers: a switch group gives one entry per
// switch; with ExpandLinkedFields the linked copies of a field not listed
// themselves come right before it.
void ApplyTabOrder(TFormulData* Data, std::span<const std::uint16_t> FieldNos, bool ExpandLinkedFields);

// The choice table into List: an entry of kind 2 sets the title, any other entry
// with a code (a null Code is none) adds Description "=" Code. False (List
// untouched) for an empty table.
bool FillSelectListFromTable(const TTabWyboruDyn& Table, TSelectList& List);
