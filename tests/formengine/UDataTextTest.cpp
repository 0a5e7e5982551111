#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "formengine/UDIG.h"
#include "formengine/UDataText.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulDataList.h"
#include "formengine/UFormulField.h"
#include "formengine/USetTransferIni.h"
#include "formengine/USourceElements.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/ULoadBudget.h"
#include "platform/Codec1250.h"
#include "platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace {

const QString kBreak = QString(QChar(char16_t(0x02D9)));   // byte 255

// A document of the small definition: text 10, amount 20, number 21, integer 22,
// date 23, text 24 (number text 24a), hidden 25, switches 30/1..3 in group 30.
std::unique_ptr<TFormulData> newDocument()
{
    auto doc = std::make_unique<TFormulData>();
    TStringList lines;
    lines.LoadFromFile(QStringLiteral(ZEFO_FIXTURES "/datatext/form.txt"));
    ParseDefinitionText(&lines, &doc->OwnElements(), 1);
    BuildFormulFields(doc.get(), &doc->Fields());
    return doc;
}

TStringList* linesOf(TStringList& List, const QString& Text)
{
    List.SetText(Text);
    return &List;
}

// The text as a string list writes it: every line ended by CR LF.
QString crlf(const QString& Text)
{
    TStringList list;
    return linesOf(list, Text)->Text();
}

QString fieldText(const TFormulData& Doc, const QString& FullSymbol)
{
    const TFormulField* f = Doc.Fields().FindByFullSymbol(FullSymbol);
    return f ? f->GetValueText() : u"<no field>"_s;
}

QString written(TFormulData& Doc, bool WithEmpty, bool SysValues, bool ExtSymbols, bool WithParams)
{
    TStringList out;
    SaveAllDataToStrings(Doc, &out, WithEmpty, SysValues, ExtSymbols, WithParams);
    return out.Text();
}

// Every field kind with every tag, as the writer puts it.
const QString kShownText = uR"([PARAM]
ID=doc-1
alias=DT_1_M
UpperCase=1
StrikeOut=4
StrikeOutType=3
FontName=Arial
FontStyle=1
FontDef=0
FontColor=255
NOTE=Uwaga@druga linia
print=02-03-2008 14:05:09
print2=04-03-2008
[FormulData]
10="Kowalski, Jan ""Junior""@Warszawa",no=Notatka@dwa
20="1 234,56","f=1000+234,56"
21="3,142","as=1@2,142"
22="1 500",nc=1
23=15-03-2007,vv=marzec
24=
25=ukryte,hi=0
30=011,dt=6,hi=1,ne=1,nt=1
99=obcy,hi=0,ne=0,nt=0
)"_s.replace(u'@', kBreak.front());

class DataTextTest : public ::testing::Test {
protected:
    // Reading resets display settings from the program's parameters: keep them private.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
    }
    void TearDown() override
    {
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    QTemporaryDir root;
};

}   // namespace

TEST(DataTextEscape, LineBreaksBecomeByte255AndComeBackAsCrLf)
{
    const struct {
        QString text, escaped, back;
    } cases[] = {
        {u"a\r\nb"_s, u"a"_s + kBreak + u"b"_s, u"a\r\nb"_s},
        {u"a\nb\rc"_s, u"a"_s + kBreak + u"b"_s + kBreak + u"c"_s, u"a\r\nb\r\nc"_s},
        {u"\r\n\r\n"_s, kBreak + kBreak, u"\r\n\r\n"_s},
        {u"bez"_s, u"bez"_s, u"bez"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeLineBreaks(c.text), c.escaped);
        EXPECT_EQ(UnescapeLineBreaks(c.escaped), c.back);
    }
}

TEST_F(DataTextTest, EveryFieldKindAndTagIsWrittenBackByteForByte)
{
    auto doc = newDocument();
    TStringList in;
    linesOf(in, kShownText);
    EXPECT_EQ(LoadDataFromStrings(*doc, &in, false, false, false), in.Count());

    EXPECT_EQ(doc->ID(), u"doc-1"_s);
    EXPECT_EQ(doc->Note(), u"Uwaga\r\ndruga linia"_s);
    EXPECT_EQ(doc->StrikeOut(), 4);
    EXPECT_TRUE(doc->OwnFontColor());
    EXPECT_EQ(fieldText(*doc, u"10"_s), u"Kowalski, Jan \"Junior\"\r\nWarszawa"_s);
    const TFormulField* amount = doc->FindField(u"20"_s);
    EXPECT_EQ(amount->GetAmount(), Currency::fromRaw(12345600));
    EXPECT_EQ(amount->GetFormula(), u"1000+234,56"_s);
    const TFormulField* adder = doc->FindField(u"21"_s);
    EXPECT_EQ(adder->AdderData(), u"1\r\n2,142"_s);
    EXPECT_EQ(adder->LockCount(), 1);
    EXPECT_TRUE(doc->FindField(u"22"_s)->CalcBlocked());
    EXPECT_EQ(doc->FindField(u"22"_s)->GetInteger(), 1500);
    EXPECT_EQ(doc->FindField(u"23"_s)->GetShownText(), u"marzec"_s);
    EXPECT_FALSE(doc->FindField(u"25"_s)->Hidden());
    EXPECT_TRUE(doc->FindField(u"30"_s, u"1"_s)->GetChecked());
    EXPECT_TRUE(doc->FindField(u"30"_s, u"2"_s)->GetChecked());
    EXPECT_FALSE(doc->FindField(u"30"_s, u"3"_s)->GetChecked());
    // A key the form lacks is kept, and named as such: nothing else of the text is.
    EXPECT_EQ(doc->Fields().FindByFullSymbol(u"99"_s)->GetValueText(), u"obcy"_s);
    ASSERT_EQ(doc->Errors().Count(), 1);
    EXPECT_EQ(doc->Errors().GetText(0),
              UnreadLineText(23, u"99=obcy,hi=0,ne=0,nt=0"_s, u"W dokumencie nie odnaleziono pola: \"99\" !"_s));

    EXPECT_EQ(written(*doc, true, false, false, true), crlf(kShownText));
}

