#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "FormMetrics.h"
#include "LayoutChecks.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/USourceElements.h"
#include "foundation/TStringList.h"
#include "foundation/UResourceMan.h"
#include "platform/Codec1250.h"
#include "docwindow/UFormulWindowController.h"
#include "../BatchEnvironment.h"

using namespace Qt::StringLiterals;

namespace {

QStringList builtDefinitions()
{
    return QDir(QStringLiteral(ZEFO_FORMS_DIR)).entryList({u"*.AFDef"_s}, QDir::Files, QDir::Name);
}

// A form converted to the paper's layout: its rows are as tall as the paper's and
// a sheet may keep space free at its foot.
bool paperLayout(const QString& Definition)
{
    QFile f(QStringLiteral(ZEFO_FORM_SOURCES) + u'/' + Definition.chopped(6) + u".form"_s);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.simplified() == "layout | paper")
            return true;
    return false;
}

// Every definition the build made is in the program and loads by its bare name, cleanly.
TEST(BuiltInForms, EveryDefinitionLoadsByBareName)
{
    const QStringList names = builtDefinitions();
    ASSERT_TRUE(names.contains(u"PIT37_12.AFDef"_s));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(ResourceExistsForFile(name));
        TFormulWindowController controller;
        TFormulData* doc = controller.LoadDefinition(name, nullptr, false, false, false);
        ASSERT_NE(doc, nullptr);
        for (int i = 0; i < doc->Errors().Count(); ++i)
            ADD_FAILURE() << doc->Errors().GetText(i).toStdString();
        const QString symbol = name.chopped(6);
        EXPECT_EQ(doc->FormSymbol(), symbol);
        EXPECT_EQ(doc->GetVariable(u"ProjectId"_s).toString(), symbol);
        EXPECT_GT(doc->GetPageCount(), 0);
        EXPECT_GT(doc->Fields().Count(), 0);
        ExpectSoundLayout(*doc);
    }
}

// Every page of every built-in definition as the program paints it: nothing off
// the sheet, no entry boxes on top of each other, every text in its place, and
// sheets filled to their foot as the paper ones are (a form in the paper's own
// layout keeps its rows' heights instead).
TEST(BuiltInForms, EveryPagePaintsAsThePaperLaysItOut)
{
    for (const QString& name : builtDefinitions()) {
        SCOPED_TRACE(name.toStdString());
        TFormulWindowController controller;
        TFormulData* doc = controller.LoadDefinition(name, nullptr, false, false, false);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(PageProblems(*doc).join(u'\n').toStdString(), "");
        if (!paperLayout(name)) {
            EXPECT_EQ(EmptySheetBottoms(*doc).join(u'\n').toStdString(), "");
        }
    }
}

// What the paper does not print stays off the page: the program's own numbers of
// positions and the positions the program keeps to strike out printed words.
TEST(BuiltInForms, InternalNumbersAndStrikeOutsPrintNoPositionNumber)
{
    const struct {
        QString Definition;
        QStringList Numbers;
        bool StrikeOuts;
    } cases[] = {
        {u"PIT36_12.AFDef"_s, {u"333"_s}, false},
        {u"PIT36L_4.AFDef"_s, {u"133"_s}, false},
        {u"SSER_2.AFDef"_s, {u"106"_s, u"118"_s}, false},
        {u"NIP1_4.AFDef"_s, {u"201"_s, u"202"_s, u"205"_s, u"206"_s}, true},
        {u"NIP3_4.AFDef"_s, {u"101"_s, u"102"_s, u"105"_s, u"106"_s}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Definition.toStdString());
        TFormulWindowController controller;
        TFormulData* doc = controller.LoadDefinition(c.Definition, nullptr, false, false, false);
        ASSERT_NE(doc, nullptr);
        for (const QString& n : c.Numbers) {
            bool present = false;
            for (const TSourceElement* e : doc->Elements()) {
                EXPECT_FALSE(e->Kind() == TSourceKind::Text && e->Caption == n + u'.') << n.toStdString();
                present = present || e->Symbol == n;
                // A strike-out lies flat over its words, with no square of its own.
                if (c.StrikeOuts && e->Kind() == TSourceKind::CheckBox && e->Symbol == n) {
                    EXPECT_GT(e->X2 - e->X1, 5 * (e->Y2 - e->Y1)) << n.toStdString();
                }
            }
            EXPECT_TRUE(present) << n.toStdString();
        }
    }
}

