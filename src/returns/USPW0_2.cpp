/*
 * Fills in and checks a tax transfer or payment slip, either from a return in the same set or from
 * what the user typed. ScanUSPWSet stores the alias and table row of a matching return in the
 * calculation object; CalcUSPW then computes one field per call and reads that pair through
 * mainField and mainText. Mode and FullWords, kept in fields 900 and 901 and in the application
 * parameters, decide whether field 6 holds an account or the amount in words. USPWEntryProc lays
 * the values out over the parts of the slip, and InstallUSPWModule hands these functions to the
 * engine.
 */
#include "returns/USPW0_2.h"

#include <QDate>

#include <cmath>

#include "formengine/UAmountWords.h"
#include "formengine/UDataText.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UUrzedySkarbowe.h"
#include "formview/UFormulEditManager.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "returns/UAttachmentModule.h"
#include "returns/UFrame_KwotaField.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// Characters in one name line. A text of up to 54 wraps over two such lines; from 55 on it moves
// to the long-name lines (21, 22, 27, 28).
constexpr int kLine = 27;

// One return form the slip can follow; both aliases share the same field numbers. 999 stands for a
// field without a source in that form. Address is the first of six consecutive fields, read in the
// order street, house, flat, town, code, post office.
struct TMainRow {
    const char16_t* Alias;
    const char16_t* SpouseAlias;
    int Office, Amount, Surname, FirstName, Address, Year, Pesel;
};

// Row positions carry meaning: formSymbolOfRow maps ranges of them to a symbol, and the count 29
// is written out in mainField, ScanUSPWSet and CalcUSPW. Inserting a row means moving those bounds
// as well. For example PIT37_3 is row 15 counted from 1, hence the bound 14 for PIT-36.
const TMainRow kMainRows[] = {
    {u"PIT28_8", nullptr, 5, 79, 6, 7, 13, 4, 999},
    {u"PIT28_9", nullptr, 5, 75, 6, 7, 13, 4, 999},
    {u"PIT28_10", nullptr, 5, 106, 6, 7, 13, 4, 999},
    {u"PIT28_11", u"PIT28_11_M", 5, 109, 6, 7, 13, 4, 999},
    {u"PIT28_12", u"PIT28_12_M", 5, 109, 6, 7, 13, 4, 999},
    {u"P28_12B", u"PIT28_12B_M", 5, 109, 6, 7, 13, 4, 999},
    {u"PIT28_13", u"PIT28_13_M", 5, 109, 7, 8, 15, 4, 10},
    {u"PIT36_3", nullptr, 7, 199, 12, 13, 18, 5, 999},
    {u"PIT36_5", nullptr, 7, 202, 12, 13, 18, 5, 999},
    {u"PIT36_7", nullptr, 7, 198, 12, 13, 18, 5, 999},
    {u"PIT36_8", u"PIT36_8_M", 7, 187, 9, 10, 15, 5, 999},
    {u"PIT36_9", u"PIT36_9_M", 7, 189, 9, 10, 15, 5, 999},
    {u"PIT36_10", u"PIT36_10_M", 7, 189, 9, 10, 15, 5, 999},
    {u"PIT36_12", u"PIT36_12_M", 7, 199, 9, 10, 16, 5, 12},
    {u"PIT37_3", nullptr, 7, 122, 12, 13, 18, 5, 999},
    {u"PIT37_5", nullptr, 7, 124, 12, 13, 18, 5, 999},
    {u"PIT37_7", nullptr, 7, 126, 12, 13, 18, 5, 999},
    {u"PIT37_8", u"PIT37_8_M", 7, 114, 9, 10, 15, 5, 999},
    {u"PIT37_9", u"PIT37_9_M", 7, 114, 9, 10, 15, 5, 999},
    {u"PIT37_10", u"PIT37_10_M", 7, 114, 9, 10, 15, 5, 999},
    {u"PIT37_12", u"PIT37_12_M", 7, 114, 9, 10, 16, 5, 12},
    {u"PIT36L_1", u"PIT36L_1_M", 5, 48, 7, 8, 13, 4, 999},
    {u"PIT36L_2", u"PIT36L_2_M", 5, 50, 7, 8, 13, 4, 999},
    {u"PIT36L_3", u"PIT36L_3_M", 5, 50, 7, 8, 13, 4, 999},
    {u"PIT36L_4", u"PIT36L_4_M", 5, 63, 7, 8, 14, 4, 10},
    {u"PIT38_1", u"PIT38_1_M", 5, 31, 7, 8, 13, 4, 999},
    {u"PIT38_2", u"PIT38_2_M", 5, 37, 7, 8, 13, 4, 999},
    {u"PIT38_3", u"PIT38_3_M", 5, 37, 7, 8, 13, 4, 999},
    {u"PIT38_4", u"PIT38_4_M", 5, 43, 7, 8, 14, 4, 10},
};

// Takes the 1-based MainIndex, not an array index; each bound is the last row of its form in
// kMainRows. An index of 0 would come out as PIT-28, so call it only when a return was found.
QString formSymbolOfRow(int Row)
{
    if (Row <= 7)
        return u"PIT-28"_s;
    if (Row <= 14)
        return u"PIT-36"_s;
    if (Row <= 21)
        return u"PIT-37"_s;
    if (Row <= 25)
        return u"PIT-36L"_s;
    return u"PIT-38"_s;
}

// Gives nullptr when the object is of another calculation class; the engine-facing functions here
// test for that and return without doing anything.
TPolaformulUSPW_2* uspwOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaformulUSPW_2*>(Calc);
}

// Removes each character of Chars wherever it stands in S, not the sequence as a whole: "12-34 5"
// without " -" becomes "12345".
QString without(QString S, const QString& Chars)
{
    for (QChar c : Chars)
        S.remove(c);
    return S;
}

// Line breaks are joined before the length is measured, so the line-splitting functions count the
// text as it will be printed.
QString cleanUpper(const QString& S)
{
    return JoinLineBreaks(S).toUpper();
}

// The message has to be added first, because MoveLastMessage attaches the latest one to a field.
// FieldNo 0 leaves it unattached.
void message(TPITFormulCalc* C, int Severity, const QString& Text, int FieldNo = 0)
{
    C->AddMessage(Severity, Text);
    if (FieldNo)
        C->MoveLastMessage(FieldNo);
}

// The return's field of the main-form table for this order; 999 without a return.
int mainField(const TPolaformulUSPW_2* C, int TMainRow::*Column)
{
    // The index is checked before it is used on the table, since MainIndex is 0 when the scan
    // found no return.
    if (C->MainAlias.isEmpty() || C->MainIndex < 1 || C->MainIndex > 29)
        return 999;
    return kMainRows[C->MainIndex - 1].*Column;
}

// Gives an empty text for 999, so callers can treat a field the form lacks like one left blank.
QString mainText(TPolaformulUSPW_2* C, int FieldNo)
{
    QString t;
    if (FieldNo != 999)
        C->GetTextOf(C->MainAlias, FieldNo, t);
    return t;
}

