// The SSE/A and SSE-R/A attachments run through the attachment host: beside the
// PIT-36 they hang on (the taxpayer's and the spouse's, on a joint and on the
// spouse's own return) and without one.
#include <gtest/gtest.h>

#include <QDate>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "platform/Clock.h"
#include "returns/SERA_2.h"
#include "returns/SSEA_1A.h"
#include "UAttachmentHost.h"

using namespace Qt::StringLiterals;

namespace {

// Where each twin keeps the name line and the "number/count".
struct TTwin {
    QString symbol;
    QString pattern;
    int name;
    int count;
};
const TTwin kSsea{u"SSEA_1A"_s, u"SSEA"_s, 5, 4};
const TTwin kSera{u"SERA_2"_s, u"SERA"_s, 3, 2};

TPolaFormulSseAttachment* sse(const TAttachmentHost& Host, TFormulData* Doc = nullptr)
{
    return dynamic_cast<TPolaFormulSseAttachment*>(Host.Manager().CalcOfData(Doc ? Doc : Host.Data()));
}

// A joint PIT-36 of Jan and Anna Kowalski. Poz. 21 is the taxpayer's post office,
// right before the spouse's surname.
TFormulData* addReturn(TAttachmentHost& Host, const QString& Alias)
{
    TFormulData* ret = Host.Add(u"PIT36_12"_s, Alias);
    EXPECT_NE(ret, nullptr);
    if (!ret)
        return nullptr;
    TAttachmentHost::Field(ret, 5)->SetDate(DateTimeSerial::fromDate(QDate(2007, 1, 1)));
    Host.Check(6, 2, true, ret);
    Host.Set(1, u"1234563218"_s, ret);
    Host.Set(2, u"1111111111"_s, ret);
    Host.Set(9, u"KOWALSKI"_s, ret);
    Host.Set(10, u"JAN"_s, ret);
    Host.Set(21, u"WARSZAWA"_s, ret);
    Host.Set(22, u"KOWALSKA"_s, ret);
    Host.Set(23, u"ANNA"_s, ret);
    Host.Data()->AddMainData(ret);
    return ret;
}

// The return's pass and the attachment's, as typing into the set runs them.
void settle(TAttachmentHost& Host, TFormulData* Return)
{
    for (int i = 0; i < 2; ++i) {
        Host.Recalc(0, Return);
        Host.Recalc();
    }
}

// Each person's attachment takes the NIP and the name (surname, first name, birth
// date) of that person from the return. The spouse's on the joint return reads
// poz. 22-24, not the taxpayer's post office in 21.
TEST(SseAttachments, NipAndNameFromTheRightFieldsOfTheReturn)
{
    const struct {
        const TTwin* twin;
        const char16_t* alias;        // suffix after the pattern
        const char16_t* parentAlias;
        bool spousesColumn;           // the spouse's NIP and name on the joint return
        bool isTaxpayers, isSpouses;
    } cases[] = {
        {&kSsea, u"_Z1", u"PIT36_12", false, true, false},
        {&kSsea, u"_MAL_Z1", u"PIT36_12", true, false, true},
        {&kSsea, u"_MAL_Z2", u"PIT36_12_M", false, false, true},
        {&kSera, u"_Z3", u"PIT36_12", false, true, false},
        {&kSera, u"_MAL_Z1", u"PIT36_12", true, false, true},
        {&kSera, u"_MAL_Z1", u"PIT36_12_M", false, false, true},
    };
    for (const auto& c : cases) {
        const QString alias = c.twin->pattern + QString::fromUtf16(c.alias);
        SCOPED_TRACE(qPrintable(alias + u" on "_s + QString::fromUtf16(c.parentAlias)));
        TAttachmentHost host(c.twin->symbol, alias);
        ASSERT_NE(sse(host), nullptr) << "the registered module computes the document";
        TFormulData* ret = addReturn(host, QString::fromUtf16(c.parentAlias));
        ASSERT_NE(ret, nullptr);
        TAttachmentHost::Field(ret, 11)->SetDate(DateTimeSerial::fromDate(QDate(1970, 5, 12)));
        TAttachmentHost::Field(ret, 24)->SetDate(DateTimeSerial::fromDate(QDate(1972, 3, 2)));
        settle(host, ret);
        EXPECT_EQ(sse(host)->IsTaxpayers, c.isTaxpayers);
        EXPECT_EQ(sse(host)->IsSpouses, c.isSpouses);
        EXPECT_EQ(host.Text(1), c.spousesColumn ? u"1111111111"_s : u"1234563218"_s);
        EXPECT_EQ(host.Text(c.twin->name), c.spousesColumn ? u"KOWALSKA ANNA 02-03-1972"_s
                                                           : u"KOWALSKI JAN 12-05-1970"_s);
        EXPECT_TRUE(host.Messages(1).isEmpty()) << qPrintable(host.Messages(1).join(u'\n'));
    }
}

// A name typed over stays until the return's name changes.
TEST(SseAttachments, ATypedNameStaysUntilTheReturnChanges)
{
    for (const TTwin* twin : {&kSsea, &kSera}) {
        SCOPED_TRACE(qPrintable(twin->symbol));
        TAttachmentHost host(twin->symbol, twin->pattern + u"_MAL_Z1"_s);
        TFormulData* ret = addReturn(host, u"PIT36_12"_s);
        ASSERT_NE(ret, nullptr);
        settle(host, ret);
        EXPECT_EQ(host.Text(twin->name), u"KOWALSKA ANNA "_s);
        host.Set(twin->name, u"KOWALSKA-NOWAK ANNA"_s);
        settle(host, ret);
        EXPECT_EQ(host.Text(twin->name), u"KOWALSKA-NOWAK ANNA"_s);
        host.Set(23, u"ANNA MARIA"_s, ret);
        settle(host, ret);
        EXPECT_EQ(host.Text(twin->name), u"KOWALSKA ANNA MARIA "_s);
    }
}

// Without the person's SSE-R the count is 0: the number is still written.
TEST(SseAttachments, NumberWithoutTheSseR)
{
    for (const TTwin* twin : {&kSsea, &kSera}) {
        SCOPED_TRACE(qPrintable(twin->symbol));
        TAttachmentHost host(twin->symbol, twin->pattern + u"_Z2"_s);
        TFormulData* ret = addReturn(host, u"PIT36_12"_s);
        ASSERT_NE(ret, nullptr);
        settle(host, ret);
        EXPECT_EQ(sse(host)->Number, 2);
        EXPECT_EQ(host.Text(twin->count), u"02/00"_s);
    }
}

// The count comes from the person's SSE-R: the taxpayer's SSE-R for the taxpayer's
// attachments, "SSER_MAL" for the spouse's on the joint return.
TEST(SseAttachments, NumberAndCountFromThePersonsSseR)
{
    TAttachmentHost host(u"SSEA_1A"_s, u"SSEA_Z2"_s);
    TFormulData* ret = addReturn(host, u"PIT36_12"_s);
    ASSERT_NE(ret, nullptr);
    QList<TFormulData*> docs{ret, host.Data()};
    for (const char16_t* alias : {u"SSEA_Z1", u"SSEA_Z3", u"SERA_Z1", u"SSEA_MAL_Z1", u"SERA_MAL_Z1", u"SERA_MAL_Z2"})
        docs << host.Add(QString::fromUtf16(alias).startsWith(u"SSEA"_s) ? u"SSEA_1A"_s : u"SERA_2"_s,
                         QString::fromUtf16(alias), ret);
    docs << host.Add(u"SSER_2"_s, u"SSER"_s, ret) << host.Add(u"SSER_2"_s, u"SSER_MAL"_s, ret);
    for (int round = 0; round < 2; ++round)
        for (TFormulData* d : docs)
            host.Recalc(0, d);
    const struct {
        int doc;     // index in docs
        int field;
        QString text;
    } expected[] = {
        {1, 4, u"02/03"_s},   // the second of three SSE/A
        {2, 4, u"01/03"_s},
        {3, 4, u"03/03"_s},
        {4, 2, u"01/01"_s},   // the only SSE-R/A of the taxpayer
        {5, 4, u"01/01"_s},   // the spouse's SSE/A, counted on the spouse's SSE-R
        {6, 2, u"01/02"_s},
        {7, 2, u"02/02"_s},
        {8, 88, u"3"_s},
        {8, 89, u"1"_s},
        {9, 88, u"1"_s},
        {9, 89, u"2"_s},
    };
    for (const auto& e : expected)
        EXPECT_EQ(host.Text(e.field, docs[e.doc]), e.text) << e.doc << " field " << e.field;
}

// Without a return the count is typed; the check before printing wants
// "number / count".
TEST(SseAttachments, TypedCountFormatWithoutAReturn)
{
    const struct {
        const char16_t* typed;
        bool wrong;
    } cases[] = {{u"1/2", false}, {u"01/03", false}, {u"12", true}, {u"3/", true}, {u"/3", true}, {u"", false}};
    for (const TTwin* twin : {&kSsea, &kSera}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(qPrintable(twin->symbol + u" "_s + QString::fromUtf16(c.typed)));
            TAttachmentHost host(twin->symbol, twin->pattern + u"_Z1"_s);
            host.Set(twin->count, QString::fromUtf16(c.typed));
            host.Recalc();
            EXPECT_TRUE(host.Messages(twin->count).isEmpty()) << "only in the check before printing";
            host.FinalCheck();
            const QString format = u"Nieprawidłowy format w poz. "_s + QString::number(twin->count)
                                   + u". Powinien być nr załącznika / ilość załączników."_s;
            EXPECT_EQ(host.Messages(twin->count).contains(format), c.wrong)
                << qPrintable(host.Messages(twin->count).join(u'\n'));
            EXPECT_EQ(host.Text(twin->count), QString::fromUtf16(c.typed)) << "kept as typed";
        }
    }
}