// A KRS number is ten digits: its field takes digits alone and marks any other sign,
// on every form that asks for one.
TEST(BuiltInForms, KrsNumbersTakeDigitsAlone)
{
    const struct {
        QString Definition, Number;
    } cases[] = {
        {u"PIT37_12.AFDef"_s, u"125"_s}, {u"PIT36_12.AFDef"_s, u"313"_s}, {u"PIT36L_4.AFDef"_s, u"109"_s},
        {u"PIT38_4.AFDef"_s, u"61"_s},   {u"PIT28_13.AFDef"_s, u"137"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Definition.toStdString());
        TFormulWindowController controller;
        TFormulData* doc = controller.LoadDefinition(c.Definition, nullptr, false, false, false);
        ASSERT_NE(doc, nullptr);
        TFormulField* krs = doc->FindField(c.Number, QString());
        ASSERT_NE(krs, nullptr);
        ASSERT_NE(krs->SourceElement(), nullptr);
        EXPECT_TRUE(krs->SourceElement()->DigitsOnly);
        krs->SetValue(u"0000 12345"_s);
        EXPECT_EQ(krs->ErrorKind(), ekNotDigits);
        EXPECT_FALSE(krs->GetErrorMessage().isEmpty());
        krs->SetValue(u"0000012345"_s);
        EXPECT_EQ(krs->ErrorKind(), ekNone);
        // Other text fields take any sign.
        TFormulField* name = doc->FindField(QString::number(c.Number.toInt() - 1), QString());
        ASSERT_NE(name, nullptr);
        name->SetValue(u"Fundacja 1"_s);
        EXPECT_EQ(name->ErrorKind(), ekNone);
    }
}

// The boxes a person writes in are as low as the paper's (about 8 mm) on every
// form in the paper's layout: half of them at most 11 mm.
TEST(BuiltInForms, ValueBoxesOfPaperLayoutsAreAsLowAsThePapers)
{
    int converted = 0;
    for (const QString& name : builtDefinitions()) {
        if (!paperLayout(name))
            continue;
        ++converted;
        SCOPED_TRACE(name.toStdString());
        TFormulWindowController controller;
        TFormulData* doc = controller.LoadDefinition(name, nullptr, false, false, false);
        ASSERT_NE(doc, nullptr);
        EXPECT_GT(FormGen::ValueBoxHeights(*doc).size(), 0);
        EXPECT_LE(FormGen::MedianValueBoxHeightMm(*doc), 11.0);
    }
    EXPECT_GE(converted, 6);
}

// The page checks see what a person would: a text too long for its place, boxes
// on top of each other, a box past the edge of the sheet, a sheet half empty.
TEST(BuiltInForms, PageChecksFindWhatIsWrongOnAPage)
{
    const QStringList text{
        u"[KARTKA]"_s, u"NRSTR=1"_s, u"P1.X=0"_s, u"P1.Y=0"_s, u"SZER=2100"_s, u"WYS=2970"_s,
        u"[NAPIS]"_s, u"NRSTR=1"_s, u"P1.X=100"_s, u"P1.Y=100"_s, u"SZER=200"_s, u"WYS=30"_s,
        u"NAPIS=Podstawa obliczenia podatku po zaokrągleniu do pełnych złotych"_s,
        u"[POLE]"_s, u"NRSTR=1"_s, u"NRP=1"_s, u"TYPPOLA=0"_s, u"P1.X=100"_s, u"P1.Y=200"_s, u"SZER=400"_s, u"WYS=40"_s,
        u"[POLE]"_s, u"NRSTR=1"_s, u"NRP=2"_s, u"TYPPOLA=0"_s, u"P1.X=300"_s, u"P1.Y=210"_s, u"SZER=400"_s, u"WYS=40"_s,
        u"[POLE]"_s, u"NRSTR=1"_s, u"NRP=3"_s, u"TYPPOLA=0"_s, u"P1.X=1900"_s, u"P1.Y=400"_s, u"SZER=400"_s, u"WYS=40"_s,
    };
    TFormulData doc;
    TStringList lines;
    for (const QString& l : text)
        lines.Add(l);
    doc.LoadDefinition(&lines, 2, 1);
    const QString problems = PageProblems(doc).join(u'\n');
    EXPECT_TRUE(problems.contains(u"napis \"Podstawa obliczenia"_s)) << problems.toStdString();
    EXPECT_TRUE(problems.contains(u"pola \"1\" i \"2\" nachodzą na siebie"_s)) << problems.toStdString();
    EXPECT_TRUE(problems.contains(u"\"3\" wychodzi poza stronę"_s)) << problems.toStdString();
    EXPECT_FALSE(problems.contains(u"\"1\" wychodzi"_s)) << problems.toStdString();
    EXPECT_EQ(EmptySheetBottoms(doc).size(), 1);
}

