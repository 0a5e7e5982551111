#pragma once
#include "returns/UOPPList.h"
// The frame shared by the seven return modules: what each module answers through
// its descriptor, its field-frame procedure, its field links and its field
// definition parameters, and the slots through which a module plugs in its own
// calculation, set scan and tables.
#include <QList>
#include <QString>

#include <functional>
#include <vector>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulModule.h"
#include "formengine/UPITUnitManager.h"
#include "returns/UReturnTables.h"

class QWidget;
class TFormulEditManager;
class TFormulField;

// The OPP chooser: true with the organisation's name and KRS number when the
// user picked one.
using TChooseOPPProc = std::function<bool(QWidget* Owner, QString& Name, QString& KRS)>;
// Installed by the chooser's unit; empty: no organisation can be chosen.
TChooseOPPProc& ChooseOPPHook();

// One piece of the window caption: literal text, a field's text, or the tax year.
struct TCaptionPiece {
    enum TKind { cpText, cpField, cpYear } Kind = cpText;
    QString Text;
    int FieldNo = 0;
};

// How a module links its fields with the other forms of the set.
enum class TReturnLinkKind {
    JointReturn,   // groups "1" and "2" by the form's owner and the filing variant
    SingleOwner,   // "1" for the plain unit name, else "2"
    Pit28,         // "2" for the spouse's alias, else "1"
    Pit28A,        // g, and g_NAJEMnn or g_DGnn
    Pit28B,        // g, g_SPDGnn and g_WSPnn
};

// Everything the frame needs of one return module. The slots are filled by the
// module's own unit; an empty slot answers nil (or does nothing).
struct TReturnModuleDef {
    QString UnitName;     // codes 1 and 201, the registry key
    QString ShortName;    // code 2
    QString ShortTitle;   // code 3
    QString OfficialName; // code 4 follows the short title with a blank and this
    QString DisplayName;  // code 202
    bool Attachment = false;   // catalogue "Załączniki" in place of "Deklaracje"
    bool FlagA = false;
    int YearField = 0;
    QList<TCaptionPiece> Caption;
    QList<int> TaxOfficeFields;
    int OPPNameField = 0;      // 0: no OPP fields
    int OPPKRSField = 0;
    QList<int> PopupFields;
    QList<int> DecimalFields;  // get "DECIMAL" 2 and "ROUND" 100.0
    TReturnLinkKind LinkKind = TReturnLinkKind::SingleOwner;
    QString SpouseAlias;       // the unit name with "_M"
    QString AttachmentTemplate;        // PIT-28/A and /B: taxpayer's copies, "%n" for the number
    QString SpouseAttachmentTemplate;  // and the spouse's

    TFormulCalcProc CalcProc;
    TFormulCalcProc EntryProc;    // empty: the module has no entry procedure
    QList<int> EntryFields;       // the only fields EntryProc acts on; empty: any field
    TFormulCalcClass CalcClass;   // empty: TReturnFormulCalc
    TFormulFieldProcMap FieldProcs;
    std::function<void(TPITFormulCalc*)> SetScan;        // code 40
    // Codes 24, 15 and 18; empty: the module's constant tables.
    std::function<void(TPITFormulCalc*)> SubFields;
    std::function<void(TPITFormulCalc*)> FieldOrder;
    std::function<void(TPITFormulCalc*)> TabOrder;
    // Code 27: the name of the field procedure of FieldNo, empty for none.
    // Empty: the module's table, decided with the facts below.
    std::function<QString(TPITFormulCalc*, int FieldNo)> FieldProcName;
    // What the module's set scan tells the field-procedure table (address rows,
    // PIT/ZG); empty: only the shared OPP flag is known.
    std::function<returns::TFieldProcFacts(TPITFormulCalc*)> FieldProcFacts;
    // Info kind 1 for the PopupFields.
    std::function<QWidget*(QWidget* Owner, TCustomFormulCalc*, TFormulField*, TFormulEditManager*)> MakePopupFrame;
    // Code 24 also: makes the fields that frame keeps its entries in, which the form's
    // definition does not hold; empty: none.
    std::function<void(TFormulData*)> MakePopupFields;
    // Replaces the frame's own field links.
    std::function<void(TPITFormulCalc*)> SetupFieldLinks;
};

// The seven modules in the order they register: PIT-36, PIT-36L, PIT-37, PIT-38,
// PIT-28, PIT-28/A, PIT-28/B. A module's unit fills its slots before
// RegisterReturnModules runs.
std::vector<TReturnModuleDef>& ReturnModuleDefs();
// nullptr when UnitName (case ignored) is not one of the seven.
TReturnModuleDef* FindReturnModuleDef(const QString& UnitName);

// The descriptor, the field-frame procedure and the registration of one module.
TDescriptorAnswer ReturnDescriptor(const TReturnModuleDef& Def, std::uint8_t Code, TPITFormulCalc* Calc, int Arg);
TFormulInfoAnswer ReturnInfoProc(const TReturnModuleDef& Def, int Kind, QWidget* Owner, TCustomFormulCalc* Calc,
                                 TFormulField* Field, TFormulEditManager* EditManager);
void RegisterReturnModule(const TReturnModuleDef& Def);
// Registers the seven once; later calls do nothing.
void RegisterReturnModules();

// The calculation object of a return: builds the module's field links.
class TReturnFormulCalc : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;
    void SetupFieldLinks() override;

    // What the set scan tells; the defaults read the aliases of the set.
    virtual bool IsTaxpayerForm();
    virtual bool PartnerFilesOwnReturn();

protected:
    const TReturnModuleDef* Def() const;
    // In the set and not being detached.
    bool IsPresent(const QString& Alias);

private:
    void linkJointReturn(const TReturnModuleDef& D);
    void linkPit28Attachment(const TReturnModuleDef& D);
};

// Field numbers First to Last.
QList<int> FieldSpan(int First, int Last);
// The attachment number k (1 to 10) and group ("1" or "2") that an alias of a
// PIT-28/A or /B copy gives; k 0 and group "2" when it matches none.
void AttachmentNumberAndGroup(const QString& Alias, const QString& Template, const QString& SpouseTemplate,
                              int& Number, QString& Group);

// The whole-zloty rule for advance payments in the entry pass.
struct TWholeZlotyRule {
    QList<int> Fields;
    QList<int> KeepsGrosze;   // a trailing ",00" stays
    QList<int> NoWarning;
    QString Warning;
};
const TWholeZlotyRule& Pit36WholeZlotyRule();
// The fields an entry procedure acts on: those of its whole-zloty rule and More.
QList<int> WholeZlotyEntryFields(const TWholeZlotyRule& Rule, const QList<int>& More);
// False when FieldNo is not one of the rule's fields.
bool ApplyWholeZlotyRule(TPITFormulCalc* Calc, int FieldNo, const TWholeZlotyRule& Rule);
