/*
 * Lets a registration form follow an annual return and applies the checks that both such forms
 * share. The form's own scan must first set ReturnFound and ReturnAlias in TNipApplicationCalc,
 * since the rule for field 5 and the address copy rely on them. The office head is then brought
 * into line whenever field 5 is calculated, while the address is copied only after the user
 * answers Yes. The install functions store lambdas in the module definition, and these run later
 * on the calc they are given.
 */
#include "returns/NIP1_4Shared.h"

#include <algorithm>

#include "formengine/UCalcQueue.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UUrzedySkarbowe.h"
#include "platform/Questions.h"
#include "returns/UAttachmentModule.h"

using namespace Qt::StringLiterals;

namespace nipforms {

bool ReturnFound(TPITFormulCalc* Calc, const QString& Alias)
{
    return HasMainForm(Calc, Alias) && Calc->IsOptionSetOf(Alias, 0, {1});
}

// With a message field the text goes the usual way. Without one it reaches the error list only in
// check mode and with form data present, severity 0 as 7 and any other as 8; otherwise it is
// dropped.
void PassMessage(TPITFormulCalc* Calc, int Severity, const QString& Text)
{
    if (Calc->MessageField())
        Calc->AddMessage(Severity, Text);
    else if (Calc->IsCheckMode() && Calc->FormulData())
        Calc->FormulData()->Errors().Add(Text, Severity == 0 ? 7 : 8, CalcErrorSource);
}

QString Label(TPITFormulCalc* Calc, int FieldNo)
{
    // The bare number is the starting value, so it stands if GetFieldLabel leaves the text alone.
    QString t = QString::number(FieldNo);
    Calc->GetFieldLabel(FieldNo, t);
    return t;
}

QString Text(TPITFormulCalc* Calc, int FieldNo)
{
    return FieldText(Calc, FieldNo);
}

bool Filled(TPITFormulCalc* Calc, int FieldNo)
{
    return !FieldText(Calc, FieldNo).isEmpty();
}

bool Box(TPITFormulCalc* Calc, int FieldNo, int Box)
{
    return Calc->IsOptionSet(FieldNo, {Box});
}

bool AnyFilled(TPITFormulCalc* Calc, int First, int Last)
{
    for (int n = First; n <= Last; ++n)
        if (Filled(Calc, n))
            return true;
    return false;
}

bool IsPoland(TPITFormulCalc* Calc, int CountryField)
{
    // Letter case is ignored but the whole text must match: "Polska" passes, an empty country does
    // not, so the checks for Polish addresses stay off until a country is entered.
    return FieldText(Calc, CountryField).toUpper() == u"POLSKA"_s;
}

void AddresseeFromReturn(TPITFormulCalc* Calc, const QString& ReturnAlias, int OfficeField)
{
    const QString own = FieldText(Calc, 5);
    const QString account = AccountByTaxOfficeHead(own).left(40);
    const QString ownOffice = account.isEmpty() ? QString() : TaxOfficeByAccount(account);
    QString returnOffice;
    Calc->GetTextOf(ReturnAlias, OfficeField, returnOffice);
    // Offices are compared, not heads. Text in field 5 that leads to no account counts as an empty
    // office, so it stays when the return names no office either.
    if (ownOffice == returnOffice)
        return;
    if (returnOffice.isEmpty()) {
        Calc->SetText(5, QString());
        return;
    }
    const QString officeAccount = AccountByTaxOffice(returnOffice).left(40);
    if (officeAccount.isEmpty())
        return;
    const QString head = TaxOfficeHeadByAccount(officeAccount);
    // SetResultText takes no field number and writes to the field being calculated, so this
    // function belongs in the pass of field 5.
    if (own != head)
        Calc->SetResultText(head);
}

void CopyAddressFromReturn(TPITFormulCalc* Calc, const TAddressSource& Source)
{
    using Questions::Button;
    if (Questions::ask(u"Czy adres "_s + Source.Whose + u" jest taki jak w zeznaniu rocznym?"_s, u"Pytanie o adres"_s,
                       Button::Yes | Button::No | Button::Cancel, Button::Cancel, Questions::Kind::Question)
        != Button::Yes)
        return;
    if (Source.CountryField != 999 && Source.Found) {
        QString country;
        Calc->GetTextOf(Source.ReturnAlias, Source.CountryField, country);
        Calc->SetText(27, country);
    }
    // Field 28 takes FirstAddressField and the rest follow in step: with 13, field 28 comes from
    // 13 and field 36 from 21. Old text is overwritten, even by an empty one.
    for (int n = 28; n <= 36 && Source.Found; ++n) {
        QString text;
        Calc->GetTextOf(Source.ReturnAlias, Source.FirstAddressField + n - 28, text);
        Calc->SetText(n, text);
    }
    Questions::message(u"Przepisano adres "_s + Source.Whose + u" z zeznania rocznego."_s, u"Adres"_s,
                       Questions::Kind::Information);
    Calc->Calculate(TCalcSender(), false, false, true, false);
}

void KeepOnlyDigits(TPITFormulCalc* Calc, int FieldNo)
{
    // Read from FieldNo but written to the field being calculated, so the two must be the same.
    Calc->SetResultText(DigitsOnly(FieldText(Calc, FieldNo)));
}

bool IsOneOf(const QString& Alias, std::initializer_list<const char16_t*> List)
{
    for (const char16_t* a : List)
        if (Alias.compare(QString::fromUtf16(a), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void SexFromLetter(TPITFormulCalc* Calc, int LetterField)
{
    const QString sex = Text(Calc, LetterField);
    if (sex == u"K"_s)
        Calc->SetText(16, u"010"_s);
    else if (sex == u"M"_s)
        Calc->SetText(16, u"001"_s);
    // Emptied whatever it held, so a letter acts once and later passes leave a choice made in
    // field 16 alone.
    Calc->SetText(LetterField, QString());
}

void LinkApplicantFields(TPITFormulCalc* Calc, bool Taxpayer, bool Spouse)
{
    // Links are added once. When neither flag is set none are added, and a later call can still do
    // it.
    if (Calc->FieldLinks()->Count() != 0)
        return;
    if (Taxpayer)
        Calc->AddFieldLinks({1, 8, 9, 10, 14}, u"1"_s);
    else if (Spouse)
        Calc->AddFieldLinks({1, 8, 9, 10, 14}, u"2"_s);
}

void InstallNipApplicationDef(TAttachmentModuleDef& Def, const QString& Title, int DateField)
{
    Def.YearField = DateField;
    Def.MonthField = DateField;
    Def.Caption = [Title](TPITFormulCalc* Calc) {
        return Title + u" - "_s + FieldText(Calc, 9) + u" "_s + FieldText(Calc, 10);
    };
    Def.Catalogue = u"Rejestracyjne NIP"_s;
    Def.FormInteger = 40;
    Def.KindInteger = 2;
    Def.ChoiceTable = [](TPITFormulCalc* Calc, int FieldNo) {
        if (FieldNo != 5 && FieldNo != 7)
            return false;
        Calc->SetChoiceTable(GetTaxOfficeHeadsTable());
        return true;
    };
    Def.ScanAlways = true;
}

void CopyAddressFromFoundReturn(TNipApplicationCalc* Calc, int CountryField, int FirstAddressField, bool Spouse)
{
    TAddressSource source;
    source.Found = Calc->ReturnFound;
    source.ReturnAlias = Calc->ReturnAlias;
    source.CountryField = CountryField;
    source.FirstAddressField = FirstAddressField;
    source.Whose = Spouse ? u"małżonka"_s : u"podatnika"_s;
    CopyAddressFromReturn(Calc, source);
}

void InstallNipAddressProc(TAttachmentModuleDef& Def, const QString& Name, const TFormulFieldProc& Proc)
{
    Def.FieldProcName = [Name](TPITFormulCalc* Calc, int FieldNo) {
        // A calc of another class gets an empty name, like a form without a return.
        auto* C = dynamic_cast<TNipApplicationCalc*>(Calc);
        return C && C->ReturnFound && FieldNo >= 27 && FieldNo <= 36 ? Name : QString();
    };
    Def.FieldProcs[Name] = Proc;
}

void Msg(TPITFormulCalc* Calc, const QString& Text)
{
    Calc->AddMessage(0, Text);
}

void KeepOnlyDigitsWhileEdited(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc, std::initializer_list<int> Fields)
{
    const int F = FieldNo & 0xFFFF;
    if (Calc && F == EditedFieldNo && std::find(Fields.begin(), Fields.end(), F) != Fields.end())
        KeepOnlyDigits(Calc, F);
}

void ApplicationPassRules(TNipApplicationCalc* C, int F, const TApplicationPassRules& R, bool Spouse,
                          const std::function<int()>& OfficeField)
{
    // Field 0 is the pass start and has no text to read.
    const bool filled = F > 0 && Filled(C, F);
    if (R.NipFields.contains(F)) {
        if (filled && !CheckNIP(Text(C, F)))
            C->AddMessage(1, u"W poz"_s + R.Pos + Label(C, F) + u" wpisano błędny numer NIP."_s);
    } else if (R.BankFields.contains(F)) {
        if (filled && !CheckBankAccount(Text(C, F)))
            C->AddMessage(1, u"Numer rachunku w poz"_s + R.BankPos + Label(C, F) + u" wydaje się niepoprawny."_s);
    } else if (F == 5) {
        // OfficeField is a function so that the office field is looked up only here, once a return
        // is known to exist.
        if (C->ReturnFound)
            AddresseeFromReturn(C, C->ReturnAlias, OfficeField());
    } else if (F == 8) {
        C->CheckPesel(8, 14, true, Spouse ? u"małżonka"_s : u"podatnika"_s);
    } else if (F == 35 || F == 48) {
        // Each postal code goes with its own country: 35 with 27, 48 with 40.
        if (filled && IsPoland(C, F == 35 ? 27 : 40) && !CheckPostalCode(Text(C, F)))
            C->AddMessage(0, u"Niepoprawny kod pocztowy w poz"_s + R.Pos + Label(C, F) + u"."_s);
    }
}

}   // namespace nipforms
