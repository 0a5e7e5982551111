/*
 * Fills and checks a payment slip in two passes: the entry pass sets the texts the fields show,
 * and the main calculation fills fields from one another and reports what is lacking at the final
 * check. Fields 1 to 24 belong to the first part of the sheet, and adding 100, 200 or 300 gives
 * the matching field of a repeated part. The payee list is one static object, which field 0 of the
 * calculation loads and field 4 reads. The installer ties these procedures to a module definition.
 */
#include "returns/BPW_KOD.h"

#include <QBuffer>
#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <QFileInfo>

#include "formengine/UDataText.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/UIdentifiers.h"
#include "formview/PITWindowServices.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UF3I.h"
#include "foundation/UQORClasses2.h"
#include "foundation/UResourceMan.h"
#include "platform/Codec1250.h"
#include "returns/UAttachmentModule.h"
#include "returns/UFrame_KwotaField.h"
#include "returns/USPW0_2.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kLine = 26;

TPayeeList& payees()
{
    static TPayeeList list;
    return list;
}

TPolaFormulBPW_1* bpwOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaFormulBPW_1*>(Calc);
}

// The padding stars of the entry pass are taken out before parsing, so "150,00******" is read as
// "150,00". Text that cannot be parsed counts as 0, which the final check reports as a lacking
// amount.
long double amountOf7(TPITFormulCalc* C)
{
    int code = 0;
    const Currency v = C->ParseAmountText(QString(FieldText(C, 7)).remove(u' ').remove(u'*'), code);
    return code == 0 ? v.toLongDouble() : 0;
}

// Box 2 of field 6 decides what field 8 holds: the amount in words for cash, otherwise an account
// number.
bool cash(TPITFormulCalc* C)
{
    return C->IsOptionSet(6, {2});
}

void message(TPITFormulCalc* C, int Severity, const QString& Text, int FieldNo)
{
    C->AddMessage(Severity, Text);
    C->MoveLastMessage(FieldNo);
}

// Done once for each calculation object, so a program parameter changed later is not picked up by
// a slip already open.
void prepare(TPolaFormulBPW_1* C)
{
    if (C->ParamsRead)
        return;
    C->ParamsRead = true;
    if (C->FormulData()) {
        const TFormulFieldList& fields = C->FormulData()->Fields();
        // Numbers above 100 are the repeated parts and are locked, except 114, whose typed text
        // field 314 prefers to that of field 14.
        for (int i = 0; i < fields.Count(); ++i)
            if (TFormulField* f = fields[i]; f && SymbolToFieldNo(f->Symbol()) > 100 && SymbolToFieldNo(f->Symbol()) != 114)
                f->SetReadOnly(true);
    }
    if (TApliParams* params = ApliParams()) {
        C->FullWords = params->GetParam(u"bpw_tks"_s).toInt() == 1;
        C->FillWithStars = params->GetParam(u"bpw_zk"_s).toInt() == 1;
    }
}

// The first and second line of a name typed into c and c+1 (a line holds 26).
QString firstLine(const QString& S, const QString& Next)
{
    // Over-long input gives blank here and text in longHalf, so a name is shown in the short lines
    // or in the long ones, not in both. Example: 30 characters are divided over the two short
    // lines while the next one is empty, but go to the long lines once it is filled.
    if (S.size() > 2 * kLine || (S.size() > kLine && !Next.isEmpty()))
        return QString();
    if (S.size() <= kLine || !Next.isEmpty())
        return S.size() <= kLine && Next.size() <= kLine ? S : QString();
    return NameFirstLine(S, kLine);
}

QString secondLine(const QString& First, const QString& S)
{
    if (First.size() > 2 * kLine || (First.size() > kLine && !S.isEmpty()))
        return QString();
    if (First.size() <= kLine || !S.isEmpty())
        return First.size() <= kLine && S.size() <= kLine ? S : QString();
    return NameSecondLine(First, kLine);
}

