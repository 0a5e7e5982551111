/*
 * Places a PIT/O attachment within the set of returns and fills in the definition through which
 * its module is used. ScanPitOSet finds out whose attachment the form is, its number and its
 * parent return, and leaves the answers in the calculation object. The field links, the tab order
 * and CalcPITO all read those flags, so their results are only as current as the last scan.
 * FollowOwnRules and StandsAsAliasSays work on the form data instead and do not rely on the scan.
 * InstallPITO_15Module hands all of these over together with the field tables.
 */
#include "returns/PITO_15.h"

#include <algorithm>

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"
#include "returns/PITO_15Rehabilitacja.h"
#include "returns/RehabilitacyjneField_Frame.h"
#include "returns/UForm_KalkulatorUlgiNaDzieci.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// The index in this array is the kind of attachment: 0 and 1 go with PIT-36 or PIT-37, 2 and 3
// with PIT-28, and the odd ones are the spouse's. ScanPitOSet and the kinds table in
// StandsAsAliasSays both depend on this order. The attachment number replaces %n, so PITO_M_Z%n
// with 2 gives PITO_M_Z2.
const QString kTemplates[] = {u"PITO_Z%n"_s, u"PITO_M_Z%n"_s, u"PITO_28_Z%n"_s, u"PITO_28_MAL_Z%n"_s};

// Null comes back for a null pointer and for any other calculation class, and the callers leave
// early on it.
TPolaFormulPITO_15* pitOOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulPITO_15*>(Calc);
}

QString alias1(const QString& Template)
{
    QString alias;
    FormatSymbolNumber(Template, 1, alias);
    return alias;
}

// ReturnAlias is in the set and holds SubAlias among its attachments.
bool returnHolds(TPITFormulCalc* Calc, const QString& ReturnAlias, const QString& SubAlias)
{
    auto* ret = dynamic_cast<TPITFormulCalc*>(Calc->FindCalcByAlias(ReturnAlias));
    return ret && HasSubForm(ret, SubAlias);
}

// Field 9 is repeated only when it differs from field 5, ignoring case. When the two agree, field
// 10 follows directly, so a shared surname is written once.
QString caption(TPITFormulCalc* Calc)
{
    const QString head = u"PIT/O nr "_s + FieldText(Calc, 4) + u", "_s + FieldText(Calc, 5) + u" "_s + FieldText(Calc, 6) + u" "_s;
    if (FieldText(Calc, 5).toUpper() != FieldText(Calc, 9).toUpper())
        return head + FieldText(Calc, 9) + u" "_s + FieldText(Calc, 10);
    return head + FieldText(Calc, 10);
}

// Sub-fields stand ahead of the position worked out from them, such as 251 and 351 before 51, or
// 213 before 13. Part D comes before 13 to 16, which are summed from it, and 4 before 3, because
// the year depends on the attachment number.
const std::vector<TFieldRange> kFieldOrder{
    {1, 2},     {4, 4},     {3, 3},     {5, 12},    {42, 50},   {53, 61},   {251, 251}, {351, 351}, {51, 51},
    {252, 252}, {352, 352}, {52, 61},   {262, 262}, {362, 362}, {62, 62},   {263, 263}, {363, 363}, {63, 63},
    {213, 213}, {13, 13},   {214, 214}, {14, 20},   {221, 221}, {21, 21},   {22, 34},   {235, 236}, {35, 41}};

// Positions 13 to 16 come last, after part D, since their amounts are derived from what is entered
// there. Positions 44 and 55 are not in the list.
std::vector<std::uint16_t> tabOrder()
{
    std::vector<std::uint16_t> list;
    const auto span = [&list](int First, int Last) {
        for (int n = First; n <= Last; ++n)
            list.push_back(std::uint16_t(n));
    };
    span(1, 12);
    span(17, 43);
    span(45, 54);
    span(56, 63);
    span(13, 16);
    return list;
}

