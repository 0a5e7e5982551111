#pragma once
// Small rules the return modules share: names of numbered attachments, the
// yearly employment cost limits, the 1% rounding and the rules of the OPP
// section, the joined contact text and the "PytanieOPP" field procedure.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulModule.h"
#include "foundation/UQORFields.h"
#include "returns/UOPPList.h"
#include "platform/Currency.h"

class TPITFormulCalc;
class TStringList;

// --- Featured-OPP state (written by the tax-return window from its side file) ---

// FeaturedOPPKRS and FeaturedOPPOnly live with the OPP list (UOPPList.h).
extern bool OPPFieldsLocked;
extern bool OPPMinimumAmountSet;
// The smallest 1% amount for which the hint about a larger amount is given.
extern Currency OPPMinimumAmount;

// --- Templates of numbered attachments ---

// Result := Template with its first "%n" (any case) replaced by N in decimal.
void FormatSymbolNumber(const QString& Template, int N, QString& Result);
// With a "%s" (any case) its first one becomes the letter with code 64 + N;
// otherwise as FormatSymbolNumber.
void FormatSymbolNumberOrLetter(const QString& Template, int N, QString& Result);

// --- Field texts ---

// The text of field N of the form of Alias.
QString FieldTextOf(TPITFormulCalc* Calc, const QString& Alias, int N);
// The label of field N, its number when there is no calculation.
QString FieldLabelOf(TPITFormulCalc* Calc, int N);
// Value written as the form writes amounts.
QString AmountText(TPITFormulCalc* Calc, Currency Value);

// --- Amounts ---

// Kind 1 one employment, 2 several at once, 3 one with the workplace outside
// the place of residence, 4 several such; zero for any other kind or year.
Currency GetEmploymentCostLimit(int Kind, int Year);
// The kind whose limit holds for the costs of the kinds in Kinds (bit K-1 for kind K):
// one kind its own; more kinds are several employments, with commuting when any is.
// Zero for none.
int EmploymentCostKindOf(unsigned Kinds);
// Costs of one person filed under more than one kind: names the positions by Labels
// and the limit applied (its description and amount, the amount left out when empty).
QString SeveralEmploymentCostKindsMessage(const QStringList& Labels, const QString& Limit, const QString& Amount);
// Written with three decimals (rounded half away from zero), then cut after the
// first one: 12.3456 gives 12.3, 12.3996 gives 12.4.
Currency RoundDownToTenGrosze(Currency Amount);
// 1 January 2007, the date a return's year field takes when it has none.
double FirstOf2007();
// V, or zero when V is below zero.
Currency AtLeastZero(Currency V);
// Field N holds a number typed with a minus, by the rule of every typed position. Whatever
// the calculation reads there, the person typed it, and is told of its sign rather than
// that nothing was typed.
bool TypedBelowZero(TPITFormulCalc* Calc, int N);
// The option boxes Boxes as a switch set.
TSwitchSet OptionSet(std::initializer_list<int> Boxes);
// V without its sign.
Currency AbsOf(Currency V);
// Half of a work amount, ties to the even neighbour.
Currency HalvedToEven(Currency V);
// 1% of Tax, the largest amount that may be passed to an OPP.
Currency OPPOnePercent(Currency Tax);
// A partnership share in percent as its field shows it once typed: two decimals, the
// third only when it is not 0, with "," as the decimal separator (12.5 gives "12,50",
// 33.333 gives "33,333").
QString ShareText(long double Share);

// The OPP index (KRS ↔ name) is the OPP list's: UOPPList.h.

// --- Rules called from the modules' main procedures ---

void ApplyOPPRules(TPITFormulCalc* Calc, int Changed, int Focused, int NameField, int KRSField, int AmountField,
                   int TaxField, int RequestField);
void BuildOPPContactText(TPITFormulCalc* Calc, int Changed, int Focused, int TargetField, int FirstContactField);

// --- Field procedure ---

// The address of the page about public-benefit organisations.
QString OPPInfoPageURL();
// Reminds of the 1% and offers the page; the shell's result on Yes, else the answer.
int PytanieOPP(THostQueryProc Query, void* Reserved, int FieldNo, const THostQueryHandler& Handler, int Reserved2);
// Fields First..Last := the texts of From (this form when empty) from FirstFrom on.
void CopyFieldTexts(TPITFormulCalc* C, const QString& From, int FirstFrom, int First, int Last);
// The NIP form of Alias holds an address (fields 28 to 36).
bool HasNipAddressText(TPITFormulCalc* C, const QString& Alias);
// Asks whether the address of Whose on 31 December was the one of the NIP form.
bool AskNipAddress(const QString& Whose);
// A procedure that shows Text under "UWAGA!".
TFormulFieldProc InformationProc(const QString& Text);
// Adds the shared field procedures to a module's own map.
void AddSharedFieldProcs(TFormulFieldProcMap& Procs);

// --- Set-scan helpers of the returns ---

// The manager's calculating flag is off while a return decides its role, so the choices of
// the other returns are read as they stand; it comes back on every way out.
class TNoFieldUpdate {
public:
    explicit TNoFieldUpdate(TFormulCalcManager* Manager);
    ~TNoFieldUpdate();
    TNoFieldUpdate(const TNoFieldUpdate&) = delete;
    TNoFieldUpdate& operator=(const TNoFieldUpdate&) = delete;

private:
    QPointer<TFormulCalcManager> m_Manager;
    bool m_Saved = false;
};

// Whether the field being edited in the document of Alias is FieldNo.
bool EditedFieldIs(TPITFormulCalc* Calc, const QString& Alias, int FieldNo);
// Exists and present (its first switch set) for one alias looked up in the whole set.
void LookUpForm(TPITFormulCalc* Calc, const QString& Alias, bool& Exists, bool& IsPresent);
// The same among the form's attached sub-forms.
void LookUpSubForm(TPITFormulCalc* Calc, const QString& Alias, bool& Exists, bool& IsPresent);

// --- Field procedures ---

// The set scan on demand, leaving the engine's request flag as it was.
void RescanSetNow(TPITFormulCalc* Calc);
// A whole recalculation after a field procedure changed fields; the field
// update is closed also when the pass fails.
void RecalculateInFieldUpdate(TPITFormulCalc* Calc);

// --- Messages of the attachments ---

// A message of a pass start, before any field: on the form's own list.
void AttachmentPassMessage(TPITFormulCalc* Calc, int Severity, const QString& Text);
