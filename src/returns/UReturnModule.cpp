/*
 * Builds one definition record for each of the seven return forms and turns those records into
 * what the form engine asks for: descriptor answers, field information, field links and field
 * parameters. The records are made on first use, completed by the Install functions and then
 * registered through pointers to them, so a slot has to be filled before registration. Where a
 * record leaves a table slot empty, the answer comes from the constant tables found by unit name;
 * where it brings no link procedure, LinkKind selects the scheme. The entry-pass helpers at the
 * end take their rule as an argument and use no record.
 */
#include "returns/UReturnModule.h"
#include "returns/UOPPChooser.h"

#include "formengine/UCalcQueue.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UUrzedySkarbowe.h"
#include "returns/PIT37_12.h"
#include "returns/PIT28_13.h"
#include "returns/P28A_11.h"
#include "returns/P28B_10.h"
#include "returns/PIT36_12.h"
#include "returns/PIT38_4.h"
#include "returns/PIT36L_4.h"

#include <map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;


TChooseOPPProc& ChooseOPPHook()
{
    // Being local to the function, the hook is constructed at the first call, so another unit can
    // install its chooser during static initialisation whatever the order of the units.
    static TChooseOPPProc hook;
    return hook;
}

namespace {

const QString kTaxReturnTitle = u"Zeznanie o wysokości osiągniętego dochodu (poniesionej straty) w roku podatkowym"_s;

TCaptionPiece text(const QString& T) { return {TCaptionPiece::cpText, T, 0}; }
TCaptionPiece field(int N) { return {TCaptionPiece::cpField, {}, N}; }
TCaptionPiece year() { return {TCaptionPiece::cpYear, {}, 0}; }

// "<prefix> - " year ", " A " " B
QList<TCaptionPiece> yearCaption(const QString& Prefix, int A, int B)
{
    // With the prefix "PIT-36L" and fields 7 and 8 the pieces read "PIT-36L - 2007, " followed by
    // the two field texts with a blank between them.
    return {text(Prefix + u" - "_s), year(), text(u", "_s), field(A), text(u" "_s), field(B)};
}

QList<TCaptionPiece> jointCaption(const QString& Prefix)
{
    // Fields 22 and 23 come from the block that linkJointReturn ties to group "2". When they are
    // empty, only blanks are added, and captionOf squeezes those out.
    return yearCaption(Prefix, 9, 10) + QList<TCaptionPiece>{text(u" "_s), field(22), text(u" "_s), field(23)};
}

TReturnModuleDef makeDef(const QString& Unit, const QString& Short, const QString& Display, const QString& Version,
                         const QString& Official)
{
    TReturnModuleDef d;
    d.UnitName = Unit;
    d.ShortName = Short;
    d.DisplayName = Display;
    // The parts join without blanks, so display name "PIT-36" and version "12" give "PIT-36(12)(za
    // 2007)".
    d.ShortTitle = Display + u'(' + Version + u")(za 2007)"_s;
    d.OfficialName = Official;
    d.SpouseAlias = Unit + u"_M"_s;
    return d;
}

std::vector<TReturnModuleDef> makeDefs()
{
    std::vector<TReturnModuleDef> defs;

    // The variable d is reused for the next forms, but each assignment from makeDef replaces the
    // whole record, so nothing set for one form carries over to another.
    TReturnModuleDef d = makeDef(u"PIT36_12"_s, u"PIT36"_s, u"PIT-36"_s, u"12"_s, kTaxReturnTitle);
    d.FlagA = true;
    d.YearField = 5;
    d.Caption = jointCaption(u"PIT-36"_s);
    d.TaxOfficeFields = {7, 369};
    d.OPPNameField = 312;
    d.OPPKRSField = 313;
    d.PopupFields = {42, 85};
    // RegisterReturnModule gives these fields two decimals and a rounding unit of 0.01.
    d.DecimalFields = {45, 48, 64, 74, 57, 83, 53, 59, 69, 88, 91, 107, 117, 84, 126, 96, 102, 112, 129, 130, 184};
    d.LinkKind = TReturnLinkKind::JointReturn;
    defs.push_back(d);

    d = makeDef(u"PIT36L_4"_s, u"PIT36L"_s, u"PIT-36L"_s, u"4"_s, kTaxReturnTitle);
    d.FlagA = true;
    d.YearField = 4;
    d.Caption = yearCaption(u"PIT-36L"_s, 7, 8);
    d.TaxOfficeFields = {5};
    d.OPPNameField = 108;
    d.OPPKRSField = 109;
    d.DecimalFields = {27, 32, 55};
    // LinkKind is not set for this form, so it keeps the default SingleOwner, and the alias alone
    // decides between group "1" and group "2".
    defs.push_back(d);

    d = makeDef(u"PIT37_12"_s, u"PIT37"_s, u"PIT-37"_s, u"12"_s, kTaxReturnTitle);
    d.FlagA = true;
    d.YearField = 5;
    d.Caption = jointCaption(u"PIT-37"_s);
    d.TaxOfficeFields = {7, 322};
    d.OPPNameField = 124;
    d.OPPKRSField = 125;
    d.PopupFields = {36, 63};
    d.DecimalFields = {39, 42, 47, 52, 57, 61, 66, 69, 74, 79, 84, 88, 113};
    d.LinkKind = TReturnLinkKind::JointReturn;
    defs.push_back(d);

    d = makeDef(u"PIT38_4"_s, u"PIT38"_s, u"PIT-38"_s, u"4"_s, kTaxReturnTitle);
    d.FlagA = true;
    d.YearField = 4;
    // Field 4 is also the YearField, but here its text is shown as it stands, whereas a year piece
    // would show the number taken from the date.
    d.Caption = {text(u"PIT-38 - "_s), field(7), text(u" "_s), field(8), text(u" za rok "_s), field(4)};
    d.TaxOfficeFields = {5};
    d.OPPNameField = 60;
    d.OPPKRSField = 61;
    defs.push_back(d);

    d = makeDef(u"PIT28_13"_s, u"PIT28"_s, u"PIT-28"_s, u"13"_s,
                u"Zeznanie o wysokości uzyskanego przychodu, wysokości dokonanych odliczeń i należnego ryczałtu "
                u"od przychodów ewidencjonowanych"_s);
    d.YearField = 4;
    d.Caption = yearCaption(u"PIT-28"_s, 7, 8);
    d.TaxOfficeFields = {5, 434};
    d.OPPNameField = 136;
    d.OPPKRSField = 137;
    d.LinkKind = TReturnLinkKind::Pit28;
    defs.push_back(d);

    d = makeDef(u"P28A_11"_s, u"PIT28A"_s, u"PIT-28/A"_s, u"11"_s,
                u"Informacja o przychodach podatnika z działalności prowadzonej na własne nazwisko oraz z najmu, "
                u"podnajmu, dzierżawy, poddzierżawy lub innych umów o podobnym charakterze"_s);
    // This flag changes three answers: the catalogue in code 13, the number 3 in code 28, and a
    // field-information procedure that gives nothing. The record also leaves the OPP field numbers
    // at 0, so isOPPField rejects each field of the form.
    d.Attachment = true;
    d.YearField = 2;
    d.Caption = yearCaption(u"PIT-28/A"_s, 3, 4);
    d.LinkKind = TReturnLinkKind::Pit28A;
    // AttachmentNumberAndGroup puts the copy number in place of "%n" and compares the result with
    // the form's alias, so "PIT28A_Z3" is read as copy 3 of group "1".
    d.AttachmentTemplate = u"PIT28A_Z%n"_s;
    d.SpouseAttachmentTemplate = u"PIT28A_MAL_Z%n"_s;
    defs.push_back(d);

    d = makeDef(u"P28B_10"_s, u"PIT28B"_s, u"PIT-28/B"_s, u"10"_s,
                u"Informacja o przychodach podatnika z działalności prowadzonej w formie spółki (spółek) osób "
                u"fizycznych"_s);
    d.Attachment = true;
    d.YearField = 2;
    d.Caption = yearCaption(u"PIT-28/B"_s, 3, 4);
    d.LinkKind = TReturnLinkKind::Pit28B;
    d.AttachmentTemplate = u"PIT28B_Z%n"_s;
    d.SpouseAttachmentTemplate = u"PIT28B_MAL_Z%n"_s;
    defs.push_back(d);
    return defs;
}

// Padding adds zeros but does not cut, so 5 becomes "05" and 100 stays "100". The latter occurs
// for the last pair of a tenth PIT-28/B copy.
QString twoDigits(int N) { return QString::number(N).rightJustified(2, u'0'); }

QString numbered(const QString& Template, int N)
{
    // The replacement works in place, hence the copy of the constant template.
    return QString(Template).replace(u"%n"_s, QString::number(N));
}

int yearOf(const TReturnModuleDef& Def, TPITFormulCalc* Calc)
{
    // Part 1 of the date is used as the year. captionOf takes zero or less to mean that no year is
    // filled in.
    return Calc->GetDatePart(Def.YearField, 1);
}

// For an empty PIT-37 the pieces give "PIT-37 - " and then blanks, because the comma after the
// missing year is swapped for a blank. Squeezing leaves "PIT-37 -", and the loop at the end strips
// that to "PIT-37".
QString captionOf(const TReturnModuleDef& Def, TPITFormulCalc* Calc)
{
    QString caption;
    bool afterEmpty = false;
    for (const TCaptionPiece& p : Def.Caption) {
        if (p.Kind == TCaptionPiece::cpText) {
            // A separator after a piece that gave nothing would stand alone ("PIT-37 - 0,").
            caption += afterEmpty && p.Text.trimmed() == u","_s ? u" "_s : p.Text;
            afterEmpty = false;
            continue;
        }
        QString t;
        if (p.Kind == TCaptionPiece::cpYear) {
            const int year = yearOf(Def, Calc);
            // A missing year has to become an empty text and not "0", since an empty piece is what
            // suppresses the comma after it.
            t = year > 0 ? QString::number(year) : QString();
        } else {
            Calc->GetText(p.FieldNo, t);
        }
        caption += t;
        afterEmpty = t.trimmed().isEmpty();
    }
    // A form not filled in yet reads as its name, without dangling separators.
    caption = caption.simplified();
    // One pass takes off a single sign and the blanks before it, so a tail such as "- ," needs
    // two. The text gets shorter each time, and an empty text ends the loop.
    while (caption.endsWith(u',') || caption.endsWith(u'-'))
        caption = caption.chopped(1).trimmed();
    return caption;
}

bool isOPPField(const TReturnModuleDef& Def, int FieldNo)
{
    // Forms without OPP fields leave both numbers at 0. Without the first test they would match
    // field number 0, which ReturnInfoProc gets from a symbol that is not a number.
    return Def.OPPNameField != 0 && (FieldNo == Def.OPPNameField || FieldNo == Def.OPPKRSField);
}

// A table code: the module's own service, else its constant table; nil in any case.
TDescriptorAnswer runTable(const std::function<void(TPITFormulCalc*)>& Service, TPITFormulCalc* Calc,
                           const std::function<void(TPITFormulCalc*)>& Default = {})
{
    // A module's own service replaces the default table entirely; the two are not combined.
    // Without a calculation object neither runs.
    if (Calc && Service)
        Service(Calc);
    else if (Calc && Default)
        Default(Calc);
    // The work is done as a side effect on Calc, so the answer itself carries nothing.
    return TDescriptorAnswer::Nil();
}

// The box of field 6 that is marked, 0 for none.
int filingVariantBox(TPITFormulCalc* Calc)
{
    // Boxes are tried from 1 upwards, so the lowest marked one wins if several are marked.
    for (int box = 1; box <= 4; ++box)
        if (Calc->IsOptionSet(6, {box}))
            return box;
    return 0;
}

QString tableFieldProcName(const TReturnModuleDef& Def, TPITFormulCalc* Calc, int FieldNo)
{
    const returns::TReturnTables* tables = returns::ReturnTablesFor(Def.UnitName);
    // The table is keyed by a 16-bit number. Without the upper limit the cast further down would
    // wrap, and 65537 would be looked up as field 1.
    if (!tables || FieldNo <= 0 || FieldNo > 0xFFFF)
        return {};
    returns::TFieldProcFacts facts = Def.FieldProcFacts ? Def.FieldProcFacts(Calc) : returns::TFieldProcFacts{};
    // The shared flag is written after the module's facts, so a value the module put there does
    // not count.
    facts.FeaturedOPPOnly = FeaturedOPPOnly;
    const char* name = returns::FieldProcedureName(*tables, std::uint16_t(FieldNo), facts);
    return name ? QString::fromLatin1(name) : QString();
}

}   // namespace