// Fields 1 and 2 are joined without a separator, because field 2 is the second line of the same
// name.
QString caption(TPITFormulCalc* C, bool Short)
{
    const QString head = Short ? u"PRZELEW/WPŁATA - "_s : u"USPW - "_s;
    const QString sep = Short ? u" "_s : u", "_s;
    return head + FieldText(C, 12) + sep + FieldText(C, 11) + u" "_s + FieldText(C, 1) + FieldText(C, 2);
}

// An office found by the account: written into field 1 and into the return's office field.
void takeOfficeOfAccount(TPolaformulUSPW_2* C, const QString& Account)
{
    // An account the directory does not know leaves the typed office as it is.
    const QString office = TaxOfficeByAccount(Account);
    if (office.isEmpty())
        return;
    C->SetText(1, office);
    if (!C->MainAlias.isEmpty()) {
        // The return is changed together with the slip. calcTaxOffice compares the return's office
        // with field 1 and would otherwise put the old office back at the next calculation.
        const int of = mainField(C, &TMainRow::Office);
        C->SetTextOf(C->MainAlias, of, office);
        C->PushLinkedFieldOf(C->MainAlias, QString::number(of), QString());
    }
}

// Checks a typed period: two year digits, a type letter, then the digits that type calls for. At
// most one message is given per call. "05M03" passes as month 3 of year 05, while "05K05" is
// refused because quarters run from 1 to 4. An empty period is accepted here.
void periodCheck(TPITFormulCalc* C, const QString& P)
{
    const auto msg = [C](const QString& T) { message(C, 1, T, 11); };
    if (P.isEmpty())
        return;
    if (P.size() < 2) {
        msg(u"W poz.11 należy wpisać rok w formacie dwucyfrowym."_s);
        return;
    }
    bool ok = false;
    P.left(2).toInt(&ok);
    if (!ok) {
        msg(u"W poz. 11 wpisano błędny rok."_s);
        return;
    }
    // The length test has to come before the type letter is read at index 2.
    if (P.size() < 3) {
        msg(u"W poz.11 nie wpisano typu okresu."_s);
        return;
    }
    const QChar type = P.at(2).toUpper();
    // Reads Len digits at From and accepts them only inside Lo..Hi; text that is not a number
    // counts as out of range.
    const auto number = [&P](int From, int Len, int Lo, int Hi) {
        bool good = false;
        const int v = P.mid(From, Len).toInt(&good);
        return good && v >= Lo && v <= Hi;
    };
    if (type == u'R') {
        if (P.size() > 3)
            msg(u"W poz.11 dla roku \"R\" nie wpisuje się dodatkowych cyfr."_s);
    } else if (type == u'P') {
        if (P.size() == 3)
            msg(u"W poz.11 nie wpisano oznaczenia półrocza."_s);
    } else if (type == u'K' || type == u'M') {
        const bool k = type == u'K';
        if (P.size() == 3)
            msg(k ? u"W poz.11 nie wpisano numeru kwartału."_s : u"W poz.11 nie wpisano numeru miesiąca."_s);
        else if (P.size() == 4)
            msg(k ? u"Numer kwartału należy wpisać jako dwucyfrowy."_s : u"Numer miesiąca należy wpisać jako dwucyfrowy."_s);
        else if (P.size() == 5 && !number(3, 2, 1, k ? 4 : 12))
            msg(k ? u"W poz.11 wpisano zły numer kwartału."_s : u"W poz.11 wpisano zły numer miesiąca."_s);
        else if (P.size() > 5)
            msg(k ? u"W poz.11 wpisano zbyt dużo cyfr."_s : u"Wpisano zbyt dużo cyfr."_s);
    } else if (type == u'D' || type == u'J') {
        const bool d = type == u'D';
        // A decade or a day needs at least seven characters: two digits for its number, then two
        // for the month. "05J3104" gives day 31 in month 4, where maxDay is 30, so the day is
        // refused. Decades run from 1 to 3 in any month.
        if (P.size() > 6) {
            bool good = false;
            const int month = P.mid(5, 2).toInt(&good);
            const bool monthOk = good && month >= 1 && month <= 12;
            // An unreadable month leaves the limit at 31, so the day can still be judged before
            // the month is reported. February allows 29 without looking at the year.
            int maxDay = 31;
            if (month == 4 || month == 6 || month == 9 || month == 11)
                maxDay = 30;
            else if (month == 2)
                maxDay = 29;
            if (!number(3, 2, 1, d ? 3 : maxDay))
                msg(d ? u"W poz. 11 wpisano zły numer dekady."_s : u"W poz. 11 wpisano zły numer dnia."_s);
            else if (!monthOk)
                msg(u"W poz. 11 wpisano zły numer miesiąca."_s);
        } else {
            msg(d ? u"W poz.11 nie wpisano właściwie numeru dekady i miesiąca."_s
                  : u"W poz.11 nie wpisano właściwie numeru dnia i miesiąca."_s);
        }
    } else {
        msg(u"W poz.11 wpisano zły znak typu okresu. Dopuszczalne znaki to: R-rok, P-półrocze, K-kwartał, "
            u"M-miesiąc, D-dekada, J-dzień."_s);
    }
}

// Checks the account itself, then compares its ending with the one the payment symbol in field 12
// calls for. The branches exclude each other, so at most one message appears. A symbol with no
// known ending gives an empty suffix and skips the comparison. For "PIT37" a 26-character account
// must end in 3000000, and one with the short sub-account in -3.
void accountChecks(TPITFormulCalc* C)
{
    const QString account = FieldText(C, 3);
    if (account.isEmpty())
        return;
    const QString wrongSub = u"Błędne subkonto konta urzędu skarbowego wobec symbolu wpłaty w poz.12."_s;
    if (!CheckBankAccount(account)) {
        message(C, 1, u"Numer rachunku bankowego w poz."_s + FieldLabelOf(C, 3) + u" jest niepoprawny!"_s, 3);
    } else if (AccountNoStatus(account) == -2) {
        // Status -2 goes with the short sub-account, a dash and one digit, so the dash is expected
        // second from the end. The length test keeps the index from going negative.
        if (account.size() < 2 || account.at(account.size() - 2) != u'-') {
            message(C, 1,
                    u"Konto urzędu należy uzupełnić o numer subkonta:  -1  dla podatku CIT;  -2  dla podatku VAT, "
                    u"AKC i od gier;  -3  dla podatku PIT;  -5  dla dochodów państwowych jedn. budżet.;  -7  dla "
                    u"pozostałych dochodów z tyt. podatkowych i niepodat. należności budżet.."_s,
                    3);
        } else {
            const QString suffix = TaxSubAccountSuffix(FieldText(C, 12), false);
            if (!suffix.isEmpty() && suffix != account.right(2))
                message(C, 1, wrongSub, 3);
        }
    } else if (account.size() == 26) {
        const QString suffix = TaxSubAccountSuffix(FieldText(C, 12), true);
        if (!suffix.isEmpty() && suffix != account.right(7))
            message(C, 1, wrongSub, 3);
    }
}

}   // namespace