// When a second line was typed and either one exceeds 26, each is shown whole in its own long
// line. A single text is divided near its middle from 53 characters on.
QString longHalf(const QString& First, const QString& Second, int Part)
{
    if (!Second.isEmpty())
        return First.size() <= kLine && Second.size() <= kLine ? QString() : (Part == 1 ? First : Second);
    return First.size() < 2 * kLine + 1 ? QString() : SplitLineNearMiddle(First, kLine, Part);
}

// The amount of field 7 in words after two blanks: part 1 in field 8, part 2 in the stub (24).
QString wordsPart(TPolaFormulBPW_1* C, int Part)
{
    return AmountWordsPart(u"  "_s + BPWAmountText(2, C->FullWords, amountOf7(C)), kAmountWordsCells, Part);
}

}   // namespace

// --- Payee list ---------------------------------------------------------------------------

QList<TPayee> ParsePayeeLines(const QString& Text)
{
    QList<TPayee> list;
    for (const QString& line : Text.split(u'\n')) {
        TStringList items;
        items.SetCommaText(QString(line).remove(u'\r'));
        if (items.Count() < 3)
            continue;
        // A line "Fundacja,Lublin,123,1" becomes the name "Fundacja Lublin" with account "123",
        // preselected; without the fourth item it is not preselected.
        list.push_back({items[2].trimmed(), items[0] + u' ' + items[1], items.Count() > 3 && items[3].trimmed() == u"1"_s});
    }
    return list;
}

// Empty without an application object, and LoadPayeeList then uses the resource. A program
// "pit.exe" gives "pit_cele.f3i".
QString PayeeListFileName()
{
    if (!QCoreApplication::instance())
        return QString();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return program.absolutePath() + u'/' + program.completeBaseName() + u"_cele.f3i"_s;
}

void LoadPayeeList()
{
    TPayeeList& list = payees();
    if (list.Loaded)
        return;
    // Set before reading, so a missing or unreadable list is not tried again at each visit to
    // field 0.
    list.Loaded = true;
    const QString fileName = PayeeListFileName();
    const bool side = !fileName.isEmpty() && QFileInfo(fileName).isFile();
    try {
        std::unique_ptr<TF3IFile> file;
        // A file beside the program replaces the built-in list entirely, and a failure to read it
        // does not lead back to the resource.
        if (side) {
            file = std::make_unique<TF3IFile>(fileName);
        } else {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            if (!LoadResourceToStream(u"CELE.F3I"_s, buffer))
                return;
            file = TF3IFile::CreateFromStream(buffer.data());
        }
        file->SetNoWrite(true);
        // Records the container lacks stay empty, and a read error leaves before any payee is
        // stored.
        QByteArray records[3];
        for (QByteArray& record : records) {
            if (file->Eof())
                break;
            file->ReadRecord(record);
            if (file->LastError() != 0)
                return;
        }
        list.Payees = ParsePayeeLines(Codec1250::toUnicode(records[0]));
        list.Source = side ? fileName : QString();
        list.PreselectedCount = int(std::count_if(list.Payees.cbegin(), list.Payees.cend(),
                                                  [](const TPayee& P) { return P.Preselected; }));
        if (!records[1].isEmpty())
            PutMemFile(u"cele.htm"_s, records[1]);
        if (!records[2].isEmpty())
            PutMemFile(u"cele.css"_s, records[2]);
    } catch (...) {
        list.Payees.clear();
        list.PreselectedCount = 0;
    }
}

// Points into the shared list, so the pointer must not be kept across SetPayeeList or
// ResetPayeeList.
const TPayee* PreselectedPayee()
{
    for (const TPayee& p : payees().Payees)
        if (p.Preselected)
            return &p;
    return nullptr;
}