// A row gives the position, the number of the field shown, its label and its caption; a position
// with sub-fields also has a row of its own. Sub-fields are numbered 200 or 300 above their
// position, and the calculation counts on that distance: 51 is the sum of 251 and 351.
std::vector<TRTabPodpol> subFields()
{
    static const TSubFieldRow rows[] = {
        {13, 213, u"13a", u"13a. Darowizny podatnika, o których mowa w art.26 ust.1 pkt 9 ustawy"},
        {13, 13, u"13", u"13. Darowizny podatnika - nie może przekroczyć kwoty stanowiącej 6% dochodu"},
        {14, 214, u"14a", u"14a. Darowizny małżonka, o których mowa w art.26 ust.1 pkt 9 ustawy"},
        {14, 14, u"14", u"14. Darowizny małżonka - nie może przekroczyć kwoty stanowiącej 6% dochodu"},
        {21, 221, u"21a",
         u"21a. Wydatki (wpisz całą kwotę) podatnika z tytułu użytkowania sieci Internet / w lokalu (budynku) "
         u"będącym miejscem zamieszkania podatnika"},
        {21, 21, u"21", u"21. Wydatki podatnika ponoszone z tytułu użytkowania sieci Internet / do wysokości 760 zł rocznie"},
        {22, 222, u"22a",
         u"22a. Wydatki (wpisz całą kwotę) małżonka z tytułu użytkowania sieci Internet / w lokalu (budynku) "
         u"będącym miejscem zamieszkania małżonka"},
        {22, 22, u"22", u"22. Wydatki małżonka ponoszone z tytułu użytkowania sieci Internet / do wysokości 760 zł rocznie"},
        {35, 235, u"35a",
         u"35a. Maksymalna kwota ulgi podatnika z tytułu wychowywania dzieci. / Do jej obliczenia możesz użyć "
         u"kalkulator - naciśnij przycisk [!]"},
        {35, 35, u"35", u"35. Kwota ulgi podatnika z tytułu wychowywania dzieci - możliwa do odliczenia"},
        {36, 236, u"36a",
         u"36a. Maksymalna kwota ulgi małżonka z tytułu wychowywania dzieci. / Do jej obliczenia możesz użyć "
         u"kalkulator - naciśnij przycisk [!]"},
        {36, 36, u"36", u"36. Kwota ulgi małżonka z tytułu wychowywania dzieci - możliwa do odliczenia"},
        {51, 251, u"51a", u"51a. Kwota przekazanej darowizny podatnika, o której mowa w art.26 ust.1 pkt 9 ustawy"},
        {51, 351, u"51b", u"51b. Kwota przekazanej darowizny podatnika wynikająca z odrębnych ustaw (bez limitu)"},
        {52, 252, u"52a", u"52a. Kwota przekazanej darowizny małżonka, o której mowa w art.26 ust.1 pkt 9 ustawy"},
        {52, 352, u"52b", u"52b. Kwota przekazanej darowizny małżonka wynikająca z odrębnych ustaw (bez limitu)"},
        {62, 262, u"62a", u"62a. Kwota przekazanej darowizny podatnika, o której mowa w art.26 ust.1 pkt 9 ustawy"},
        {62, 362, u"62b", u"62b. Kwota przekazanej darowizny podatnika wynikająca z odrębnych ustaw (bez limitu)"},
        {63, 263, u"63a", u"63a. Kwota przekazanej darowizny małżonka, o której mowa w art.26 ust.1 pkt 9 ustawy"},
        {63, 363, u"63b", u"63b. Kwota przekazanej darowizny małżonka wynikająca z odrębnych ustaw (bez limitu)"},
    };
    return SubFieldTable(rows);
}

// The spouse's columns are not used: the parent is PIT-28, or a PIT-36 or PIT-37 filed alone.
bool noSpouseColumn(const TPolaFormulPITO_15* C)
{
    // An attachment without a parent return gives false here, so its spouse fields stay within
    // reach of the Tab key.
    return C->ParentIs28 || ((C->ParentIs36 || C->ParentIs37) && !C->Joint);
}

TSwitchSet excludedFromTabOrder(TPITFormulCalc* Calc)
{
    TSwitchSet set;
    TPolaFormulPITO_15* C = pitOOf(Calc);
    if (!C)
        return set;
    // These are the fields of the spouse's column together with the spouse's identification and
    // the spouse's donation amounts in part D, 52 and 63.
    if (noSpouseColumn(C))
        for (int n : {2, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 27, 29, 31, 33, 36, 39, 41, 52, 63})
            set.set(std::size_t(n));
    // A later attachment carries only part D. With number 2 under a joint return, 1, 2, 4 and the
    // fields from 42 on remain; 3 and 5 to 41 are skipped.
    if (C->GetInteger(4) > 1) {
        set.set(3);
        for (int n = 5; n <= 41; ++n)
            set.set(std::size_t(n));
    }
    return set;
}

}   // namespace