// --- Calculation object ----------------------------------------------------------------------

TPolaformulUSPW_2::~TPolaformulUSPW_2()
{
    // Keeps the last choices for the next slip: USPWReadModeFlags falls back on these two
    // parameters when fields 900 and 901 are empty.
    if (TApliParams* params = ApliParams()) {
        params->SetParam(u"uspw_pw"_s, Mode);
        params->SetParam(u"uspw_tks"_s, FullWords ? 1 : 0);
    }
}

void TPolaformulUSPW_2::SetupFieldLinks()
{
    if (!FormulData())
        return;
    // Fields above 100 are copies for the other parts or service fields such as 900, filled by
    // code. They are locked so that typed text cannot drift from the fields of the first part.
    const TFormulFieldList& fields = FormulData()->Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (TFormulField* f = fields[i]; f && SymbolToFieldNo(f->Symbol()) > 100)
            f->SetReadOnly(true);
}

// --- Texts ------------------------------------------------------------------------------------

QString PaymentAmountText(int Decimals, bool FullWords, long double Value, const QString& Digit5,
                          const QString& GroszeGap)
{
    // In full words the whole part goes through AmountToWords and the grosze are cut from the two
    // digits after the dot, so 12.50 ends in 50/100. Decimals and Digit5 play no part in this
    // branch.
    if (FullWords) {
        const QString fixed = QString::number(double(Value), 'f', 2);
        const qsizetype dot = fixed.indexOf(u'.');
        QString words;
        AmountToWords(0, QString(), QString(), words, std::trunc(Value));
        return words + GroszeGap + fixed.mid(dot + 1, 2) + u"/100"_s;
    }
    // Three-letter codes indexed by digit. Slot 5 is null because the caller supplies that text in
    // Digit5, so the test for 5 below must stay ahead of the table lookup.
    static const char16_t* const codes[] = {u"zer", u"jed", u"dwa", u"trz", u"czt",
                                            nullptr, u"sze", u"sie", u"osi", u"dzi"};
    const QString fixed = QString::number(double(Value), 'f', Decimals);
    QString out;
    // Spells the amount digit by digit with asterisks between the groups. 12.50 with two decimals
    // is walked as "12.50" and gives "jed*dwa*zł*pię*zer", to which the closing unit is added.
    for (QChar c : fixed) {
        if (!out.isEmpty())
            out += u'*';
        if (c == u'.' || c == u',')
            out += u"zł"_s;
        else if (c == u'5')
            out += Digit5;
        else if (c >= u'0' && c <= u'9')
            out += QString::fromUtf16(codes[c.unicode() - u'0']);
    }
    // A decimal sign has already put "zł" in the text, so the tail is grosze. Without one the
    // whole number still needs its "zł".
    out += out.contains(u"zł"_s) ? u"*gr"_s : u"*zł"_s;
    return out;
}

// The slip's own wording of an amount: the code for 5 is "pię", and no gap stands between the
// words and the grosze.
QString USPWAmountText(int Decimals, bool FullWords, long double Value)
{
    return PaymentAmountText(Decimals, FullWords, Value, u"pię"_s, QString());
}

// Splits words over two lines without breaking a group. "jed*dwa*zł*pię*zer*gr" with 10 cells
// gives "jed*dwa*zł" and "pię*zer*gr"; with 9 cells the cut moves back to give "jed*dwa" and
// "zł*pię*zer*gr". Both parts must be asked for with the same Words and Cells, or text is lost or
// repeated.
QString AmountWordsPart(const QString& Words, int Cells, int Part)
{
    if (Words.size() <= Cells)
        return Part == 1 ? Words : QString();
    // The search starts at the character just after the line, so a group that exactly fills the
    // cells stays whole.
    qsizetype cut = Cells;
    while (cut > 0 && Words.at(cut) != u'*' && Words.at(cut) != u' ')
        --cut;
    qsizetype end = cut;
    while (end > 0 && Words.at(end - 1) == u' ')
        --end;
    // No usable separator was found, so the text is cut hard at the cell limit instead of leaving
    // the first part empty.
    if (end == 0)
        cut = end = Cells;
    if (Part == 1)
        return Words.left(end);
    // The separators at the cut belong to neither part; skipping them keeps the second line from
    // starting with an asterisk or a blank.
    qsizetype from = cut;
    while (from < Words.size() && (Words.at(from) == u'*' || Words.at(from) == u' '))
        ++from;
    return Words.mid(from);
}

// A line feed becomes a blank when it touches a non-blank on at least one side, and is dropped
// when it stands between blanks. "a\nb" becomes "a b", so words on separate lines do not run
// together. Carriage returns are turned into blanks beforehand.
QString JoinLineBreaks(const QString& Text)
{
    QString s = Text;
    s.replace(u'\r', u' ');
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) != u'\n') {
            out += s.at(i);
            continue;
        }
        const bool before = i > 0 && s.at(i - 1) != u' ';
        const bool after = i + 1 < s.size() && s.at(i + 1) != u' ';
        if (before || after)
            out += u' ';
    }
    return out;
}

QString SplitLineNearMiddle(const QString& Text, int Limit, int Part)
{
    // A text shorter than Limit comes back whole for either part. nameLineEntry therefore calls
    // this only from 55 characters on, where a split does happen.
    if (Text.size() < Limit)
        return Text;
    // The search starts ten characters past the middle and goes backwards, then forwards if
    // nothing was found. For 60 characters it starts at index 39, so the first part is at most 39
    // long when a blank lies at or before that point.
    const qsizetype l = Text.size();
    const qsizetype around = l / 2 + 10;   // 1-based position
    qsizetype p = Text.lastIndexOf(u' ', std::min(around - 1, l - 1));
    if (p < 0)
        p = Text.indexOf(u' ', around);
    // A text without a blank is cut exactly in half, and no character is dropped.
    if (p < 0)
        return Part == 1 ? Text.left(l / 2) : Text.mid(l / 2);
    return Part == 1 ? Text.left(p) : Text.mid(p + 1);
}

// Matches on the first three characters, so "PIT37" and "PIT-37" both count as PIT. GL, KP and SD
// match only when the symbol is just those two letters. An empty result means no sub-account is
// known; callers then leave the account alone and compare nothing.
QString TaxSubAccountSuffix(const QString& Symbol, bool NewFormat)
{
    const QString s = Symbol.left(3).toUpper();
    if (s == u"CIT"_s)
        return NewFormat ? u"1000000"_s : u"-1"_s;
    if (s == u"VAT"_s || s == u"AKC"_s || s == u"GL"_s)
        return NewFormat ? u"2000000"_s : u"-2"_s;
    if (s == u"PIT"_s || s == u"PPE"_s)
        return NewFormat ? u"3000000"_s : u"-3"_s;
    if (s == u"PCC"_s || s == u"KP"_s || s == u"SD"_s)
        return NewFormat ? u"7000000"_s : u"-7"_s;
    return QString();
}

