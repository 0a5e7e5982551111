// A partnership share of three decimals read from a transfer text by the batch run:
// PIT-28 with PIT-28/B, PIT-36L and PIT-36 with PIT/B.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/TStringList.h"
#include "BatchRun.h"

using namespace Qt::StringLiterals;

namespace {

using batchrun::dataBlock;

// Each return filled in whole as filed: Nowak files the PIT-28 and the PIT-36L, Kowalski the
// PIT-36; both are partners of ALFA S.C.
const QString kOffice = u"\"URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE\""_s;
const QStringList kNowak{u"1=7741203562"_s,  u"6=01"_s,  u"7=\"NOWAK\""_s, u"8=\"PIOTR\""_s, u"5="_s + kOffice,
                         u"9=17-06-1975"_s, u"10=75061701355"_s};
// Nowak's address from the voivodeship on: 12 on in the PIT-28 (after its country), 11 on in the PIT-36L.
const QStringList kNowakAddress{u"\"MAZOWIECKIE\""_s, u"\"WARSZAWA\""_s, u"\"WARSZAWA\""_s,
                                u"\"POZNAŃSKA\""_s,   u"\"12\""_s,       u"\"7\""_s,
                                u"\"WARSZAWA\""_s,    u"\"00-680\""_s,   u"\"WARSZAWA\""_s};
const QStringList kKowalski{u"1=1234563218"_s,         u"6=01"_s,           u"8=01"_s,
                            u"9=\"KOWALSKI\""_s,       u"10=\"JAN\""_s,     u"7="_s + kOffice,
                            u"11=02-02-1961"_s,        u"12=61020210109"_s, u"13=\"MAZOWIECKIE\""_s,
                            u"14=\"WARSZAWA\""_s,      u"15=\"WARSZAWA\""_s, u"16=\"HOŻA\""_s,
                            u"17=\"10\""_s,            u"19=\"WARSZAWA\""_s, u"20=\"00-528\""_s,
                            u"21=\"WARSZAWA\""_s};
// The partnerships: SKLEP S.C. of the PIT-28/B with its other two partners, ALFA S.C. of the PIT/B.
const QStringList kSklep{u"19=\"5259873101\""_s, u"20=\"141587237\""_s,
                         u"21=\"00-680 WARSZAWA, UL. POZNAŃSKA 12\""_s, u"22=\"HANDEL DETALICZNY\""_s,
                         u"9=\"WIŚNIEWSKI\""_s, u"10=\"ADAM\""_s, u"11=\"WÓJCIK\""_s, u"12=\"EWA\""_s};
const QStringList kAlfa{u"22=\"5210112305\""_s, u"23=\"014236789\""_s, u"24=\"WARSZAWA, UL. WSPÓLNA 40\""_s};

QStringList numbered(int From, const QStringList& Values)
{
    QStringList out;
    for (const QString& v : Values)
        out << QString::number(From++) + u'=' + v;
    return out;
}

// Three returns whose partnership share is Share of Revenue (costs a tenth of it);
// Params go into each attachment's [PARAM] block.
QStringList sets(const QString& Share, const QString& Revenue, const QString& Costs, const QStringList& Params = {})
{
    return dataBlock(u"PIT28_13"_s, u"r28"_s, {},
                     kNowak + QStringList{u"11=\"POLSKA\""_s} + numbered(12, kNowakAddress) + QStringList{u"107=0001"_s})
           + dataBlock(u"P28B_10"_s, u"r28_b"_s, Params + QStringList{u"MDID1=r28"_s, u"ALIAS=PIT28B_Z1"_s},
                       QStringList{u"8=\"SKLEP S.C.\""_s} + kSklep + QStringList{u"23="_s + Share, u"225="_s + Revenue})
           + dataBlock(u"PIT36L_4"_s, u"r36l"_s, {}, kNowak + numbered(11, kNowakAddress))
           + dataBlock(u"PITB_10"_s, u"r36l_b"_s, Params + QStringList{u"MDID1=r36l"_s, u"ALIAS=PITB_Z1"_s},
                       QStringList{u"20=\"ALFA S.C.\""_s, u"21="_s + Share} + kAlfa
                           + QStringList{u"25="_s + Revenue, u"27="_s + Costs})
           + dataBlock(u"PIT36_12"_s, u"r36"_s, {}, kKowalski)
           + dataBlock(u"PITB_10"_s, u"r36_b"_s, Params + QStringList{u"MDID1=r36"_s, u"ALIAS=PITB_Z1"_s},
                       QStringList{u"20=\"ALFA S.C.\""_s, u"21="_s + Share} + kAlfa
                           + QStringList{u"25="_s + Revenue, u"27="_s + Costs});
}

// The fields whose values differ, "field: a | b", empty when none.
QString differences(const QHash<QString, QString>& A, const QHash<QString, QString>& B)
{
    QStringList out;
    QStringList keys = A.keys() + B.keys();
    keys.removeDuplicates();
    for (const QString& k : std::as_const(keys))
        if (A.value(k) != B.value(k))
            out << k + u": "_s + A.value(k) + u" | "_s + B.value(k);
    return out.join(u", "_s);
}

batchrun::TValues run(const QTemporaryDir& Dir, const QString& Name, const QStringList& Lines)
{
    TStringList text;
    text.AddStrings(Lines);
    const QString file = Dir.filePath(Name);
    text.SaveToFile(file);
    return batchrun::runBatch(file);
}

// 33,333% of 300 000,00 is 99 999,00 (and of 30 000,00 costs 9 999,90) however the
// share is written: typed form, storage form, values in storage form. Each return
// then holds what it holds with the whole 99 999,00 of the partnership given at 100%:
// revenue, income, lump sum and tax follow the share unrounded.
TEST(ShareDecimalsBatch, ReturnsFollowTheShareUnrounded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const batchrun::TValues whole = run(dir, u"whole.txt"_s, sets(u"100"_s, u"99999.00"_s, u"9999.90"_s));
    ASSERT_EQ(batchrun::amountOf(whole[u"r28_b"_s].value(u"38"_s)), Currency::fromInteger(99999));
    ASSERT_EQ(batchrun::amountOf(whole[u"r36_b"_s].value(u"26"_s)), Currency::fromInteger(99999));
    const struct {
        const char* what;
        QStringList lines;
    } cases[] = {
        {"typed form", sets(u"\"33,333\""_s, u"300000.00"_s, u"30000.00"_s)},
        {"storage form", sets(u"33.333"_s, u"300000.00"_s, u"30000.00"_s)},
        {"values in storage form", sets(u"33.333"_s, u"300000.00"_s, u"30000.00"_s, {u"SysValues=1"_s})},
    };
    int n = 0;
    for (const auto& c : cases) {
        const batchrun::TValues share = run(dir, u"share%1.txt"_s.arg(++n), c.lines);
        for (const char* id : {"r28", "r36l", "r36"}) {
            const QString diff = differences(share[QString::fromLatin1(id)], whole[QString::fromLatin1(id)]);
            EXPECT_TRUE(diff.isEmpty()) << c.what << " " << id << ": " << qPrintable(diff);
        }
        const struct {
            const char* id;
            QStringList fields;
        } parts[] = {{"r28_b", {u"38"_s, u"238"_s, u"92"_s}},
                     {"r36l_b", {u"26"_s, u"28"_s, u"30"_s, u"53"_s, u"55"_s}},
                     {"r36_b", {u"26"_s, u"28"_s, u"30"_s, u"53"_s, u"55"_s}}};
        for (const auto& p : parts)
            for (const QString& f : p.fields)
                EXPECT_EQ(share[QString::fromLatin1(p.id)].value(f).toStdString(),
                          whole[QString::fromLatin1(p.id)].value(f).toStdString())
                    << c.what << " " << p.id << " " << qPrintable(f);
        EXPECT_EQ(share[u"r36_b"_s].value(u"21"_s).toStdString(), "33.333") << c.what;
        EXPECT_EQ(share[u"r28_b"_s].value(u"23"_s).toStdString(), "33.333") << c.what;
    }
}

}   // namespace
