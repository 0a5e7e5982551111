// Short captions of the documents of a return set, from their aliases and the filing mode.
#include <gtest/gtest.h>

#include <memory>

#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "pitwindow/UShortCaption.h"

using namespace Qt::StringLiterals;

namespace {

struct CaptionCase {
    const char16_t* Alias;
    bool Joint;
    bool Separate;
    const char16_t* Expected;
};

void PrintTo(const CaptionCase& C, std::ostream* Os)
{
    *Os << QString::fromUtf16(C.Alias).toStdString() << (C.Joint ? " joint" : "") << (C.Separate ? " separate" : "");
}

class ShortCaptionTable : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(ShortCaptionTable, TextOfTheAlias)
{
    const CaptionCase& c = GetParam();
    EXPECT_EQ(ShortCaptionText(QString::fromUtf16(c.Alias), c.Joint, c.Separate), QString::fromUtf16(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Aliases, ShortCaptionTable,
    ::testing::Values(
        // Copies of PIT/O of a taxpayer filing alone; the first has no ordinal.
        CaptionCase{u"PITO_Z1", false, false, u"PIT/O"}, CaptionCase{u"PITO_Z2", false, false, u"drugi PIT/O"},
        CaptionCase{u"PITO_Z20", false, false, u"dwudziesty PIT/O"},
        CaptionCase{u"PITO_28_MAL_Z11", true, false, u"jedenasty PIT/O"},
        // Joint filing names the person of an attachment, separate filing the person of a return.
        CaptionCase{u"PITB_Z2", true, false, u"drugi PIT/B podatnika"},
        CaptionCase{u"PITB_M_Z1", true, false, u"PIT/B małżonka"},
        CaptionCase{u"PIT36_12", false, true, u"PIT-36 męża"},
        CaptionCase{u"PIT36_12_M", false, true, u"PIT-36 żony"},
        CaptionCase{u"PITB_M_Z1", false, true, u"PIT/B"}, CaptionCase{u"PIT36_12", true, false, u"PIT-36"},
        CaptionCase{u"PIT37_12_M", true, true, u"PIT-37 małżonka"},   // joint is asked first
        CaptionCase{u"PIT28_13_M", false, false, u"PIT-28"},
        CaptionCase{u"PITD_M", true, false, u"PIT/D"}, CaptionCase{u"PIT2K_P", false, true, u"PIT-2K"},
        CaptionCase{u"NIP3_28_MAL", true, false, u"NIP-3 małżonka"},
        CaptionCase{u"NIPC_28", true, false, u"NIP-C podatnika"},
        CaptionCase{u"SSER_MAL", true, false, u"SSE-R małżonka"},
        CaptionCase{u"SERA_MAL_Z3", true, false, u"trzeci SSE-R/A małżonka"},
        CaptionCase{u"PITM_Z5", true, false, u"piąty PIT/M podatnika"},
        CaptionCase{u"PITZG38_M_Z10", true, false, u"dziesiąty PIT/ZG małżonka"},
        CaptionCase{u"PIT28A_Z4", false, false, u"czwarty PIT-28/A"},
        CaptionCase{u"PIT28B_MAL_Z3", true, false, u"trzeci PIT-28/B małżonka"},
        CaptionCase{u"USPW_36L_M", true, false, u"Zapłata podatku"},
        // Payment forms for an organisation take the feminine ordinal.
        CaptionCase{u"BPW_2", false, false, u"druga Wpłata dla O.P.P."},
        CaptionCase{u"BPW_28_3_M", false, false, u"trzecia Wpłata dla O.P.P."},
        // Outside the numbered ranges, an alias the window never keeps, and near misses.
        CaptionCase{u"PITO_Z21", false, false, u""}, CaptionCase{u"PITM_Z6", false, false, u""},
        CaptionCase{u"PIT28A_Z5", false, false, u""}, CaptionCase{u"BPW_4", false, false, u""},
        CaptionCase{u"PITO_Z0", false, false, u""}, CaptionCase{u"PITO_Z01", false, false, u""},
        CaptionCase{u"PIT28N_13", false, false, u""}, CaptionCase{u"pito_z1", false, false, u""},
        CaptionCase{u"PITO_Z", false, false, u""}));

void define(TFormulData& Doc, const QString& Symbol, const QString& ShortTitle)
{
    TStringList lines;
    lines.SetText(u"[OPIS]\nSYMBOL="_s + Symbol + u"\nOPISK="_s + ShortTitle + u"\n"_s);
    Doc.LoadDefinition(&lines, 2, 1);
}

// A PIT/ZG attached to a PIT-38, with or without a PIT-37 beside them in the set.
struct ShortCaptionSet : ::testing::Test {
    std::unique_ptr<TFormulData> pit37 = std::make_unique<TFormulData>();
    TFormulData pit38, pitzg;
    TFormulDataList set;

    void SetUp() override
    {
        define(*pit37, u"PIT37_12"_s, u"Zeznanie PIT-37"_s);
        define(pit38, u"PIT38_4"_s, u"Zeznanie PIT-38"_s);
        define(pitzg, u"PITZG_2"_s, u"Załącznik"_s);
        pitzg.SetAlias(u"PITZG38_Z1"_s);
        for (TFormulData* d : {pit37.get(), &pit38, &pitzg})
            ASSERT_GE(set.AddData(d), 0);
        pitzg.AddMainData(&pit38);
    }
};

TEST_F(ShortCaptionSet, AnAttachmentNamesItsReturnWhenTheSetHasTwo)
{
    SetShortCaptionByAlias(pit37.get(), false, true);
    SetShortCaptionByAlias(&pit38, false, true);
    SetShortCaptionByAlias(&pitzg, false, true);
    EXPECT_EQ(pit38.GetVariable(u"ShortUserCaption"_s).toString(), u"PIT-38 męża"_s);
    EXPECT_EQ(pitzg.GetVariable(u"ShortUserCaption"_s).toString(), u"PIT/ZG do: PIT-38 męża"_s);
    EXPECT_EQ(pitzg.ShortUserCaption(), u"PIT/ZG do: PIT-38 męża"_s);
    // What the tab shows names the return once.
    EXPECT_EQ(pitzg.GetCaption(true), u"PIT/ZG do: PIT-38 męża"_s);
    // Numbered, or captioned otherwise since, the return is named as it is now, once;
    // so is a caption read from a file that named it twice.
    pit38.SetShortUserCaption(u"[1] PIT-38 męża"_s);
    EXPECT_EQ(pitzg.GetCaption(true), u"PIT/ZG do: [1] PIT-38 męża"_s);
    pitzg.SetShortUserCaption(u"PIT/ZG do: PIT-38 do: PIT-38 męża"_s);
    EXPECT_EQ(pitzg.GetCaption(true), u"PIT/ZG do: [1] PIT-38 męża"_s);
    pit38.SetShortUserCaption(u"PIT-38 męża"_s);
    SetShortCaptionByAlias(&pitzg, false, true);

    // With the PIT-38 alone in the set there is nothing to tell apart.
    pit37.reset();
    SetShortCaptionByAlias(&pitzg, false, false);
    EXPECT_EQ(pitzg.ShortUserCaption(), u"PIT/ZG"_s);
    EXPECT_EQ(pitzg.GetCaption(true), u"PIT/ZG"_s);
}

TEST_F(ShortCaptionSet, AnAliasOfNoRowKeepsTheCaption)
{
    pitzg.SetAlias(u"PITZG38_Z11"_s);
    pitzg.SetVariable(u"ShortUserCaption"_s, u"Mój załącznik"_s);
    pitzg.SetShortUserCaption(u"Mój załącznik"_s);
    SetShortCaptionByAlias(&pitzg, true, false);
    EXPECT_EQ(pitzg.GetVariable(u"ShortUserCaption"_s).toString(), u"Mój załącznik"_s);
    EXPECT_EQ(pitzg.ShortUserCaption(), u"Mój załącznik"_s);
    // A document without an alias is known by its form symbol.
    SetShortCaptionByAlias(&pit38, true, false);
    EXPECT_EQ(pit38.ShortUserCaption(), u"PIT-38"_s);
    SetShortCaptionByAlias(nullptr, true, false);
}

}   // namespace
