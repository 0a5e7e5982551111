#pragma once
// The frame every attachment, registration form and payment slip shares: what a
// module answers through its descriptor, its field-frame procedure, its default
// field parameters and registration, and the pieces of a set scan (numbered
// aliases of its kind, the parent return) and of an entry order with fields left
// out. A module fills a TAttachmentModuleDef with its own texts, tables and
// procedures; what it leaves empty answers nil.
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulModule.h"
#include "formengine/UPITUnitManager.h"

class QWidget;
class TFormulEditManager;
class TFormulField;

struct TAttachmentModuleDef {
    QString UnitName;     // codes 1 and 201, the registry key
    // Code 201 when it is not the unit name: a text (which may differ in letter
    // case), or a null text for nil.
    std::optional<QString> SecondName;
    QString ShortName;    // code 2
    QString ShortTitle;   // code 3
    QString OfficialName; // code 4 follows the short title with a blank and this
    QString LongTitle;    // code 4 when given, in place of the two above
    QString DisplayName;  // code 202; empty answers nil
    QString Catalogue = QStringLiteral("Podatek dochodowy - PIT\\Załączniki");   // code 13
    QString Addressees = QStringLiteral("01. US - Urząd skarbowy");              // code 9
    int FormInteger = 0;  // code 14
    int KindInteger = 3;  // code 28: 3 the PIT attachments, 2 registration forms and slips
    bool FlagA = false;   // the entry order also lists each field's linked copies
    QList<int> FamilySwitches;   // the per-family switch codes (50, 53, 60, 65) answering 1
    int YearField = 0;    // code 10: the year part of this date field; 0 answers nil
    int MonthField = 0;   // code 12: the month part of this date field; 0 answers nil

    // Code 11; empty answers nil.
    std::function<QString(TPITFormulCalc*)> Caption;
    // Code 15; empty leaves the engine's order.
    std::vector<TFieldRange> FieldOrder;
    // Code 18: the list, less the fields ExcludedFromTabOrder names now (numbers 0..255).
    std::vector<std::uint16_t> TabOrder;
    std::function<TSwitchSet(TPITFormulCalc*)> ExcludedFromTabOrder;
    // Code 18 given as ranges of the fields the form holds, in place of the list.
    std::vector<TFieldRange> TabOrderRanges;
    // Code 24.
    std::vector<TRTabPodpol> SubFields;
    // Code 27: the name of the field procedure of FieldNo, empty for none.
    std::function<QString(TPITFormulCalc*, int FieldNo)> FieldProcName;
    TFormulFieldProcMap FieldProcs;
    // Code 40. Unless ScanAlways, run only while the engine prepares a pass.
    std::function<void(TPITFormulCalc*)> SetScan;
    bool ScanAlways = false;

    TFormulCalcProc CalcProc;
    TFormulCalcProc EntryProc;    // empty: nothing runs in the entry pass
    TFormulCalcClass CalcClass;   // empty: TPITFormulCalc

    // Info kind 1: the pop-up frame of one of FrameFields; empty or nullptr: none.
    QList<int> FrameFields;
    std::function<QWidget*(QWidget* Owner, TCustomFormulCalc*, TFormulField*, TFormulEditManager*)> MakeFrame;
    // Code 24 also: makes the fields those frames keep their entries in, which the
    // form's definition does not hold; empty: none.
    std::function<void(TFormulData*)> MakeFrameFields;

    // Code 22: puts the choice list of FieldNo into the object's table; false when it has none.
    std::function<bool(TPITFormulCalc*, int FieldNo)> ChoiceTable;
    // Further codes answered with a number (50, 65 ...).
    QList<std::pair<int, int>> NumberAnswers;

    // Amount fields of the form that keep grosze ("DATATYPE" 1, "DECIMAL" 2).
    QList<int> AmountFields;
};

// The descriptor and field-frame procedure of an attachment module.
TDescriptorAnswer AttachmentDescriptor(const TAttachmentModuleDef& Def, std::uint8_t Code, TPITFormulCalc* Calc,
                                       int Arg);
TFormulInfoAnswer AttachmentInfoProc(const TAttachmentModuleDef& Def, int Kind, QWidget* Owner,
                                     TCustomFormulCalc* Calc, TFormulField* Field, TFormulEditManager* EditManager);
// Files the module in the registry with its default field parameters. The
// definition must live as long as the program (the registry keeps its procedures).
void RegisterAttachmentModule(const TAttachmentModuleDef& Def);

// Every attachment module, once; later calls do nothing.
void RegisterAttachmentModules();

// A sub-field row as a module writes it; " / " in a caption breaks the line.
struct TSubFieldRow {
    std::uint16_t Parent, Sub;
    const char16_t* Label;
    const char16_t* Caption;
};
std::vector<TRTabPodpol> SubFieldTable(std::span<const TSubFieldRow> Rows);

// The text of a field as the calculation reads it.
QString FieldText(TPITFormulCalc* Calc, int FieldNo);
// The decimal digits of S, in order (an account or identifier without its separators).
QString DigitsOnly(const QString& S);
// The definition of a registered attachment module; nullptr for any other name.
const TAttachmentModuleDef* FindAttachmentModuleDef(const QString& UnitName);

// --- Set scan -------------------------------------------------------------------------

// The first k in 1..Max for which the form's own alias is one of Templates with k
// put in ("PITO_Z%n"): Number := k and Kind := the index of that template.
// Number 0 and Kind -1 when none matches.
void FindAttachmentNumber(TPITFormulCalc* Calc, std::span<const QString> Templates, int Max, int& Number,
                          int& Kind);
// How many of the aliases Template with 1..Max put in the set holds.
int CountAttachments(TPITFormulCalc* Calc, const QString& Template, int Max);
// Alias is in the set and is not being detached.
bool ReturnPresent(TPITFormulCalc* Calc, const QString& Alias);

// --- Entry order ------------------------------------------------------------------------

// The list with every number of Excluded left out, as the engine takes it: the
// list itself when nothing is excluded, otherwise a work list one entry longer,
// the numbers kept in their order and zeros after them.
std::vector<std::uint16_t> FilterTabOrder(std::span<const std::uint16_t> List, const TSwitchSet& Excluded);