// --- Calculation object -------------------------------------------------------------------

void TPolaFormulPITO_15::ResetState()
{
    TPITFormulCalc::ResetState();
    // With the flag down, parentTax reads the return again in the next round; the old amount in
    // TaxForChildRelief is not used until then.
    TaxComputed = false;
}

void TPolaFormulPITO_15::SetupFieldLinks()
{
    // Existing links are kept while Joint is the same as when they were built. A change of Joint
    // moves the spouse fields in or out, so the links are then built anew.
    if (FieldLinks()->Count() != 0 && Joint == LinkedJoint)
        return;
    ClearFieldLinks();
    // Only the first attachment has part A filled, so the later ones link just the NIP fields 1
    // and 2.
    const bool first = AttNo == 1;
    const QList<int> own = first ? QList<int>{1, 5, 6, 7, 8} : QList<int>{1};
    const QList<int> spouse = first ? QList<int>{2, 9, 10, 11, 12} : QList<int>{2};
    if (IsTaxpayerAtt) {
        AddFieldLinks(own, u"1"_s);
        if (!Spouse36 && !Spouse37) {
            // An unticked position 6 already makes Joint true. When the spouse has a PIT-28 in the
            // set that is not enough: box 2 or 3 has to be ticked before the spouse's fields are
            // linked.
            const bool spouseAlone = Spouse28 && !IsOptionSetOf(ParentAlias, 6, {2, 3});
            if (!spouseAlone && Joint)
                AddFieldLinks(spouse, u"2"_s);
        }
    } else if (IsSpouseAtt || IsSpouse28Att) {
        // On the spouse's own attachment the main fields 1 and 5 to 8 describe the spouse, hence
        // the link to person 2.
        AddFieldLinks(own, u"2"_s);
    } else if (IsTaxpayer28Att) {
        AddFieldLinks(own, u"1"_s);
    }
    LinkedJoint = Joint;
}

QList<TCustomFormulCalc::TOwnRuleValue> TPolaFormulPITO_15::FollowOwnRules()
{
    QList<TOwnRuleValue> followed;
    TFormulData* doc = FormulData();
    if (!doc)
        return followed;
    for (int position : {17, 18}) {
        // No total means there are no rehabilitation items to follow, and the position is left as
        // it was given.
        const std::optional<Currency> total = RehabilitacjaTotal(*doc, position);
        TFormulField* f = total ? doc->FindField(QString::number(position)) : nullptr;
        if (!f)
            continue;
        // Nothing deducted leaves the position empty, as the panel leaves it.
        const bool same = total->isZero() ? f->GetValueText().isEmpty()
                                          : !f->HasUnreadableValue() && !f->GetValueText().isEmpty()
                                                && f->GetAmount() == *total;
        // A zero total matches only an empty position, so an entered "0,00" is cleared and
        // reported. An unreadable value never matches a total other than zero and is replaced.
        if (same)
            continue;
        // The text has to be taken before the field is overwritten, as the caller gets the
        // replaced value back.
        QString given = f->GetValueText();
        if (total->isZero())
            f->SetValue(QString());
        else
            f->SetAmount(*total);
        // Left out, the position is only filled in: nothing given is replaced.
        if (given.isEmpty())
            continue;
        const int base = RehabilitacjaItemBase(position);
        followed.append({f, std::move(given),
                         u"z wydatków na cele rehabilitacyjne podanych w poz. %1-%2"_s.arg(base).arg(
                             base + RehabilitacjaItemCount - 1)});
    }
    return followed;
}