// The new form is two check digits, the account and a seven-digit suffix, with the check digits
// computed over account and suffix together. The short form merely appends the dash and digit. An
// unknown symbol returns the account unchanged.
QString TaxOfficeAccountWithSub(const QString& Account, const QString& Symbol, bool NewFormat)
{
    const QString s = TaxSubAccountSuffix(Symbol, NewFormat);
    if (s.isEmpty())
        return Account;
    if (NewFormat)
        return IbanCheckDigitsPL(Account + s) + Account + s;
    return Account + s;
}

namespace {
// The blank at or before position Limit (0-based index), -1 when none.
qsizetype cutAt(const QString& S, int Limit)
{
    return S.lastIndexOf(u' ', Limit);
}
}   // namespace

// First half of a text wrapped over two lines. More than twice Limit gives nothing, because
// nameLineEntry then uses the long-name lines.
QString NameFirstLine(const QString& S, int Limit)
{
    if (S.size() > 2 * Limit)
        return QString();
    if (S.size() <= Limit)
        return S;
    // A blank at index Limit still counts, as it leaves a full first line. If the rest would not
    // fit the second line, the cut is made at Limit instead. With Limit 27 and 50 characters, a
    // last blank at 25 leaves 24 for the second line; one at 20 would leave 29, so the text is cut
    // at 27.
    const qsizetype i = cutAt(S, Limit);
    if (i < 0 || S.size() - i - 1 > Limit)
        return S.left(Limit);
    return S.left(i);
}

// Counterpart of NameFirstLine. The length limits and the choice of cut must stay the same in
// both, or characters are lost or printed twice between the lines.
QString NameSecondLine(const QString& S, int Limit)
{
    if (S.size() <= Limit || S.size() > 2 * Limit)
        return QString();
    const qsizetype i = cutAt(S, Limit);
    if (i < 0 || S.size() - i - 1 > Limit)
        return S.mid(Limit);
    return S.mid(i + 1);
}

// --- Mode -------------------------------------------------------------------------------------

void USPWReadModeFlags(TPolaformulUSPW_2* C)
{
    // Field 900 outranks the Mode held in memory, and the stored parameter is used only while Mode
    // is still 0. Texts in 900 other than 1 or 2 leave Mode as it was.
    const QString mode = FieldText(C, 900);
    TApliParams* params = ApliParams();
    if (!mode.isEmpty()) {
        if (mode == u"1"_s)
            C->Mode = 1;
        else if (mode == u"2"_s)
            C->Mode = 2;
    } else {
        if (C->Mode == 0 && params)
            C->Mode = params->GetParam(u"uspw_pw"_s).toInt();
        // The choice is written back into the form, so later reads take it from the field and not
        // from the parameters.
        if (C->Mode == 1 || C->Mode == 2)
            C->SetText(900, QString::number(C->Mode));
    }
    const QString words = FieldText(C, 901);
    if (words == u"0"_s)
        C->FullWords = false;
    else if (words == u"1"_s)
        C->FullWords = true;
    else if (words.isEmpty()) {
        // An empty field 901 takes the stored parameter, or plain digit codes when there are no
        // parameters, and is filled at once. This makes the fallback run once per slip.
        C->FullWords = params && params->GetParam(u"uspw_tks"_s).toInt() == 1;
        C->SetText(901, C->FullWords ? u"1"_s : u"0"_s);
    }
}

// --- Set scan -------------------------------------------------------------------------------

void ScanUSPWSet(TPITFormulCalc* Calc)
{
    TPolaformulUSPW_2* C = uspwOf(Calc);
    if (!C)
        return;
    QString alias;
    int index = 0;
    // Taxpayer aliases are tried over the whole table before any spouse alias, so a taxpayer's
    // return wins wherever its row stands. The inner break leaves one loop; the test of index ends
    // the other.
    for (int pass = 0; pass < 2 && index == 0; ++pass)
        for (int row = 0; row < 29; ++row) {
            const char16_t* a = pass == 0 ? kMainRows[row].Alias : kMainRows[row].SpouseAlias;
            if (!a)
                continue;
            const QString name = QString::fromUtf16(a);
            if (HasMainForm(C, name) && C->IsOptionSetOf(name, 0, {1})) {
                alias = name;
                // Stored 1-based, so that 0 can mean no return. A spouse alias gets the same row
                // number and with it the same field columns.
                index = row + 1;
                break;
            }
        }
    // Both values are written even when nothing matched, which clears a return found by an earlier
    // scan and makes the slip a typed one again.
    C->MainAlias = alias;
    C->MainIndex = index;
}

// --- Entry pass -----------------------------------------------------------------------------

namespace {

// The amount of field 5 in words: part 1 in field 6, part 2 in the stub (26).
QString amountWordsPart(TPolaformulUSPW_2* C, int Part)
{
    // Computed afresh from field 5 on each call, so the two parts come from the same amount and
    // cannot differ.
    return AmountWordsPart(USPWAmountText(2, C->FullWords, C->GetAmount(5)), kAmountWordsCells, Part);
}

// The name lines of the slip (1, 2, 21, 22 and 7, 8, 27, 28): a text longer than a line
// goes on in the next one, split near its middle when the second line is empty.
void nameLineEntry(TPolaformulUSPW_2* C, int n)
{
    switch (n) {
    case 1:
    case 7: {
        // With the second line typed, the first is shown as it stands when both fit; otherwise it
        // is blank here and case 21 or 27 prints it.
        const QString line = FieldText(C, n), next = FieldText(C, n + 1);
        if (!next.isEmpty())
            C->SetResultText(line.size() <= kLine && next.size() < kLine + 1 ? line : QString());
        else
            C->SetResultText(NameFirstLine(cleanUpper(line), kLine));
        break;
    }
    case 2:
    case 8: {
        // A typed second line is kept if both fit. An empty one receives what NameFirstLine left
        // over from the line before.
        const QString line = FieldText(C, n), first = FieldText(C, n - 1);
        if (!line.isEmpty())
            C->SetResultText(line.size() <= kLine && first.size() < kLine + 1 ? line : QString());
        else
            C->SetResultText(NameSecondLine(cleanUpper(first), kLine));
        break;
    }
    case 21:
    case 27: {
        // 2 * kLine + 1 is 55, the first length for which NameFirstLine and NameSecondLine return
        // nothing.
        const QString s = cleanUpper(FieldText(C, n - 20)), t = JoinLineBreaks(FieldText(C, n - 19));
        if (!t.isEmpty())
            C->SetResultText(s.size() <= kLine && t.size() < kLine + 1 ? QString() : s);
        else
            C->SetResultText(s.size() < 2 * kLine + 1 ? QString() : SplitLineNearMiddle(s, kLine, 1));
        break;
    }
    case 22:
    case 28: {
        // When either typed line is too long, both move to the long-name lines, so the second one
        // goes along even if it would fit.
        const QString s = cleanUpper(FieldText(C, n - 21)), t = cleanUpper(FieldText(C, n - 20));
        if (!t.isEmpty())
            C->SetResultText(s.size() > kLine || t.size() > kLine ? t : QString());
        else
            C->SetResultText(s.size() < 2 * kLine + 1 ? QString() : SplitLineNearMiddle(s, kLine, 2));
        break;
    }
    default: break;
    }
}

}   // namespace

