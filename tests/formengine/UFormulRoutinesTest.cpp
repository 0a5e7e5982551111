/*
 * Checks three text helpers of the form engine: one puts a counter into a template, one builds the
 * product caption, one tells which old file kinds can be read. The first two hand their text back
 * through a reference argument, replacing what was there.
 */
#include <gtest/gtest.h>

#include "formengine/UFormulRoutines.h"
#include "foundation/UVersionInfo.h"

using namespace Qt::StringLiterals;

TEST(FormulRoutines, CounterTextReplacesTheFirstPlaceholder)
{
    struct Case {
        QString tmpl;
        int n;
        QString text;
    };
    // %n gives the number and %s a letter, 1 as A and 2 as B, in either case of the placeholder. A
    // lone % stays as it is.
    for (const Case& c : {Case{u"BPW_%n"_s, 3, u"BPW_3"_s}, Case{u"PITB_Z%N"_s, 12, u"PITB_Z12"_s},
                          Case{u"ZAL_%s"_s, 2, u"ZAL_B"_s}, Case{u"%S_%s"_s, 1, u"A_%s"_s},
                          Case{u"%n_%n"_s, 7, u"7_%n"_s}, Case{u"PITD"_s, 4, u"PITD"_s},
                          Case{u"PIT%"_s, 4, u"PIT%"_s}}) {
        QString text = u"stale"_s;
        FormatCounterText(c.tmpl, c.n, text);
        EXPECT_EQ(text, c.text) << qPrintable(c.tmpl);
    }
}

TEST(FormulRoutines, ProductCaptionCarriesTheVersionSuffix)
{
    QString caption;
    GetProductCaption(caption);
    EXPECT_EQ(caption, GetVersionInfo().GetProductName() + u" wersja 1.1"_s);
    EXPECT_FALSE(GetVersionInfo().GetProductName().isEmpty());
}

TEST(FormulRoutines, OldFileKindsReadWithoutRegardToCase)
{
    for (const QString& kind : {u"ZEFO2006NG"_s, u"zefo2005ng"_s, u"Zefo2006NG_1_1"_s})
        EXPECT_TRUE(IsAcceptedOldFileKind(kind)) << qPrintable(kind);
    for (const QString& kind : {u"zefo2004ng"_s, u"ZEFO2007NG"_s, u"ZEFO2006NG_1"_s, QString()})
        EXPECT_FALSE(IsAcceptedOldFileKind(kind)) << qPrintable(kind);
}