bool TPolaFormulPITO_15::StandsAsAliasSays(const TFormulData& Main, QString& Alias)
{
    // Cleared before any return, so a filled Alias means that another name is proposed. For
    // example, PITO_M_Z2 under a PIT36_12 filed alone, with no spouse's return in the set, gives
    // false and the alias PITO_Z2.
    Alias.clear();
    // Each kind's returns, and the kind of the other person under the same returns.
    struct TKind {
        QStringList Returns;
        int Other;
    };
    // The rows follow the order of kTemplates, and Other is an index into this same table. The two
    // tables must be changed together.
    static const TKind kinds[] = {{{u"PIT36_12"_s, u"PIT37_12"_s}, 1},
                                  {{u"PIT36_12_M"_s, u"PIT37_12_M"_s}, 0},
                                  {{u"PIT28_13"_s}, 3},
                                  {{u"PIT28_13_M"_s}, 2}};
    const TFormulData* own = FormulData();
    if (!own)
        return true;
    // A kind still at -1 after the search means the alias is none of the PIT/O names from 1 to 20;
    // the form is then left alone.
    int kind = -1, number = 0;
    for (int k = 1; k <= 20 && kind < 0; ++k)
        for (int t = 0; t < 4 && kind < 0; ++t) {
            QString alias;
            FormatSymbolNumber(kTemplates[t], k, alias);
            if (own->GetAlias().compare(alias, Qt::CaseInsensitive) == 0) {
                kind = t;
                number = k;
            }
        }
    // Only the other person's return of the same sort counts against the alias. A PIT/O for PIT-28
    // under a PIT-36 is not judged here and gets true.
    const QString main = Main.GetAlias();
    if (kind < 0 || kinds[kind].Returns.contains(main, Qt::CaseInsensitive)
        || !kinds[kinds[kind].Other].Returns.contains(main, Qt::CaseInsensitive))
        return true;
    // Under the other person's return. A return filed alone has no one else's PIT/O: when
    // the set holds no return of the person the alias names, this one is the return's own.
    bool joint = false;
    // The joint filing box is looked up for PIT-36 and PIT-37 only; under a PIT-28 joint stays
    // false.
    if (kind < 2) {
        const TFormulField* box = Main.FindField(u"6"_s);
        const TFormulField* boxes = box && box->GroupField() ? box->GroupField() : box;
        const TSwitchSet set = boxes ? boxes->GetSetValue() : TSwitchSet();
        // With nothing ticked the return counts as joint, as in ScanPitOSet: an empty set gives
        // true, box 1 or 4 alone gives false.
        joint = set.test(2) || set.test(3) || !(set.test(1) || set.test(4));
    }
    bool namedPerson = false;
    if (const TFormulDataList* list = Main.DataList())
        for (const QString& ret : kinds[kind].Returns)
            namedPerson = namedPerson || list->FindByAlias(ret) != nullptr;
    // Under a joint return, or with the named person's return in the set, the mismatch is still
    // answered with false, but no new name is offered.
    if (!joint && !namedPerson)
        FormatSymbolNumber(kTemplates[kinds[kind].Other], number, Alias);
    return false;
}

// --- Set scan -------------------------------------------------------------------------------