void USPWEntryProc(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaformulUSPW_2* C = uspwOf(Calc);
    if (!C)
        return;
    int n = FieldNo;
    // Folds a copy back onto its field in the first part: 105, 205 and 305 become 5. Numbers from
    // 800 up are service fields and have no printed text.
    while (n > 100 && n < 800)
        n -= 100;
    if (n >= 800)
        return;
    const bool copy = FieldNo != n;
    const auto result = [C](const QString& T) { C->SetResultText(T); };
    switch (n) {
    case 0: USPWReadModeFlags(C); break;
    case 1:
    case 7:
    case 2:
    case 8:
    case 21:
    case 27:
    case 22:
    case 28: nameLineEntry(C, n); break;
    case 3: {
        // From 35 digits on the number is split: the first 10 stay in field 3 and the rest goes to
        // field 23. Both cases must use the same limits.
        const QString d = DigitsOnly(FieldText(C, 3));
        result(d.size() >= 35 ? d.left(10) : d);
        break;
    }
    case 23: {
        const QString d = DigitsOnly(FieldText(C, 3));
        result(d.size() >= 35 ? d.mid(10) : QString());
        break;
    }
    case 5:
        // Only the copies are rewritten; the amount in the first part stays as entered.
        if (copy)
            result(without(FieldText(C, 5), u" "_s));
        break;
    case 6:
        if (C->Mode == 1) {
            // Field 6 may still hold amount words from the other way of paying, and those are no
            // account. Full words end in something like 50/100, which would leave the digits 50100
            // behind, so a match with the words clears them.
            QString d = DigitsOnly(FieldText(C, 6));
            if (FieldText(C, 6) == amountWordsPart(C, 1))
                d.clear();
            result(d.size() < 27 ? d : d.left(10));
        } else {
            result(amountWordsPart(C, 1));
        }
        break;
    case 26: result(C->Mode == 2 ? amountWordsPart(C, 2) : QString()); break;
    case 36: {
        // Continues field 6: from 27 digits on, field 6 shows the first 10 and this one the rest.
        // It stays empty unless Mode is 1.
        const QString d = DigitsOnly(FieldText(C, 6));
        result(C->Mode == 1 && d.size() >= 27 ? d.mid(10) : QString());
        break;
    }
    case 9: result(without(FieldText(C, 9), u" -./"_s)); break;
    case 10:
    case 11:
    case 12:
    case 14:
    case 15: result(FieldText(C, n).toUpper()); break;
    // Texts up to 21 characters fit the box of position 13; longer ones go to 33.
    case 13: result(FieldText(C, 13).size() <= 21 ? FieldText(C, 13).toUpper() : QString()); break;
    case 33: result(FieldText(C, 13).size() >= 22 ? FieldText(C, 13).toUpper() : QString()); break;
    case 16: result(DigitsOnly(FieldText(C, 16))); break;
    // Fields without a rule are left alone in the first part and repeated as they are in its
    // copies.
    default:
        if (copy)
            result(FieldText(C, n));
        break;
    }
}

// --- Main calculation -----------------------------------------------------------------------

