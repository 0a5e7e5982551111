#pragma once
// What the two registration forms of a natural person (NIP-1 and NIP-3) do alike:
// the head of the tax office taken from the annual return, the copy of the address
// from the return, and the small readers their checks use.
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulModule.h"

struct TAttachmentModuleDef;

// The annual returns the set scan of NIP-1 and NIP-3 found, and the one the application follows.
class TNipApplicationCalc : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;

    bool ReturnFound = false;
    bool ReturnFound2 = false;
    bool Pit36Found = false, Pit36SpouseFound = false;
    bool Pit36LFound = false, Pit36LSpouseFound = false;
    bool Pit28Found = false, Pit28SpouseFound = false;
    QString ReturnAlias, Pit36Alias, Pit36LAlias, Pit28Alias;
};

namespace nipforms {

// The annual return Alias is this form's main form and is not being detached.
bool ReturnFound(TPITFormulCalc* Calc, const QString& Alias);
// A message of the pass start, before any field: on the form's own list.
void PassMessage(TPITFormulCalc* Calc, int Severity, const QString& Text);
QString Label(TPITFormulCalc* Calc, int FieldNo);
QString Text(TPITFormulCalc* Calc, int FieldNo);
bool Filled(TPITFormulCalc* Calc, int FieldNo);
bool Box(TPITFormulCalc* Calc, int FieldNo, int Box);
// Any of the fields holds text.
bool AnyFilled(TPITFormulCalc* Calc, int First, int Last);
bool IsPoland(TPITFormulCalc* Calc, int CountryField);

// Field 5: the head of the office that the return names in its field OfficeField. A
// head of another office gives way to it; an empty return office empties the field.
void AddresseeFromReturn(TPITFormulCalc* Calc, const QString& ReturnAlias, int OfficeField);

// The address procedure ("CzyAdresN1", "CzyAdresN3"): asks whether the person's
// address is the one of the annual return and copies it on Yes into fields 27 (the
// country, unless CountryField is 999) and 28 to 36 (from FirstAddressField on).
struct TAddressSource {
    bool Found = false;
    QString ReturnAlias;
    int CountryField = 999;
    int FirstAddressField = 0;
    QString Whose;
};
void CopyAddressFromReturn(TPITFormulCalc* Calc, const TAddressSource& Source);
// The same from the return the set scan found; Spouse: the application is the spouse's.
void CopyAddressFromFoundReturn(TNipApplicationCalc* Calc, int CountryField, int FirstAddressField, bool Spouse);
// The address procedure Name offered on fields 27 to 36 while a return was found.
void InstallNipAddressProc(TAttachmentModuleDef& Def, const QString& Name, const TFormulFieldProc& Proc);
// A message of severity 0 on the field being calculated.
void Msg(TPITFormulCalc* Calc, const QString& Text);

// The rules both applications apply on every pass under their own field numbers and
// texts: Pos stands between "poz" and a label, BankPos in the bank-account message.
struct TApplicationPassRules {
    QString Pos;
    QString BankPos;
    QList<int> NipFields;
    QList<int> BankFields;
};
// The NIP and bank-account fields checked, field 5 following the office of the return
// (OfficeField gives its field), field 8 the PESEL of the taxpayer or Spouse, the
// postal codes of fields 35 and 48 in Poland.
void ApplicationPassRules(TNipApplicationCalc* C, int F, const TApplicationPassRules& R, bool Spouse,
                          const std::function<int()>& OfficeField);

// Every character but the digits 0-9 dropped, as the entry pass shows it.
void KeepOnlyDigits(TPITFormulCalc* Calc, int FieldNo);
// The same for the field being edited when it is one of Fields.
void KeepOnlyDigitsWhileEdited(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc, std::initializer_list<int> Fields);

// Alias is one of List, letter case ignored.
bool IsOneOf(const QString& Alias, std::initializer_list<const char16_t*> List);
// Field 16 (the sex boxes) from the letter "K" or "M" of LetterField, which is then emptied.
void SexFromLetter(TPITFormulCalc* Calc, int LetterField);
// The NIP, PESEL, names and birth date linked with the taxpayer's ("1") or the spouse's ("2") other forms.
void LinkApplicantFields(TPITFormulCalc* Calc, bool Taxpayer, bool Spouse);
// The slots NIP-1 and NIP-3 fill alike: catalogue, kinds, the office heads as the
// choice of fields 5 and 7, the set scan on every pass.
// Title heads the caption before the person's name; DateField holds the date of the application.
void InstallNipApplicationDef(TAttachmentModuleDef& Def, const QString& Title, int DateField);

}   // namespace nipforms