void ScanPitOSet(TPITFormulCalc* Calc)
{
    TPolaFormulPITO_15* C = pitOOf(Calc);
    if (!C)
        return;
    // Reading the other forms may calculate their fields, and they read this one:
    // what this form answers meanwhile rests on the last scan, never on half of this one.
    struct {
        QString ParentAlias, AttTemplate;
        int AttNo = 0, AttCount = 0;
        // The flags without an initial value are assigned on every path below; the others are set
        // only in some branches and need their false.
        bool IsTaxpayerAtt, IsSpouseAtt, IsTaxpayer28Att, IsSpouse28Att;
        bool ParentIs36 = false, ParentIs37 = false, ParentIs28 = false;
        bool Spouse36, Spouse37, Spouse28, HasSSER = false, HasSSERSpouse = false;
        bool First28Has1, FirstM28Has1, First36Has1, FirstM36Has1, Joint = false;
    } s;
    int kind = -1;
    FindAttachmentNumber(C, kTemplates, 20, s.AttNo, kind);
    s.IsTaxpayerAtt = kind == 0;
    s.IsSpouseAtt = kind == 1;
    s.IsTaxpayer28Att = kind == 2;
    s.IsSpouse28Att = kind == 3;
    s.AttTemplate = kind >= 0 ? kTemplates[kind] : QString();
    if (kind >= 0)
        s.AttCount = CountAttachments(C, s.AttTemplate, 20);

    s.Spouse36 = ReturnPresent(C, u"PIT36_12_M"_s);
    s.Spouse37 = ReturnPresent(C, u"PIT37_12_M"_s);
    s.Spouse28 = ReturnPresent(C, u"PIT28_13_M"_s);
    // When both a PIT-36 and a PIT-37 are in the set, both flags are true and ParentAlias ends as
    // the PIT-37, because it is tested last. TCtx::Is36 follows the same preference.
    if (s.IsTaxpayerAtt) {
        if ((s.ParentIs36 = ReturnPresent(C, u"PIT36_12"_s)))
            s.ParentAlias = u"PIT36_12"_s;
        if ((s.ParentIs37 = ReturnPresent(C, u"PIT37_12"_s)))
            s.ParentAlias = u"PIT37_12"_s;
    } else if (s.IsSpouseAtt) {
        if ((s.ParentIs36 = s.Spouse36))
            s.ParentAlias = u"PIT36_12_M"_s;
        if ((s.ParentIs37 = s.Spouse37))
            s.ParentAlias = u"PIT37_12_M"_s;
    } else if (s.IsTaxpayer28Att) {
        if ((s.ParentIs28 = ReturnPresent(C, u"PIT28_13"_s)))
            s.ParentAlias = u"PIT28_13"_s;
    } else if (s.IsSpouse28Att) {
        if ((s.ParentIs28 = s.Spouse28))
            s.ParentAlias = u"PIT28_13_M"_s;
    }

    // HasSSER concerns the person in the main column. On the spouse's attachment that is the
    // spouse, so SSER_MAL is looked up for it there.
    if (s.IsTaxpayerAtt && s.ParentIs36) {
        s.HasSSER = FormExists(C, u"SSER"_s);
        s.HasSSERSpouse = FormExists(C, u"SSER_MAL"_s);
    } else if (s.IsSpouseAtt && s.ParentIs36) {
        s.HasSSER = FormExists(C, u"SSER_MAL"_s);
    }

    // Else is tried only if Return is not in the set, not when Return merely lacks the attachment.
    // The first attachment must hang under the chosen return and have option 1 of field 0 set.
    const auto firstOf = [C](const QString& Return, const QString& Else, const QString& Template) {
        const QString a = alias1(Template);
        const QString ret = FormExists(C, Return) ? Return : Else;
        return !ret.isEmpty() && returnHolds(C, ret, a) && C->IsOptionSetOf(a, 0, {1});
    };
    s.First28Has1 = firstOf(u"PIT28_13"_s, QString(), kTemplates[2]);
    s.FirstM28Has1 = firstOf(u"PIT28_13_M"_s, QString(), kTemplates[3]);
    s.First36Has1 = firstOf(u"PIT36_12"_s, u"PIT37_12"_s, kTemplates[0]);
    s.FirstM36Has1 = firstOf(u"PIT36_12_M"_s, u"PIT37_12_M"_s, kTemplates[1]);

    // ParentAlias must be known by now, as position 6 is read from that return. With none of the
    // four boxes ticked, the negated second test makes the filing joint.
    if (s.ParentIs36 || (s.ParentIs37 && s.IsTaxpayerAtt))
        s.Joint = C->IsOptionSetOf(s.ParentAlias, 6, {2, 3}) || !C->IsOptionSetOf(s.ParentAlias, 6, {1, 2, 3, 4});

    // From here on only plain assignments follow, so no other form can read the object half
    // updated.
    C->ParentAlias = s.ParentAlias;
    C->AttTemplate = s.AttTemplate;
    C->AttNo = s.AttNo;
    C->AttCount = s.AttCount;
    C->IsTaxpayerAtt = s.IsTaxpayerAtt;
    C->IsSpouseAtt = s.IsSpouseAtt;
    C->IsTaxpayer28Att = s.IsTaxpayer28Att;
    C->IsSpouse28Att = s.IsSpouse28Att;
    C->ParentIs36 = s.ParentIs36;
    C->ParentIs37 = s.ParentIs37;
    C->ParentIs28 = s.ParentIs28;
    C->Spouse36 = s.Spouse36;
    C->Spouse37 = s.Spouse37;
    C->Spouse28 = s.Spouse28;
    C->HasSSER = s.HasSSER;
    C->HasSSERSpouse = s.HasSSERSpouse;
    C->First28Has1 = s.First28Has1;
    C->FirstM28Has1 = s.FirstM28Has1;
    C->First36Has1 = s.First36Has1;
    C->FirstM36Has1 = s.FirstM36Has1;
    C->HasParent = s.ParentIs36 || s.ParentIs37 || s.ParentIs28;
    C->Joint = s.Joint;
}