// NIP numbers: the person's on both, the companies' on SSE/A.
TEST(SseAttachments, WrongNipNumbers)
{
    const struct {
        const TTwin* twin;
        int field;
    } cases[] = {{&kSsea, 1}, {&kSsea, 6}, {&kSsea, 21}, {&kSsea, 36}, {&kSera, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TAttachmentHost host(c.twin->symbol, c.twin->pattern + u"_Z1"_s);
        host.Set(c.field, u"1234563219"_s);
        host.Recalc();
        EXPECT_EQ(host.Messages(c.field),
                  QStringList{u"W poz. "_s + QString::number(c.field) + u" wpisano błędny numer NIP."_s});
        host.Set(c.field, u"1234563218"_s);
        host.Recalc();
        EXPECT_TRUE(host.Messages(c.field).isEmpty());
    }
}

// The check before printing on SSE/A: the head positions, and every position of
// a company row once one of them is filled.
TEST(SseAttachments, SseAMissingPositions)
{
    TAttachmentHost host(u"SSEA_1A"_s, u"SSEA_Z1"_s);
    host.Set(1, u"1234563218"_s);
    host.Set(4, u"1/1"_s);
    host.Set(5, u"KOWALSKI JAN"_s);
    host.Set(6, u"1111111111"_s);
    host.Set(7, u"ALFA SP. J."_s);
    host.Set(8, u"123/2005"_s);
    host.Set(9, u"06"_s);
    host.Set(17, u"BETA S.C."_s);
    host.FinalCheck();
    for (int f : {1, 4, 5, 6, 7, 8, 9, 17, 21, 22, 25, 40})
        EXPECT_TRUE(host.Messages(f).isEmpty()) << f << ": " << qPrintable(host.Messages(f).join(u'\n'));
    for (int f : {10, 16, 18, 19, 20})
        EXPECT_EQ(host.Messages(f), QStringList{u"Nie wypełniona poz. "_s + QString::number(f) + u"."_s}) << f;
    host.Recalc();
    EXPECT_TRUE(host.Messages(10).isEmpty()) << "only in the check before printing";
}

// SSE-R/A: a begun row is reported on each empty position of it; the kind of
// cost must be 1 to 4.
TEST(SseAttachments, SseRACostRowsAndKinds)
{
    TAttachmentHost host(u"SERA_2"_s, u"SERA_Z1"_s);
    host.Set(1, u"1234563218"_s);
    host.Set(2, u"01/01"_s);
    host.Set(3, u"KOWALSKI JAN"_s);
    host.Set(34, u"ZAKUP MASZYNY"_s);
    host.Set(9, u"DOTACJA"_s);
    host.Set(10, u"A"_s);
    host.Set(11, u"B"_s);
    host.Set(12, u"100"_s);
    host.Set(13, u"90"_s);
    host.Set(43, u"5"_s);
    host.Set(163, u"4"_s);
    host.Recalc();
    const QString kindMessage = u"W poz. 43 wpisano nieodpowiednią liczbę wg klasyfikacji ujętej w części C.2 "
                                u"formularza SSE-R."_s;
    EXPECT_EQ(host.Messages(43), QStringList{kindMessage});
    EXPECT_TRUE(host.Messages(163).isEmpty());
    EXPECT_TRUE(host.Messages(35).isEmpty()) << "only in the check before printing";
    host.FinalCheck();
    for (int f : {35, 36, 37, 38, 39, 40, 41, 42, 159, 160, 161, 162})
        EXPECT_EQ(host.Messages(f), QStringList{u"Nie wypełniono poz. "_s + QString::number(f) + u"."_s}) << f;
    EXPECT_EQ(host.Messages(43), QStringList{kindMessage});
    for (int f : {1, 2, 3, 4, 5, 8, 9, 13, 34, 44, 163})
        EXPECT_TRUE(host.Messages(f).isEmpty()) << f << ": " << qPrintable(host.Messages(f).join(u'\n'));
    host.Set(3, QString());
    host.FinalCheck();
    EXPECT_EQ(host.Messages(3), QStringList{u"Nie wypełniona poz. 3."_s});
}

TEST(SseAttachments, ChoiceLists)
{
    const struct {
        const TTwin* twin;
        int field;
        int entries;           // heading included; 0: no list
        const char16_t* title;
        const char16_t* last;  // the last entry's code
    } cases[] = {
        {&kSsea, 9, 15, u"Nazwa Specjalnej Strefy Ekonomicznej", u"14"},
        {&kSsea, 39, 15, u"Nazwa Specjalnej Strefy Ekonomicznej", u"14"},
        {&kSsea, 10, 0, u"", u""},
        {&kSera, 38, 5, u"Rodzaj kosztu", u"4"},
        {&kSera, 163, 5, u"Rodzaj kosztu", u"4"},
        {&kSera, 33, 0, u"", u""},
        {&kSera, 37, 0, u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.twin->symbol + u" "_s + QString::number(c.field)));
        TAttachmentHost host(c.twin->symbol, c.twin->pattern + u"_Z1"_s);
        TPITFormulCalc* calc = host.Calc();
        ASSERT_NE(calc, nullptr);
        const TDescriptorAnswer answer = calc->Module()->DescriptorProc(22, calc, c.field);
        if (c.entries == 0) {
            EXPECT_TRUE(answer.IsNil());
            continue;
        }
        const TTabWyboruDyn& table = calc->ChoiceTable();
        ASSERT_EQ(table.size(), c.entries);
        EXPECT_EQ(table.front().Kind, TabWyboruKindTitle);
        EXPECT_EQ(table.front().Description, QString::fromUtf16(c.title));
        EXPECT_EQ(table.back().Code, QString::fromUtf16(c.last));
    }
}