namespace {

// One field of the slip, E the field that changed; Main: the slip follows a return
// of the set, Fin: the final check.
struct TSlipStep {
    TPolaformulUSPW_2* C;
    int E;
    bool Main;
    bool Fin;
};

// Reads the flags again on a final check with an amount, or after a change of field 4, 6, 7 or 5.
// For a slip that follows a return, a change of 5 counts only if it differs from 910, the amount
// last taken over. If 120.00 came from the return, 910 holds 120.00 too and nothing is triggered.
void calcModeFlags(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    const int E = S.E;
    if ((S.Fin && C->GetAmount(5) > 0.001L) || E == 6 || E == 7 || E == 4
        || (E == 5 && (!S.Main || std::fabs(double(C->GetAmount(5) - C->GetAmount(910))) > 0.001)))
        USPWReadModeFlags(C);
    if (C->Mode == 0)
        USPWReadModeFlags(C);
    // Mode 2 takes field 6 out of the entry order, so the order has to be rebuilt after Mode may
    // have changed.
    C->UpdateTabOrder();
}

// The tax office: handed over, taken from the return, or found by the account typed.
void calcTaxOffice(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    // The handed-over office and account are used only while field 1 is empty, so they do not
    // replace an office already entered.
    const QString handed = FieldText(C, 810) + FieldText(C, 811);
    if (!handed.isEmpty() && FieldText(C, 1).isEmpty()) {
        C->SetText(1, FieldText(C, 810));
        C->SetText(3, FieldText(C, 811));
    }
    if (S.Main) {
        const QString office = mainText(C, mainField(C, &TMainRow::Office));
        // Acting only on a difference keeps an account typed for the same office from being
        // replaced at each calculation.
        if (!office.isEmpty() && office != FieldText(C, 1)) {
            C->SetResultText(office);
            const QString account = AccountByTaxOffice(office);
            // The directory may know no account: then the one typed stays.
            if (!account.isEmpty())
                C->SetText(3, TaxOfficeAccountWithSub(account, FieldText(C, 12), AccountNoStatus(account) != -2));
        }
    }
    if (S.E == 3) {
        // The sub-account is cut off before the lookup: "-3" at the end loses two characters, a
        // lone trailing dash one. The remaining blanks and dashes go afterwards, since removing
        // them first would hide where the sub-account starts.
        QString account = FieldText(C, 3);
        if (account.size() >= 2 && account.at(account.size() - 2) == u'-')
            account.chop(2);
        else if (account.endsWith(u'-'))
            account.chop(1);
        takeOfficeOfAccount(C, without(account, u" -"_s));
    }
    if (S.Fin && FieldText(C, 1).isEmpty())
        message(C, 0, u"Nie wpisano nazwy organu podatkowego - zgodnie z właściwością miejscową."_s, 1);
}

void calcOfficeAccount(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    QString account = without(FieldText(C, 3), u" -"_s);
    // A changed office brings its own account from the directory. If it has none, the typed
    // account stays.
    if (S.E == 1) {
        const QString a = AccountByTaxOffice(FieldText(C, 1));
        if (!a.isEmpty())
            account = TaxOfficeAccountWithSub(a, FieldText(C, 12), AccountNoStatus(a) != -2);
    }
    C->SetResultText(account);
    // An old-form account gets its sub-account: written over what was typed.
    if (account.size() == 17) {
        if (S.E == 3)
            takeOfficeOfAccount(C, account);
        // Seventeen characters plus a seven-digit suffix and two check digits make the 26 that
        // accountChecks compares. With a symbol that has no suffix the 17 come back unchanged.
        account = TaxOfficeAccountWithSub(account, FieldText(C, 12), true);
        C->SetText(3, account);
    }
    if (S.Fin) {
        if (account.isEmpty())
            message(C, 0, u"Nie wpisano numeru rachunku bankowego organu podatkowego."_s, 3);
        accountChecks(C);
    }
}

// The boxes W/P: a tick chooses the way of paying.
void calcPaymentWay(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    const bool box1 = C->IsOptionSet(4, {1});
    const bool box2 = C->IsOptionSet(4, {2});
    if (S.E == 4 && (box1 || box2)) {
        // Box 1 wins if both are ticked. Field 900 is written with Mode because USPWReadModeFlags
        // lets the field overrule the member.
        C->Mode = box1 ? 1 : 2;
        C->SetText(900, QString::number(C->Mode));
        // The tick chooses the way of paying, kept in field 900; the box itself
        // is the bank's to cross, so it is not left crossed on the print.
        if (!C->IsCheckMode() && C->FormulData())
            for (const QString& box : {u"4/1"_s, u"4/2"_s})
                if (TFormulField* f = C->FormulData()->Fields().FindByFullSymbol(box))
                    f->SetChecked(false);
        // Leaves before the final check below, since box1 and box2 were read before the boxes were
        // cleared and would still raise the message.
        return;
    }
    if (S.Fin && (box1 || box2))
        message(C, 0, u"Kwardatów W/P nie należy skreślać. Pola skreśla bank."_s, 4);
}

void calcAmount(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    if (S.Main) {
        // The same amount goes into 910, so that calcModeFlags can tell a value taken from the
        // return from one typed over it.
        const long double amount = C->GetAmountOf(C->MainAlias, mainField(C, &TMainRow::Amount));
        C->SetResultAmount(amount, false);
        C->SetAmount(910, amount);
    }
    if (S.Fin && std::fabs(double(C->GetAmount(5))) < 0.001)
        message(C, 1, u"Nie wpisano kwoty."_s, 5);
}

// Field 6: the payer's account (way 1) or as much of the amount in words as it holds (way 2).
void calcPayerAccountOrWords(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    if (C->Mode == 1) {
        // Blanks and dashes are dropped before the check, so an account typed in groups is judged
        // by its digits.
        const QString account = without(FieldText(C, 6), u" -"_s);
        C->SetResultText(account);
        if (S.Fin && account.isEmpty())
            message(C, 0, u"Nie wpisano numeru rachunku bankowego zobowiązanego."_s, 6);
        if (S.Fin && !account.isEmpty() && !CheckBankAccount(account))
            message(C, 1, u"Numer rachunku bankowego w poz."_s + FieldLabelOf(C, 6) + u" jest niepoprawny!"_s, 6);
    } else if (C->Mode == 2) {
        C->SetResultText(amountWordsPart(C, 1));
    }
}

// Field 26: the rest of the amount in words that field 6 does not hold.
void calcLongAmountWords(const TSlipStep& S)
{
    // In the other modes field 26 is left alone here; USPWEntryProc prints it empty then.
    TPolaformulUSPW_2* C = S.C;
    if (C->Mode == 2)
        C->SetResultText(amountWordsPart(C, 2));
}

// The payer's name and address, from the return's identification.
void calcPayerNameAndAddress(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    if (S.Main) {
        // Relies on the six address fields following one another in the return. A form with
        // another layout would need more columns in kMainRows.
        const int a = mainField(C, &TMainRow::Address);
        const auto r = [C](int F) { return mainText(C, F); };
        // Adds the separator only between two non-empty texts, so a missing flat leaves no "/" and
        // a missing house no double blank.
        const auto join = [](const QString& A, const QString& Sep, const QString& B) {
            return A.isEmpty() ? B : (B.isEmpty() ? A : A + Sep + B);
        };
        QString s = join(r(mainField(C, &TMainRow::Surname)), u" "_s, r(mainField(C, &TMainRow::FirstName)));
        const QString street = r(a), house = r(a + 1), flat = r(a + 2), town = r(a + 3), code = r(a + 4),
                      post = r(a + 5);
        // When the post office lies in another town, the text runs town, code, post office, then
        // street; otherwise code, town, street. House 3 and flat 2 end either form as "3/2".
        if (!post.isEmpty() && post != town)
            s = join(s, u" "_s, join(join(town, u" "_s, code), u" "_s, post));
        else
            s = join(join(s, u" "_s, code), u" "_s, town.isEmpty() ? post : town);
        s = join(s, u" "_s, join(join(street, u" "_s, house), u"/"_s, flat));
        // A return whose identification holds nothing but separators must not wipe out the typed
        // payer.
        if (!without(s, u" -./"_s).isEmpty())
            C->SetResultText(s);
    }
    if (S.Fin && FieldText(C, 7).isEmpty())
        message(C, 0, u"Nie wpisano nazwy i adresu zobowiązanego."_s, 7);
}

// The payer's identifier: handed over, or the return's NIP or PESEL.
void calcPayerId(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    // Identifiers handed over arrive in one field per kind. The first filled of 801 to 804 wins,
    // and its kind goes to field 10 along with the number.
    const QString handed = FieldText(C, 801) + FieldText(C, 802) + FieldText(C, 803) + FieldText(C, 804) + FieldText(C, 805);
    if (!handed.isEmpty()) {
        static const struct {
            int Field;
            const char16_t* Kind;
        } ids[] = {{801, u"N"}, {802, u"P"}, {803, u"R"}, {804, u"1"}};
        for (const auto& id : ids)
            if (!FieldText(C, id.Field).isEmpty()) {
                C->SetText(9, FieldText(C, id.Field));
                C->SetText(10, QString::fromUtf16(id.Kind));
                break;
            }
        // Field 805 takes precedence over 804 but gives way to 801, 802 and 803.
        if (!FieldText(C, 805).isEmpty() && FieldText(C, 801).isEmpty() && FieldText(C, 802).isEmpty()
            && FieldText(C, 803).isEmpty()) {
            C->SetText(9, FieldText(C, 805));
            C->SetText(10, u"2"_s);
        }
    }
    // The return is read last and so overrides what was handed over. NIP is preferred to PESEL,
    // and rows with 999 for Pesel give an empty text here. If both are empty, fields 9 and 10 keep
    // their values.
    if (S.Main) {
        const QString nip = mainText(C, 1);
        const QString pesel = mainText(C, mainField(C, &TMainRow::Pesel));
        if (!nip.isEmpty()) {
            C->SetResultText(nip);
            C->SetText(10, u"N"_s);
        } else if (!pesel.isEmpty()) {
            C->SetResultText(pesel);
            C->SetText(10, u"P"_s);
        }
    }
    if (S.Fin && FieldText(C, 9).isEmpty())
        message(C, 0, u"Nie wpisano numeru NIP lub identyfikatora uzupełniającego zobowiązanego."_s, 9);
}

// Judges only the first letter of the kind, in either case. N, P and R have their number checked,
// while 1, 2 and 3 are accepted with any number. Messages about the number go to field 9, those
// about the kind to field 10.
void calcIdKind(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    const QString kind = FieldText(C, 10).left(1).toUpper();
    const QString id = FieldText(C, 9);
    if (!kind.isEmpty()) {
        if (!u"123NPR"_s.contains(kind))
            message(C, 1, u"Niepoprawny typ identyfikatora dokumentu."_s, 10);
        else if (!id.isEmpty()) {
            if (kind == u"N"_s && !CheckNIP(id))
                message(C, 1, u"Numer NIP wydaje się błędny."_s, 9);
            else if (kind == u"P"_s && !CheckPESEL(id))
                message(C, 1, u"Numer PESEL wydaje się błędny."_s, 9);
            else if (kind == u"R"_s && !CheckREGON(id))
                message(C, 1, u"Numer REGON wydaje się błędny."_s, 9);
        }
    } else if (S.Fin && !id.isEmpty()) {
        message(C, 0, u"Nie wpisano typu identyfikatora."_s, 10);
    }
}

// The period: the return's year, or checked as typed.
void calcPeriod(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    if (S.Main) {
        const QString year = mainText(C, mainField(C, &TMainRow::Year));
        // The year field may hold plain text or a date. Dates count days from 30 December 1899, so
        // 40179 is 1 January 2010; "2010" then gives "10R", the whole-year form of the period.
        QString yearText = year;
        if (const double d = C->GetDateOf(C->MainAlias, mainField(C, &TMainRow::Year)); d > 0)
            yearText = QString::number(QDate(1899, 12, 30).addDays(qint64(d)).year());
        C->SetResultText(yearText.mid(2, 2) + u"R"_s);
    } else {
        periodCheck(C, FieldText(C, 11));
    }
}

void calcFormSymbol(const TSlipStep& S)
{
    TPolaformulUSPW_2* C = S.C;
    // Computed after the account fields in the order set by InstallUSPWModule, so a change here
    // reaches the sub-account at a later calculation of those fields.
    if (S.Main)
        C->SetResultText(formSymbolOfRow(C->MainIndex));
    // "?" is the code that the choice list enters for a form not listed, so it counts as not
    // filled in until the user types a symbol.
    if (S.Fin && (FieldText(C, 12).isEmpty() || FieldText(C, 12) == u"?"_s))
        message(C, 0, u"Nie wpisano symbolu formularza lub płatności."_s, 12);
}

}   // namespace