TEST_F(DataTextTest, StorageValuesAndNumberTextKeysReadBackTheSameValues)
{
    auto doc = newDocument();
    TStringList in;
    LoadDataFromStrings(*doc, linesOf(in, kShownText), false, false, false);

    for (const bool extSymbols : {false, true}) {
        const QString stored = written(*doc, true, true, extSymbols, true);
        auto copy = newDocument();
        TStringList again;
        LoadDataFromStrings(*copy, linesOf(again, stored), false, false, false);
        // Only the key the form lacks is named.
        ASSERT_EQ(copy->Errors().Count(), 1) << stored.toStdString();
        EXPECT_TRUE(copy->Errors().GetText(0).contains(u"W dokumencie nie odnaleziono pola: \"99"_s))
            << copy->Errors().GetText(0).toStdString();
        EXPECT_EQ(written(*copy, true, true, extSymbols, true), stored);
        EXPECT_EQ(copy->FindField(u"20"_s)->GetAmount(), Currency::fromRaw(12345600));
        EXPECT_EQ(copy->FindField(u"21"_s)->GetNumber(), 3.142L);
        EXPECT_EQ(copy->FindField(u"23"_s)->GetDate(), doc->FindField(u"23"_s)->GetDate());
        EXPECT_EQ(fieldText(*copy, u"10"_s), fieldText(*doc, u"10"_s));
        EXPECT_EQ(fieldText(*copy, u"24"_s), QString());
    }
    // The number text keys: "24a" for a field with its own, "Symbol\SubSymbol" otherwise.
    const QString ext = written(*doc, true, true, true, false);
    EXPECT_TRUE(ext.contains(u"\r\n24a=\r\n"_s)) << ext.toStdString();
    EXPECT_TRUE(ext.contains(u"\r\n20\\=1234.56,"_s)) << ext.toStdString();
}

