/*
 * Checks how TAliases reads its name=value lines: A_ lines name an alias and its target, opis_
 * lines describe an alias. Each test adds lines through AddLine and then asks for names, targets
 * and descriptions. Look-ups ignore case, while the answers keep the spelling of the line. The
 * alias names and the lines themselves are looked at separately, which the second test brings out.
 */
#include <gtest/gtest.h>

#include "formengine/UAliases.h"

using namespace Qt::StringLiterals;

TEST(Aliases, TwoNamesForOneForm)
{
    TAliases a;
    a.AddLine(QStringLiteral("A_PITO_1=PITO"));
    a.AddLine(QStringLiteral("opis_PITO_1=Pierwszy PIT/O"));
    a.AddLine(QStringLiteral("a_pito_2=pito"));
    a.AddLine(QStringLiteral("A_PITB=PITB"));
    a.AddLine(QStringLiteral("bez_prefiksu=PITO"));

    // Only the three A_ lines count; the description line between the first two does not take an
    // index, so index 1 is pito_2.
    EXPECT_EQ(a.AliasCount(), 3);
    EXPECT_EQ(a.GetAliasName(1), QStringLiteral("pito_2"));
    EXPECT_EQ(a.GetAliasTarget(QStringLiteral("Pito_1")), QStringLiteral("PITO"));
    EXPECT_EQ(a.GetAliasTarget(QStringLiteral("PITO_2")), QStringLiteral("pito"));
    EXPECT_TRUE(a.GetAliasTarget(QStringLiteral("BEZ_PREFIKSU")).isEmpty());
    EXPECT_EQ(a.GetAliasDescription(QStringLiteral("PITO_1")), QStringLiteral("Pierwszy PIT/O"));
    EXPECT_TRUE(a.GetAliasDescription(QStringLiteral("PITO_2")).isEmpty());
    EXPECT_TRUE(a.IsAliasTarget(QStringLiteral("Pito")));
    EXPECT_FALSE(a.IsAliasTarget(QStringLiteral("PITZ")));

    TStringList names;
    names.Add(QStringLiteral("wcześniej"));
    a.GetAliasesOf(QStringLiteral("PITO"), names);
    EXPECT_EQ(names.ToStringList(),
              QStringList({QStringLiteral("wcześniej"), QStringLiteral("PITO_1"), QStringLiteral("pito_2")}));
}

TEST(Aliases, NamesAreTakenOnceLinesAreReadEachTime)
{
    TAliases a;
    a.AddLine(QStringLiteral("A_X=PITB"));
    EXPECT_EQ(a.AliasCount(), 1);
    EXPECT_EQ(a.AddLine(QStringLiteral("A_Y=PITZ")), 1);
    // The earlier AliasCount call has already collected the names, so the new line leaves the
    // count at 1, yet its target is found below.
    EXPECT_EQ(a.AliasCount(), 1);
    EXPECT_EQ(a.GetAliasTarget(QStringLiteral("y")), QStringLiteral("PITZ"));

    // A copy of other lines brings their names.
    TAliases b;
    b.AddLine(QStringLiteral("A_P=PITO"));
    b.AddLine(QStringLiteral("A_Q=PITO"));
    a.Assign(&b);
    // Assigning null leaves the two names copied from b in place.
    a.Assign(nullptr);
    EXPECT_EQ(a.AliasCount(), 2);
    EXPECT_EQ(a.GetAliasName(0), QStringLiteral("P"));
    EXPECT_TRUE(a.GetAliasTarget(QStringLiteral("X")).isEmpty());
}

// A description is found as the lines' own name look-up finds it, whatever the case,
// the separators or the letters of the name asked.
TEST(Aliases, DescriptionIsWhatTheLinesNameLookUpGives)
{
    TAliases a;
    for (const char16_t* line : {u"opis_a=b=c", u"A_PIT=PIT", u"opis_pit=Mały", u"opis_x=y=z", u"OPIS_PIT=drugi",
                                 u"opis_ıd=kropka", u"opis_ŻAL=Załącznik", u"opis_=pusty", u"opis_long_name", u"opis_q"})
        a.AddLine(QString::fromUtf16(line));
    for (const char16_t* name : {u"a", u"a=b", u"PIT", u"pit", u"Pit", u"x", u"x=y", u"ID", u"id", u"żal", u"ŻAL", u"",
                                 u"long_name", u"q", u"none", u"p"}) {
        const QString n = QString::fromUtf16(name);
        EXPECT_EQ(a.GetAliasDescription(n), a.Lines().Values(u"opis_"_s + n)) << qPrintable(n);
    }
    // Two lines differ only in case here, opis_pit and OPIS_PIT; the first one added answers.
    EXPECT_EQ(a.GetAliasDescription(u"pIt"_s), u"Mały"_s);
    EXPECT_EQ(a.GetAliasDescription(u"A"_s), u"b=c"_s);
}
