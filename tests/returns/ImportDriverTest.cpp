// Last year's data brought into a set of the built-in PIT-37 and PIT/D.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

#include "PIT37_12Fixture.h"
#include "formengine/UFormUtils.h"
#include "foundation/UF3I.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "shell/UFormulWindowController.h"
#include "shell/UImport2007.h"
#include "shell/UImportDriver.h"

using namespace Qt::StringLiterals;
using namespace pit37test;

namespace {

QString writeLastYear(const QTemporaryDir& Dir)
{
    const QString path = QDir(Dir.path()).filePath(u"2006.ZEFO2006NG"_s);
    TF3IFile file(path, true);
    file.WriteStrings({u"[Files]"_s, u"ProjectSymbol=PIT37_10"_s, u"[PARAM]"_s, u"alias=PIT37_10"_s,
                       u"[FormulData]"_s, u"1=1234563218"_s, u"6=001"_s, u"9=Kowalski"_s, u"10=Jan"_s,
                       u"21=Kowalska"_s, u"96=\"1 200,50\""_s, u"109=300"_s},
                      true, QString(), false);
    EXPECT_TRUE(file.SaveToDisk());
    return path;
}

TFormulData* byAlias(TFormulWindowController& C, const QString& Alias)
{
    for (int i = 0; i < C.DocumentCount(); ++i)
        if (C.GetDocument(i)->Alias() == Alias)
            return C.GetDocument(i);
    return nullptr;
}

} // namespace

// Into a set filed alone: the taxpayer's data and the joint amounts land, the set is
// recalculated, and one undo step takes all of it away.
TEST(ImportDriver, LastYearsJointReturnIntoAnExistingSetIsOneUndoStep)
{
    RegisterReturnModules();
    RegisterAttachmentModules();
    TSetDocs set;
    auto ret = std::make_unique<TDoc>();
    ret->SetProjectSymbol(u"PIT37_12"_s);
    ret->SetAlias(u"PIT37_12"_s);
    ret->SetYear(2007);
    ret->SetVersion(1);
    ret->SetQuotedText(1005, u"1"_s);
    auto pitd = std::make_unique<TDoc>();
    pitd->SetProjectSymbol(u"PITD_19"_s);
    pitd->SetAlias(u"PITD"_s);
    pitd->SetYear(2007);
    pitd->SetVersion(1);
    pitd->AddMainId(ret->Id);
    ret->AddLinkedId(pitd->Id);
    set.AddDoc(std::move(ret));
    set.AddDoc(std::move(pitd));
    TStringList lines;
    set.WriteBlocks(lines);
    TFormulWindowController window;
    ASSERT_TRUE(window.LoadDataFile(QString(), false, &lines, false, false, true));
    TFormulData* r = byAlias(window, u"PIT37_12"_s);
    TFormulData* d = byAlias(window, u"PITD"_s);
    ASSERT_TRUE(r && d);
    ASSERT_EQ(ImportFilingMode(window), 1);

    QTemporaryDir dir;
    TForm_Import2006 imp;
    imp.FFileName = writeLastYear(dir);
    ASSERT_TRUE(imp.ReadSource());
    ClearReport();
    const TImportOutcome outcome = ApplyImportResults(window, imp, u"Z Zefo 2006"_s);
    EXPECT_TRUE(outcome.Written);
    EXPECT_FALSE(outcome.NeedsPitD);

    EXPECT_EQ(Pit37Set::text(r, 9), u"Kowalski"_s);
    EXPECT_EQ(Pit37Set::amount(d, 39), Currency::parse(u"1200.50").value());
    EXPECT_EQ(Pit37Set::amount(d, 48), Currency::fromInteger(300));
    const QStringList report = Raport()->Lines().Text().split(u"\r\n"_s);
    EXPECT_TRUE(report.contains(u"Przeniesiono dane identyfikacyjne:"_s)) << report.join(u'|').toStdString();
    EXPECT_TRUE(report.contains(u"Kowalski"_s));
    EXPECT_FALSE(report.contains(u"Kowalska"_s));   // the spouse's line has no place in a return filed alone
    EXPECT_TRUE(report.contains(u"Przeniesiono kwoty ze wspólnego rozliczenia małżonków do PIT/D do poz. 39 i 48."_s));
    EXPECT_EQ(window.UndoLabel(), u"Import Z Zefo 2006"_s);

    window.Undo();
    r = byAlias(window, u"PIT37_12"_s);
    d = byAlias(window, u"PITD"_s);
    ASSERT_TRUE(r && d);
    EXPECT_TRUE(Pit37Set::text(r, 9).isEmpty());
    EXPECT_EQ(Pit37Set::amount(d, 39), Currency());
}

TEST(ImportDriver, AmountsWithoutAPitDAreReportedAndNothingElseMoves)
{
    RegisterReturnModules();
    TSetDocs set;
    auto ret = std::make_unique<TDoc>();
    ret->SetProjectSymbol(u"PIT37_12"_s);
    ret->SetAlias(u"PIT37_12"_s);
    ret->SetYear(2007);
    ret->SetVersion(1);
    set.AddDoc(std::move(ret));
    TStringList lines;
    set.WriteBlocks(lines);
    TFormulWindowController window;
    ASSERT_TRUE(window.LoadDataFile(QString(), false, &lines, false, false, true));
    TForm_Import2006 imp;
    imp.FSourceMode = 1;
    imp.FHousing[TForm_Import2006::h37T39] = Currency::fromInteger(10);
    imp.FHousingTotal = Currency::fromInteger(10);
    ClearReport();
    const TImportOutcome outcome = ApplyImportResults(window, imp, u"Z Zefo 2006"_s);
    EXPECT_TRUE(outcome.NeedsPitD);
    EXPECT_FALSE(outcome.Written);
    EXPECT_TRUE(Raport()->Lines().Text().contains(ImportNeedsPitDText()));
}