// --- Entry pass -----------------------------------------------------------------------------

void PitOEntryProc(int FieldNo, int, TPITFormulCalc* Calc)
{
    // The sub-fields above 200 are outside this range and are not emptied here; their own rules in
    // the calculation deal with a later attachment.
    if (!Calc || !(FieldNo == 3 || (FieldNo >= 5 && FieldNo <= 41)))
        return;
    if (Calc->GetInteger(4) > 1)
        Calc->SetResultText(QString());
}

// The raw unit is a ten-thousandth of a zloty, so 11450800 stands for 1145,08 zł. Two children
// give 22901600, which is 2290,16 zł. The count is widened to 64 bits before the multiplication,
// which keeps a large one from overflowing.
Currency PitOChildLimit(int Children)
{
    // A count below none is none: a limit below zero would turn the relief into a surcharge.
    return Currency::fromRaw(qint64(std::max(Children, 0)) * 11450800);
}

// --- Module -----------------------------------------------------------------------------------

void InstallPITO_15Module(TAttachmentModuleDef& Def)
{
    Def.UnitName = u"PITO_15"_s;
    Def.ShortName = u"PITO"_s;
    Def.ShortTitle = u"PIT/O(15)(za 2007)"_s;
    Def.OfficialName = u"Informacja o odliczeniach od dochodu (przychodu) i od podatku w roku podatkowym"_s;
    Def.FormInteger = -150;
    Def.KindInteger = 3;
    Def.FlagA = true;
    Def.YearField = 3;
    Def.Caption = caption;
    Def.FieldOrder = kFieldOrder;
    Def.TabOrder = tabOrder();
    Def.ExcludedFromTabOrder = excludedFromTabOrder;
    Def.SubFields = subFields();
    Def.SetScan = ScanPitOSet;
    Def.CalcProc = CalcPITO;
    Def.EntryProc = PitOEntryProc;
    Def.CalcClass = FormulCalcClassOf<TPolaFormulPITO_15>();
    // The items behind position 17 are 840 to 855, and those behind position 18 are 860 to 875.
    // The group caps in rehabilitationChecks use offsets 13 to 15 of each block.
    for (int n = 840; n <= 855; ++n)
        Def.AmountFields << n;
    for (int n = 860; n <= 875; ++n)
        Def.AmountFields << n;
    Def.FrameFields = {17, 18};

    // The calculator learns whether the return is joint; any other calculation class counts as not
    // joint.
    Def.FieldProcs[u"KalkulatorUlgiNaDzieci"_s] = KalkulatorUlgiNaDzieciProc([](TPITFormulCalc* C) {
        const auto* pito = dynamic_cast<const TPolaFormulPITO_15*>(C);
        return pito && pito->Joint;
    });
    Def.MakeFrame = CreateRehabilitacyjneFrame;
    // The list is copied into the lambda, so FrameFields has to be filled before this line.
    Def.MakeFrameFields = [positions = Def.FrameFields](TFormulData* Doc) {
        for (int position : positions)
            MakeRehabilitacjaFields(Doc, position);
    };
    // FieldProcName keeps a pointer into Def, so Def must outlive it and stay at the same address.
    // Going through the pointer lets it see entries added or removed later.
    const TFormulFieldProcMap* procs = &Def.FieldProcs;
    Def.FieldProcName = [procs](TPITFormulCalc*, int FieldNo) {
        static const QList<int> childFields{34, 35, 36, 235, 236};
        const QString name = u"KalkulatorUlgiNaDzieci"_s;
        return childFields.contains(FieldNo) && procs->count(name) ? name : QString();
    };
}