std::vector<TReturnModuleDef>& ReturnModuleDefs()
{
    // FindReturnModuleDef and the registered procedures hold pointers into this vector. Fill the
    // slots of its records freely before registration, but do not add or remove records, as that
    // could move or destroy the ones pointed to.
    static std::vector<TReturnModuleDef> defs = makeDefs();
    return defs;
}

TReturnModuleDef* FindReturnModuleDef(const QString& UnitName)
{
    for (TReturnModuleDef& d : ReturnModuleDefs())
        if (d.UnitName.compare(UnitName, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

TDescriptorAnswer ReturnDescriptor(const TReturnModuleDef& Def, std::uint8_t Code, TPITFormulCalc* Calc, int Arg)
{
    using TA = TDescriptorAnswer;
    // Codes that describe the form type are answered from the record alone. Those that read or
    // change a form need Calc and answer nil without it, so the engine can query a module before a
    // form is open.
    switch (Code) {
    case 0: return TA::Text(u"01"_s);
    case 1:
    case 201: return TA::Text(Def.UnitName);
    case 2: return TA::Text(Def.ShortName);
    case 3: return TA::Text(Def.ShortTitle);
    case 4: return TA::Text(Def.ShortTitle + u' ' + Def.OfficialName);
    case 9: return TA::Text(u"01. US - Urząd skarbowy"_s);
    case 10: return Calc ? TA::Number(yearOf(Def, Calc)) : TA::Nil();
    case 11: return Calc ? TA::Text(KeepResultText(Calc, captionOf(Def, Calc))) : TA::Nil();
    case 13:
        return TA::Text(Def.Attachment ? u"Podatek dochodowy - PIT\\Załączniki"_s
                                       : u"Podatek dochodowy - PIT\\Deklaracje"_s);
    case 15:
        return runTable(Def.FieldOrder, Calc, [&Def](TPITFormulCalc* C) {
            if (const returns::TReturnTables* t = returns::ReturnTablesFor(Def.UnitName))
                C->SetFieldOrderRanges(t->FieldOrder);
        });
    case 18:
        return runTable(Def.TabOrder, Calc, [&Def](TPITFormulCalc* C) {
            // The tab order depends on the box marked in field 6. With no box marked, variant 0 is
            // passed.
            if (const returns::TReturnTables* t = returns::ReturnTablesFor(Def.UnitName))
                C->SetTabOrder(returns::TabOrderForVariant(*t, filingVariantBox(C)));
        });
    case 24:
        // The extra fields are made before the subfield table is applied, and also when the module
        // brings its own SubFields service.
        if (Calc && Def.MakePopupFields)
            MakeFieldsAsStage(Calc->FormulData(), Def.MakePopupFields);
        return runTable(Def.SubFields, Calc, [&Def](TPITFormulCalc* C) {
            if (const returns::TReturnTables* t = returns::ReturnTablesFor(Def.UnitName))
                C->SetSubFieldTable(t->SubFields);
        });
    // There is no default here: a module without a set scan simply answers nil.
    case 40: return runTable(Def.SetScan, Calc);
    // PIT-28/A and PIT-28/B are attachments of a return as PIT/O is: a return that does not
    // take them is named when they stand under it.
    case 28: return Def.Attachment ? TA::Number(3) : TA::Nil();
    case 22:
        // Arg is a field number in this code, and just the fields listed as tax office fields get
        // the choice table.
        if (!Calc || !Def.TaxOfficeFields.contains(Arg))
            return TA::Nil();
        return TA::Number(Calc->SetChoiceTable(GetTaxOfficesTable()));
    case 27: {
        // While FeaturedOPPOnly is set, the two OPP fields report no field procedure, whatever the
        // module or its table would name.
        if (!Calc || (FeaturedOPPOnly && isOPPField(Def, Arg)))
            return TA::Nil();
        const QString name = Def.FieldProcName ? Def.FieldProcName(Calc, Arg) : tableFieldProcName(Def, Calc, Arg);
        return name.isEmpty() ? TA::Nil() : TA::Text(name);
    }
    case 202: return TA::Text(Def.DisplayName);
    default: return TA::Nil();
    }
}

TFormulInfoAnswer ReturnInfoProc(const TReturnModuleDef& Def, int Kind, QWidget* Owner, TCustomFormulCalc* Calc,
                                 TFormulField* Field, TFormulEditManager* EditManager)
{
    TFormulInfoAnswer answer;
    if (!Field)
        return answer;
    // A symbol that is not a number gives 0, which is in none of the records' popup lists and is
    // refused by isOPPField.
    const int fieldNo = Field->Symbol().toInt();
    switch (Kind) {
    case 1:
        if (Def.MakePopupFrame && Def.PopupFields.contains(fieldNo))
            answer.Frame = Def.MakePopupFrame(Owner, Calc, Field, EditManager);
        break;
    // Kind 22 just tells whether the field is an OPP field. Kind 122 runs the chooser for it.
    case 22: answer.Given = isOPPField(Def, fieldNo); break;
    case 122:
        if (!isOPPField(Def, fieldNo))
            break;
        // This is set before the chooser is tried, so the request counts as handled even if the
        // user cancels or no chooser is installed.
        answer.Given = true;
        // The hook is tested before the call because calling an empty std::function throws.
        if (QString name, krs; Calc && ChooseOPPHook() && ChooseOPPHook()(Owner, name, krs)) {
            // Both fields are written whichever of them was asked about, so name and KRS number
            // stay a pair. The recalculation follows once both are in place; run between the two,
            // it would see a new name with the old number.
            Calc->SetText(Def.OPPNameField, name);
            Calc->SetText(Def.OPPKRSField, krs);
            Calc->Calculate(TCalcSender(Field), false, false, true, false);
        }
        break;
    default: break;
    }
    return answer;
}

void RegisterReturnModule(const TReturnModuleDef& Def)
{
    // The registry keeps the procedures for the whole run; so do the definitions.
    const TReturnModuleDef* def = &Def;
    TFormulCalcClass calcClass = Def.CalcClass ? Def.CalcClass : FormulCalcClassOf<TReturnFormulCalc>();
    TFormulInfoProc info;
    // Attachments have neither popup nor OPP fields in their records, so their procedure returns
    // the empty answer without looking at its arguments.
    if (!Def.Attachment)
        info = [def](int Kind, QWidget* Owner, TCustomFormulCalc* Calc, TFormulField* Field,
                     TFormulEditManager* Manager) { return ReturnInfoProc(*def, Kind, Owner, Calc, Field, Manager); };
    else
        info = [](int, QWidget*, TCustomFormulCalc*, TFormulField*, TFormulEditManager*) {
            return TFormulInfoAnswer{};
        };
    // These two globals are set anew for each module just before its registration, also to 0 or an
    // empty list. Skipping that for a module without values would leave it those of the module
    // registered before.
    PendingFlagA = Def.FlagA ? 1 : 0;
    PendingEntryFields.assign(Def.EntryFields.cbegin(), Def.EntryFields.cend());
    RegisterFormulUnit(Def.CalcProc, Def.EntryProc,
                       [def](std::uint8_t Code, TPITFormulCalc* Calc, int Arg) {
                           // The record is read at each query, not copied into the procedure,
                           // which is why it has to outlive the registration.
                           return ReturnDescriptor(*def, Code, Calc, Arg);
                       },
                       info, calcClass, Def.FieldProcs);
    // A rounding unit of 100 would round advances to hundreds of zloty (4 150
    // becoming 4 200); these fields are there to keep grosze.
    for (int n : Def.DecimalFields)
        DefFields().AddFieldParams(Def.UnitName, QString::number(n), QString(),
                                   {{u"DECIMAL"_s, 2}, {u"ROUND"_s, 0.01}});
}

void RegisterReturnModules()
{
    static bool done = false;
    if (done)
        return;
    // The flag is set before the work starts, so a call made from within the installation returns
    // at once instead of registering twice.
    done = true;
    RegisterOPPListWindow();
    // The results are dereferenced without a test, so the names here must match those given in
    // makeDefs. Rename a unit in both places.
    InstallPIT37_12Module(*FindReturnModuleDef(u"PIT37_12"_s));
    InstallPIT28_13Module(*FindReturnModuleDef(u"PIT28_13"_s));
    InstallP28A_11Module(*FindReturnModuleDef(u"P28A_11"_s));
    InstallP28B_10Module(*FindReturnModuleDef(u"P28B_10"_s));
    InstallPIT36_12Module(*FindReturnModuleDef(u"PIT36_12"_s));
    InstallPIT38_4Module(*FindReturnModuleDef(u"PIT38_4"_s));
    InstallPIT36L_4Module(*FindReturnModuleDef(u"PIT36L_4"_s));
    // Registration starts after the last Install call, since RegisterReturnModule hands on the
    // procedures and entry fields that a slot holds at that moment.
    for (const TReturnModuleDef& d : ReturnModuleDefs())
        RegisterReturnModule(d);
}

// --- Field links ---------------------------------------------------------------------

QList<int> FieldSpan(int First, int Last)
{
    // Both ends are included, and a Last below First gives an empty list.
    QList<int> list;
    for (int n = First; n <= Last; ++n)
        list << n;
    return list;
}

void AttachmentNumberAndGroup(const QString& Alias, const QString& Template, const QString& SpouseTemplate,
                              int& Number, QString& Group)
{
    // Each number is tried with the taxpayer's template and then the spouse's, ignoring case.
    // "PIT28B_MAL_Z2" matches at k = 2 with the second template and gives number 2 and group "2";
    // a copy numbered 11 matches nothing.
    for (int k = 1; k <= 10; ++k) {
        for (const auto& [tpl, g] : {std::pair{Template, u"1"_s}, std::pair{SpouseTemplate, u"2"_s}}) {
            if (Alias.compare(numbered(tpl, k), Qt::CaseInsensitive) == 0) {
                Number = k;
                Group = g;
                return;
            }
        }
    }
    Number = 0;
    Group = u"2"_s;
}

const TReturnModuleDef* TReturnFormulCalc::Def() const
{
    return Module() ? FindReturnModuleDef(Module()->Name) : nullptr;
}

bool TReturnFormulCalc::IsPresent(const QString& Alias)
{
    // The option is read only once the form is known to exist, because the second call is skipped
    // when the first gives false.
    return FormExists(this, Alias) && IsOptionSetOf(Alias, 0, {});
}

bool TReturnFormulCalc::IsTaxpayerForm()
{
    const TReturnModuleDef* d = Def();
    // A form with no definition counts as the taxpayer's.
    return !d || AliasSymbol().compare(d->SpouseAlias, Qt::CaseInsensitive) != 0;
}

bool TReturnFormulCalc::PartnerFilesOwnReturn()
{
    // Both kinds of joint form are checked, so a partner's PIT-37 is noticed from a PIT-36 as
    // well.
    return IsPresent(u"PIT36_12_M"_s) || IsPresent(u"PIT37_12_M"_s);
}

void TReturnFormulCalc::SetupFieldLinks()
{
    const TReturnModuleDef* d = Def();
    // Existing links are left alone, so a repeated call does not add them twice. To have them
    // rebuilt, clear them first.
    if (!d || !FormulData() || FieldLinks()->Count() != 0)
        return;
    // A module's own procedure takes over completely, and LinkKind is then not looked at.
    if (d->SetupFieldLinks) {
        d->SetupFieldLinks(this);
        return;
    }
    const QList<int> own = QList<int>{1, 4, 5} + FieldSpan(7, 19);
    switch (d->LinkKind) {
    case TReturnLinkKind::JointReturn: linkJointReturn(*d); break;
    case TReturnLinkKind::SingleOwner:
        // The test is for the plain unit name, so an alias that is neither that nor the spouse's
        // falls into group "2". The PIT-28 case below tests for the spouse's alias instead and
        // puts such an alias into group "1".
        AddFieldLinks(own, AliasSymbol().compare(d->UnitName, Qt::CaseInsensitive) == 0 ? u"1"_s : u"2"_s);
        break;
    case TReturnLinkKind::Pit28:
        AddFieldLinks(own + QList<int>{20},
                      AliasSymbol().compare(d->SpouseAlias, Qt::CaseInsensitive) == 0 ? u"2"_s : u"1"_s);
        break;
    case TReturnLinkKind::Pit28A:
    case TReturnLinkKind::Pit28B: linkPit28Attachment(*d); break;
    }
}

void TReturnFormulCalc::linkJointReturn(const TReturnModuleDef&)
{
    // The wizard fixes the filing variant; a joint return may only move between boxes 2 and 3.
    const bool joint = IsOptionSet(6, {2, 3});
    if (TFormulField* f = FieldByNumber(6)) {
        // Field 6 may be found as one of the switches, so its group is taken if it has one; the
        // loop needs the object that holds the boxes.
        TFormulField* group = f->GroupField() ? f->GroupField() : f;
        for (int i = 0; i < group->SwitchCount(); ++i) {
            TFormulField* sw = group->GetSwitch(i);
            const bool movable = sw->SubSymbol() == u"2"_s || sw->SubSymbol() == u"3"_s;
            // Outside a joint return this locks each box, 2 and 3 included.
            sw->SetReadOnly(!(joint && movable));
        }
    }
    // The groups depend on the variant and on the partner's forms, so links from an earlier state
    // must go before new ones are added.
    ClearFieldLinks();
    const QList<int> ownData = QList<int>{1, 7} + FieldSpan(9, 21);
    if (IsTaxpayerForm()) {
        AddFieldLinks(ownData, u"1"_s);
        // The spouse's block is linked when the return is joint and the partner files no return of
        // their own. The list runs in step with ownData: 2 for 1, 7 for 7, and 22 to 34 for 9 to
        // 21, with 15 numbers in each.
        if (!PartnerFilesOwnReturn() && joint)
            AddFieldLinks(QList<int>{2, 7} + FieldSpan(22, 34), u"2"_s);
    } else {
        AddFieldLinks(ownData, u"2"_s);
    }
}

void TReturnFormulCalc::linkPit28Attachment(const TReturnModuleDef& D)
{
    int k = 0;
    QString g;
    AttachmentNumberAndGroup(AliasSymbol(), D.AttachmentTemplate, D.SpouseAttachmentTemplate, k, g);
    // The group carries no copy number, so these fields are common to the copies belonging to one
    // person.
    AddFieldLinks(FieldSpan(1, 6), g);
    if (D.LinkKind == TReturnLinkKind::Pit28A) {
        // The variant is read from the main return of the same person, not from the other
        // spouse's.
        const QString parent = g == u"1"_s ? u"PIT28_13"_s : u"PIT28_13_M"_s;
        QString variant;
        if (IsPresent(parent))
            GetTextOf(parent, 1006, variant);
        // Copy 3 of the taxpayer gets "1_NAJEM03" if field 1006 of the main return holds "N", and
        // "1_DG03" otherwise. A missing main return leaves the variant empty and so leads to
        // "_DG".
        AddFieldLinks({7, 8, 9}, g + (variant == u"N"_s ? u"_NAJEM"_s : u"_DG"_s) + twoDigits(k));
        return;
    }
    // A copy holds two blocks of the same layout, the second 42 field numbers higher. They are
    // numbered on through the copies: copy 1 has 01 and 02, copy 3 has 05 and 06.
    AddFieldLinks({8, 19, 20, 21, 22}, g + u"_SPDG"_s + twoDigits(2 * k - 1));
    AddFieldLinks({50, 61, 62, 63, 64}, g + u"_SPDG"_s + twoDigits(2 * k));
    for (int i = 0; i < 5; ++i) {
        // Each block has five pairs of fields, so a copy uses ten numbers. Copy 2 gets 11 to 15
        // for fields 9 to 18 and 16 to 20 for fields 51 to 60.
        AddFieldLinks({9 + 2 * i, 10 + 2 * i}, g + u"_WSP"_s + twoDigits(10 * k - 9 + i));
        AddFieldLinks({51 + 2 * i, 52 + 2 * i}, g + u"_WSP"_s + twoDigits(10 * k - 4 + i));
    }
}

// --- Entry pass --------------------------------------------------------------------

const TWholeZlotyRule& Pit36WholeZlotyRule()
{
    static const TWholeZlotyRule rule{
        {45, 48, 53, 59, 64, 69, 74, 79, 83, 88, 91, 96, 102, 107, 112, 117, 122, 126, 129, 130, 184},
        {129, 130},
        {83, 126},
        u"Uwaga! Zgodnie z ustawą kwoty zaliczek należy wpisywać zaokrąglone do pełnych złotych. Program umożliwia "
        u"wpisanie kwot zaliczek także z groszami (dla przypadku gdy zostały naliczone niezgodnie z ustawą !). "
        u"Należy jednak sprawdzić, czy Urząd zaakceptuje złożenie tak wypełnionego zeznania !"_s};
    return rule;
}

QList<int> WholeZlotyEntryFields(const TWholeZlotyRule& Rule, const QList<int>& More)
{
    // The lists are simply joined, so a field present in both appears twice.
    return Rule.Fields + More;
}

bool ApplyWholeZlotyRule(TPITFormulCalc* Calc, int FieldNo, const TWholeZlotyRule& Rule)
{
    if (!Calc || !Rule.Fields.contains(FieldNo))
        return false;
    QString t;
    Calc->GetText(FieldNo, t);
    // In an ordinary field of the rule "1200,00" becomes "1200", while "1200,50" stays and brings
    // the warning. A field in KeepsGrosze also enters this branch, so its ",00" is neither cut nor
    // warned about.
    if (t.endsWith(u",00"_s)) {
        if (!Rule.KeepsGrosze.contains(FieldNo))
            Calc->SetText(FieldNo, t.chopped(3));
    } else if (t.size() >= 4 && t.at(t.size() - 3) == u',' && !Rule.NoWarning.contains(FieldNo)) {
        Calc->AddMessage(1, Rule.Warning);
    }
    // True means that the field falls under the rule, even if its text was left unchanged.
    return true;
}