TEST_F(DataTextTest, WithoutParamsOnlyTheUsersTagsAreWritten)
{
    auto doc = newDocument();
    TStringList in;
    LoadDataFromStrings(*doc, linesOf(in, kShownText), false, false, false);
    TStringList out;
    SaveDataToStrings(*doc, &out, {u"10"_s, u"21"_s, u"22"_s, u"23"_s, u"25"_s, u"30"_s}, true, false, false, false);
    EXPECT_EQ(out.Text(), crlf(uR"([FormulData]
10="Kowalski, Jan ""Junior""@Warszawa",no=Notatka@dwa
21="3,142","as=1@2,142"
22="1 500",nc=1
23=15-03-2007,vv=marzec
25=ukryte
30=011
)"_s.replace(u'@', kBreak.front())));
}

TEST_F(DataTextTest, LeavingEmptyFieldsOutKeepsWhatTheUserGaveThem)
{
    auto doc = newDocument();
    TStringList in;
    LoadDataFromStrings(*doc, linesOf(in, u"[FormulData]\r\n10=,no=Notatka\r\n22=,nc=1\r\n21=5\r\n"_s), false,
                        false, false);
    EXPECT_EQ(written(*doc, false, false, false, false),
              u"[FormulData]\r\n10=,no=Notatka\r\n21=\"5,000\"\r\n22=,nc=1\r\n"_s);
}

TEST_F(DataTextTest, ReadingStopsAfterEndDataSoDocumentsFollowEachOther)
{
    TStringList in;
    linesOf(in, u"[BEGINDATA]\r\n[Files]\r\nProjectSymbol=DT_1\r\n[PARAM]\r\nID=a\r\n[FormulData]\r\n10=pierwszy\r\n"
                u"[ENDDATA]\r\n\r\n[BEGINDATA]\r\n[PARAM]\r\nID=b\r\n[FormulData]\r\n10=drugi\r\n"_s);
    auto first = newDocument();
    const int used = LoadDataFromStrings(*first, &in, true, false, false);
    EXPECT_EQ(used, 8);
    EXPECT_EQ(fieldText(*first, u"10"_s), u"pierwszy"_s);
    EXPECT_EQ(first->Fields().FindByFullSymbol(u"PROJECTSYMBOL"_s), nullptr);

    for (int i = 0; i < used; ++i)
        in.Delete(0);
    auto second = newDocument();
    EXPECT_EQ(LoadDataFromStrings(*second, &in, true, false, false), in.Count());
    EXPECT_EQ(second->ID(), u"b"_s);
    EXPECT_EQ(fieldText(*second, u"10"_s), u"drugi"_s);

    TFormulData empty;
    EXPECT_EQ(LoadDataFromStrings(empty, &in, true, false, false), 0);
    EXPECT_EQ(LoadDataFromStrings(*second, nullptr, true, false, false), 0);
}

TEST_F(DataTextTest, ASavedIdThatTheSetAlreadyHoldsIsReplacedAndItsLinksFollow)
{
    TFormulDataList set;
    auto a = newDocument();
    auto b = newDocument();
    a->SetID(u"X"_s);
    set.AddData(a.get());
    set.AddData(b.get());

    TStringList in;
    LoadDataFromStrings(*b, linesOf(in, u"[PARAM]\r\nID=X\r\nMDID1=M\r\nLDID1=X\r\n[FormulData]\r\n"_s), true, false,
                        false);
    EXPECT_NE(b->ID(), u"X"_s);
    EXPECT_FALSE(b->ID().isEmpty());
    EXPECT_EQ(set.FindByID(b->ID()), b.get());
    EXPECT_EQ(set.FindByID(u"X"_s), a.get());
    ASSERT_EQ(b->MainDataIDCount(), 1);
    EXPECT_EQ(b->GetMainDataID(0), u"M"_s);
    ASSERT_EQ(b->LinkedDataIDCount(), 1);
    EXPECT_EQ(b->GetLinkedDataID(0), b->ID());

    // An ID nobody else holds is taken as it stands.
    auto c = newDocument();
    set.AddData(c.get());
    LoadDataFromStrings(*c, linesOf(in, u"[PARAM]\r\nID=Y\r\nMDID1=X\r\n"_s), true, false, false);
    EXPECT_EQ(c->ID(), u"Y"_s);
    EXPECT_EQ(c->GetMainDataID(0), u"X"_s);

    // Links to documents of the set are written as their IDs.
    b->AddMainData(a.get());
    b->AddLinkedData(c.get());
    const QString text = written(*b, true, false, false, true);
    EXPECT_TRUE(text.contains(u"\r\nMDID1=X\r\nLDID1=Y\r\n"_s)) << text.toStdString();
}

// Keys are read in capitals, but only in capitals the data file can hold: the micro sign's
// is Greek, and a value kept under it came back under "?" after a save.
TEST_F(DataTextTest, UnknownKeysKeepToTheCodePageWhenCapitalised)
{
    auto doc = newDocument();
    TStringList in;
    linesOf(in, u"[FormulData]\n\u00B5a=jeden\nżb=dwa\nßc=trzy\n"_s);
    EXPECT_EQ(LoadDataFromStrings(*doc, &in, false, false, false), in.Count());
    EXPECT_EQ(fieldText(*doc, u"\u00B5A"_s), u"jeden"_s);
    EXPECT_EQ(fieldText(*doc, u"ŻB"_s), u"dwa"_s);
    EXPECT_EQ(fieldText(*doc, u"ßC"_s), u"trzy"_s);

    const QString text = written(*doc, false, false, false, false);
    EXPECT_EQ(Codec1250::toUnicode(Codec1250::fromUnicode(text)), text);
    auto again = newDocument();
    TStringList back;
    linesOf(back, Codec1250::toUnicode(Codec1250::fromUnicode(text)));
    LoadDataFromStrings(*again, &back, false, false, false);
    EXPECT_EQ(written(*again, false, false, false, false), text);
}

TEST_F(DataTextTest, ManyFieldsTheFormLacksAreMadeOnceEachAndFoundByTheirKeys)
{
    auto doc = newDocument();
    const int before = doc->Fields().Count();
    constexpr int kCount = 20000;
    QString text = u"[FormulData]\n"_s;
    // Keys in an order the sorted indexes do not keep, some given twice, the second time
    // in small letters and with another value, which is named and not taken.
    for (int i = 0; i < kCount; ++i)
        text += u"X%1=%2\n"_s.arg((i * 7919) % kCount).arg(i);
    for (int i = 0; i < kCount; i += 1000)
        text += u"x%1=nowa%1\n"_s.arg(i);
    TStringList in;
    linesOf(in, text);
    EXPECT_EQ(LoadDataFromStrings(*doc, &in, false, false, false), in.Count());
    EXPECT_EQ(doc->Fields().Count(), before + kCount);
    for (int i = 0; i < kCount; ++i) {
        const QString key = u"X%1"_s.arg((i * 7919) % kCount);
        const QString expected = QString::number(i);
        ASSERT_EQ(fieldText(*doc, key), expected) << key.toStdString();
    }
    // Read again into the same document, the fields are the ones made before.
    TStringList again;
    linesOf(again, u"[FormulData]\nx1=raz\nX2=dwa\n"_s);
    LoadDataFromStrings(*doc, &again, false, true, false);
    EXPECT_EQ(doc->Fields().Count(), before + kCount);
    EXPECT_EQ(fieldText(*doc, u"X1"_s), u"raz"_s);
    EXPECT_EQ(fieldText(*doc, u"X2"_s), u"dwa"_s);
}

TEST_F(DataTextTest, DamagedAndUnknownEntriesBecomeMessagesAndReadingGoesOn)
{
    auto doc = newDocument();
    doc->SetAcceptUndefinedField(false);
    TStringList in;
    linesOf(in, uR"(10=bez cudzysłowu
[PARAM]
print=31-02-2008 10:00:00
print2=wczoraj
ERR0=informacja
ERR3=błąd
ERR4=pominięty
nieznany=1
ID
[INNE]
20=999
[FormulData]
77=nieznane
=bez klucza
22
20=12a,zz=nieznany,dt=x
23=31-02-2007
22=7
)"_s);
    EXPECT_EQ(LoadDataFromStrings(*doc, &in, false, false, false), in.Count());

    // Every line no rule takes is named by its number, its text and why; a message the data
    // kept is the reader's to tell too, as no writer writes it again.
    const struct {
        int line;   // 0: a message of the document's own
        QString text;
        int type;
        bool read;   // among the reader's messages
    } expected[] = {
        {1, u"Tekst zawierający odstęp, przecinek lub znak sterujący nie jest ujęty w cudzysłów."_s, 11, true},
        {3, u"Klucz print nie przyjmuje wartości \"31-02-2008 10:00:00\": pominięto ją."_s, 11, true},
        {0, u"W odczytanych danych jest błędna data wydruku."_s, 9, false},
        {4, u"Klucz print2 nie przyjmuje wartości \"wczoraj\": pominięto ją."_s, 11, true},
        {0, u"informacja"_s, 6, true},
        {0, u"błąd"_s, 9, true},
        {7, u"Sekcja [PARAM] nie ma klucza \"ERR4\"."_s, 11, true},
        {8, u"Sekcja [PARAM] nie ma klucza \"nieznany\"."_s, 11, true},
        {9, u"Wiersz nie ma postaci klucz=wartość."_s, 11, true},
        {10, u"Program nie zna sekcji [INNE]."_s, 11, true},
        {11, u"Wiersz należy do sekcji, której program nie zna."_s, 11, true},
        {13, u"W dokumencie nie odnaleziono pola: \"77\" !"_s, 11, true},
        {14, u"Wiersz nie ma klucza przed znakiem \"=\"."_s, 11, true},
        {15, u"Wiersz nie ma postaci klucz=wartość."_s, 11, true},
        {16, u"Po wartości podano znaczniki, których program nie zna: zz."_s, 11, true},
    };
    const TErrorList& errors = doc->Errors();
    ASSERT_EQ(errors.Count(), int(std::size(expected)));
    for (int i = 0; i < errors.Count(); ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(errors.GetText(i), e.line == 0 ? e.text : UnreadLineText(e.line, in[e.line - 1], e.text));
        EXPECT_EQ(errors.GetErrType(i), e.type);
        EXPECT_EQ(errors.GetSource(i) == DataTextReadSource(), e.read);
    }
    EXPECT_NE(doc->ID(), QString());
    EXPECT_EQ(doc->FirstPrintDate(), 0);
    EXPECT_EQ(doc->LastPrintDate(), 0);
    // A text with unquoted blanks is kept whole.
    EXPECT_EQ(fieldText(*doc, u"10"_s), u"bez cudzysłowu"_s);
    EXPECT_EQ(doc->Fields().FindByFullSymbol(u"77"_s), nullptr);

    const TFormulField* amount = doc->FindField(u"20"_s);
    EXPECT_EQ(amount->GetValueText(), u"12a"_s);
    EXPECT_EQ(amount->ErrorKind(), ekBadNumber);
    EXPECT_EQ(amount->Kind(), fkAmount);
    EXPECT_EQ(doc->FindField(u"23"_s)->ErrorKind(), ekBadDate);
    EXPECT_EQ(doc->FindField(u"22"_s)->GetInteger(), 7);
}

// Each shape a line may take beyond what the program writes: the line named, and what the
// line gave kept as given where it can be.
TEST_F(DataTextTest, EveryLineIsTakenOnceOrNamed)
{
    const struct {
        QString text;
        QList<int> named;   // line numbers
        QString field, value;
    } cases[] = {
        {u"[FormulData]\n10=KOWALSKI DE VILLE"_s, {2}, u"10"_s, u"KOWALSKI DE VILLE"_s},
        {u"[FormulData]\n10=A\tB"_s, {2}, u"10"_s, u"A\tB"_s},
        {u"[FormulData]\n10=\"X\" DE"_s, {2}, u"10"_s, u"X"_s},
        {u"[FormulData]\n10=X,DE=VILLE"_s, {2}, u"10"_s, u"X"_s},
        {u"[FormulData]\n10=\"KOWAL\nSKI\""_s, {2, 3}, u"10"_s, u"KOWAL"_s},
        {u"[FormulData]\n20=100\n20=200"_s, {3}, u"20"_s, u"100,00"_s},
        {u"[FormulData]\n30=01\n30=001"_s, {3}, u"30"_s, u"01"_s},
        {u"[PARAM]\nNOTE=a\nNOTE=b\n[FormulData]\n10=x"_s, {3}, u"10"_s, u"x"_s},
        {u"[PARAM]\nID = k01\n[FormulData]\n10=x"_s, {2}, u"10"_s, u"x"_s},
        {u"[PARAM]\n10=x"_s, {2}, u"10"_s, QString()},
        {u" [PARAM]\n[FormulData]\n10=x"_s, {1}, u"10"_s, u"x"_s},
        {u"[FormulData]\n10=x\n[Dodatki]\n20=5"_s, {3, 4}, u"20"_s, QString()},
        {u"[BEGINDATA]\n[Files]\nProjectSymbol=DT_1\nWersja=2\n[FileInfo]\nUseSymbols=DT_1\n[FormulData]\n10=x\n[ENDDATA]"_s,
         {4}, u"10"_s, u"x"_s},
        {u"[FormulData]\n10=x\n[BEGINDATA]\n20=5"_s, {3, 4}, u"20"_s, QString()},
        // The filing mode the program keeps beside the positions.
        {u"[FormulData]\n1005=3,hi=0,ne=0,nt=0"_s, {}, u"1005"_s, u"3"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto doc = newDocument();
        TStringList in;
        linesOf(in, c.text);
        EXPECT_EQ(LoadDataFromStrings(*doc, &in, false, false, false), in.Count());
        QList<int> named;
        for (int i = 0; i < doc->Errors().Count(); ++i)
            if (doc->Errors().GetSource(i) == DataTextReadSource())
                named << doc->Errors().GetText(i).section(u' ', 1, 1).toInt();
        EXPECT_EQ(named, c.named);
        EXPECT_EQ(fieldText(*doc, c.field), c.value);
        if (c.text.contains(u"ID = "_s)) {
            EXPECT_NE(doc->ID(), u"k01"_s);
        }
        if (c.text.contains(u"NOTE"_s)) {
            EXPECT_EQ(doc->Note(), u"a"_s);
        }
    }
    // What the program writes is read whole and silently, a document's own field lines and
    // its [PARAM] block alike.
    auto doc = newDocument();
    TStringList in;
    in.AddStrings(QStringList{u"[BEGINDATA]"_s, u"[FileInfo]"_s, u"UseSymbols=DT_1"_s, u"[Files]"_s,
                              u"ProjectSymbol=DT_1"_s, u"ProjectFileName=DT_1.AFDef"_s, u"DedicationId=ZEFO2006NG_1_1"_s,
                              u"DedicationName=y"_s});
    TStringList body;
    linesOf(body, kShownText.left(kShownText.indexOf(u"99="_s))
                      .replace(u"ID=doc-1\n"_s, u"ID=doc-1\nMDID1=x\nLDID1=y\nUC=a\nUSC=b\nERR2=z\n"_s));
    in.AddStrings(body.ToStringList());
    LoadDataFromStrings(*doc, &in, false, false, false);
    EXPECT_EQ(doc->Errors().Count(), 1);
    EXPECT_EQ(doc->Errors().GetText(0), u"z"_s);
}

// Lines past those named one by one are counted in one message, so that a text of any size
// names what it holds at a cost that follows its size.
TEST_F(DataTextTest, LinesPastTheNamedOnesAreCounted)
{
    auto doc = newDocument();
    doc->SetAcceptUndefinedField(false);
    QString text = u"[FormulData]\n"_s;
    for (int i = 0; i < 5000; ++i)
        text += u"X%1=1\n"_s.arg(i);
    TStringList in;
    LoadDataFromStrings(*doc, linesOf(in, text), false, false, false);
    ASSERT_EQ(doc->Errors().Count(), 101);
    EXPECT_EQ(doc->Errors().GetText(100), u"Nie odczytano jeszcze 4900 innych wierszy danych dokumentu."_s);
}

TEST_F(DataTextTest, WhatALineWouldBuildIsPaidForBeforeItIsBuilt)
{
    // A budget of one MiB: each text below is a few hundred KB, but would build lists,
    // fields, messages or copies of a value worth more.
    const TScopedLoadFloor floor(1024 * 1024);
    const int n = 200'000;
    const struct {
        const char* shape;
        QString text;
        bool acceptUndefined;
    } cases[] = {
        {"commas", u"10=1"_s + QString(n, u','), false},
        {"pairs", u"10=1"_s + u",a"_s.repeated(n / 2), false},
        {"note tags", u"10=1"_s + u",no="_s.repeated(n / 4), false},
        {"a value", u"10="_s + QString(n, u'A'), false},
        {"a note of line breaks", u"10=1,no="_s + QString(n, kBreak[0]), false},
        {"unknown fields made", [] {
             QString t;
             for (int i = 0; i < n / 100; ++i)
                 t += u"Z%1=1\n"_s.arg(i);
             return t;
         }(), true},
        {"stored messages", [] {
             QString t = u"[PARAM]\n"_s;
             for (int i = 0; i < n / 50; ++i)
                 t += u"ERR%1=m%2\n"_s.arg(i % 4).arg(i);
             return t;
         }(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        auto doc = newDocument();
        doc->SetAcceptUndefinedField(c.acceptUndefined);
        TStringList in;
        in.Add(u"[FormulData]"_s);
        for (const QString& line : c.text.split(u'\n', Qt::SkipEmptyParts))
            in.Add(line);
        TLoadBudget load(u"zestaw.ZEFO2007NG"_s, 0);
        EXPECT_THROW(LoadDataFromStrings(*doc, &in, false, false, false, load), ELoadTooCostly);
        // What the refused line would have built was never charged as spent.
        EXPECT_LE(load.Spent(), load.Limit());
    }
    // The same document with an ordinary line of each kind reads within the budget.
    auto doc = newDocument();
    TStringList in;
    linesOf(in, u"[FormulData]\n10=\"Kowalski\",no=Notatka\n20=1234.56\n"_s);
    TLoadBudget load(u"zestaw.ZEFO2007NG"_s, 0);
    EXPECT_EQ(LoadDataFromStrings(*doc, &in, false, false, false, load), in.Count());
    EXPECT_EQ(fieldText(*doc, u"10"_s), u"Kowalski"_s);
    // Keys no field has are named one by one only so far, then counted: a text of any number
    // of them reads within the budget, and says how many there were.
    auto named = newDocument();
    named->SetAcceptUndefinedField(false);
    TStringList keys;
    keys.Add(u"[FormulData]"_s);
    for (int i = 0; i < n / 50; ++i)
        keys.Add(u"Z%1=1"_s.arg(i));
    TLoadBudget keysLoad(u"zestaw.ZEFO2007NG"_s, 0);
    EXPECT_EQ(LoadDataFromStrings(*named, &keys, false, false, false, keysLoad), keys.Count());
    EXPECT_TRUE(named->Errors().GetText(named->Errors().Count() - 1).contains(QString::number(n / 50 - 100)));
}

TEST_F(DataTextTest, ATextFromAFileIsChargedToTheLoadItIsReadIn)
{
    const QString text = u"[FormulData]\n10=\"Kowalski\",no=Notatka\n20=1234.56\n"_s;
    // The copies of the two values stay charged: 21 and 7 characters; their lists of
    // items went when each line was read.
    const qint64 kept = (21 + 7) * qint64(sizeof(QChar)) * LoadCost::ValueCopies;
    {
        auto doc = newDocument();
        TStringList in;
        TLoadBudget load(u"zestaw.ZEFO2007NG"_s, 0);
        LoadDataFromStrings(*doc, linesOf(in, text), false, false, false, load);
        EXPECT_EQ(load.Spent(), kept);
    }
    // With less left than the first line builds, that load refuses it by its file's name.
    auto doc = newDocument();
    TStringList in;
    TLoadBudget load(u"zestaw.ZEFO2007NG"_s, 0);
    load.Charge(load.Left() - 21);
    try {
        LoadDataFromStrings(*doc, linesOf(in, text), false, false, false, load);
        FAIL() << "read past the load's budget";
    } catch (const ELoadTooCostly& e) {
        EXPECT_EQ(e.text(), TLoadBudget::DamagedText(u"zestaw.ZEFO2007NG"_s));
    }
    EXPECT_EQ(load.Left(), 21);
}

TEST_F(DataTextTest, AnUnknownKeyOfAnyLengthIsNamedByAReadablePart)
{
    auto doc = newDocument();
    doc->SetAcceptUndefinedField(false);
    TStringList in;
    in.Add(u"[FormulData]"_s);
    in.Add(QString(100'000, u'Z') + u"=1"_s);
    LoadDataFromStrings(*doc, &in, false, false, false);
    ASSERT_EQ(doc->Errors().Count(), 1);
    EXPECT_EQ(doc->Errors().GetText(0),
              UnreadLineText(2, in[1], u"W dokumencie nie odnaleziono pola: \""_s + QString(200, u'Z') + u"…\" !"_s));
    EXPECT_LT(doc->Errors().GetText(0).size(), 600);
}

TEST_F(DataTextTest, SettingsComeFromTheProgramUnlessKeptAndTheCallerSeesParams)
{
    ApliParams()->SetParam(u"FontNameDoc"_s, u"Tahoma"_s);
    ApliParams()->SetParam(u"FontStyleDoc"_s, 2);
    auto doc = newDocument();
    doc->SetUpperCase(false);
    doc->SetStrikeOut(4);
    doc->SetFontColor(255);
    doc->SetOwnFontColor(true);

    TStringList in;
    LoadDataFromStrings(*doc, linesOf(in, u"[FormulData]\r\n"_s), true, false, false);
    EXPECT_FALSE(doc->UpperCase());
    EXPECT_EQ(doc->StrikeOut(), 4);

    QStringList seen;
    doc->OnLoadParam = [&](TFormulData*, QString& Key, QString& Value) {
        seen << Key + u'=' + Value;
        if (Key == u"FONTNAME"_s)
            Key.clear();
    };
    LoadDataFromStrings(*doc, linesOf(in, u"[Param]\r\nFontName=Courier\r\nWlasny=tak\r\n"_s), false, false, false);
    // A key the program does not write is the reader's to name, not the caller's.
    EXPECT_EQ(seen, QStringList({u"FONTNAME=Courier"_s}));
    EXPECT_TRUE(doc->UpperCase());
    EXPECT_EQ(doc->StrikeOut(), 3);
    EXPECT_EQ(doc->FontName(), u"Tahoma"_s);
    EXPECT_EQ(doc->FontStyle(), 2);
    EXPECT_FALSE(doc->OwnFontColor());
    EXPECT_FALSE(doc->FontDef());

    doc->OnSaveParams = [](TFormulData*, TStringList* Add) { Add->Add(u"Wlasny=tak"_s); };
    const QString text = written(*doc, false, false, false, true);
    EXPECT_TRUE(text.endsWith(u"FontDef=0\r\nWlasny=tak\r\n[FormulData]\r\n"_s)) << text.toStdString();
}

TEST_F(DataTextTest, AdderDataKeepsItsFieldLockedAcrossLoads)
{
    auto doc = newDocument();
    TStringList in;
    LoadDataFromStrings(*doc, linesOf(in, u"[FormulData]\r\n20=\"1 000,00\",as=1000\r\n"_s), true, false, false);
    TFormulField* f = doc->FindField(u"20"_s);
    EXPECT_EQ(f->GetAmount(), Currency::fromRaw(10000000));
    f->SetValue(u"5"_s);
    EXPECT_EQ(f->GetValueText(), u"1 000,00"_s);

    // A later text that names the field without adder rows keeps both the rows and the lock.
    LoadDataFromStrings(*doc, linesOf(in, u"[FormulData]\r\n20=7\r\n"_s), true, true, false);
    EXPECT_EQ(f->AdderData(), u"1000"_s);
    EXPECT_EQ(f->LockCount(), 1);
    EXPECT_EQ(f->GetValueText(), u"1 000,00"_s);

    // Cleared extras take the lock away with the rows.
    LoadDataFromStrings(*doc, linesOf(in, u"[FormulData]\r\n20=7\r\n"_s), true, true, true);
    EXPECT_TRUE(f->AdderData().isEmpty());
    EXPECT_EQ(f->LockCount(), 0);
    EXPECT_EQ(f->GetValueText(), u"7,00"_s);
}

// The fields the definition lacks (hidden amounts the pop-up frames keep) are made again
// when read: their amounts keep their grosze in either value form.
TEST_F(DataTextTest, AFieldTheDefinitionLacksKeepsItsDecimalsThroughSaveAndReload)
{
    auto doc = newDocument();
    TFormulField* hidden = doc->FindOrCreateValueField(u"900"_s, QString(), true, fkAmount, 0);
    hidden->SetHidden(true);
    hidden->SetAmount(Currency::fromRaw(12345000));
    const QString shown = hidden->GetValueText();
    ASSERT_EQ(shown, u"1 234,5"_s);
    for (const bool sysValues : {false, true}) {
        const QString saved = written(*doc, false, sysValues, false, true);
        auto copy = newDocument();
        TStringList in;
        LoadDataFromStrings(*copy, linesOf(in, saved), false, false, false);
        const TFormulField* f = copy->FindField(u"900"_s);
        ASSERT_NE(f, nullptr) << saved.toStdString();
        EXPECT_EQ(f->Kind(), fkAmount);
        EXPECT_TRUE(f->Hidden());
        EXPECT_EQ(f->GetAmount(), Currency::fromRaw(12345000)) << saved.toStdString();
        EXPECT_EQ(f->GetValueText(), shown);
        EXPECT_EQ(written(*copy, false, sysValues, false, true), saved);
    }
}

// Plain numbers as other programs write them are shown and saved in the field's form.
TEST_F(DataTextTest, PlainNumbersWithoutStorageFormTakeTheFieldsOwnForm)
{
    auto doc = newDocument();
    TStringList in;
    LoadDataFromStrings(*doc, linesOf(in, u"[PARAM]\r\nID=a\r\n[FormulData]\r\n20=52340.00\r\n21=3.142\r\n22=6100\r\n"
                                          u"23=15.3.2007\r\n"_s),
                        false, false, false);
    EXPECT_EQ(fieldText(*doc, u"20"_s), u"52 340,00"_s);
    EXPECT_EQ(doc->FindField(u"20"_s)->GetAmount(), Currency::fromRaw(523400000));
    EXPECT_EQ(fieldText(*doc, u"21"_s), u"3,142"_s);
    EXPECT_EQ(fieldText(*doc, u"22"_s), u"6 100"_s);
    EXPECT_EQ(fieldText(*doc, u"23"_s), u"15-03-2007"_s);
    EXPECT_EQ(written(*doc, false, false, false, false),
              u"[FormulData]\r\n20=\"52 340,00\"\r\n21=\"3,142\"\r\n22=\"6 100\"\r\n23=15-03-2007\r\n"_s);
}

// A number or date cut in pieces by blanks or commas outside quotes is kept as it
// came and not read; saved and read again, in either form and with tags, it is the same
// text and still unread.
TEST_F(DataTextTest, ACutValueStaysUnreadThroughSaveAndRead)
{
    const struct {
        QString line;
        QString kept;
    } cases[] = {
        {u"20=52340,00"_s, u"52340,00"_s},
        {u"20=52 340.00"_s, u"52 340.00"_s},
        {u"20= 52 340,00 ,"_s, u"52 340,00"_s},
        {u"20=52,,00,no=uwaga"_s, u"52,,00"_s},
        {u"20=52340,00,\"f=52340,00\""_s, u"52340,00"_s},
        {u"20=52,\"3 4\",vv=x"_s, u"52 3 4"_s},
        {u"20=52,vv=x,00"_s, u"52 00"_s},
        {u"20=\"52 \"\"1\",2"_s, u"\"52 \"\"1\",2"_s},
        {u"21=3,142"_s, u"3,142"_s},
        {u"22=6 100"_s, u"6 100"_s},
        {u"23=15 03 2007"_s, u"15 03 2007"_s},
        // an empty first item does not make the value empty
        {u"20=,52340"_s, u",52340"_s},
        {u"20=\"\",52340"_s, u"\"\",52340"_s},
        {u"20=\"\" 52340"_s, u"\"\" 52340"_s},
        {u"20=\"\",52340,no=uwaga"_s, u"\"\" 52340"_s},
        {u"20=,vv=x,52340"_s, u"\"\" 52340"_s},
        // byte 255 between digits: a line break, not a blank to pass over
        {u"20=3500.3"_s + kBreak.repeated(8) + u"3"_s, u"3500.3"_s + u"\r\n"_s.repeated(8) + u"3"_s},
    };
    for (const auto& c : cases) {
        for (const bool sysValues : {false, true}) {
            auto doc = newDocument();
            TStringList in;
            LoadDataFromStrings(*doc, linesOf(in, u"[PARAM]\r\nID=a\r\n[FormulData]\r\n"_s + c.line), false, false,
                                false);
            const QString symbol = c.line.left(2);
            const TFormulField* f = doc->FindField(symbol);
            EXPECT_EQ(f->GetValueText(), c.kept) << qPrintable(c.line);
            EXPECT_TRUE(f->HasUnreadableValue()) << qPrintable(c.line);
            for (int round = 0; round < 2; ++round) {
                TStringList saved;
                SaveAllDataToStrings(*doc, &saved, false, sysValues, false, true);
                doc = newDocument();
                LoadDataFromStrings(*doc, &saved, false, false, false);
                f = doc->FindField(symbol);
                EXPECT_EQ(f->GetValueText(), c.kept) << qPrintable(c.line) << " saved: " << qPrintable(saved.Text());
                EXPECT_TRUE(f->HasUnreadableValue()) << qPrintable(c.line);
            }
        }
    }
}

// A value not read is never read as something else later: written in storage form,
// as the batch writes its output and the set exchange writes its file, and read back,
// "2005" given for a date stays unread (as a day number it would be 1905).
TEST_F(DataTextTest, AValueNotReadStaysNotReadThroughStorageForm)
{
    const QStringList lines{u"23=2005"_s, u"20=52340.0"_s};
    for (const QString& line : lines) {
        const QString symbol = line.left(2);
        const QString given = line.mid(3);
        auto doc = newDocument();
        doc->SetFormSymbol(u"DT"_s);
        TStringList in;
        LoadDataFromStrings(*doc, linesOf(in, u"[PARAM]\r\nID=a\r\n[FormulData]\r\n"_s + line), false, false, false);
        ASSERT_TRUE(doc->FindField(symbol)->HasUnreadableValue()) << qPrintable(line);

        TStringList text;
        SaveAllDataToStrings(*doc, &text, false, true, false, true);
        TStringList exchanged;
        ASSERT_EQ(WriteFormSetsText(doc.get(), &exchanged, true, true), 1);
        TStringList blocks;
        TLoadBudget load(u"zestaw.PIT"_s, 0);
        ASSERT_EQ(FormSetsToDataBlocks(&exchanged, &blocks, true, true, load), 1);
        for (const TStringList* read : {&text, &blocks}) {
            auto back = newDocument();
            LoadDataFromStrings(*back, read, false, false, false);
            const TFormulField* f = back->FindField(symbol);
            EXPECT_EQ(f->GetValueText(), given) << qPrintable(line) << ": " << qPrintable(read->Text());
            EXPECT_TRUE(f->HasUnreadableValue()) << qPrintable(line) << ": " << qPrintable(read->Text());
        }
    }
}

// A storage text finer than its position (a grosz part where it holds two decimals of
// it, "56400.005") is refused as that text typed is, never rounded, and goes out as it came,
// marked to be read as typed; so does a value cut by a comma. Zeros past the position's
// decimals change nothing and read, and a rate in the scientific form the importers write
// has the decimals its exponent leaves.
TEST_F(DataTextTest, AStorageTextFinerThanItsPositionIsRefusedNotRounded)
{
    const struct {
        QString key;
        QString value;
        bool refused;
        QString written;
    } cases[] = {
        {u"20"_s, u"56400.005"_s, true, u"20=56400.005,sv=0"_s},
        {u"20"_s, u"56400,00"_s, true, u"20=56400,00,sv=0"_s},
        {u"20"_s, u"56400.500"_s, false, u"20=56400.50"_s},
        {u"20"_s, u"56400.5"_s, false, u"20=56400.50"_s},
        {u"21"_s, u" 5.00000000000000E+0001"_s, false, u"21=50.000"_s},
        {u"21"_s, u" 1.23450000000000E+0001"_s, false, u"21=12.345"_s},
        {u"21"_s, u" 1.23456000000000E+0001"_s, true, u"21=1.23456000000000E+0001,sv=0"_s},
        {u"21"_s, u"-1.50000000000000E-0002"_s, false, u"21=-0.015"_s},
    };
    for (const auto& c : cases) {
        auto doc = newDocument();
        TStringList in;
        LoadDataFromStrings(*doc,
                            linesOf(in, u"[PARAM]\r\nID=a\r\nSysValues=1\r\n[FormulData]\r\n"_s + c.key + u'='
                                            + c.value),
                            false, false, false);
        EXPECT_EQ(doc->FindField(c.key)->HasUnreadableValue(), c.refused) << qPrintable(c.value);
        TStringList out;
        SaveAllDataToStrings(*doc, &out, false, true, false, true);
        EXPECT_GE(out.IndexOf(c.written), 0) << qPrintable(out.Text());
    }
}

// An empty value, bare, quoted or before tags, stays an empty value that was read.
TEST_F(DataTextTest, AnEmptyValueIsReadAsEmpty)
{
    for (const QString& line : {u"20="_s, u"20=\"\""_s, u"20=,no=uwaga"_s, u"20=\"\" ,\"no=uwaga\""_s}) {
        auto doc = newDocument();
        doc->FindField(u"20"_s)->SetValue(u"5"_s);
        TStringList in;
        LoadDataFromStrings(*doc, linesOf(in, u"[PARAM]\r\nID=a\r\n[FormulData]\r\n"_s + line), false, true,
                            false);
        const TFormulField* f = doc->FindField(u"20"_s);
        EXPECT_TRUE(f->GetValueText().isEmpty()) << qPrintable(line);
        EXPECT_FALSE(f->HasUnreadableValue()) << qPrintable(line);
    }
}

TEST(DataTextPrintDate, WrittenAndReadInTheDocumentsFormat)
{
    const struct {
        QString text;
        bool ok;
        QString back;
    } cases[] = {
        {u"02-03-2008 14:05:09"_s, true, u"02-03-2008 14:05:09"_s},
        {u"2-3-2008 7:05"_s, true, u"02-03-2008 07:05:00"_s},
        {u"04-03-2008"_s, true, u"04-03-2008"_s},
        {u"31-02-2008"_s, false, {}},
        {u"02-03-2008 25:00:00"_s, false, {}},
        {u"2008-03-02"_s, false, {}},
        {QString(), false, {}},
    };
    for (const auto& c : cases) {
        double when = 0;
        EXPECT_EQ(ReadPrintDate(c.text, when), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(PrintDateText(when), c.back);
        }
    }
}

// A control character inside a value is no blank to end it on: the value is read as it was
// given or named, and what is written of it reads back the same at every pass.
TEST_F(DataTextTest, AControlCharacterInAValueSurvivesEveryPass)
{
    for (const QString& line : {u"23=3=3\u0004232"_s, u"10=3=3\u0004232"_s, u"20=3=3\u0004232"_s,
                                u"21=\"1\u00042\""_s, u"10=\"a\u0004b\""_s}) {
        SCOPED_TRACE(line.toStdString());
        auto doc = newDocument();
        TStringList in;
        in.Add(line);
        LoadDataFromStrings(*doc, &in, false, true, false);
        const TFormulField* given = doc->Fields().FindByFullSymbol(line.section(u'=', 0, 0));
        // Unquoted, the character cuts the value: the line is named, or the value not read.
        if (!line.contains(u'"')) {
            EXPECT_TRUE(doc->Errors().Count() > 0 || given->HasUnreadableValue());
        }
        QString text = written(*doc, true, false, true, true);
        for (int pass = 0; pass < 3; ++pass) {
            auto copy = newDocument();
            TStringList back;
            LoadDataFromStrings(*copy, linesOf(back, text), false, false, false);
            EXPECT_EQ(copy->Fields().FindByNumberText(given->GetNumberText())->GetValueText(), given->GetValueText())
                << pass;
            const QString again = written(*copy, true, false, true, true);
            EXPECT_EQ(again, text) << pass;
            text = again;
        }
    }
}
