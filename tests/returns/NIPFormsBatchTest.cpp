#include <gtest/gtest.h>

#include "BatchRun.h"

using namespace Qt::StringLiterals;
using namespace batchrun;

namespace {

// The values the program wrote for the listed fields of each document, as texts.
void expectWritten(const TValues& Written, const QString& Id, const QList<std::pair<QString, QString>>& Fields)
{
    ASSERT_TRUE(Written.contains(Id)) << qPrintable(Id);
    for (const auto& [field, value] : Fields)
        EXPECT_EQ(Written[Id].value(field), value) << qPrintable(Id) << " field " << qPrintable(field);
}

// A PIT-37 with the taxpayer's NIP-3 (an update application): the NIP-3 takes the
// taxpayer's name, PESEL and NIP from the return, strikes out "ZGŁOSZENIE
// IDENTYFIKACYJNE" in its title, turns the letter of the sex into its box, and the
// return counts it.
TEST(NipFormsBatch, Pit37WithItsNip3)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/nip3_pit37.txt"));
    expectWritten(written, u"kowal-nip3"_s,
                  {{u"1"_s, u"1234563218"_s}, {u"8"_s, u"70051212358"_s}, {u"9"_s, u"KOWALSKI"_s},
                   {u"10"_s, u"JAN"_s}, {u"101"_s, u"01"_s}, {u"102"_s, QString()}, {u"16"_s, u"001"_s},
                   {u"301"_s, QString()}, {u"34"_s, u"LUBAN"_s}});
    expectWritten(written, u"kowal"_s, {{u"119"_s, u"1"_s}, {u"7"_s, u"URZAD SKARBOWY W BOLESLAWCU"_s}});
}

// A NIP-1 with its NIP-B: the NIP-1 strikes out "ZGŁOSZENIE AKTUALIZACYJNE", turns the
// letter of the sex into its box and counts the NIP-B; the NIP-B takes the name line.
TEST(NipFormsBatch, Nip1WithItsNipB)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/nip1_nipb.txt"));
    expectWritten(written, u"nowak-nip1"_s,
                  {{u"201"_s, QString()}, {u"202"_s, u"01"_s}, {u"16"_s, u"010"_s}, {u"316"_s, QString()},
                   {u"122"_s, u"1"_s}});
    expectWritten(written, u"nowak-nipb"_s, {{u"2"_s, u"NOWAK ANNA 12-05-1975"_s}});
}

// A PIT-36 with the taxpayer's NIP-1 (an update, box 2 of poz. 4) and NIP-B: the return
// counts the NIP-1 in 305; the NIP-1 takes NIP, PESEL, names and birth date from the
// return through their links, strikes out "ZGŁOSZENIE IDENTYFIKACYJNE", turns "K" into
// box 1 and counts its NIP-B; the NIP-B takes the NIP, the name line and the PESEL.
TEST(NipFormsBatch, Pit36WithItsNip1AndNipB)
{
    const TValues written = runBatch(QStringLiteral(ZEFO_FIXTURES "/batch/pit36_nip1_nipb.txt"));
    expectWritten(written, u"nowak"_s, {{u"305"_s, u"1"_s}});
    expectWritten(written, u"nowak-nip1"_s,
                  {{u"1"_s, u"1234563218"_s}, {u"8"_s, u"75051212346"_s}, {u"9"_s, u"NOWAK"_s}, {u"10"_s, u"ANNA"_s},
                   {u"201"_s, u"01"_s}, {u"202"_s, QString()}, {u"16"_s, u"010"_s}, {u"122"_s, u"1"_s}});
    ASSERT_TRUE(written.contains(u"nowak"_s));
    EXPECT_FALSE(written[u"nowak"_s].value(u"11"_s).isEmpty());
    EXPECT_EQ(written[u"nowak-nip1"_s].value(u"14"_s), written[u"nowak"_s].value(u"11"_s));
    expectWritten(written, u"nowak-nipb"_s,
                  {{u"1"_s, u"1234563218"_s}, {u"2"_s, u"NOWAK ANNA 12-05-1975"_s}, {u"3"_s, u"75051212346"_s}});
}

}   // namespace