void RegisterDonationTargets()
{
    PITWindowServices().LoadDonationTargets = &LoadPayeeList;
    // Loads the list itself, so LoadDonationTargets need not be called first. With no preselected
    // payee both texts stay as they were.
    PITWindowServices().PreselectedDonationTarget = [](QString& NameAndAddress, QString& Account) {
        LoadPayeeList();
        const TPayee* p = PreselectedPayee();
        if (!p)
            return false;
        NameAndAddress = p->Name;
        Account = p->Account;
        return true;
    };
}

// Loads nothing: the list is empty until LoadPayeeList or SetPayeeList has run.
const TPayeeList& PayeeList()
{
    return payees();
}

void SetPayeeList(const QList<TPayee>& Payees, const QString& Source)
{
    // Loaded is set to true, so a later LoadPayeeList keeps this list instead of reading another
    // over it.
    payees() = {Payees, Source, true,
                int(std::count_if(Payees.cbegin(), Payees.cend(), [](const TPayee& P) { return P.Preselected; }))};
}

void ResetPayeeList()
{
    payees() = {};
}

// --- Texts --------------------------------------------------------------------------------

QString BPWAmountText(int Decimals, bool FullWords, long double Value)
{
    return PaymentAmountText(Decimals, FullWords, Value, u"pie"_s, u" "_s);
}

// Without a separator, one or two characters count as whole zlotys and longer text as already in
// grosze: "12" becomes "1200", "1250" stays, and an empty text gives "00". With a separator,
// "12.5" becomes "125" and the loop adds one zero to give "1250".
QString BPWGroszeText(const QString& Text)
{
    qsizetype sep = Text.indexOf(u'.');
    if (sep < 0)
        sep = Text.indexOf(u',');
    if (sep < 0)
        return Text.size() <= 2 ? Text + u"00"_s : Text;
    QString out = Text.left(sep) + Text.mid(sep + 1);
    for (qsizetype after = Text.size() - sep - 1; after < 2; ++after)
        out += u'0';
    return out;
}

// --- Entry pass ----------------------------------------------------------------------------

void BPWEntryProc(int FieldNo, int, TPITFormulCalc* Calc)
{
    TPolaFormulBPW_1* C = bpwOf(Calc);
    if (!C)
        return;
    int c = FieldNo;
    // Brings a repeated part's number back to the first part: 324 becomes 24 after three steps,
    // while 100 itself stays 100.
    while (c > 100 && c < 800)
        c -= 100;
    if (c >= 800 || c == 0)
        return;
    const auto result = [C](const QString& T) { C->SetResultText(T); };
    switch (c) {
    case 1:
    case 9:
    case 11: result(firstLine(FieldText(C, c), FieldText(C, c + 1))); break;
    case 2:
    case 10:
    case 12: result(secondLine(FieldText(C, c - 1), FieldText(C, c))); break;
    case 15:
    case 16: result(longHalf(FieldText(C, 1), FieldText(C, 2), c - 14)); break;
    case 18:
    case 19: result(longHalf(FieldText(C, 9), FieldText(C, 10), c - 17)); break;
    case 20:
    case 21: result(longHalf(FieldText(C, 11), FieldText(C, 12), c - 19)); break;
    // The account is spread by its length over fields 4, 5 and 22. With 30 digits, field 4 gets
    // them all and field 5 gets digits 27 to 30; with 35 or more, field 4 gets the first ten,
    // field 22 the rest and field 5 nothing.
    case 4: {
        const QString d = DigitsOnly(FieldText(C, 4));
        result(d.size() >= 35 ? d.left(10) : d);
        break;
    }
    case 5: {
        const QString d = DigitsOnly(FieldText(C, 4));
        result(d.size() > 34 ? QString() : d.mid(26, 8));
        break;
    }
    case 22: {
        const QString d = DigitsOnly(FieldText(C, 4));
        result(d.size() >= 35 ? d.mid(10) : QString());
        break;
    }
    case 6: break;
    case 7: {
        QString t = QString(FieldText(C, 7)).remove(u' ').left(50);
        // Stars fill up to 12 characters, so "150,00" becomes "150,00******"; an empty amount gets
        // none and stays empty.
        if (C->FillWithStars && !t.isEmpty())
            while (t.size() < 12)
                t += u'*';
        result(t);
        break;
    }
    case 8:
        if (cash(C)) {
            result(wordsPart(C, 1));
        } else {
            QString d = DigitsOnly(FieldText(C, 8));
            // After a change from cash to transfer the field may still hold the amount in words,
            // and digits in that text must not appear as an account number.
            if (FieldText(C, 8) == wordsPart(C, 1))
                d.clear();
            result(d.size() < 27 ? d : d.left(10));
        }
        break;
    case 17: {
        const QString d = DigitsOnly(FieldText(C, 8));
        result(!cash(C) && d.size() >= 27 ? d.mid(10) : QString());
        break;
    }
    case 24: result(cash(C) ? wordsPart(C, 2) : QString()); break;
    // Fields 14 and 114 keep what was typed. The copy 214 shows 14, while 314 shows 114 and falls
    // back on 14 when 114 is empty.
    case 14:
        if (FieldNo == 214)
            result(FieldText(C, 14));
        else if (FieldNo == 314)
            result(FieldText(C, 114).isEmpty() ? FieldText(C, 14) : FieldText(C, 114));
        else if (FieldNo == 114)
            return;
        break;
    case 25: result(BPWGroszeText(FieldText(C, 25))); break;
    default:
        if (FieldNo != c)
            result(FieldText(C, c));
        break;
    }
}