void CalcUSPW(int N, int E, TPITFormulCalc* Calc)
{
    TPolaformulUSPW_2* C = uspwOf(Calc);
    if (!C)
        return;
    // The same bounds as in mainField; the steps index the return's fields only when this holds.
    const bool main = !C->MainAlias.isEmpty() && C->MainIndex >= 1 && C->MainIndex <= 29;
    const TSlipStep step{C, E, main, C->FinalCheck()};
    switch (N) {
    case 0: calcModeFlags(step); break;
    case 1: calcTaxOffice(step); break;
    case 3: calcOfficeAccount(step); break;
    case 4: calcPaymentWay(step); break;
    case 5: calcAmount(step); break;
    case 6: calcPayerAccountOrWords(step); break;
    case 26: calcLongAmountWords(step); break;
    case 7: calcPayerNameAndAddress(step); break;
    case 9: calcPayerId(step); break;
    case 10: calcIdKind(step); break;
    case 11: calcPeriod(step); break;
    case 12: calcFormSymbol(step); break;
    // The handed-over values are cleared once fields 1 and 9 have taken them, so they act once.
    // This needs their place after the range 1 to 36 in Def.FieldOrder.
    case 801:
    case 802:
    case 803:
    case 804:
    case 805:
    case 810:
    case 811: C->SetResultText(QString()); break;
    default: break;
    }
}

// --- Field procedures ---------------------------------------------------------------------------

void Pytanie1USPW_2(THostQueryProc Query, void* Reserved, int, const THostQueryHandler& Handler, int)
{
    if (!Query)
        return;
    Query(Reserved, u"WH"_s, Handler);
    Query(Reserved, u"GPF"_s, Handler);
}

void Pytanie2USPW_2(THostQueryProc Query, void* Reserved, int, const THostQueryHandler& Handler, int)
{
    // The host must answer with a window before the question is asked; without one or without the
    // right calculation object nothing changes.
    if (!Query || !Query(Reserved, u"GFWH"_s, Handler).AsWindow())
        return;
    TPolaformulUSPW_2* C = uspwOf(Query(Reserved, u"GPF"_s, Handler).AsCalc());
    if (!C)
        return;
    const Questions::Button answer =
        Questions::ask(u"Czy zastosować \"pełną\" kwotę słownie?"_s, u"UWAGA !"_s,
                       Questions::Button::Yes | Questions::Button::No,
                       C->FullWords ? Questions::Button::Yes : Questions::Button::No, Questions::Kind::Question);
    // Field 901 has to follow the member, since USPWReadModeFlags reads the field first and would
    // bring the old setting back during the recalculation.
    C->FullWords = answer == Questions::Button::Yes;
    C->SetText(901, C->FullWords ? u"1"_s : u"0"_s);
    if (TApliParams* params = ApliParams()) {
        params->SetParam(u"uspw_pw"_s, C->Mode);
        params->SetParam(u"uspw_tks"_s, C->FullWords ? 1 : 0);
    }
    // An open editor would write its old text back over the recalculated field.
    if (TFormulEditManager* editor = TFormulEditManagerList::Instance().FindByFormulData(C->FormulData()))
        editor->StopEdit();
    // The recalculation rewrites the words in fields 6 and 26, and EndFieldUpdate must close what
    // is opened here.
    BeginFieldUpdate(C);
    C->Calculate(TCalcSender(), false, false, true, false);
    EndFieldUpdate(C);
}

// --- Module -----------------------------------------------------------------------------------