// The first field of a kind that a person can type into and that takes Value whole.
TFormulField* editableField(const TFormulData& Doc, int Kind, const QString& Value)
{
    for (int i = 0; i < Doc.Fields().Count(); ++i) {
        TFormulField* f = Doc.Fields()[i];
        const int max = f->SourceElement() ? f->SourceElement()->MaxChars : 0;
        if (f->Kind() == Kind && !f->ReadOnly() && !f->Hidden() && (max == 0 || max >= Value.size()))
            return f;
    }
    return nullptr;
}

std::unique_ptr<TFormulWindowController> loadTransferText(const QString& FileName)
{
    auto controller = std::make_unique<TFormulWindowController>();
    TStringList lines;
    lines.LoadFromFile(FileName);
    EXPECT_TRUE(controller->LoadDataFile(QString(), false, &lines, false, false, false));
    return controller;
}

// The built program reads a transfer text of the built-in PIT-37 and writes it back with the values intact.
TEST(BuiltInForms, BatchRunKeepsTheValuesOfPit37)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormulWindowController probe;
    TFormulData* def = probe.LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, false, false, false);
    ASSERT_NE(def, nullptr);
    const QString text = u"Zażółć Gęślą"_s;
    TFormulField* textField = editableField(*def, 0, text);
    TFormulField* amountField = editableField(*def, 1, QString());
    TFormulField* integerField = editableField(*def, 3, QString());
    ASSERT_TRUE(textField && amountField && integerField);

    QStringList in{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s, u"ProjectFileName=PIT37_12.AFDef"_s,
                   u"[PARAM]"_s, u"ID=gen1"_s, u"[FormulData]"_s};
    in << textField->GetFullSymbol() + u"=\""_s + text + u'"' << amountField->GetFullSymbol() + u"=1234.00"_s
       << integerField->GetFullSymbol() + u"=3"_s << u"[ENDDATA]"_s;
    const QString inFile = dir.filePath(u"in.txt"_s);
    {
        QFile f(inFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Codec1250::fromUnicode(in.join(u"\r\n"_s) + u"\r\n"_s));
    }

    const QProcessEnvironment env = BatchEnvironment(dir.path());
    const QString outFile = dir.filePath(u"out.txt"_s);
    QProcess app;
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(dir.path());
    app.start(QStringLiteral(ZEFO_APP_BINARY), {u"-DTX="_s + inFile, u"-DTXOUT="_s + outFile, u"-HIDE="_s});
    ASSERT_TRUE(app.waitForFinished(120000));
    ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(outFile));

    const auto before = loadTransferText(inFile);
    const auto after = loadTransferText(outFile);
    ASSERT_EQ(before->DataList().Count(), 1);
    ASSERT_EQ(after->DataList().Count(), 1);
    const TFormulData* a = before->DataList().GetData(0);
    const TFormulData* b = after->DataList().GetData(0);
    EXPECT_EQ(b->FormSymbol(), u"PIT37_12"_s);
    EXPECT_EQ(b->FindField(textField->Symbol(), textField->SubSymbol())->GetValueText(), text);
    EXPECT_FALSE(a->FindField(amountField->Symbol(), amountField->SubSymbol())->GetStoredValueText().isEmpty());
    EXPECT_FALSE(a->FindField(integerField->Symbol(), integerField->SubSymbol())->GetStoredValueText().isEmpty());
    // The program's return module may add fields of its own; every field of the definition keeps its value.
    for (int i = 0; i < a->Fields().Count(); ++i) {
        const TFormulField* f = a->Fields()[i];
        const TFormulField* g = b->FindField(f->Symbol(), f->SubSymbol());
        ASSERT_NE(g, nullptr) << f->GetFullSymbol().toStdString();
        EXPECT_EQ(f->GetStoredValueText(), g->GetStoredValueText()) << f->GetFullSymbol().toStdString();
    }
}

}