// --- Main calculation ------------------------------------------------------------------------

void CalcBPW(int N, int E, TPITFormulCalc* Calc)
{
    TPolaFormulBPW_1* C = bpwOf(Calc);
    if (!C)
        return;
    const bool fin = C->FinalCheck();
    switch (N) {
    case 0:
        LoadPayeeList();
        prepare(C);
        C->UpdateTabOrder();
        break;
    case 1:
        if (fin && FieldText(C, 1).isEmpty())
            message(C, 0, u"Brak nazwy odbiorcy !"_s, 1);
        break;
    case 4: {
        const TPayeeList& list = PayeeList();
        // E is the field just edited. Only a change to 1 or 4 fills the other from the first
        // matching payee, so editing another field does not overwrite what was typed in them.
        if (E == 1) {
            for (const TPayee& p : list.Payees)
                if (p.Name.compare(FieldText(C, 1), Qt::CaseInsensitive) == 0) {
                    C->SetResultText(p.Account);
                    break;
                }
        } else if (E == 4) {
            for (const TPayee& p : list.Payees)
                if (p.Account.compare(FieldText(C, 4), Qt::CaseInsensitive) == 0) {
                    C->SetText(1, p.Name);
                    break;
                }
        }
        const QString account = FieldText(C, 4);
        if (fin && account.isEmpty())
            message(C, 1, u"Brak numeru rachunku odbiorcy !"_s, 4);
        else if (fin && !CheckBankAccount(account))
            message(C, 1, u"Numer rachunku odbiorcy jest niepoprawny!"_s, 4);
        // Where an account of the payee list came from is said beside it.
        if (fin && !account.isEmpty())
            for (const TPayee& p : list.Payees)
                if (p.Account.compare(account, Qt::CaseInsensitive) == 0) {
                    message(C, 3,
                            u"Numer rachunku odbiorcy pochodzi z listy odbiorców: "_s
                                + (list.Source.isEmpty() ? u"wbudowanej w program"_s : list.Source),
                            4);
                    break;
                }
        break;
    }
    case 7:
        if (fin && amountOf7(C) < 0.001L)
            message(C, 1, u"Brak kwoty wpłaty / przelewu !"_s, 7);
        break;
    case 8:
        // For cash the field holds words, so the account checks are skipped. Otherwise box 1 of
        // field 6 makes the account compulsory, and without that box only a filled one is checked.
        if (cash(C)) {
            C->SetResultText(wordsPart(C, 1));
        } else if (fin) {
            const QString account = FieldText(C, 8);
            if (C->IsOptionSet(6, {1}) && account.isEmpty())
                message(C, 1, u"Brak numeru rachunku zleceniodawcy !"_s, 8);
            else if (!account.isEmpty() && !CheckBankAccount(account))
                message(C, 1, u"Numer rachunku zleceniodawcy jest niepoprawny!"_s, 8);
        }
        break;
    case 24: C->SetResultText(cash(C) ? wordsPart(C, 2) : QString()); break;
    case 6:
        if (FieldText(C, 100).isEmpty())
            C->SetText(100, u"1"_s);
        break;
    case 9:
        if (fin && FieldText(C, 9).isEmpty())
            message(C, 0, u"Brak nazwy zleceniodawcy !"_s, 9);
        break;
    case 23:
        if (fin && FieldText(C, 23).isEmpty())
            message(C, 0, u"Brak daty wpłaty / przelewu !"_s, 23);
        break;
    // Field 114 is left out of the first range because its typed text would be wiped here.
    default:
        // The repeated parts show the first part (entry pass); they keep no text of their own.
        if ((N > 100 && N < 125 && N != 114) || (N > 200 && N < 225) || (N > 300 && N < 325))
            C->SetResultText(QString());
        break;
    }
}