namespace {

// An empty table means that the field has no choice list; the ChoiceTable handler relies on this
// to answer false.
TTabWyboruDyn choiceTable(int FieldNo)
{
    TTabWyboruDyn t;
    const auto add = [&t](const char16_t* Code, const char16_t* Description, quint8 Kind = TabWyboruKindEntry) {
        t.push_back({QString::fromUtf16(Code), QString::fromUtf16(Description), Kind});
    };
    if (FieldNo == 10) {
        add(u"", u"Typ identyfikatora osoby", 2);
        add(u"N", u"N - NIP");
        add(u"R", u"R - REGON");
        add(u"P", u"P - PESEL");
        add(u"1", u"1 - Dowód osobisty");
        add(u"2", u"2 - Paszport");
    } else if (FieldNo == 12) {
        add(u"", u"Symbol formularza lub płatności", 2);
        // Rows with an empty code are section lines. The codes go into field 12 as they stand, and
        // TaxSubAccountSuffix looks at their first three characters, so renaming one can change
        // the sub-account chosen.
        static const char16_t* const rows[][2] = {
            {u"", u"1.Należność wynika z symbolu formularza"},
            {u"CIT2", u" CIT-2"}, {u"CIT8", u" CIT-8"}, {u"PIT4", u" PIT-4"}, {u"PIT5", u" PIT-5"},
            {u"PIT28", u" PIT-28"}, {u"PIT36", u" PIT-36"}, {u"PIT37", u" PIT-37"}, {u"VAT7", u" VAT-7"},
            {u"?", u" Inne - należy wpisać symbol formularza"},
            {u"", u"2.Należność wynika z decyzji organu podatkowego"},
            {u"PIT", u" PIT - w sprawie podatku dochodowego od osób fizycznych"},
            {u"CIT", u" CIT - w sprawie podatku dochodowego od osób prawnych"},
            {u"VAT", u" VAT - w sprawie podatku VAT"},
            {u"AKC", u" AKC - w sprawie podatku akcyzowego"},
            {u"GL", u" GL - w sprawie podatku od gier"},
            {u"KP", u" KP - w sprawie zryczałt.podatku doch.w formie karty podatkowej"},
            {u"PPE", u" PPE - w sprawie ryczałtu od przychodów ewid. lub wpłata ryczałtu za dany miesiąc"},
            {u"PN", u" PN - w sprawie podatku od nieruchomości"},
            {u"SD", u" SD - w sprawie podatku od spadków i darowizn"},
            {u"PCC", u" PCC - w sprawie podatku od czynności cywilnoprawnych"},
            {u"OS", u" OS - wpłata dotyczy opłaty skarbowej"},
            {u"INNE", u" INNE - wpłata innych należności, np.podatek od środków transportowych"},
        };
        for (const auto& r : rows)
            add(r[0], r[1]);
    } else if (FieldNo == 1) {
        t = GetTaxOfficesTable();
    } else if (FieldNo == 3) {
        t = GetTaxOfficeAccountsTable();
    }
    return t;
}

std::vector<TFieldRange> ranges(std::initializer_list<std::pair<int, int>> List)
{
    std::vector<TFieldRange> out;
    for (const auto& [a, b] : List)
        out.push_back({std::uint16_t(a), std::uint16_t(b)});
    return out;
}

}   // namespace

// One installer serves the slip's variants, which differ in names, titles and FormInteger but
// share the calculation. An unlisted Variant gets the texts of the two-part slip.
void InstallUSPWModule(TAttachmentModuleDef& Def, int Variant)
{
    Def.UnitName = u"USP%1_2"_s.arg(Variant);
    Def.SecondName = Variant == 5 ? QString() : u"Usp%1_2"_s.arg(Variant);
    Def.ShortName = u"USPW"_s;
    Def.Addressees = u"01. US - Urząd skarbowy;05. Przelewy, przekazy, dowody wpłaty"_s;
    Def.Catalogue = u"Przelewy;Dowody wplaty"_s;
    switch (Variant) {
    case 1:
        Def.ShortTitle = u"USPW(1 odc.)(2005) Polecenie przelewu/wpłaty na rachunek organu podatkowego"_s;
        Def.OfficialName = u"(dla drukarek igłowych)"_s;
        Def.DisplayName = u"USPW"_s;
        Def.FormInteger = 20;
        break;
    case 4:
        Def.ShortTitle = u"USPW(1x4 odc.)(2005)"_s;
        Def.OfficialName = u"Polecenie przelewu/wpłaty na rachunek organu podatkowego"_s;
        Def.DisplayName = u"USPW"_s;
        Def.FormInteger = -20;
        break;
    default:
        Def.ShortTitle = u"USPW(1x2 odc.)(2005) Polecenie przelewu/wpłaty podatku"_s;
        Def.LongTitle = u"USPW(1x2 odc.)(2005) Polecenie przelewu/wpłaty na rachunek organu podatkowego"_s;
        Def.FormInteger = 20;
        break;
    }
    Def.KindInteger = 2;
    Def.YearField = 14;
    Def.MonthField = 14;
    // Copied into the lambda by value, because the lambda outlives this call while Variant does
    // not.
    const bool shortCaption = Variant == 5;
    Def.Caption = [shortCaption](TPITFormulCalc* C) { return caption(C, shortCaption); };
    // The first part is calculated before the service fields 801 to 811, which clear themselves,
    // and before the copies, which repeat it.
    Def.FieldOrder = ranges({{1, 36}, {801, 805}, {810, 811}, {101, 136}, {201, 236}, {301, 337}});
    Def.TabOrder = {1, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    // In mode 2 field 6 holds computed words, so the cursor passes over it. The set is built from
    // Mode at each call.
    Def.ExcludedFromTabOrder = [](TPITFormulCalc* Calc) {
        TSwitchSet set;
        if (const TPolaformulUSPW_2* C = uspwOf(Calc); C && C->Mode == 2)
            set.set(6);
        return set;
    };
    Def.ChoiceTable = [](TPITFormulCalc* C, int FieldNo) {
        const TTabWyboruDyn table = choiceTable(FieldNo);
        if (table.empty())
            return false;
        C->SetChoiceTable(table);
        return true;
    };
    Def.SetScan = ScanUSPWSet;
    Def.CalcProc = CalcUSPW;
    Def.EntryProc = USPWEntryProc;
    Def.CalcClass = FormulCalcClassOf<TPolaformulUSPW_2>();
    Def.NumberAnswers = {{50, 1}};
    // The amount in the first part and its three copies, plus 910, the amount last taken from the
    // return.
    Def.AmountFields = {5, 105, 205, 305, 910};
    Def.FrameFields = {5, 6};
    Def.MakeFrame = CreateKwotaUSPFrame;
    // Published by name only: no field names them, the engine finds them by name.
    Def.FieldProcs[u"Pytanie1USPW_2"_s] = Pytanie1USPW_2;
    Def.FieldProcs[u"Pytanie2USPW_2"_s] = Pytanie2USPW_2;
    // The name lines of each part go on in the next line or the stub's long-name lines.
    QStringList nameLines;
    // Gives 16 names, from 1, 2, 7, 8 up to 301, 302, 307, 308.
    for (int part = 0; part <= 300; part += 100)
        for (int n : {1, 2, 7, 8})
            nameLines << QString::number(part + n);
    SetWholeTextPositions(Def.UnitName, nameLines);
}