TEST(SseAttachments, DescriptorAnswers)
{
    const struct {
        const TTwin* twin;
        int code;
        QString text;     // null: a number
        int number;
    } cases[] = {
        {&kSsea, 0, u"01"_s, 0},
        {&kSsea, 1, u"SSEA_1A"_s, 0},
        {&kSsea, 2, u"SSEA"_s, 0},
        {&kSsea, 3, u"SSE/A(1)(2005)"_s, 0},
        {&kSsea, 4, u"SSE/A(1)(2005) Wykaz udziałów w spółkach"_s, 0},
        {&kSsea, 9, u"01. US - Urząd skarbowy"_s, 0},
        {&kSsea, 11, u"SSE/A - KOWALSKI JAN nr zał. 01/02"_s, 0},
        {&kSsea, 13, u"Podatek dochodowy - PIT\\Załączniki"_s, 0},
        {&kSsea, 14, QString(), 11},
        {&kSsea, 28, QString(), 2},
        {&kSsea, 201, u"Ssea_1a"_s, 0},
        {&kSsea, 202, u"SSE/A"_s, 0},
        {&kSera, 1, u"SERA_2"_s, 0},
        {&kSera, 2, u"SERA"_s, 0},
        {&kSera, 3, u"SSE-R/A(2)"_s, 0},
        {&kSera, 4,
         u"SSE-R/A(2) Rozliczenie zdyskontowanej wartości udzielonej pomocy publicznej i kosztów kwalifikujących się "
         u"do objęcia tą pomocą"_s,
         0},
        {&kSera, 11, u"SSE-R/A - KOWALSKI JAN, załącznik nr 01/02"_s, 0},
        {&kSera, 14, QString(), 20},
        {&kSera, 28, QString(), 2},
        {&kSera, 201, u"Sera_2"_s, 0},
        {&kSera, 202, u"SSE-R/A"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.twin->symbol + u" code "_s + QString::number(c.code)));
        TAttachmentHost host(c.twin->symbol, c.twin->pattern + u"_Z1"_s);
        TPITFormulCalc* calc = host.Calc();
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(calc->Module()->FlagA, 0);
        host.Set(c.twin->name, u"KOWALSKI JAN"_s);
        host.Set(c.twin->count, u"01/02"_s);
        const TDescriptorAnswer a = calc->Module()->DescriptorProc(std::uint8_t(c.code), calc, 0);
        if (c.text.isNull())
            EXPECT_EQ(a.AsNumber(), c.number);
        else
            EXPECT_EQ(a.AsText(), c.text);
    }
    TAttachmentHost host(u"SSEA_1A"_s, u"SSEA_Z1"_s);
    for (int code : {10, 15, 18, 24, 50, 53})
        EXPECT_TRUE(host.Calc()->Module()->DescriptorProc(std::uint8_t(code), host.Calc(), 0).IsNil()) << code;
}

}   // namespace