// --- Module -----------------------------------------------------------------------------------

void InstallBPWModule(TAttachmentModuleDef& Def, int Variant)
{
    Def.UnitName = u"BPW%1_1"_s.arg(Variant);
    Def.ShortName = u"BPW"_s;
    Def.Addressees = u"05. Przelewy, przekazy, dowody wpłaty"_s;
    Def.Catalogue = u"Przelewy;Dowody wplaty"_s;
    const QString layout = Variant == 2 ? u"BPW (2x2 odc.)"_s : Variant == 4 ? u"BPW (1x4 odc.)"_s : u"BPW(1x2)"_s;
    Def.ShortTitle = layout + u" - PRZELEW/WPŁATA"_s;
    Def.LongTitle = layout + u" - Polecenie przelewu / wpłata gotówkowa"_s;
    Def.FormInteger = 10;
    Def.KindInteger = 2;
    Def.YearField = 23;
    Def.Caption = [](TPITFormulCalc* C) { return u"BPW "_s + FieldText(C, 1).left(25) + u" / "_s + FieldText(C, 11); };
    const auto one = [](int a, int b) { return TFieldRange{std::uint16_t(a), std::uint16_t(b)}; };
    // The parts are gone through twice, because a field may depend on a later one: field 4 can
    // fill field 1, which the second round then visits again.
    Def.FieldOrder = {one(1, 24), one(101, 124), one(201, 224), one(301, 323), one(1, 24), one(101, 124),
                      one(201, 224), one(301, 324), one(25, 25)};
    Def.TabOrder = {1, 4, 6, 3, 7, 8, 9, 11, 23, 13, 14, 114, 313};
    // For cash, field 8 is left out of the tab order because its words are calculated.
    Def.ExcludedFromTabOrder = [](TPITFormulCalc* C) {
        TSwitchSet set;
        if (C && cash(C))
            set.set(8);
        return set;
    };
    Def.CalcProc = CalcBPW;
    Def.EntryProc = BPWEntryProc;
    Def.CalcClass = FormulCalcClassOf<TPolaFormulBPW_1>();
    Def.NumberAnswers = {{50, 1}, {65, 1}};
    Def.FrameFields = {7, 8};
    Def.MakeFrame = CreateKwotaBPWFrame;
    // The name and title lines of each part go on in the next line or the stub's long lines.
    QStringList longLines;
    for (int part = 0; part <= 300; part += 100)
        for (int n : {1, 2, 9, 10, 11, 12})
            longLines << QString::number(part + n);
    // The lines are registered under UnitName, so this has to come after the name is set above.
    SetWholeTextPositions(Def.UnitName, longLines);
}
